/*
 * Turns effect elements into toolkit views that change how a child is painted, shown, hit or
 * described to assistive technology. Each build() keeps no state: it reads the parameters, works
 * out one effect and wraps the child in it. Where a transform, color filter or gradient is absent,
 * the child (or an empty box) is returned unwrapped, while a color filter or gradient that fails
 * to parse stops the build with QuorlBuildFailure. makeEffectBuilder() picks the builder by
 * element name.
 */
#include "render/builders/effects/effect_builders.h"

#include "render/builders/builder_reads.h"
#include "render/values/enum_parsers.h"
#include "render/values/geometry_parsers.h"
#include "render/values/gradient_parsers.h"

#include "toolkit/painting/color_filter.h"
#include "toolkit/painting/image_filter.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/paint_effect_views.h"
#include "toolkit/widgets/pointer_views.h"
#include "toolkit/widgets/semantics_views.h"
#include "toolkit/widgets/ticker_provider.h"

#include <QHash>

#include <functional>

namespace quorl {

using namespace builderReads;

namespace {

// Keeps "not written" apart from a written 0, a difference that quorlTransformMatrix() relies on.
std::optional<double> effectNumber(const QuorlParams& params, const QString& key)
{
    return params.get<double>(Value(key));
}

// `absent` is the value used when the parameter is not written. It differs by element: "offstage"
// and "visible" start true, "flipX" starts false.
bool effectFlag(const QuorlParams& params, const QString& key, bool absent)
{
    return params.getValue<bool>(Value(key), absent);
}

// Hidden from assistive technology unless `keep`.
tk::ViewPtr excludedSemanticsUnless(bool keep, tk::ViewPtr child)
{
    if (keep)
        return child;
    return tk::make<tk::ExcludeSemantics>({.child = std::move(child)});
}

} // namespace

tk::ViewPtr QuorlOpacityBuilder::build(const QuorlParamsRef& params, const tk::ViewPtr& child) const
{
    const double opacity = params->getValue<double>(Value(u"opacity"_qs), 1.0);
    const bool alwaysIncludeSemantics = effectFlag(*params, u"alwaysIncludeSemantics"_qs, false);
    // A fully transparent child is not described to assistive technology unless asked for.
    tk::ViewPtr content = child;
    // Zero and below count as fully transparent, while 0.01 is still described. The null test
    // keeps an exclusion view from being made around no child.
    if (content && opacity <= 0.0)
        content = excludedSemanticsUnless(alwaysIncludeSemantics, std::move(content));
    return tk::make<tk::Opacity>(
        {.key = params->getWidgetKey(), .opacity = opacity, .child = std::move(content)});
}

tk::ViewPtr QuorlOffstageBuilder::build(const QuorlParamsRef& params,
                                        const tk::ViewPtr& child) const
{
    // True when absent, so the element hides its child unless told otherwise.
    const bool offstage = effectFlag(*params, u"offstage"_qs, true);
    // Animations below stand still while the child is hidden.
    tk::ViewPtr content;
    // The ticker view is there in both states and only its flag changes, so switching "offstage"
    // leaves the structure around the child the same.
    if (child)
        content = tk::make<tk::TickerMode>({.enabled = !offstage, .child = child});
    return tk::make<tk::Offstage>(
        {.key = params->getWidgetKey(), .offstage = offstage, .child = std::move(content)});
}

// Chooses among three ways of hiding, from the one that keeps most to the one that keeps least.
// The key goes on the outermost view in each.
tk::ViewPtr QuorlVisibilityBuilder::build(const QuorlParamsRef& params,
                                          const tk::ViewPtr& child) const
{
    const QuorlParams& p = *params;
    const bool visible = effectFlag(p, u"visible"_qs, true);
    // Each kept aspect needs the ones below it: a kept size needs the child painted (animating)
    // in place, a kept animation needs the child's state.
    const bool maintainSize = effectFlag(p, u"maintainSize"_qs, false);
    // The implications run downward through these two lines, so their order matters: maintainSize
    // alone makes maintainAnimation true, which then makes maintainState true. The branches below
    // can therefore test the strongest flag first.
    const bool maintainAnimation = effectFlag(p, u"maintainAnimation"_qs, false) || maintainSize;
    const bool maintainState = effectFlag(p, u"maintainState"_qs, false) || maintainAnimation;
    // This flag and maintainSemantics take effect only in the maintainSize branch, where the
    // hidden child still occupies its place.
    const bool maintainInteractivity = effectFlag(p, u"maintainInteractivity"_qs, false);
    const bool maintainSemantics = effectFlag(p, u"maintainSemantics"_qs, false);
    const tk::KeyPtr key = p.getWidgetKey();
    const tk::ViewPtr content = childOrEmptyBox(child);

    // Must come before the maintainState test, which is also true whenever the size is kept and
    // would take the child's room away. Pointer events are ignored only while hidden, and not even
    // then with maintainInteractivity.
    if (maintainSize) {
        // The child keeps its room and stays in the tree, painted fully transparent.
        tk::ViewPtr kept = tk::make<tk::IgnorePointer>(
            {.ignoring = !visible && !maintainInteractivity, .child = content});
        // A visible child is always described. A hidden one is described only with
        // maintainSemantics, since transparency alone is not what decides it here.
        kept = excludedSemanticsUnless(visible || maintainSemantics, std::move(kept));
        return tk::make<tk::Opacity>(
            {.key = key, .opacity = visible ? 1.0 : 0.0, .child = std::move(kept)});
    }
    // The child stays in the tree, so its state survives, but it is neither painted nor given room
    // while hidden.
    if (maintainState) {
        tk::ViewPtr kept = content;
        // Without maintainAnimation the animations below stop while hidden. With it no ticker view
        // is added, and they run on.
        if (!maintainAnimation)
            kept = tk::make<tk::TickerMode>({.enabled = visible, .child = std::move(kept)});
        return tk::make<tk::Offstage>({.key = key, .offstage = !visible, .child = std::move(kept)});
    }
    // Reached only when nothing has to be kept.
    return tk::make<tk::Visibility>({.key = key, .visible = visible, .child = content});
}

// Builds one matrix from the separate transform parameters, or returns nothing when none is in
// effect. The result is not empty merely because the matrix is the identity.
std::optional<tk::Matrix4> quorlTransformMatrix(const QuorlParams& p)
{
    const auto translateX = effectNumber(p, u"translateX"_qs);
    const auto translateY = effectNumber(p, u"translateY"_qs);
    const auto translateZ = effectNumber(p, u"translateZ"_qs);
    const auto perspective = effectNumber(p, u"perspective"_qs);
    const auto rotateX = effectNumber(p, u"rotateX"_qs);
    const auto rotateY = effectNumber(p, u"rotateY"_qs);
    const auto rotate = effectNumber(p, u"rotate"_qs);
    const auto scale = effectNumber(p, u"scale"_qs);
    const auto scaleX = effectNumber(p, u"scaleX"_qs);
    const auto scaleY = effectNumber(p, u"scaleY"_qs);
    const bool flipX = effectFlag(p, u"flipX"_qs, false);
    const bool flipY = effectFlag(p, u"flipY"_qs, false);

    // Tests whether a number was written, not whether it is nonzero. With "rotate" at 0 the result
    // is an identity matrix, so a value animated through 0 keeps its Transform view. A flip counts
    // only when true.
    const bool anyNumber = translateX || translateY || translateZ || perspective || rotateX ||
                           rotateY || rotate || scale || scaleX || scaleY;
    if (!anyNumber && !flipX && !flipY)
        return std::nullopt;

    // Multiplied on the right, so applied to a point the mirror acts first, the translation last.
    tk::Matrix4 matrix;
    // Axes not written count as 0. As an example of the order, translateX 10 with scale 2 takes x
    // = 3 to 6 and then to 16, so the distance moved is not scaled. Adding flipX gives -3, then
    // -6, then 4.
    if (translateX || translateY || translateZ)
        matrix.multiply(tk::Matrix4::translation(translateX.value_or(0), translateY.value_or(0),
                                                 translateZ.value_or(0)));
    // Zero and negative distances are skipped, which also avoids dividing by zero. The entry makes
    // w = 1 - z / distance: at a distance of 800, a point at z = 400 gets w = 0.5 and appears
    // twice as large. Standing ahead of the rotations in the product, it acts after them, on the
    // depth they create.
    if (perspective && *perspective > 0) {
        tk::Matrix4 projection;
        projection.setEntry(3, 2, -1.0 / *perspective);
        matrix.multiply(projection);
    }
    // For a point the order is the reverse of the code: the turn about Z comes first, then Y, then
    // X. Swapping these lines changes the result whenever two of them are written.
    if (rotateX)
        matrix.multiply(tk::Matrix4::rotationX(*rotateX));
    if (rotateY)
        matrix.multiply(tk::Matrix4::rotationY(*rotateY));
    if (rotate)
        matrix.multiply(tk::Matrix4::rotationZ(*rotate));
    // A uniform "scale" replaces the per-axis values and is not multiplied with them: scale 2 with
    // scaleX 3 gives 2 on both axes. With only one axis written the other stays at 1.
    if (scale)
        matrix.multiply(tk::Matrix4::diagonal3(*scale, *scale));
    else if (scaleX || scaleY)
        matrix.multiply(tk::Matrix4::diagonal3(scaleX.value_or(1), scaleY.value_or(1)));
    // A mirror is a scale of -1 on its axis. It is kept separate from the scale, so flipX with
    // scale 2 gives -2 across and 2 down.
    if (flipX || flipY)
        matrix.multiply(tk::Matrix4::diagonal3(flipX ? -1 : 1, flipY ? -1 : 1));
    return matrix;
}

tk::ViewPtr QuorlTransformBuilder::build(const QuorlParamsRef& params,
                                         const tk::ViewPtr& child) const
{
    const QuorlParams& p = *params;
    const std::optional<tk::Matrix4> matrix = quorlTransformMatrix(p);
    // Everything is read (and a bad value reported) also when there is nothing to transform.
    const bool backface = effectFlag(p, u"backface"_qs, true);
    // Stays unset when not written. The alignment below does have a default, so the transform
    // turns about the child's center.
    std::optional<tk::Offset> origin;
    if (auto written = p.get<Value>(Value(u"origin"_qs)))
        origin = QuorlValueParser::parseOffset(*written);
    const tk::AlignmentGeometry turnAbout =
        alignment(p, u"alignment"_qs).value_or(tk::Alignment::center());
    const std::optional<tk::FilterQuality> filterQuality =
        optionalEnum(p, u"filterQuality"_qs, QuorlValueParser::parseFilterQuality);
    if (!matrix)
        return childOrEmptyBox(child);

    tk::ViewPtr content = childOrEmptyBox(child);
    // Added inside the Transform and only when "backface" is false, so by default a child turned
    // away stays visible.
    if (!backface)
        content = tk::make<tk::BackfaceCulled>({.child = std::move(content)});
    return tk::make<tk::Transform>({
        .key = p.getWidgetKey(),
        .transform = *matrix,
        .origin = origin,
        .alignment = turnAbout,
        .filterQuality = filterQuality,
        .child = std::move(content),
    });
}

tk::ViewPtr QuorlColorFilteredBuilder::build(const QuorlParamsRef& params,
                                             const tk::ViewPtr& child) const
{
    const QuorlParamsRef filterObject = object(*params, u"colorFilter"_qs);
    if (!filterObject)
        return childOrEmptyBox(child);
    // Two separate outcomes are packed here. A failed Result is a bad description and stops the
    // build with its message, while a successful one holding nothing means there is no filter to
    // apply.
    Result<std::optional<tk::ColorFilter>> filter =
        QuorlValueParser::parseColorFilter(*filterObject);
    if (!filter)
        throw QuorlBuildFailure(filter.error().message);
    if (!*filter)
        return childOrEmptyBox(child);
    // The first star opens the Result and the second the optional, both checked above.
    return tk::make<tk::ColorFiltered>(
        {.key = params->getWidgetKey(), .colorFilter = **filter, .child = child});
}

tk::ViewPtr QuorlShaderMaskBuilder::build(const QuorlParamsRef& params,
                                          const tk::ViewPtr& child) const
{
    const QuorlParamsRef gradientObject = object(*params, u"gradient"_qs);
    // Read before the gradient is tested, so a bad blend mode is reported even where there is no
    // gradient.
    const tk::BlendMode blendMode =
        enumOr(*params, u"blendMode"_qs, QuorlValueParser::parseBlendMode, tk::BlendMode::modulate);
    if (!gradientObject)
        return childOrEmptyBox(child);
    // Unlike the color filter, a parsed gradient is never empty, so failure is the only case to
    // handle.
    Result<tk::Gradient> gradient = QuorlValueParser::parseGradient(*gradientObject);
    if (!gradient)
        throw QuorlBuildFailure(gradient.error().message);
    // The toolkit creates the gradient's shader for the child's bounds when it paints.
    return tk::make<tk::ShaderMask>({.key = params->getWidgetKey(),
                                     .gradient = std::move(*gradient),
                                     .blendMode = blendMode,
                                     .child = child});
}

tk::ViewPtr QuorlImageFilteredBuilder::build(const QuorlParamsRef& params,
                                             const tk::ViewPtr& child) const
{
    const QuorlParams& p = *params;
    const tk::TileMode tileMode =
        enumOr(p, u"tileMode"_qs, QuorlValueParser::parseTileMode, tk::TileMode::decal);
    // "enabled" is passed on as a flag and the view is made either way, so switching the blur does
    // not change the structure around the child. Blur amounts that are not written are 0.
    return tk::make<tk::ImageFiltered>({
        .key = p.getWidgetKey(),
        .imageFilter =
            tk::ImageFilter::blur(p.getValue<double>(Value(u"sigmaX"_qs), 0.0),
                                  p.getValue<double>(Value(u"sigmaY"_qs), 0.0), tileMode),
        .enabled = effectFlag(p, u"enabled"_qs, true),
        .child = childOrEmptyBox(child),
    });
}

tk::ViewPtr QuorlBackdropFilterBuilder::build(const QuorlParamsRef& params,
                                              const tk::ViewPtr& child) const
{
    const QuorlParams& p = *params;
    // Starts as a plain blur, and stays one when "saturate" is absent or exactly 1, which would
    // leave the colors as they are.
    tk::ImageFilter filter = tk::ImageFilter::blur(p.getValue<double>(Value(u"sigmaX"_qs), 0.0),
                                                   p.getValue<double>(Value(u"sigmaY"_qs), 0.0));
    // The backdrop is blurred first, then its saturation changed.
    if (const auto saturate = effectNumber(p, u"saturate"_qs); saturate && *saturate != 1.0)
        filter = tk::ImageFilter::compose(
            tk::ImageFilter::color(tk::ColorFilter::saturation(*saturate)), filter);
    // No empty box is put in for a missing child here: it is passed on as it came.
    return tk::make<tk::BackdropFilter>({
        .key = p.getWidgetKey(),
        .filter = std::move(filter),
        .blendMode =
            enumOr(p, u"blendMode"_qs, QuorlValueParser::parseBlendMode, tk::BlendMode::srcOver),
        .child = child,
    });
}

QuorlElementBuilderRef makeEffectBuilder(const QString& name)
{
    using Make = std::function<QuorlElementBuilderRef()>;
    // Filled once, on the first call, and only read afterwards. It stores functions, not builders,
    // so each lookup makes a new builder.
    static const QHash<QString, Make> builders = {
        {u"Opacity"_qs, [] { return std::make_shared<QuorlOpacityBuilder>(); }},
        {u"Offstage"_qs, [] { return std::make_shared<QuorlOffstageBuilder>(); }},
        {u"Visibility"_qs, [] { return std::make_shared<QuorlVisibilityBuilder>(); }},
        {u"Transform"_qs, [] { return std::make_shared<QuorlTransformBuilder>(); }},
        {u"ColorFiltered"_qs, [] { return std::make_shared<QuorlColorFilteredBuilder>(); }},
        {u"ShaderMask"_qs, [] { return std::make_shared<QuorlShaderMaskBuilder>(); }},
        {u"ImageFiltered"_qs, [] { return std::make_shared<QuorlImageFilteredBuilder>(); }},
        {u"BackdropFilter"_qs, [] { return std::make_shared<QuorlBackdropFilterBuilder>(); }},
    };
    const auto found = builders.constFind(name);
    // An unknown name gives null and, because constFind() is used, leaves the table unchanged.
    return found == builders.constEnd() ? nullptr : (*found)();
}

} // namespace quorl
