/*
 * Turns the parameters of text, icon, badge and avatar elements into toolkit views.
 * makeTextBuilder picks a builder by element name; its build then reads the parameters by name, or
 * by position 0 for a wording or icon name, and fills the Props of one toolkit view. Plain and
 * rich text share the small helpers for "textTransform" and "maxLines", so both read them alike.
 * Rich text receives its children as unbuilt elements, because it needs their parameters and not
 * their views. Icons also depend on the shared font registry, which decides the glyph's ligature
 * and font family.
 */
#include "render/builders/text_builders.h"

#include "render/builders/builder_reads.h"
#include "render/builders/selectable_text.h"
#include "render/components/icon_font_registry.h"
#include "render/values/enum_parsers.h"
#include "render/values/geometry_parsers.h"
#include "render/values/image_parsers.h"
#include "render/values/text_style_parsers.h"

#include "toolkit/foundation/matrix4.h"
#include "toolkit/material/badge.h"
#include "toolkit/material/circle_avatar.h"
#include "toolkit/material/theme.h"
#include "toolkit/painting/borders.h"
#include "toolkit/widgets/component.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/default_text_style.h"
#include "toolkit/widgets/icon.h"
#include "toolkit/widgets/icon_theme.h"
#include "toolkit/widgets/paint_effect_views.h"
#include "toolkit/widgets/semantics_views.h"
#include "toolkit/widgets/stack_views.h"
#include "toolkit/widgets/text_views.h"

#include <QHash>

#include <functional>

