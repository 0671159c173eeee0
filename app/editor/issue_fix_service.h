#pragma once

// IssueFixService repairs and silences issues in the project's sources: one issue, every issue
// (the project-wide fix sweep), an ignore directive, a component extraction, and the findings of
// one file after an agent edited it. Every operation builds its view of the project afresh (all
// sources, the editor's unsaved buffers first, an import loader and a macro index over them) and
// writes through the editor when it has the document open, else to disk.
//
// issueLines renders issues as the compact lines that go with a chat prompt.
//
// Engine thread.

#include "editor/project_diagnostics_inputs.h"

#include "analyzer/refactoring/component_extractor.h"
#include "async/task.h"
#include "base/result.h"
#include "base/value.h"
#include "diagnostics/quorl_issue.h"
#include "mcp_tools/actions/fix_sweep.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace quorl {

class IssueFixService {
public:
    explicit IssueFixService(ProjectDiagnosticsInputs inputs);

    // "severity code at line:column — message" of the file's errors and warnings, errors first.
    [[nodiscard]] Task<QStringList> findingsFor(QString file);
    // True when the file was changed.
    [[nodiscard]] Task<Result<bool>> fixIssue(QuorlIssue issue);
    // The number of repairs made.
    [[nodiscard]] Task<Result<int>> fixAll(std::vector<QuorlIssue> issues);
    // Nothing without a project, a registry or an issue; a dry run writes nothing. Created files
    // are written before the changed sources, and the first failed write ends it.
    [[nodiscard]] Task<Result<std::optional<FixSweepResult>>>
    sweepIssues(std::vector<QuorlIssue> issues, bool dryRun, bool extractComponents = false);
    // The 0-based index of the line inserted, or nothing (the code joined an existing directive,
    // or was listed already).
    [[nodiscard]] Task<Result<std::optional<int>>> ignoreIssue(QuorlIssue issue, QString reason);
    // {"summary", "created", "changed"}, {"refused"}, or nothing without a project. `line` is
    // 1-based.
    [[nodiscard]] Task<Result<std::optional<Value>>>
    extractComponent(QString file, int line, std::optional<QString> name, CommentMove comments);

private:
    struct FixContext;
    [[nodiscard]] std::optional<FixContext> context() const;

    ProjectDiagnosticsInputs m_inputs;
};

// At most 20 lines "file:line:column severity [code] — message" (line from 1, column from 0),
// then one line saying how many more there are.
[[nodiscard]] QStringList issueLines(const std::vector<QuorlIssue>& issues);

} // namespace quorl
