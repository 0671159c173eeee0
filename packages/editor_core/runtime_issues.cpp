#include "editor_core/runtime_issues.h"

#include "diagnostics/diagnostic_catalogue.h"

namespace quorl {

QuorlIssue runtimeIssue(const QString& file, int line, const QString& message, QStringView wireCode,
                        std::optional<QString> messageRu, std::optional<int> offset)
{
    const DiagnosticSpec* row = diagnosticSpecForWire(wireCode);
    if (!row)
        row = &diagnosticSpecFor(DiagnosticCode::renderThrew);
    const SourceLocation at{offset.value_or(0), line, 0};
    QuorlIssue issue;
    issue.file = file;
    issue.range = SourceRange::point(at);
    issue.severity = row->severity;
    issue.code = row->code;
    issue.message = message;
    issue.messageRu = std::move(messageRu);
    issue.origin = IssueOrigin::runtime;
    return issue;
}

std::vector<QuorlIssue> webWarningIssues(const std::vector<CompileWarning>& warnings,
                                         const QString& file)
{
    std::vector<QuorlIssue> issues;
    issues.reserve(warnings.size());
    for (const CompileWarning& warning : warnings) {
        const DiagnosticSpec* row = diagnosticSpecForWire(warning.code);
        const QString title = row ? row->titleRu : QStringLiteral("Веб-рендер");
        issues.push_back(runtimeIssue(file, 0, warning.message, warning.code,
                                      title + QStringLiteral(": ") + warning.message));
    }
    return issues;
}

} // namespace quorl
