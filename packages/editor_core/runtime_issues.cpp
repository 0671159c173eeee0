/*
 * Turns problems met at run time into issue records. Each web warning is first assigned a file and
 * a line, then goes through the same builder as other runtime issues, which looks up severity and
 * code by wire code. Warnings without a usable place are grouped under the page's file.
 */
#include "editor_core/runtime_issues.h"

#include "diagnostics/diagnostic_catalogue.h"

namespace quorl {

QuorlIssue runtimeIssue(const QString& file, int line, const QString& message, QStringView wireCode,
                        std::optional<QString> messageRu, std::optional<int> offset)
{
    // The lookup yields null for an unknown code, so the fallback row must be set before severity
    // and code are read.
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

namespace {

QuorlIssue webWarningIssue(const CompileWarning& warning, const QString& file, int line)
{
    const DiagnosticSpec* row = diagnosticSpecForWire(warning.code);
    const QString title = row ? row->titleRu : QStringLiteral("Веб-рендер");
    return runtimeIssue(file, line, warning.message, warning.code,
                        title + QStringLiteral(": ") + warning.message);
}

} // namespace

std::map<QString, std::vector<QuorlIssue>>
placedWebWarningIssues(const std::vector<CompileWarning>& warnings, const QString& pageFile)
{
    std::map<QString, std::vector<QuorlIssue>> byFile;
    for (const CompileWarning& warning : warnings) {
        const qsizetype colon = warning.location.lastIndexOf(u':');
        bool numbered = false;
        const int line = colon > 0 ? warning.location.sliced(colon + 1).toInt(&numbered) : 0;
        if (numbered && line >= 1) {
            const QString file = warning.location.first(colon);
            byFile[file].push_back(webWarningIssue(warning, file, line - 1));
        } else {
            byFile[pageFile].push_back(webWarningIssue(warning, pageFile, 0));
        }
    }
    return byFile;
}

} // namespace quorl
