#pragma once

// The text style and paragraph options that Text views below inherit. Without one above, text is
// Inter at 14 pixels in black.

#include "toolkit/text/text_style.h"
#include "toolkit/widgets/component.h"
#include "toolkit/widgets/inherited.h"

namespace tk {

class DefaultTextStyle final : public InheritedView {
public:
    struct Props {
        KeyPtr key{};
        TextStyle style{};
        std::optional<TextAlign> textAlign{};
        bool softWrap = true;
        TextOverflow overflow = TextOverflow::clip;
        std::optional<int> maxLines{};
        TextWidthBasis textWidthBasis = TextWidthBasis::parent;
        ViewPtr child{};
    };
    TK_VIEW_CLASS(DefaultTextStyle)
    TK_VIEW_FACTORY(DefaultTextStyle)
    explicit DefaultTextStyle(Props props)
        : InheritedView(props.key, props.child)
        , m_props(std::move(props))
    {}

    const Props& props() const { return m_props; }
    const TextStyle& style() const { return m_props.style; }

    // The style everything starts from.
    static TextStyle fallbackStyle();
    // The nearest DefaultTextStyle's properties (the fallback when there is none), depending on it.
    static Props of(BuildContext& context);
    // A DefaultTextStyle whose style is `props.style` merged over the inherited one; alignment and
    // max lines are inherited where `props` sets none, the other options are `props`'s.
    static ViewPtr merge(Props props);

    bool updateShouldNotify(const InheritedView& oldView) const override;

private:
    Props m_props;
};

} // namespace tk
