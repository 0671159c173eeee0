/*
 * Turns markup values into lengths with units and resolves them to logical pixels. Parsing yields
 * an optional length; resolving multiplies its value by the parent's maximum extent or a viewport
 * dimension and divides by 100, while pixels pass straight through. quorlWithLengths inspects the
 * units in use and picks the cheapest wrapper that can supply those sizes, then hands the build
 * function a scope to resolve against. Lengths that failed to parse look the same as absent ones
 * until quorlReportLengths reads the parameters again to tell them apart.
 */
#include "render/values/lengths.h"

#include "render/quorl_params.h"

#include "base/number_text.h"

#include "toolkit/widgets/component.h"
#include "toolkit/widgets/layout_builder.h"
#include "toolkit/widgets/media_query.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace quorl {

namespace {

struct UnitName {
    QStringView suffix;
    QuorlLengthUnit unit;
};

// Used both to print units and to map a parsed suffix to its unit. A new unit needs an entry here
// and its suffix in parseLength's pattern; with either one missing, text using it does not parse.
constexpr UnitName kUnitNames[] = {
    {u"px", QuorlLengthUnit::px},     {u"vw", QuorlLengthUnit::vw},
    {u"vh", QuorlLengthUnit::vh},     {u"svw", QuorlLengthUnit::svw},
    {u"svh", QuorlLengthUnit::svh},   {u"lvw", QuorlLengthUnit::lvw},
    {u"lvh", QuorlLengthUnit::lvh},   {u"dvw", QuorlLengthUnit::dvw},
    {u"dvh", QuorlLengthUnit::dvh},   {u"vmin", QuorlLengthUnit::vmin},
    {u"vmax", QuorlLengthUnit::vmax}, {u"%", QuorlLengthUnit::percent},
};

QString unitName(QuorlLengthUnit unit)
{
    // Percent is handled before the table because its printed name differs from its markup suffix:
    // "50%" prints as "50.0percent".
    if (unit == QuorlLengthUnit::percent)
        return u"percent"_qs;
    for (const UnitName& name : kUnitNames) {
        if (name.unit == unit)
            return name.suffix.toString();
    }
    return {};
}

// Folds an unbounded maximum into NaN so that resolve needs a single test for "no usable extent".
double finiteOrNaN(double maximum)
{
    return std::isfinite(maximum) ? maximum : std::nan("");
}

} // namespace

QString quorlLengthUnitText(QuorlLengthUnit unit)
{
    return u"QuorlLengthUnit."_qs + unitName(unit);
}

// ---- QuorlLength

std::optional<double> QuorlLength::resolve(tk::Axis axis,
                                           const std::optional<tk::BoxConstraints>& constraints,
                                           const std::optional<tk::Size>& viewport) const
{
    switch (m_unit) {
    case QuorlLengthUnit::px:
        return m_value;
    case QuorlLengthUnit::percent: {
        // A percentage needs a bounded parent: 50% of a maxWidth of 400 is 200, but under an
        // unbounded maximum the result is nothing, not infinity.
        if (!constraints)
            return std::nullopt;
        const double maximum = finiteOrNaN(axis == tk::Axis::horizontal ? constraints->maxWidth
                                                                        : constraints->maxHeight);
        if (std::isnan(maximum))
            return std::nullopt;
        return m_value * maximum / 100.0;
    }
    default:
        break;
    }
    if (!viewport)
        return std::nullopt;
    double dimension = 0;
    // The small, large and dynamic variants share the plain unit's dimension, so 10vw and 10svw
    // both give 80 in a viewport 800 wide.
    switch (m_unit) {
    case QuorlLengthUnit::vw:
    case QuorlLengthUnit::svw:
    case QuorlLengthUnit::lvw:
    case QuorlLengthUnit::dvw:
        dimension = viewport->width;
        break;
    case QuorlLengthUnit::vh:
    case QuorlLengthUnit::svh:
    case QuorlLengthUnit::lvh:
    case QuorlLengthUnit::dvh:
        dimension = viewport->height;
        break;
    case QuorlLengthUnit::vmin:
    case QuorlLengthUnit::vmax:
        // std::min and std::max give an order-dependent answer when one side is NaN, so NaN is
        // passed on explicitly. For a normal 800 x 600 viewport, 25vmin is 25 * 600 / 100 = 150.
        if (std::isnan(viewport->width) || std::isnan(viewport->height))
            dimension = std::nan("");
        else if (m_unit == QuorlLengthUnit::vmin)
            dimension = std::min(viewport->width, viewport->height);
        else
            dimension = std::max(viewport->width, viewport->height);
        break;
    default:
        break;
    }
    return m_value * dimension / 100.0;
}

QString QuorlLength::toText() const
{
    return doubleToText(m_value) + unitName(m_unit);
}

// ---- QuorlLengthScope

const QuorlLengthScope& QuorlLengthScope::empty()
{
    // One instance, made on first use and shared by all callers, so the returned reference stays
    // valid after the call.
    static const QuorlLengthScope scope;
    return scope;
}

