#pragma once

// Diagnostic: one finding of the analyzer: a severity, a place, an English message, the wire code
// (snake_case, normally a catalogued code, see diagnostic_catalogue.h) and, for most checks, a
// Russian message. Each check chooses the severity of its own findings; the catalogue's nominal
// severity is not copied in.

#include "diagnostics/source_location.h"

#include <QString>

#include <optional>

namespace quorl {

enum class DiagnosticSeverity { error, warning, info, hint };

// "error", "warning", "info", "hint"
[[nodiscard]] QString severityName(DiagnosticSeverity severity);

// "DiagnosticSeverity.warning"
[[nodiscard]] QString toString(DiagnosticSeverity severity);

struct Diagnostic {
    DiagnosticSeverity severity = DiagnosticSeverity::error;
    SourceRange range;
    // English.
    QString message;
    // The wire code, for example "unknown_param".
    QString code;
    std::optional<QString> messageRu;

    // severity "[" code "] at " range ": " message
    [[nodiscard]] QString toString() const;

    friend bool operator==(const Diagnostic&, const Diagnostic&) = default;
};

} // namespace quorl
