#pragma once

// One entry of the editor's issue list, and the catalogue rows issues are made from. The
// analyzer fills the list with its diagnostics; this package adds the problems found while the
// preview runs (see runtime_issues.h).

#include <QString>

#include <optional>

namespace quorl {

enum class IssueSeverity { Error, Warning, Info };

// Where an issue comes from.
enum class IssueOrigin {
    // An exception or report while the preview rendered, or a web compiler warning.
    Runtime,
    // A finding of a check on a rendered frame.
    Screen,
};

// A position in a source: character offset, 0-based line and column.
struct SourceLocation {
    int offset = 0;
    int line = 0;
    int column = 0;

    friend bool operator==(const SourceLocation&, const SourceLocation&) = default;
};

struct SourceRange {
    SourceLocation start;
    SourceLocation end;

    friend bool operator==(const SourceRange&, const SourceRange&) = default;
};

struct QuorlIssue {
    // Project-relative path of the file, or a fixed key such as "preview".
    QString key;
    SourceRange range;
    IssueSeverity severity = IssueSeverity::Error;
    // The diagnostic code ("renderThrew").
    QString code;
    // English, or as reported.
    QString message;
    std::optional<QString> messageRu;
    IssueOrigin origin = IssueOrigin::Runtime;

    friend bool operator==(const QuorlIssue&, const QuorlIssue&) = default;
};

// One row of the diagnostic catalogue.
struct DiagnosticSpec {
    // "renderThrew"
    QString code;
    // "render_threw"
    QString wireCode;
    IssueSeverity severity = IssueSeverity::Error;
    QString titleRu;
};

// The diagnostic catalogue, by wire code; the analyzer provides it.
class DiagnosticCatalogue {
public:
    virtual ~DiagnosticCatalogue();
    // The row of the wire code, or null when it is not catalogued.
    [[nodiscard]] virtual const DiagnosticSpec* byWireCode(QStringView wireCode) const = 0;
};

} // namespace quorl
