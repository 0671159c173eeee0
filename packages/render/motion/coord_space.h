#pragma once

// Scene units of the motion components mapped to the pixels of their boxes. A *Scene or an
// *Artboard may declare a space for its subtree ("units", "viewBox"); a component's own
// parameters may override it. Without any declaration the box is the unit square:
//
//   QuorlCoordSpace s = QuorlCoordSpace::of(params, origin, {960, 540}, spec);
//   s.point(0.5, 0.5)   the centre of the box
//   s.radius(0.5)       half the shorter side
//
// Also the two readers that turn parameter values into point and number lists, and the frame
// of a declared aspect ratio inside an available size.

#include "render/quorl_params.h"

#include "base/value.h"

#include "toolkit/foundation/geometry.h"

#include <optional>
#include <vector>

namespace quorl {

// Markup angles are degrees; the canvas turns in radians.
inline constexpr double kQuorlRadiansPerDegree = 0.017453292519943295;

// The coordinate space a *Scene declares for the components inside it ("units", "viewBox").
struct QuorlSpaceSpec {
    bool pixels = false;
    double viewWidth = 1;
    double viewHeight = 1;

    [[nodiscard]] static std::optional<QuorlSpaceSpec> of(const QuorlParams& params);
};

// Scene units of one component mapped to pixels of its box.
struct QuorlCoordSpace {
    tk::Offset origin;
    tk::Size box;
    bool pixels = false;
    double viewWidth = 1;
    double viewHeight = 1;
    bool declared = false;

    [[nodiscard]] static QuorlCoordSpace of(const QuorlParams& params, tk::Offset origin,
                                            tk::Size box,
                                            const std::optional<QuorlSpaceSpec>& spec);
    tk::Offset point(double x, double y) const;
    double w(double x) const;
    double h(double y) const;
    double radius(double r) const;
    double cornerRadius(double r) const;
};

// The readers of point and number lists in a namespace of their own: the web compiler has its
// own of the same name.
namespace motion {
// The points of a value: [[x, y], ...] or [x0, y0, x1, y1, ...] (an odd last number dropped).
[[nodiscard]] std::vector<tk::Offset> pointListOfParam(const Value& value);
// The numbers of a list, in order (other items skipped); empty for anything but a list.
[[nodiscard]] std::vector<double> numListOfParam(const Value& value);
} // namespace motion

// The largest size of the aspect ratio of `value` ([w, h], both above 0; an empty entry counts 0)
// that fits the available size; none when either is not positive. An entry that is neither a
// number nor empty fails (QuorlBuildFailure).
[[nodiscard]] std::optional<tk::Size> quorlFrameWithin(const Value& value, tk::Size available);

} // namespace quorl