namespace quorl {

using namespace builderReads;
using namespace QuorlValueParser;

namespace {

// Side of the blank box that stands in for an icon without a name. A named icon without a size
// passes none on instead and leaves the choice to the toolkit.
constexpr double kDefaultIconSize = 24.0;

// The "textTransform" of a style object, if any.
std::optional<QString> transformOf(const QuorlParamsRef& style)
{
    // A null style is accepted and gives none, so callers can hand over the result of object()
    // unchecked.
    return style ? style->get<QString>(Value(u"textTransform"_qs)) : std::nullopt;
}

std::optional<int> maxLinesOf(const QuorlParams& params)
{
    // An absent parameter stays none rather than becoming 0, so the toolkit can tell "no limit
    // written" from a number.
    if (auto lines = params.get<std::int64_t>(Value(u"maxLines"_qs)))
        return int(*lines);
    return std::nullopt;
}

} // namespace

tk::ViewPtr QuorlTextBuilder::build(const QuorlParamsRef& params, const tk::ViewPtr&) const
{
    const QuorlParams& p = *params;
    const QString text = p.getValue<QString>(Value(0));
    const QuorlParamsRef styleObject = object(p, u"style"_qs);
    // Set exactly when styleObject is non-null. The outline step below relies on this: it tests
    // style and then dereferences both.
    const std::optional<tk::TextStyle> style =
        styleObject ? std::optional(parseTextStyle(*styleObject)) : std::nullopt;
    const QString shown = applyTextTransform(text, transformOf(styleObject));
    // An explicit label wins. Otherwise, if a transform shows "Total" as "TOTAL", the label
    // becomes "Total"; if the transform changes nothing, the label stays none.
    std::optional<QString> semanticsLabel = p.get<QString>(Value(u"semanticsLabel"_qs));
    // Screen readers read the wording as written, not as transformed.
    if (!semanticsLabel && shown != text)
        semanticsLabel = text;

    tk::Text::Props props{
        .key = p.getWidgetKey(),
        .data = shown,
        .style = style,
        .textAlign = optionalEnum(p, u"textAlign"_qs, parseTextAlign),
        .textDirection = optionalEnum(p, u"direction"_qs, parseTextDirection),
        .softWrap = p.get<bool>(Value(u"softWrap"_qs)),
        .overflow = optionalEnum(p, u"overflow"_qs, parseTextOverflow),
        .maxLines = maxLinesOf(p),
        .semanticsLabel = semanticsLabel,
        .textWidthBasis = optionalEnum(p, u"textWidthBasis"_qs, parseTextWidthBasis),
    };
    // A result here means that one text view is not enough and a second pass has to be drawn;
    // without a style there is nothing to derive an outline from.
    const std::optional<tk::TextStyle> outline =
        style ? textOutlineStyle(*styleObject, *style) : std::nullopt;
    tk::ViewPtr view;
    if (!outline) {
        view = tk::make<tk::Text>(std::move(props));
    } else {
        // A visible fill with an outline: the filled text, then its outline drawn over it.
        tk::Text::Props outlineProps = props;
        // The copy would otherwise carry the same key as the filled text, and siblings in one
        // stack must not share a key. Apart from key and style the two layers stay equal, so that
        // they wrap and align alike and the outline lands on its fill.
        outlineProps.key = nullptr;
        outlineProps.style = outline;
        view = tk::make<tk::Stack>({.children = {tk::make<tk::Text>(std::move(props)),
                                                 tk::make<tk::Text>(std::move(outlineProps))}});
    }
    // The identifier names the text's own semantics node, which keeps the text as its label.
    if (std::optional<QString> identifier = p.get<QString>(Value(u"semanticsIdentifier"_qs))) {
        tk::SemanticsProperties semantics;
        semantics.identifier = std::move(identifier);
        // Wraps whichever view was made above, so in the outlined case the identifier covers the
        // whole stack and not one of its layers.
        view = tk::make<tk::MergeSemantics>({.properties = semantics, .child = std::move(view)});
    }
    return view;
}

tk::ViewPtr QuorlRichTextBuilder::build(const QuorlParamsRef& params,
                                        const std::vector<QuorlElementRef>& children) const
{
    // The box keeps the element's key, so its place in the tree is still identified when there are
    // no runs.
    if (children.empty())
        return emptyBox(params->getWidgetKey());
    const QuorlParams& p = *params;
    const QuorlParamsRef styleObject = object(p, u"style"_qs);
    // A transform changes the string itself and is applied run by run below, so the element's own
    // one is kept here as the fallback for runs that write none.
    const std::optional<QString> elementTransform = transformOf(styleObject);
    tk::TextSpan root;
    if (styleObject)
        root.style = parseTextStyle(*styleObject);
    // Every child is one run, whatever its name (a Repeat too).
    for (const QuorlElementRef& child : children) {
        const QuorlParamsRef run = QuorlParams::fromElement(child);
        const QuorlParamsRef runStyle = object(*run, u"style"_qs);
        // The run's own transform replaces the element's; the two are not combined.
        std::optional<QString> transform = transformOf(runStyle);
        if (!transform)
            transform = elementTransform;
        tk::TextSpan span{.text = applyTextTransform(run->getValue<QString>(Value(0)), transform)};
        if (runStyle)
            span.style = parseTextStyle(*runStyle);
        // The root span holds no wording of its own, just the element's style. The runs follow it
        // in document order, each with a style only if it wrote one.
        root.children.push_back(std::move(span));
    }
    // Unlike the plain text builder, this one settles alignment, wrapping and overflow itself when
    // they are not written: start, wrapped and clipped. The direction is read from "textDirection"
    // here, while plain text reads "direction".
    return tk::make<tk::RichText>({
        .key = p.getWidgetKey(),
        .text = std::move(root),
        .textAlign = enumOr(p, u"textAlign"_qs, parseTextAlign, tk::TextAlign::start),
        .textDirection = optionalEnum(p, u"textDirection"_qs, parseTextDirection),
        .softWrap = p.getValue<bool>(Value(u"softWrap"_qs), true),
        .overflow = enumOr(p, u"overflow"_qs, parseTextOverflow, tk::TextOverflow::clip),
        .maxLines = maxLinesOf(p),
    });
}

tk::ViewPtr QuorlIconBuilder::build(const QuorlParamsRef& params, const tk::ViewPtr&) const
{
    const QuorlParams& p = *params;
    // Position 0 wins over "icon" whenever it is present, even when it is blank; in that case the
    // blank box below is the result and "icon" is not consulted.
    const QString name = p.get<QString>(Value(0)).value_or(p.getValue<QString>(Value(u"icon"_qs)));
    const std::optional<double> size = p.get<double>(Value(u"size"_qs));
    if (name.trimmed().isEmpty()) {
        // Keeps the room an icon would take, so neighbours do not shift: a size of 32 gives a 32
        // by 32 box, no size gives 24 by 24.
        const double side = size.value_or(kDefaultIconSize);
        return tk::make<tk::SizedBox>({.key = p.getWidgetKey(), .width = side, .height = side});
    }
    // The glyph is the name shaped as a ligature of the icon font: "<snake_name>_<style>" in a
    // styled font, the snake name alone in another.
    const std::optional<QString> font = p.get<QString>(Value(u"font"_qs));
    const std::optional<QString> style = p.get<QString>(Value(u"style"_qs));
    const IconFontRegistry& fonts = IconFontRegistry::instance();
    // A font for which the registry has no spec falls back to the default spec, so there is a
    // family to draw with in either case.
    const IconFontSpec spec = fonts.specFor(font).value_or(fonts.defaultSpec());
    return tk::make<tk::Icon>({
        .key = p.getWidgetKey(),
        .icon = tk::IconData::ligature(fonts.ligature(name, font, style), spec.family),
        .size = size,
        .color = p.getColor(Value(u"color"_qs)),
        .semanticLabel = p.get<QString>(Value(u"label"_qs)),
    });
}

tk::ViewPtr QuorlBadgeBuilder::build(const QuorlParamsRef& params, const tk::ViewPtr& child) const
{
    const QuorlParams& p = *params;
    tk::Badge::Props props{
        .key = p.getWidgetKey(),
        .isLabelVisible = p.getValue<bool>(Value(u"isLabelVisible"_qs), true),
        .backgroundColor = p.getColor(Value(u"backgroundColor"_qs)),
        .textColor = p.getColor(Value(u"textColor"_qs)),
        .textStyle = textStyle(p, u"textStyle"_qs),
        .smallSize = p.get<double>(Value(u"smallSize"_qs)),
        .largeSize = p.get<double>(Value(u"largeSize"_qs)),
        .alignment = alignment(p, u"alignment"_qs),
        .child = child,
    };
    // Assigned only when written, so that otherwise the value the Props start with stays in force.
    // The offset below follows the same rule.
    if (const std::optional<tk::EdgeInsets> padding = insets(p, u"padding"_qs))
        props.padding = tk::EdgeInsetsGeometry(*padding);
    if (auto written = p.get<Value>(Value(u"offset"_qs)))
        props.offset = parseOffset(*written);
    // Tests presence and not value, so a written count of 0 still takes this path. The remaining
    // props go along with it; without a count, no label is set here.
    if (auto count = p.get<std::int64_t>(Value(u"count"_qs)))
        return tk::Badge::count(*count, std::move(props));
    return tk::make<tk::Badge>(std::move(props));
}

tk::ViewPtr QuorlCircleAvatarBuilder::build(const QuorlParamsRef& params,
                                            const tk::ViewPtr& child) const
{
    const QuorlParams& p = *params;
    // The background picture fills the circle behind the child; the foreground one covers it.
    const auto avatarImage =
        [&p](const QString& key) -> std::shared_ptr<const tk::DecorationImage> {
        // Without a written picture object the result is null, which leaves that layer of the
        // avatar out.
        const QuorlParamsRef written = object(p, key);
        if (!written)
            return nullptr;
        // Cover scales the picture until it fills the circle and crops the overhang, so one that
        // is not square leaves no gaps.
        return tk::ProviderDecorationImage::make(
            {.image = parseImageProvider(*written), .fit = tk::BoxFit::cover});
    };
    return tk::make<tk::CircleAvatar>({
        .key = p.getWidgetKey(),
        .child = child,
        .backgroundColor = p.getColor(Value(u"backgroundColor"_qs)),
        .foregroundColor = p.getColor(Value(u"foregroundColor"_qs)),
        .backgroundImage = avatarImage(u"backgroundImage"_qs),
        .foregroundImage = avatarImage(u"foregroundImage"_qs),
        .radius = p.get<double>(Value(u"radius"_qs)),
        .minRadius = p.get<double>(Value(u"minRadius"_qs)),
        .maxRadius = p.get<double>(Value(u"maxRadius"_qs)),
    });
}

QuorlElementBuilderRef makeTextBuilder(const QString& name)
{
    using Make = std::function<QuorlElementBuilderRef()>;
    // Filled once, on the first call, and shared afterwards. It holds makers rather than builders,
    // so each successful lookup creates a new builder. Names must match exactly, including case.
    static const QHash<QString, Make> builders = {
        {u"Text"_qs, [] { return std::make_shared<QuorlTextBuilder>(); }},
        {u"RichText"_qs, [] { return std::make_shared<QuorlRichTextBuilder>(); }},
        {u"SelectableText"_qs, [] { return std::make_shared<QuorlSelectableTextBuilder>(); }},
        {u"Icon"_qs, [] { return std::make_shared<QuorlIconBuilder>(); }},
        {u"Badge"_qs, [] { return std::make_shared<QuorlBadgeBuilder>(); }},
        {u"CircleAvatar"_qs, [] { return std::make_shared<QuorlCircleAvatarBuilder>(); }},
    };
    const auto found = builders.constFind(name);
    // The end iterator must not be dereferenced, so an unknown name is answered with null before
    // the maker is called.
    return found == builders.constEnd() ? nullptr : (*found)();
}

} // namespace quorl
