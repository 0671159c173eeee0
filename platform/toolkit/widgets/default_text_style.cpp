/*
 * Supplies the text style and paragraph options that a subtree inherits. A lookup through of()
 * registers the caller as dependent on the nearest DefaultTextStyle. merge() has no build context
 * to look anything up with, so it returns a small view that reads the inherited values when it is
 * built and then makes the real DefaultTextStyle. updateShouldNotify() decides whether dependents
 * hear of a replacement.
 */
#include "toolkit/widgets/default_text_style.h"

#include "toolkit/text/font_registry.h"

namespace tk {

TextStyle DefaultTextStyle::fallbackStyle()
{
    return TextStyle{.color = TextDefaults::color(),
                     .fontFamily = kInterFamily,
                     .fontSize = TextDefaults::fontSize,
                     .fontWeight = TextDefaults::fontWeight,
                     .fontStyle = FontStyle::normal};
}

DefaultTextStyle::Props DefaultTextStyle::of(BuildContext& context)
{
    if (const DefaultTextStyle* found = context.dependOn<DefaultTextStyle>())
        return found->m_props;
    return Props{.style = fallbackStyle()};
}

namespace {

class MergingDefaultTextStyle final : public StatelessView {
public:
    struct Props {
        KeyPtr key{};
        DefaultTextStyle::Props props{};
    };
    TK_VIEW_CLASS(MergingDefaultTextStyle)
    explicit MergingDefaultTextStyle(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props.props))
    {}
    ViewPtr build(BuildContext& context) const override
    {
        const DefaultTextStyle::Props parent = DefaultTextStyle::of(context);
        DefaultTextStyle::Props merged = m_props;
        // The key already sits on the merging view, so the inner view needs none.
        merged.key = {};
        merged.style = m_props.style.mergedOver(parent.style);
        // softWrap, overflow and textWidthBasis have no unset state: a default cannot be told from
        // a choice, so nothing is inherited for them.
        if (!merged.textAlign)
            merged.textAlign = parent.textAlign;
        if (!merged.maxLines)
            merged.maxLines = parent.maxLines;
        return make<DefaultTextStyle>(std::move(merged));
    }

private:
    DefaultTextStyle::Props m_props;
};

} // namespace

ViewPtr DefaultTextStyle::merge(Props props)
{
    // Taken out first because props is moved whole in the same call.
    KeyPtr key = props.key;
    return make<MergingDefaultTextStyle>({.key = std::move(key), .props = std::move(props)});
}

bool DefaultTextStyle::updateShouldNotify(const InheritedView& oldView) const
{
    // Key and child are left out, as neither changes how inherited text looks.
    const Props& old = static_cast<const DefaultTextStyle&>(oldView).m_props;
    return old.style != m_props.style || old.textAlign != m_props.textAlign ||
           old.softWrap != m_props.softWrap || old.overflow != m_props.overflow ||
           old.maxLines != m_props.maxLines || old.textWidthBasis != m_props.textWidthBasis;
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::DefaultTextStyle)
