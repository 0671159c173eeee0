/*
 * Converts analyzer findings into issue-list entries and prints such entries on one line. The
 * catalogue serves as a filter and supplies the code.
 */
#include "diagnostics/quorl_issue.h"

#include "diagnostics/diagnostic_catalogue.h"

namespace quorl {

std::optional<QuorlIssue> QuorlIssue::fromDiagnostic(const Diagnostic& diagnostic,
                                                     const QString& file,
                                                     std::vector<IssueFix> fixes)
{
    // A null row means the wire code is not catalogued, and the finding is dropped.
    const DiagnosticSpec* row = diagnosticSpecForWire(diagnostic.code);
    if (!row)
        return std::nullopt;
    // The values follow the declaration order of QuorlIssue's fields. Severity comes from the
    // finding, not from the row's nominal one.
    return QuorlIssue{file,
                      diagnostic.range,
                      diagnostic.severity,
                      row->code,
                      diagnostic.message,
                      diagnostic.messageRu,
                      IssueOrigin::analyzer,
                      std::move(fixes)};
}

QString QuorlIssue::toString() const
{
    return file + u':' + QString::number(range.start.line + 1) + u':' +
           QString::number(range.start.column) + u' ' + severityName(severity) +
           QStringLiteral(" [") + wireCode(code) + u']';
}

} // namespace quorl
