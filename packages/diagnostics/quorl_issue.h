#pragma once

// QuorlIssue: one entry of an issue list (problems panel, preview badges, agent tools): a finding
// tied to a file key and to a catalogued code. Diagnostics whose code is not catalogued never
// become issues.

#include "diagnostics/diagnostic.h"
#include "diagnostics/diagnostic_code.h"
#include "diagnostics/source_location.h"

#include <QString>

#include <optional>
#include <vector>

namespace quorl {

// One fix that the code actions offer for an issue.
struct IssueFix {
    // The fix's title as the code actions word it.
    QString label;

    friend bool operator==(const IssueFix&, const IssueFix&) = default;
};

struct QuorlIssue {
    // The key under which the issue lists file the issue: a project-relative path, or the editor's
    // key for an open buffer ("preview").
    QString file;
    SourceRange range;
    DiagnosticSeverity severity = DiagnosticSeverity::error;
    DiagnosticCode code = DiagnosticCode::unknownVariable;
    // English, or as reported.
    QString message;
    std::optional<QString> messageRu;
    IssueOrigin origin = IssueOrigin::analyzer;
    std::vector<IssueFix> fixes;

    // The issue of an analyzer finding: the file key given, the diagnostic's range, severity,
    // message and Russian message unchanged, the catalogued code of its wire code, origin
    // analyzer and the fixes given. None when the diagnostic's code is not catalogued.
    [[nodiscard]] static std::optional<QuorlIssue> fromDiagnostic(const Diagnostic& diagnostic,
                                                                  const QString& file,
                                                                  std::vector<IssueFix> fixes = {});

    // file ":" (start line + 1) ":" start column " " severity " [" wire code "]", for example
    // "main.quorl:5:0 warning [unknown_param]".
    [[nodiscard]] QString toString() const;

    // Ranges compare by offsets (source_location.h).
    friend bool operator==(const QuorlIssue&, const QuorlIssue&) = default;
};

} // namespace quorl
