#include "render/builders/text_builders.h"

#include "render/builders/builder_reads.h"
#include "render/builders/selectable_text.h"
#include "render/components/icon_font_registry.h"
#include "render/values/enum_parsers.h"
#include "render/values/geometry_parsers.h"
#include "render/values/image_parsers.h"
#include "render/values/text_style_parsers.h"

#include "toolkit/foundation/matrix4.h"
#include "toolkit/material/theme.h"
#include "toolkit/painting/borders.h"
#include "toolkit/widgets/component.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/default_text_style.h"
#include "toolkit/widgets/icon.h"
#include "toolkit/widgets/icon_theme.h"
#include "toolkit/widgets/paint_effect_views.h"
#include "toolkit/widgets/stack_views.h"
#include "toolkit/widgets/text_views.h"

#include <QHash>

#include <functional>

namespace quorl {

using namespace builderReads;
using namespace QuorlValueParser;

namespace {

constexpr double kDefaultIconSize = 24.0;
constexpr double kBadgeLargeSize = 16.0;
constexpr double kBadgeSmallSize = 6.0;
constexpr double kAvatarRadius = 20.0;

// The "textTransform" of a style object, if any.
std::optional<QString> transformOf(const QuorlParamsRef& style)
{
    return style ? style->get<QString>(Value(u"textTransform"_qs)) : std::nullopt;
}

std::optional<int> maxLinesOf(const QuorlParams& params)
{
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
    const std::optional<tk::TextStyle> style =
        styleObject ? std::optional(parseTextStyle(*styleObject)) : std::nullopt;
    const QString shown = applyTextTransform(text, transformOf(styleObject));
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
    const std::optional<tk::TextStyle> outline =
        style ? textOutlineStyle(*styleObject, *style) : std::nullopt;
    if (!outline)
        return tk::make<tk::Text>(std::move(props));
    // A visible fill with an outline: the filled text, then its outline drawn over it.
    tk::Text::Props outlineProps = props;
    outlineProps.key = nullptr;
    outlineProps.style = outline;
    return tk::make<tk::Stack>({.children = {tk::make<tk::Text>(std::move(props)),
                                             tk::make<tk::Text>(std::move(outlineProps))}});
}

tk::ViewPtr QuorlRichTextBuilder::build(const QuorlParamsRef& params,
                                        const std::vector<QuorlElementRef>& children) const
{
    if (children.empty())
        return emptyBox(params->getWidgetKey());
    const QuorlParams& p = *params;
    const QuorlParamsRef styleObject = object(p, u"style"_qs);
    const std::optional<QString> elementTransform = transformOf(styleObject);
    tk::TextSpan root;
    if (styleObject)
        root.style = parseTextStyle(*styleObject);
    // Every child is one run, whatever its name (a Repeat too).
    for (const QuorlElementRef& child : children) {
        const QuorlParamsRef run = QuorlParams::fromElement(child);
        const QuorlParamsRef runStyle = object(*run, u"style"_qs);
        std::optional<QString> transform = transformOf(runStyle);
        if (!transform)
            transform = elementTransform;
        tk::TextSpan span{.text = applyTextTransform(run->getValue<QString>(Value(0)), transform)};
        if (runStyle)
            span.style = parseTextStyle(*runStyle);
        root.children.push_back(std::move(span));
    }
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
    const QString name = p.get<QString>(Value(0)).value_or(p.getValue<QString>(Value(u"icon"_qs)));
    const std::optional<double> size = p.get<double>(Value(u"size"_qs));
    if (name.trimmed().isEmpty()) {
        const double side = size.value_or(kDefaultIconSize);
        return tk::make<tk::SizedBox>({.key = p.getWidgetKey(), .width = side, .height = side});
    }
    // The glyph is the name shaped as a ligature of the icon font: "<snake_name>_<style>" in a
    // styled font, the snake name alone in another.
    const std::optional<QString> font = p.get<QString>(Value(u"font"_qs));
    const std::optional<QString> style = p.get<QString>(Value(u"style"_qs));
    const IconFontRegistry& fonts = IconFontRegistry::instance();
    const IconFontSpec spec = fonts.specFor(font).value_or(fonts.defaultSpec());
    return tk::make<tk::Icon>({
        .key = p.getWidgetKey(),
        .icon = tk::IconData::ligature(fonts.ligature(name, font, style), spec.family),
        .size = size,
        .color = p.getColor(Value(u"color"_qs)),
        .semanticLabel = p.get<QString>(Value(u"label"_qs)),
    });
}

namespace {

struct BadgeLook {
    std::optional<QString> label;
    std::optional<tk::Color> backgroundColor;
    std::optional<tk::Color> textColor;
    std::optional<tk::TextStyle> textStyle;
    std::optional<tk::EdgeInsets> padding;
    double largeSize = kBadgeLargeSize;
    double smallSize = kBadgeSmallSize;
};

// The pill with the label, or the small dot without one, in the theme's error colours unless
// given.
tk::ViewPtr badgeMark(const BadgeLook& look)
{
    return tk::make<tk::Builder>({.builder = [look](tk::BuildContext& context) -> tk::ViewPtr {
        const tk::ThemeData theme = tk::Theme::of(context);
        const tk::Color background = look.backgroundColor.value_or(theme.colorScheme.error);
        if (!look.label)
            return tk::make<tk::Container>(
                {.decoration =
                     tk::BoxDecoration::make({.color = background, .shape = tk::BoxShape::circle}),
                 .width = look.smallSize,
                 .height = look.smallSize});
        tk::TextStyle style = theme.textTheme.labelSmall;
        style.color = look.textColor.value_or(theme.colorScheme.onError);
        if (look.textStyle)
            style = look.textStyle->mergedOver(style);
        // The label centred, the pill as wide as the label: a Container's own alignment would
        // stretch it to all the room its parent offers.
        return tk::make<tk::Container>({
            .padding = tk::EdgeInsetsGeometry(look.padding.value_or(tk::EdgeInsets{4, 0, 4, 0})),
            .decoration = tk::BoxDecoration::make(
                {.color = background,
                 .borderRadius = tk::BorderRadius::circular(look.largeSize / 2)}),
            .height = look.largeSize,
            .constraints = tk::BoxConstraints{.minWidth = look.largeSize},
            .child = tk::make<tk::Center>(
                {.widthFactor = 1.0,
                 .heightFactor = 1.0,
                 .child = tk::make<tk::Text>({.data = *look.label, .style = style})}),
        });
    }});
}

} // namespace

tk::ViewPtr QuorlBadgeBuilder::build(const QuorlParamsRef& params, const tk::ViewPtr& child) const
{
    const QuorlParams& p = *params;
    std::vector<tk::ViewPtr> layers;
    if (child)
        layers.push_back(child);
    if (p.getValue<bool>(Value(u"isLabelVisible"_qs), true)) {
        BadgeLook look{
            .label = std::nullopt,
            .backgroundColor = p.getColor(Value(u"backgroundColor"_qs)),
            .textColor = p.getColor(Value(u"textColor"_qs)),
            .textStyle = textStyle(p, u"textStyle"_qs),
            .padding = insets(p, u"padding"_qs),
            .largeSize = p.getValue<double>(Value(u"largeSize"_qs), kBadgeLargeSize),
            .smallSize = p.getValue<double>(Value(u"smallSize"_qs), kBadgeSmallSize),
        };
        if (auto count = p.get<std::int64_t>(Value(u"count"_qs)))
            look.label = QString::number(*count);
        tk::Offset offset;
        if (auto written = p.get<Value>(Value(u"offset"_qs)))
            offset = parseOffset(*written);
        tk::ViewPtr mark =
            tk::make<tk::Transform>({.transform = tk::Matrix4::translation(offset.dx, offset.dy),
                                     .child = badgeMark(look)});
        if (!child)
            layers.push_back(std::move(mark));
        else
            layers.push_back(tk::Positioned::fill(tk::make<tk::Align>(
                {.alignment =
                     alignment(p, u"alignment"_qs).value_or(tk::AlignmentDirectional::topEnd()),
                 .child = std::move(mark)})));
    }
    return tk::make<tk::Stack>(
        {.key = p.getWidgetKey(), .clipBehavior = tk::Clip::none, .children = std::move(layers)});
}

tk::ViewPtr QuorlCircleAvatarBuilder::build(const QuorlParamsRef& params,
                                            const tk::ViewPtr& child) const
{
    const QuorlParams& p = *params;
    const std::optional<double> radius = p.get<double>(Value(u"radius"_qs));
    const std::optional<double> minRadius = p.get<double>(Value(u"minRadius"_qs));
    const std::optional<double> maxRadius = p.get<double>(Value(u"maxRadius"_qs));
    // Without any radius the avatar is 40 across; a bound given alone leaves the other open.
    const bool anyRadius = radius || minRadius || maxRadius;
    const double minDiameter =
        anyRadius ? 2 * radius.value_or(minRadius.value_or(0.0)) : 2 * kAvatarRadius;
    const double maxDiameter =
        anyRadius ? 2 * radius.value_or(maxRadius.value_or(tk::kInfinity)) : 2 * kAvatarRadius;
    const std::optional<tk::Color> background = p.getColor(Value(u"backgroundColor"_qs));
    const std::optional<tk::Color> foreground = p.getColor(Value(u"foregroundColor"_qs));
    // The background picture fills the circle behind the child; the foreground one covers it.
    const auto avatarImage =
        [&p](const QString& key) -> std::shared_ptr<const tk::DecorationImage> {
        const QuorlParamsRef written = object(p, key);
        if (!written)
            return nullptr;
        return tk::ProviderDecorationImage::make(
            {.image = parseImageProvider(*written), .fit = tk::BoxFit::cover});
    };
    const std::shared_ptr<const tk::DecorationImage> backgroundImage =
        avatarImage(u"backgroundImage"_qs);
    const std::shared_ptr<const tk::DecorationImage> foregroundImage =
        avatarImage(u"foregroundImage"_qs);
    return tk::make<tk::Builder>(
        {.key = p.getWidgetKey(), .builder = [=](tk::BuildContext& context) -> tk::ViewPtr {
             const tk::ThemeData theme = tk::Theme::of(context);
             const tk::Color ink = foreground.value_or(theme.colorScheme.onPrimaryContainer);
             tk::TextStyle style = theme.textTheme.titleMedium;
             style.color = ink;
             tk::ViewPtr content = nullptr;
             if (child)
                 content = tk::make<tk::IconTheme>(
                     {.data = {.color = ink},
                      .child = tk::make<tk::DefaultTextStyle>(
                          {.style = style, .child = tk::make<tk::Center>({.child = child})})});
             return tk::make<tk::Container>({
                 .decoration = tk::BoxDecoration::make(
                     {.color = background.value_or(theme.colorScheme.primaryContainer),
                      .image = backgroundImage,
                      .shape = tk::BoxShape::circle}),
                 .foregroundDecoration =
                     foregroundImage ? tk::BoxDecoration::make({.image = foregroundImage,
                                                                .shape = tk::BoxShape::circle})
                                     : nullptr,
                 .constraints = tk::BoxConstraints{.minWidth = minDiameter,
                                                   .maxWidth = maxDiameter,
                                                   .minHeight = minDiameter,
                                                   .maxHeight = maxDiameter},
                 .child = content,
             });
         }});
}

QuorlElementBuilderRef makeTextBuilder(const QString& name)
{
    using Make = std::function<QuorlElementBuilderRef()>;
    static const QHash<QString, Make> builders = {
        {u"Text"_qs, [] { return std::make_shared<QuorlTextBuilder>(); }},
        {u"RichText"_qs, [] { return std::make_shared<QuorlRichTextBuilder>(); }},
        {u"SelectableText"_qs, [] { return std::make_shared<QuorlSelectableTextBuilder>(); }},
        {u"Icon"_qs, [] { return std::make_shared<QuorlIconBuilder>(); }},
        {u"Badge"_qs, [] { return std::make_shared<QuorlBadgeBuilder>(); }},
        {u"CircleAvatar"_qs, [] { return std::make_shared<QuorlCircleAvatarBuilder>(); }},
    };
    const auto found = builders.constFind(name);
    return found == builders.constEnd() ? nullptr : (*found)();
}

} // namespace quorl
