#pragma once

// The implicitly animated elements, the fixed transitions and the progress indicators.
//
// The implicitly animated elements (AnimatedContainer, AnimatedDecoratedBox, AnimatedOpacity,
// AnimatedPositioned, AnimatedSize, AnimatedCrossFade, AnimatedSwitcher) animate to their new
// values whenever a bound variable changes them, over "duration" (300 ms by default). Where an
// element takes a "delay", the delay is folded into the curve: the run lasts delay + duration and
// holds still for the delay. Under reduced motion the duration counts as zero (the delay stays),
// so a change applies at once, after the delay when there is one.
//
// The transitions (Fade, Slide, Scale, Rotation) apply a fixed value that never animates by
// itself; a new value applies at the next build.
//
// Engine thread only.

#include "render/builder_kinds.h"

#include "toolkit/animation/animation.h"

#include "base/value.h"

#include <optional>

namespace tk {
class BuildContext;
}

namespace quorl {

// A run's length and curve with a start delay folded in.
struct QuorlTimedCurve {
    Duration duration;
    tk::CurvePtr curve;
};

// With no delay, or one below 1 ms, the duration and curve as they are; otherwise a run of
// delay + duration (whole milliseconds) through an interval from delay / total to 1 of the curve.
[[nodiscard]] QuorlTimedCurve quorlWithDelay(Duration duration, tk::CurvePtr curve,
                                             std::optional<Duration> delay);

// Whether the platform asks for reduced motion at the context's place (read at every build).
[[nodiscard]] bool quorlReducedMotion(tk::BuildContext& context);

// The builder of the element name, or null when the name is none of these.
[[nodiscard]] QuorlElementBuilderRef makeAnimatedBuilder(const QString& name);

} // namespace quorl
