#pragma once

// Lengths with units: logical pixels, percentages of the parent's maximum extent and viewport
// units (as in CSS: 50%, 10vw, 100vh, 25vmin), and how a builder resolves them.
//
// A builder parses each length parameter with QuorlValueParser::parseLength, reports the ones
// that did not read as lengths with quorlReportLengths, and builds its view through
// quorlWithLengths, which supplies a QuorlLengthScope only when a relative unit asks for one:
//
//   auto width = mapObject(params->get<Value>(u"width"_qs), QuorlValueParser::parseLength);
//   quorlReportLengths(*params, {{Value(u"width"_qs), width}});
//   return quorlWithLengths({width}, [=](const QuorlLengthScope& scope) {
//       return make<SizedBox>({.width = scope.width(width)});
//   });
//
// Values; engine thread only (scopes are made per build or layout).

#include "base/value.h"

#include "toolkit/foundation/axis.h"
#include "toolkit/foundation/box_constraints.h"
#include "toolkit/foundation/geometry.h"
#include "toolkit/widgets/view.h"

#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace quorl {

class QuorlParams;

enum class QuorlLengthUnit { px, vw, vh, svw, svh, lvw, lvh, dvw, dvh, vmin, vmax, percent };

// "QuorlLengthUnit.px" ...
[[nodiscard]] QString quorlLengthUnitText(QuorlLengthUnit unit);

class QuorlLength {
public:
    constexpr QuorlLength(double value, QuorlLengthUnit unit)
        : m_value(value)
        , m_unit(unit)
    {}

    double value() const { return m_value; }
    QuorlLengthUnit unit() const { return m_unit; }
    // Whether resolving needs the viewport size (every unit but px and percent).
    bool needsWindow() const
    {
        return m_unit != QuorlLengthUnit::px && m_unit != QuorlLengthUnit::percent;
    }

    // Logical pixels on `axis`: px as it is, percent of the constraints' maximum on the axis,
    // viewport units of the viewport. Nothing when what the unit needs is missing or unbounded.
    [[nodiscard]] std::optional<double>
    resolve(tk::Axis axis, const std::optional<tk::BoxConstraints>& constraints,
            const std::optional<tk::Size>& viewport) const;

    // "12.0px", "10.0vw", "50.0percent".
    [[nodiscard]] QString toText() const;

    // Equal value (so a NaN length equals nothing) and the same unit.
    friend bool operator==(const QuorlLength& a, const QuorlLength& b)
    {
        return a.m_value == b.m_value && a.m_unit == b.m_unit;
    }

private:
    double m_value;
    QuorlLengthUnit m_unit;
};

using OptionalLength = std::optional<QuorlLength>;

// What relative lengths resolve against: the view's size and the parent's constraints.
struct QuorlLengthScope {
    std::optional<tk::Size> viewport{};
    std::optional<tk::BoxConstraints> constraints{};

    // The scope with neither.
    [[nodiscard]] static const QuorlLengthScope& empty();

    [[nodiscard]] std::optional<double> px(const OptionalLength& length, tk::Axis axis) const;
    [[nodiscard]] std::optional<double> width(const OptionalLength& length) const
    {
        return px(length, tk::Axis::horizontal);
    }
    [[nodiscard]] std::optional<double> height(const OptionalLength& length) const
    {
        return px(length, tk::Axis::vertical);
    }
};

namespace QuorlValueParser {

// A number as pixels; a text as pixels when it reads as a number ("12", " 12 ", "1e3", "NaN"),
// else "<number><unit>" with the unit px, %, vw, vh, svw, svh, lvw, lvh, dvw, dvh, vmin or
// vmax, case-sensitive, nothing in between ("12px", "-8px", "50%"). Anything else: nothing.
[[nodiscard]] OptionalLength parseLength(const Value& value);

// The non-pixel lengths of an insets object (its positional 1-4 and its side names), which
// decide whether its builder needs a scope. None for an absent object.
[[nodiscard]] std::vector<QuorlLength> edgeInsetsLengths(const QuorlParams* object);

} // namespace QuorlValueParser

using QuorlScopedBuild = std::function<tk::ViewPtr(const QuorlLengthScope&)>;

// The view `build` makes with the scope the lengths need: pixel lengths only, built now with the
// empty scope and no wrapper; a percentage, inside a layout builder (the parent's constraints,
// and the viewport when a viewport unit is present too); viewport units only, inside a builder
// that reads the view size (and rebuilds when it changes).
[[nodiscard]] tk::ViewPtr quorlWithLengths(const std::vector<OptionalLength>& lengths,
                                           QuorlScopedBuild build);

// Reports each parameter whose value is present but did not read as a length (expected type
// "QuorlLength"), in the order given.
void quorlReportLengths(const QuorlParams& params,
                        const std::vector<std::pair<Value, OptionalLength>>& entries);

} // namespace quorl
