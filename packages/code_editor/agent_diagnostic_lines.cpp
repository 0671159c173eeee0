/*
 * Converts an agent's findings into ordinary diagnostics and formats diagnostics as text lines for
 * agents. The conversion gives each finding a code with the prefix that isMlDiagnostic tests, so
 * converted findings can be told apart once mixed with others. The formatter filters by severity,
 * sorts, and cuts the list last, so the cut drops the least important entries.
 */
#include "code_editor/agent_diagnostic_lines.h"

#include <algorithm>

namespace quorl {

bool isMlDiagnostic(const Diagnostic& diagnostic)
{
    return diagnostic.code.startsWith(u"ml:");
}

std::vector<Diagnostic> agentFindingsAsDiagnostics(const AgentAnalysisResult& result,
                                                   const QStringList& lines)
{
    std::vector<Diagnostic> converted;
    for (const AgentDiagnostic& finding : result.diagnostics) {
        // Turns a 1-based line into a valid 0-based one: in a 5-line text, 0 gives 0 and 12 gives
        // 4. The inner max keeps the upper bound from falling to -1 for an empty list, which
        // std::clamp does not allow.
        const int line = std::clamp(finding.line - 1, 0, std::max(0, int(lines.size()) - 1));
        int offset = 0;
        // Each earlier line adds its length plus one for its line break: after "ab" and "cde" the
        // third line starts at 3 + 4 = 7.
        for (int i = 0; i < line && i < lines.size(); ++i)
            offset += int(lines[i].size()) + 1;
        const SourceLocation at{.offset = offset, .line = line, .column = 0};
        converted.push_back({.severity = DiagnosticSeverity::warning,
                             .range = SourceRange::point(at),
                             .message = finding.message,
                             .code = QStringLiteral("ml:agent"),
                             .messageRu = std::nullopt});
    }
    return converted;
}

QStringList agentDiagnosticLines(const std::vector<Diagnostic>& diagnostics, const QString& path)
{
    std::vector<const Diagnostic*> kept;
    for (const Diagnostic& diagnostic : diagnostics) {
        if (diagnostic.severity == DiagnosticSeverity::error ||
            diagnostic.severity == DiagnosticSeverity::warning)
            kept.push_back(&diagnostic);
    }
    // Stable, so findings of equal severity on the same line keep their incoming order.
    std::stable_sort(kept.begin(), kept.end(), [](const Diagnostic* a, const Diagnostic* b) {
        if (a->severity != b->severity)
            return a->severity == DiagnosticSeverity::error;
        return a->range.start.line < b->range.start.line;
    });
    constexpr std::size_t kShown = 20;
    QStringList lines;
    for (std::size_t i = 0; i < kept.size() && i < kShown; ++i) {
        const Diagnostic& d = *kept[i];
        lines << path + u':' + QString::number(d.range.start.line + 1) + u':' +
                     QString::number(d.range.start.column) + u' ' + severityName(d.severity) +
                     u" ["_qs + d.code + u"] — "_qs + d.message;
    }
    if (kept.size() > kShown) {
        lines << u"… and "_qs + QString::number(kept.size() - kShown) +
                     u" more in this file (run quorl_diagnostics for the full list)"_qs;
    }
    return lines;
}

} // namespace quorl
