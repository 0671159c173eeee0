#pragma once

// Issue records for problems found while the preview runs: an exception while rendering, a
// web compiler warning. The key and line come from issue_paths.h.

#include "editor_core/quorl_issue.h"

#include <optional>
#include <vector>

namespace quorl {

// One warning of the web compiler.
struct CompileWarning {
    // The diagnostic's wire code.
    QString code;
    QString message;
};

// The catalogue row of a render exception; the row an uncatalogued wire code falls back to.
[[nodiscard]] const DiagnosticSpec& renderThrewSpec();

// A runtime issue at column 0 of `line` (and at `offset`, 0 when none), with the severity and
// code of the wire code's catalogue row, or of "render_threw" when it has none.
[[nodiscard]] QuorlIssue runtimeIssue(const QString& key, int line, const QString& message,
                                      QStringView wireCode, const DiagnosticCatalogue& catalogue,
                                      std::optional<QString> messageRu = std::nullopt,
                                      std::optional<int> offset = std::nullopt);

// One runtime issue per warning, in order, on line 0 of `key`; the Russian message leads with
// the row's Russian title ("Веб-рендер" when the code is not catalogued).
[[nodiscard]] std::vector<QuorlIssue> webWarningIssues(const std::vector<CompileWarning>& warnings,
                                                       const QString& key,
                                                       const DiagnosticCatalogue& catalogue);

} // namespace quorl
