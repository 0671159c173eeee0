#include "editor_core/runtime_issues.h"

namespace quorl {

DiagnosticCatalogue::~DiagnosticCatalogue() = default;

const DiagnosticSpec& renderThrewSpec()
{
    static const DiagnosticSpec spec{QStringLiteral("renderThrew"), QStringLiteral("render_threw"),
                                     IssueSeverity::Error,
                                     QStringLiteral("Билдер бросил исключение при отрисовке")};
    return spec;
}

QuorlIssue runtimeIssue(const QString& key, int line, const QString& message, QStringView wireCode,
                        const DiagnosticCatalogue& catalogue, std::optional<QString> messageRu,
                        std::optional<int> offset)
{
    const DiagnosticSpec* row = catalogue.byWireCode(wireCode);
    if (!row)
        row = catalogue.byWireCode(renderThrewSpec().wireCode);
    if (!row)
        row = &renderThrewSpec();
    const SourceLocation at{offset.value_or(0), line, 0};
    return QuorlIssue{key,
                      {at, at},
                      row->severity,
                      row->code,
                      message,
                      std::move(messageRu),
                      IssueOrigin::Runtime};
}

std::vector<QuorlIssue> webWarningIssues(const std::vector<CompileWarning>& warnings,
                                         const QString& key, const DiagnosticCatalogue& catalogue)
{
    std::vector<QuorlIssue> issues;
    issues.reserve(warnings.size());
    for (const CompileWarning& warning : warnings) {
        const DiagnosticSpec* row = catalogue.byWireCode(warning.code);
        const QString title = row ? row->titleRu : QStringLiteral("Веб-рендер");
        issues.push_back(runtimeIssue(key, 0, warning.message, warning.code, catalogue,
                                      title + QStringLiteral(": ") + warning.message));
    }
    return issues;
}

} // namespace quorl
