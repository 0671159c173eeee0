#pragma once

// The screen check report an agent reads: the fifteen checks run in their order, the findings
// that are mere consequences of a bigger one dropped, repeats folded, at most 20 lines. The live
// preview publishes the same checks' findings as diagnostics.
//
// Pure functions of one screen model.

#include "mcp_tools/vision/finding.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace quorl {

struct ScreenCheck {
    // The check's code, which is also its diagnostic's code ("overflow").
    QString name;
    std::function<std::vector<Finding>(const ScreenModel&)> run;
};

// The fifteen checks in the order they run.
[[nodiscard]] const std::vector<ScreenCheck>& screenCheckTable();

// Every check's findings, in table order, the cascades suppressed.
[[nodiscard]] std::vector<Finding> runScreenChecks(const ScreenModel& model);

// The report of runScreenChecks; paths shown relative to the workspace root when under it.
[[nodiscard]] QString checkScreen(const ScreenModel& model,
                                  const std::optional<QString>& workspaceRoot);

// Drops the findings on nodes inside an overflowing or unlaid node: they are its consequences.
[[nodiscard]] std::vector<Finding> suppressCascade(const ScreenModel& model,
                                                   std::vector<Finding> findings);

// The findings grouped by where they are, errors first, at most 20 lines.
[[nodiscard]] QString renderFindings(const std::vector<Finding>& findings,
                                     const std::optional<QString>& workspaceRoot);

// Where a finding is, for folding repeats into one line: its check and its element's source
// position ("overflow@/p/quorl/home.quorl:40"), else its check and node ("overflow#4").
[[nodiscard]] QString findingGroupKey(const Finding& finding);

// Errors first, then by check code, then by node: the order of the report's lines.
[[nodiscard]] bool reportedBefore(const Finding& a, const Finding& b);

// "E", "W" or "I" (info and hint).
[[nodiscard]] QString severityLetter(DiagnosticSeverity severity);

// The path without the root's prefix ("/" separators only) when it lies under the root.
[[nodiscard]] std::optional<QString> relativeToWorkspace(const std::optional<QString>& path,
                                                         const std::optional<QString>& root);

} // namespace quorl
