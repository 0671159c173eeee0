#pragma once

// Issue records for problems found while the preview runs: an exception while rendering, a
// web compiler warning. The key and line come from issue_paths.h; severity, code and Russian
// title come from the diagnostic catalogue (analyzer/diagnostic_catalogue.h).

#include "diagnostics/quorl_issue.h"
#include "web_render/compile_warning.h"

#include <map>
#include <optional>
#include <vector>

namespace quorl {

// A runtime issue at column 0 of `line` (and at `offset`, 0 when none), with the severity and
// code of the wire code's catalogue row, or of render_threw's row when the code is not
// catalogued; origin runtime, no fixes.
[[nodiscard]] QuorlIssue runtimeIssue(const QString& file, int line, const QString& message,
                                      QStringView wireCode,
                                      std::optional<QString> messageRu = std::nullopt,
                                      std::optional<int> offset = std::nullopt);

// The issues of a page's web compiler warnings by file, in order: a warning the site placed
// ("file:line", the line 1-based) on its file and line, any other on line 0 of `pageFile`; the
// Russian message leads with the row's Russian title ("Веб-рендер" when the code is not
// catalogued).
[[nodiscard]] std::map<QString, std::vector<QuorlIssue>>
placedWebWarningIssues(const std::vector<CompileWarning>& warnings, const QString& pageFile);

} // namespace quorl
