/*
 * Turns severities and diagnostics into text; Diagnostic::toString() joins severity name, code,
 * range and message, as in "error[code] at range: message".
 */
#include "diagnostics/diagnostic.h"

namespace quorl {

QString severityName(DiagnosticSeverity severity)
{
    switch (severity) {
    case DiagnosticSeverity::error:
        return QStringLiteral("error");
    case DiagnosticSeverity::warning:
        return QStringLiteral("warning");
    case DiagnosticSeverity::info:
        return QStringLiteral("info");
    case DiagnosticSeverity::hint:
        return QStringLiteral("hint");
    }
    // Reached only by a value matching none of the four cases, which yields an empty name.
    return {};
}

QString toString(DiagnosticSeverity severity)
{
    return QStringLiteral("DiagnosticSeverity.") + severityName(severity);
}

QString Diagnostic::toString() const
{
    return severityName(severity) + u'[' + code + QStringLiteral("] at ") + range.toString() +
           QStringLiteral(": ") + message;
}

} // namespace quorl
