#pragma once

// The parameters the scrolling elements share: direction, reverse, shrink-wrap, clip, physics
// and keyboard dismissal, read into the toolkit's scroll-view options.
//
// Engine thread only (reads run during builds).

#include "render/quorl_params.h"

#include "toolkit/widgets/scroll_views.h"

#include <optional>

namespace quorl::scrollReads {

enum class KeyboardDismissal { NotRead, Read };

struct ScrollViewDefaults {
    tk::Axis scrollDirection = tk::Axis::vertical;
    // The physics for an absent "physics"; none leaves the toolkit's own.
    std::optional<tk::ScrollPhysics> physics{};
    // Whether the element takes "shrinkWrap" (a single-child scroll view does not).
    bool takesShrinkWrap = true;
};

// "scrollDirection", "reverse", "shrinkWrap" (unless not taken), "clipBehavior", "physics" and,
// when asked,
// "keyboardDismissBehavior" (exactly "onDrag" dismisses on drag).
[[nodiscard]] tk::ScrollViewOptions scrollViewOptions(const QuorlParams& params,
                                                      KeyboardDismissal keyboard,
                                                      const ScrollViewDefaults& defaults = {});
// "physics" through the physics parser; `absent` when the parameter is absent.
[[nodiscard]] std::optional<tk::ScrollPhysics>
physicsOf(const QuorlParams& params, std::optional<tk::ScrollPhysics> absent = std::nullopt);
// "keyboardDismissBehavior": exactly "onDrag" dismisses on drag; anything else is manual.
[[nodiscard]] tk::ScrollViewKeyboardDismissBehavior keyboardDismissalOf(const QuorlParams& params);

} // namespace quorl::scrollReads
