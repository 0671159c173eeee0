#pragma once

// Linear interpolation of every value type that animates: lerp(a, b, t) is `a` at t = 0 and `b`
// at t = 1; t outside 0..1 extrapolates where the type allows it (curves that overshoot, such as
// elastic ones, rely on that), while colours and alphas stay in range.
//
// Values without a meaningful in-between (two different shapes, text families) switch from `a`
// to `b` at t = 0.5. Box decorations interpolate their parts: gradients of one kind with the same
// stops colour by colour, directional borders start with start and end with end (so they animate
// on the right side in right-to-left text too); shadows missing on one side grow from or shrink
// to nothing. Decorations with no in-between (a gradient against a plain colour or another kind
// of gradient) cross-fade.
// Matrices interpolate their decomposed translation, rotation and scale, so a turn stays a turn.
//
// Pure functions; any thread.

#include "toolkit/foundation/alignment.h"
#include "toolkit/foundation/box_constraints.h"
#include "toolkit/foundation/color.h"
#include "toolkit/foundation/edge_insets.h"
#include "toolkit/foundation/geometry.h"
#include "toolkit/foundation/matrix4.h"
#include "toolkit/foundation/rrect.h"
#include "toolkit/painting/borders.h"
#include "toolkit/painting/decoration.h"
#include "toolkit/text/text_style.h"

#include <optional>
#include <vector>

namespace tk {

[[nodiscard]] double lerp(double a, double b, double t);
[[nodiscard]] Color lerp(Color a, Color b, double t);
[[nodiscard]] Offset lerp(Offset a, Offset b, double t);
[[nodiscard]] Size lerp(Size a, Size b, double t);
[[nodiscard]] Rect lerp(const Rect& a, const Rect& b, double t);
[[nodiscard]] EdgeInsets lerp(const EdgeInsets& a, const EdgeInsets& b, double t);
[[nodiscard]] EdgeInsetsGeometry lerp(const EdgeInsetsGeometry& a, const EdgeInsetsGeometry& b,
                                      double t);
[[nodiscard]] Alignment lerp(Alignment a, Alignment b, double t);
[[nodiscard]] AlignmentGeometry lerp(AlignmentGeometry a, AlignmentGeometry b, double t);
[[nodiscard]] Radius lerp(Radius a, Radius b, double t);
[[nodiscard]] BorderRadius lerp(const BorderRadius& a, const BorderRadius& b, double t);
// Infinite bounds stay infinite while both ends have them; otherwise they switch at 0.5.
[[nodiscard]] BoxConstraints lerp(const BoxConstraints& a, const BoxConstraints& b, double t);
[[nodiscard]] Matrix4 lerp(const Matrix4& a, const Matrix4& b, double t);
[[nodiscard]] BorderSide lerp(const BorderSide& a, const BorderSide& b, double t);
[[nodiscard]] BoxShadow lerp(const BoxShadow& a, const BoxShadow& b, double t);
// Pairwise; a shadow present on one side only fades in or out (its colour towards transparent).
[[nodiscard]] std::vector<BoxShadow> lerp(const std::vector<BoxShadow>& a,
                                          const std::vector<BoxShadow>& b, double t);
// An absent decoration counts as an empty box decoration when the other is a box decoration.
[[nodiscard]] DecorationPtr lerp(const DecorationPtr& a, const DecorationPtr& b, double t);
// Sizes, spacings, heights, colours and weights interpolate (the weight in steps of 100); the
// rest switches at 0.5. A field set on one side only switches too.
[[nodiscard]] TextStyle lerp(const TextStyle& a, const TextStyle& b, double t);

// An optional value: both present interpolate; otherwise it switches at 0.5.
template <class T>
[[nodiscard]] std::optional<T> lerpOptional(const std::optional<T>& a, const std::optional<T>& b,
                                            double t)
{
    if (a && b)
        return lerp(*a, *b, t);
    return t < 0.5 ? a : b;
}

} // namespace tk
