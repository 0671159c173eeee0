#pragma once

// quorl_diagnostics: the open project's findings as the editor knows them (every source's
// analysis, render failures, frame checks, advisories), grouped by file, with an optional repair
// first (`fix`, `dryRun`) and the silencing of one finding with a reason (`ignore`). The tool owns
// no findings: it asks the editor's three handlers, one after another, and renders Markdown.
//
// lookupIgnoreTarget is the editor's side of an ignore: which issue the request names.
//
// Engine thread of the tool server.

#include "async/task.h"
#include "base/value.h"
#include "diagnostics/quorl_issue.h"
#include "mcp_tools/tool_set.h"

#include <optional>
#include <vector>

namespace quorl {

struct DiagnosticsToolHandlers {
    // -> {"issues": [...]}, nothing without a project.
    ToolQueryHandler snapshot;
    // The whole argument map -> {"fixed", "unresolved", "changed", "created"}, or nothing.
    ToolArgsHandler fix;
    // The `ignore` object -> {"ignored", "lines"?, ...}, or nothing.
    ToolArgsHandler ignore;
};

[[nodiscard]] Task<Value> callDiagnosticsTool(DiagnosticsToolHandlers handlers, Value args);

struct IgnoreLookup {
    std::optional<QuorlIssue> issue;
    // The answer when no issue was found: {"ignored": false, "lines"?: [1-based lines]}.
    Value reply;
};

// The first issue of the file with the code whose 1-based line is `line` (any line without one).
[[nodiscard]] IgnoreLookup lookupIgnoreTarget(const std::vector<QuorlIssue>& issues,
                                              const QString& code, const QString& file,
                                              std::optional<std::int64_t> line);

} // namespace quorl
