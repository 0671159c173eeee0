#pragma once

// The diagnostic catalogue: one constant row per DiagnosticCode (126 rows) saying where the code
// is seen, who raises it, its nominal severity, its Russian title and consequence, whether the
// issue lists offer "Fix" for it, and example sources that raise it and that do not.
//
// The nominal severity is used only where an issue is built from a wire code alone (run-time
// reports, findings on a rendered screen, project advisories); the analyzer's checks choose the
// severity of their own findings. The Russian title is the lead-in of messages that arrive
// without a Russian text.
//
// The lookups (kDiagnosticsByCode and kDiagnosticsByWire) are built once, on
// first use, by walking the list; they and the rows live for the whole process.

#include "diagnostics/diagnostic.h"
#include "diagnostics/diagnostic_code.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

namespace quorl {

// One row of the catalogue.
struct DiagnosticSpec {
    DiagnosticCode code = DiagnosticCode::unknownVariable;
    EvidenceLevel evidence = EvidenceLevel::text;
    // The code's nominal severity.
    DiagnosticSeverity severity = DiagnosticSeverity::error;
    // A short Russian title of the problem.
    QString titleRu;
    // What goes wrong for the user, in Russian.
    QString consequenceRu;
    Exerciser exerciser = Exerciser::analyzer;
    // The issue lists offer "Fix", and the autofix sweeps pick the issue, only when true.
    bool autofixable = false;
    // Set only for collection_no_fixture.
    std::optional<IssueReveal> reveal;
    // Markup sources that raise the code.
    QStringList bad;
    // Corrected sources that do not.
    QStringList good;
    // Empty in every row but unknown_field and invalid_data_access.
    QMap<QString, QString> extra;

    // The row's wire code ("unknown_param").
    [[nodiscard]] QString wire() const { return wireCode(code); }

    friend bool operator==(const DiagnosticSpec&, const DiagnosticSpec&) = default;
};

// The constant list of the 126 rows, one per code, in the enumeration's order.
[[nodiscard]] const std::vector<DiagnosticSpec>& allDiagnosticSpecs();

// kDiagnosticsByCode: the row of a code; every code has one.
[[nodiscard]] const DiagnosticSpec& diagnosticSpecFor(DiagnosticCode code);

// kDiagnosticsByWire: the row of a wire code, or null when the text is not a catalogued wire code
// (lookup is exact: case-sensitive, no trimming).
[[nodiscard]] const DiagnosticSpec* diagnosticSpecForWire(QStringView wire);

// Whether `wire` is the wire code of a catalogued code.
[[nodiscard]] bool isCataloguedWireCode(QStringView wire);

// The number of entries of the two lookups (126 each for a sound catalogue); for tests.
[[nodiscard]] int diagnosticsByCodeCount();
[[nodiscard]] int diagnosticsByWireCount();

} // namespace quorl