std::optional<double> QuorlLengthScope::px(const OptionalLength& length, tk::Axis axis) const
{
    if (!length)
        return std::nullopt;
    return length->resolve(axis, constraints, viewport);
}

// ---- Parsing

OptionalLength QuorlValueParser::parseLength(const Value& value)
{
    if (value.isNumber())
        return QuorlLength(value.toNumber(), QuorlLengthUnit::px);
    if (!value.isString())
        return std::nullopt;
    const QStringView text = QStringView(value.toString()).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // Plain numbers are tried before the pattern, which accepts only digits, dots and a leading
    // minus. Exponents therefore work without a unit but not with one: "1e3" is 1000 pixels,
    // "1e3px" is nothing.
    if (std::optional<double> number = parseDouble(text))
        return QuorlLength(*number, QuorlLengthUnit::px);
    // Longer units first, so "10vmin" is not read as "10v" + "min".
    static const QRegularExpression pattern(
        u"^(-?[\\d.]+)(px|svw|svh|lvw|lvh|dvw|dvh|vmin|vmax|vw|vh|%)$"_qs);
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const std::optional<double> number = parseDouble(match.capturedView(1));
    // The pattern lets through digit and dot runs that are not numbers, such as "1.2.3px"; the
    // number parser has the final say.
    if (!number)
        return std::nullopt;
    const QStringView suffix = match.capturedView(2);
    for (const UnitName& name : kUnitNames) {
        if (name.suffix == suffix)
            return QuorlLength(*number, name.unit);
    }
    return std::nullopt;
}

std::vector<QuorlLength> QuorlValueParser::edgeInsetsLengths(const QuorlParams* object)
{
    std::vector<QuorlLength> lengths;
    if (!object)
        return lengths;
    // Positional values start at 1 here; position 0 is not treated as a length.
    const Value keys[] = {Value(1),
                          Value(2),
                          Value(3),
                          Value(4),
                          Value(u"horizontal"_qs),
                          Value(u"vertical"_qs),
                          Value(u"left"_qs),
                          Value(u"top"_qs),
                          Value(u"right"_qs),
                          Value(u"bottom"_qs)};
    for (const Value& key : keys) {
        const std::optional<Value> value = object->get<Value>(key);
        if (!value)
            continue;
        // Pixel lengths are dropped because they resolve without a scope, and values that don't
        // parse are dropped silently. An empty result thus means that no inset needs the parent or
        // the viewport.
        if (OptionalLength length = parseLength(*value);
            length && length->unit() != QuorlLengthUnit::px)
            lengths.push_back(*length);
    }
    return lengths;
}

// ---- Scopes for builders

tk::ViewPtr quorlWithLengths(const std::vector<OptionalLength>& lengths, QuorlScopedBuild build)
{
    bool needsViewport = false;
    bool needsParent = false;
    // Only the lengths listed here decide what the scope will hold. A percentage that `build`
    // resolves but the caller left out finds no constraints in the empty scope and resolves to
    // nothing.
    for (const OptionalLength& length : lengths) {
        if (!length)
            continue;
        needsViewport = needsViewport || length->needsWindow();
        needsParent = needsParent || length->unit() == QuorlLengthUnit::percent;
    }
    if (!needsViewport && !needsParent)
        return build(QuorlLengthScope::empty());
    if (needsParent) {
        // The closure takes ownership of `build`, as it runs after this function has returned and
        // possibly more than once. Whatever `build` captures must stay valid that long, so it
        // should not hold references to the caller's locals.
        return tk::make<tk::LayoutBuilder>(
            {.builder = [build = std::move(build), needsViewport](
                            tk::BuildContext& context, const tk::BoxConstraints& constraints) {
                QuorlLengthScope scope;
                scope.constraints = constraints;
                // Read only when a viewport unit is present, so a view with percentages alone
                // doesn't depend on the window size.
                if (needsViewport)
                    scope.viewport = tk::MediaQuery::sizeOf(context);
                return build(scope);
            }});
    }
    // Reached only with viewport units and no percentage, so constraints stay unset and no layout
    // builder is needed.
    return tk::make<tk::Builder>({.builder = [build = std::move(build)](tk::BuildContext& context) {
        QuorlLengthScope scope;
        scope.viewport = tk::MediaQuery::sizeOf(context);
        return build(scope);
    }});
}

void quorlReportLengths(const QuorlParams& params,
                        const std::vector<std::pair<Value, OptionalLength>>& entries)
{
    for (const auto& [key, length] : entries) {
        if (length)
            continue;
        // An empty length has two causes: the parameter is absent, which is fine, or its value did
        // not parse. Reading it again separates them, so "12 px" is reported and a missing width
        // is not. Each key must be the one its length was parsed from.
        if (std::optional<Value> value = params.get<Value>(key))
            params.reportCoercion(key, *value, u"QuorlLength"_qs);
    }
}

} // namespace quorl
