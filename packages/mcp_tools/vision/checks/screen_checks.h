#pragma once

// The fifteen screen checks, one file each: pure functions from one screen model to what is
// visibly wrong on it, in the order found. They never change the model, and their walks up a
// parent chain are bounded, so malformed facts cannot hang them. The table that runs them in
// order is in vision/report.h.

#include "mcp_tools/vision/finding.h"

#include <vector>

namespace quorl::screen_checks {

// A bound text that rendered empty or as the word null.
[[nodiscard]] std::vector<Finding> emptyText(const ScreenModel& model);
// Syntax on screen instead of a value.
[[nodiscard]] std::vector<Finding> rawExpressionText(const ScreenModel& model);
// An element that never got a size (the top of an unlaid subtree).
[[nodiscard]] std::vector<Finding> notLaidOut(const ScreenModel& model);
// An element with something to show collapsed to zero.
[[nodiscard]] std::vector<Finding> zeroSize(const ScreenModel& model);
// A page wider than its viewport, and flexes whose children spill out.
[[nodiscard]] std::vector<Finding> overflow(const ScreenModel& model);
// A web layout builder that never settles.
[[nodiscard]] std::vector<Finding> layoutLoop(const ScreenModel& model);
// Web elements moving back and forth on their own.
[[nodiscard]] std::vector<Finding> renderShake(const ScreenModel& model);
// The web page's script threw.
[[nodiscard]] std::vector<Finding> webScriptError(const ScreenModel& model);
// Text cut off at its line budget.
[[nodiscard]] std::vector<Finding> truncated(const ScreenModel& model);
// Text below the WCAG AA contrast ratio.
[[nodiscard]] std::vector<Finding> contrast(const ScreenModel& model);
// An element entirely outside what is visible.
[[nodiscard]] std::vector<Finding> offscreen(const ScreenModel& model);
// An interactive element smaller than a finger on a touch target.
[[nodiscard]] std::vector<Finding> tapTarget(const ScreenModel& model);
// Content closer to a border's inside than the border is wide.
[[nodiscard]] std::vector<Finding> borderGap(const ScreenModel& model);
// Nested rounded corners that are not concentric.
[[nodiscard]] std::vector<Finding> radiusParallel(const ScreenModel& model);
// Siblings that cover each other outside a stack.
[[nodiscard]] std::vector<Finding> overlap(const ScreenModel& model);

} // namespace quorl::screen_checks
