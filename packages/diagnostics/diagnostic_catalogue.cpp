#include "diagnostics/diagnostic_catalogue.h"

#include "base/checks.h"

#include <QHash>

#include <array>

namespace quorl {

namespace {

// The two lookups, built by one walk over the rows.
struct CatalogueLookups {
    CatalogueLookups()
    {
        const std::vector<DiagnosticSpec>& rows = allDiagnosticSpecs();
        byWire.reserve(qsizetype(rows.size()));
        wires.reserve(rows.size());
        for (const DiagnosticSpec& row : rows)
            wires.push_back(row.wire());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const DiagnosticSpec& row = rows[i];
            byCode[std::size_t(row.code)] = &row;
            byWire.insert(QStringView(wires[i]), &row);
        }
    }

    std::array<const DiagnosticSpec*, kDiagnosticCodeCount> byCode{};
    // The rows' wire codes; the keys of `byWire` view them. Filled before any key is taken, so
    // the strings never move.
    std::vector<QString> wires;
    QHash<QStringView, const DiagnosticSpec*> byWire;
};

const CatalogueLookups& lookups()
{
    static const CatalogueLookups built;
    return built;
}

} // namespace

const DiagnosticSpec& diagnosticSpecFor(DiagnosticCode code)
{
    const int index = int(code);
    HARD_CHECK(index >= 0 && index < kDiagnosticCodeCount, u"a diagnostic code outside the table");
    const DiagnosticSpec* row = lookups().byCode[std::size_t(index)];
    // Every code has a row (catalogue_test checks it); a missing one is a build defect.
    HARD_CHECK(row, u"a diagnostic code without a catalogue row");
    return *row;
}

const DiagnosticSpec* diagnosticSpecForWire(QStringView wire)
{
    const auto& byWire = lookups().byWire;
    const auto found = byWire.constFind(wire);
    return found == byWire.cend() ? nullptr : *found;
}

bool isCataloguedWireCode(QStringView wire)
{
    return diagnosticSpecForWire(wire) != nullptr;
}

int diagnosticsByCodeCount()
{
    int count = 0;
    for (const DiagnosticSpec* row : lookups().byCode)
        count += row ? 1 : 0;
    return count;
}

int diagnosticsByWireCount()
{
    return int(lookups().byWire.size());
}

} // namespace quorl
