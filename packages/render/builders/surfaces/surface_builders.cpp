/*
 * Builds surfaces and the views that change what their subtree is told: window padding, media
 * settings and semantics. makeSurfaceBuilder maps an element name to a builder, whose build()
 * copies parameters into the properties of a toolkit view. SafeArea and MediaQuery also need
 * settings from above them in the tree, so they read these when their own view builds, change a
 * copy and pass it down in a new MediaQuery. Optional parameters mostly stay unset when absent,
 * which leaves the choice to the toolkit view.
 */
#include "render/builders/surfaces/surface_builders.h"

#include "render/builders/builder_reads.h"
#include "render/values/button_style_parsers.h"
#include "render/values/enum_parsers.h"
#include "render/values/geometry_parsers.h"

#include "toolkit/material/banner.h"
#include "toolkit/material/material.h"
#include "toolkit/painting/outlined_borders.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/media_query.h"
#include "toolkit/widgets/semantics_views.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <functional>

namespace quorl {

using namespace builderReads;

namespace {

// The standard red of the toolkit's colour palette.
constexpr tk::Color kBannerRed(0xFFF44336u);

// Names are matched exactly, and whatever is not listed becomes canvas, the same type the Material
// builder assumes when "type" is absent.
tk::MaterialType materialTypeOf(QStringView name)
{
    if (name == u"card")
        return tk::MaterialType::card;
    if (name == u"circle")
        return tk::MaterialType::circle;
    if (name == u"button")
        return tk::MaterialType::button;
    if (name == u"transparency")
        return tk::MaterialType::transparency;
    return tk::MaterialType::canvas;
}

// Names are matched exactly; "topEnd" has no test of its own because it is also the result for
// everything else.
tk::BannerLocation bannerLocationOf(QStringView name)
{
    if (name == u"topStart")
        return tk::BannerLocation::topStart;
    if (name == u"bottomStart")
        return tk::BannerLocation::bottomStart;
    if (name == u"bottomEnd")
        return tk::BannerLocation::bottomEnd;
    return tk::BannerLocation::topEnd;
}

// Shared by Material and Card. Null means that no shape object was written, and is handed on as
// such.
std::shared_ptr<const tk::ShapeBorder> shapeOf(const QuorlParams& params)
{
    if (const QuorlParamsRef shape = object(params, u"shape"_qs))
        return QuorlValueParser::parseOutlinedBorder(*shape);
    return nullptr;
}

// Keeps its child clear of the window's padding on the chosen sides (and at least `minimum`
// away from each edge); what it kept clear of is no longer padding for the views below.
class QuorlSafeArea final : public tk::StatelessView {
public:
    struct Props {
        tk::KeyPtr key{};
        bool left = true;
        bool top = true;
        bool right = true;
        bool bottom = true;
        // Applies to a side even when that side is switched off above.
        tk::EdgeInsets minimum{};
        bool maintainBottomViewPadding = false;
        tk::ViewPtr child{};
    };
    TK_VIEW_CLASS(QuorlSafeArea)
    explicit QuorlSafeArea(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    tk::ViewPtr build(tk::BuildContext& context) const override
    {
        // Names just the two aspects whose values are used for the padding below. The result is
        // null when no MediaQuery stands above.
        const tk::MediaQueryData* media = tk::MediaQuery::maybeOf(
            context, tk::MediaQueryAspect::padding | tk::MediaQueryAspect::viewPadding);
        // A copy, so that clearing sides further down changes only what the child sees, not the
        // data of the enclosing MediaQuery.
        tk::MediaQueryData data = media ? *media : tk::MediaQueryData{};
        // Copied before the sides of data.padding are cleared, since the sums below still need the
        // original values. With a bottom padding of 0 and a bottom view padding of 34,
        // maintainBottomViewPadding makes the bottom 34.
        tk::EdgeInsets window = data.padding;
        // The keyboard's inset takes the bottom padding away; keep the bottom room steady.
        if (m_props.maintainBottomViewPadding)
            window.bottom = data.viewPadding.bottom;
        const tk::EdgeInsets& m = m_props.minimum;
        // The larger value counts, not the sum: a window padding of 44 with a minimum of 16 gives
        // 44. A side that is switched off counts as 0, so the same minimum gives 16 there.
        const tk::EdgeInsets padding{std::max(m_props.left ? window.left : 0.0, m.left),
                                     std::max(m_props.top ? window.top : 0.0, m.top),
                                     std::max(m_props.right ? window.right : 0.0, m.right),
                                     std::max(m_props.bottom ? window.bottom : 0.0, m.bottom)};
        // Only sides that were kept clear are cleared, so that a safe area further down does not
        // add the same room twice. A side switched off here keeps its padding, and a nested safe
        // area can still apply it.
        if (m_props.left)
            data.padding.left = 0;
        if (m_props.top)
            data.padding.top = 0;
        if (m_props.right)
            data.padding.right = 0;
        if (m_props.bottom)
            data.padding.bottom = 0;
        tk::ViewPtr content = tk::make<tk::Padding>({.padding = padding, .child = m_props.child});
        // Without a MediaQuery above, none is introduced: views below would otherwise find default
        // settings where there are none.
        if (!media)
            return content;
        return tk::make<tk::MediaQuery>({.data = data, .child = std::move(content)});
    }

private:
    Props m_props;
};

// Pairs a flag with the name of the document parameter that sets it; the name is used as the
// lookup key as it stands.
struct SemanticsFlagName {
    const char16_t* name;
    tk::SemanticsFlag flag;
};

// The size must follow the entries. One entry too many does not compile, but one too few leaves a
// last element with a null name, which the loop in QuorlSemanticsBuilder::build would still read.
// A new flag needs only a new row and the new size.
constexpr std::array<SemanticsFlagName, 12> kSemanticsFlags{{
    {u"enabled", tk::SemanticsFlag::enabled},
    {u"checked", tk::SemanticsFlag::checked},
    {u"selected", tk::SemanticsFlag::selected},
    {u"button", tk::SemanticsFlag::button},
    {u"header", tk::SemanticsFlag::header},
    {u"link", tk::SemanticsFlag::link},
    {u"image", tk::SemanticsFlag::image},
    {u"textField", tk::SemanticsFlag::textField},
    {u"readOnly", tk::SemanticsFlag::readOnly},
    {u"focusable", tk::SemanticsFlag::focusable},
    {u"focused", tk::SemanticsFlag::focused},
    {u"hidden", tk::SemanticsFlag::hidden},
}};

} // namespace

tk::ViewPtr QuorlMaterialBuilder::build(const QuorlParamsRef& params,
                                        const tk::ViewPtr& child) const
{
    const QuorlParams& p = *params;
    tk::Material::Props props;
    props.key = p.getWidgetKey();
    props.type = materialTypeOf(p.getValue<QString>(Value(u"type"_qs), u"canvas"_qs));
    // Material gets a definite 0 here, and a definite clip of none below, whereas Card leaves both
    // unset when absent.
    props.elevation = p.getValue<double>(Value(u"elevation"_qs), 0.0);
    props.color = p.getColor(Value(u"color"_qs));
    props.shadowColor = p.getColor(Value(u"shadowColor"_qs));
    props.surfaceTintColor = p.getColor(Value(u"surfaceTintColor"_qs));
    // The radius and the shape are read independently, and both are passed on when both are
    // written; nothing here chooses between them.
    if (const QuorlParamsRef radius = object(p, u"borderRadius"_qs))
        props.borderRadius = QuorlValueParser::parseBorderRadius(*radius);
    props.shape = shapeOf(p);
    props.clipBehavior = enumOr(p, u"clipBehavior"_qs, QuorlValueParser::parseClip, tk::Clip::none);
    props.child = child;
    return tk::make<tk::Material>(std::move(props));
}

tk::ViewPtr QuorlCardBuilder::build(const QuorlParamsRef& params, const tk::ViewPtr& child) const
{
    const QuorlParams& p = *params;
    tk::Card::Props props;
    props.key = p.getWidgetKey();
    props.color = p.getColor(Value(u"color"_qs));
    props.shadowColor = p.getColor(Value(u"shadowColor"_qs));
    props.surfaceTintColor = p.getColor(Value(u"surfaceTintColor"_qs));
    // Stays empty when absent, so that the card can apply its own elevation; a written 0 is passed
    // on as 0.
    props.elevation = p.get<double>(Value(u"elevation"_qs));
    props.shape = shapeOf(p);
    // Without a scope: only pixel sides count.
    if (auto margin = insets(p, u"margin"_qs))
        props.margin = tk::EdgeInsetsGeometry(*margin);
    props.clipBehavior = optionalEnum(p, u"clipBehavior"_qs, QuorlValueParser::parseClip);
    props.child = child;
    return tk::make<tk::Card>(std::move(props));
}

tk::ViewPtr QuorlBannerBuilder::build(const QuorlParamsRef& params, const tk::ViewPtr& child) const
{
    const QuorlParams& p = *params;
    // The red stands in only when no colour could be read. The text style and the direction have
    // no such fallback and stay unset.
    return tk::make<tk::Banner>({
        .key = p.getWidgetKey(),
        .message = p.getValue<QString>(Value(u"message"_qs)),
        .location = bannerLocationOf(p.getValue<QString>(Value(u"location"_qs))),
        .color = p.getColor(Value(u"color"_qs)).value_or(kBannerRed),
        .textStyle = textStyle(p, u"textStyle"_qs),
        .textDirection = optionalEnum(p, u"textDirection"_qs, QuorlValueParser::parseTextDirection),
        .child = child,
    });
}

tk::ViewPtr QuorlSafeAreaBuilder::build(const QuorlParamsRef& params,
                                        const tk::ViewPtr& child) const
{
    const QuorlParams& p = *params;
    // All four sides default to true, so an element without parameters keeps clear of the whole
    // window padding. A null child becomes an empty box, so the padding always has something to
    // surround.
    return tk::make<QuorlSafeArea>({
        .key = p.getWidgetKey(),
        .left = p.getValue<bool>(Value(u"left"_qs), true),
        .top = p.getValue<bool>(Value(u"top"_qs), true),
        .right = p.getValue<bool>(Value(u"right"_qs), true),
        .bottom = p.getValue<bool>(Value(u"bottom"_qs), true),
        // Without a scope: only pixel sides count.
        .minimum = insets(p, u"minimum"_qs).value_or(tk::EdgeInsets{}),
        .maintainBottomViewPadding =
            p.getValue<bool>(Value(u"maintainBottomViewPadding"_qs), false),
        .child = childOrEmptyBox(child),
    });
}

tk::ViewPtr QuorlMediaQueryBuilder::build(const QuorlParamsRef& params,
                                          const tk::ViewPtr& child) const
{
    const QuorlParams& p = *params;
    // These values are read now and copied into the closure below, which runs after build() has
    // returned. The optionals keep "not written" apart from a written false or 0.
    const std::optional<double> textScaleFactor = p.get<double>(Value(u"textScaleFactor"_qs));
    const std::optional<tk::EdgeInsets> padding = insets(p, u"padding"_qs);
    const std::optional<bool> boldText = p.get<bool>(Value(u"boldText"_qs));
    const tk::ViewPtr content = childOrEmptyBox(child);
    // The settings in effect are those at the element's place in the tree, read when it builds.
    return tk::make<tk::Builder>(
        {.key = p.getWidgetKey(), .builder = [=](tk::BuildContext& context) -> tk::ViewPtr {
             // Asked without naming an aspect, unlike in QuorlSafeArea, because the whole data is
             // handed on to the child.
             const tk::MediaQueryData* media = tk::MediaQuery::maybeOf(context);
             // Starts from the settings in effect and overwrites only what was written: with
             // "boldText" alone, text scale and padding pass through unchanged. Without a
             // MediaQuery above, the toolkit's default data is the base.
             tk::MediaQueryData data = media ? *media : tk::MediaQueryData{};
             if (textScaleFactor)
                 data.textScaler = tk::TextScaler::linear(*textScaleFactor);
             // Replaces the padding as a whole; it is not added to the padding in effect.
             if (padding)
                 data.padding = *padding;
             if (boldText)
                 data.boldText = *boldText;
             return tk::make<tk::MediaQuery>({.data = data, .child = content});
         }});
}

tk::ViewPtr QuorlSemanticsBuilder::build(const QuorlParamsRef& params,
                                         const tk::ViewPtr& child) const
{
    const QuorlParams& p = *params;
    tk::SemanticsProperties properties;
    // Read with get(), so an absent label, hint or value stays unset instead of becoming an empty
    // text.
    properties.label = p.get<QString>(Value(u"label"_qs));
    properties.hint = p.get<QString>(Value(u"hint"_qs));
    properties.value = p.get<QString>(Value(u"value"_qs));
    // An absent flag stays unset: neither true nor false.
    for (const SemanticsFlagName& entry : kSemanticsFlags)
        properties.set(entry.flag, p.get<bool>(Value(QString::fromUtf16(entry.name))));
    return tk::make<tk::Semantics>({
        .key = p.getWidgetKey(),
        .properties = std::move(properties),
        .container = p.getValue<bool>(Value(u"container"_qs), false),
        .excludeSemantics = p.getValue<bool>(Value(u"excludeSemantics"_qs), false),
        .child = child,
    });
}

QuorlElementBuilderRef makeSurfaceBuilder(const QString& name)
{
    using Make = std::function<QuorlElementBuilderRef()>;
    // Filled once, on the first call, and only read afterwards. The factories give each caller a
    // builder of its own. A new surface element needs a row here, or its name yields null.
    static const QHash<QString, Make> builders = {
        {u"Material"_qs, [] { return std::make_shared<QuorlMaterialBuilder>(); }},
        {u"Card"_qs, [] { return std::make_shared<QuorlCardBuilder>(); }},
        {u"Banner"_qs, [] { return std::make_shared<QuorlBannerBuilder>(); }},
        {u"SafeArea"_qs, [] { return std::make_shared<QuorlSafeAreaBuilder>(); }},
        {u"MediaQuery"_qs, [] { return std::make_shared<QuorlMediaQueryBuilder>(); }},
        {u"Semantics"_qs, [] { return std::make_shared<QuorlSemanticsBuilder>(); }},
    };
    const auto found = builders.constFind(name);
    return found == builders.constEnd() ? nullptr : (*found)();
}

} // namespace quorl
