/*
 * Warns about slot widgets placed directly under a Scaffold without an id. The tree walk finds
 * each element named `Scaffold`, checkScaffold looks up its direct children in the slot table,
 * hasId decides whether a child is tagged, and untagged words the warning in English and Russian.
 * Findings collect in a local vector and join the result's diagnostics after the walk. The result
 * must already hold a root, since validate dereferences it.
 */
#include "analyzer/scaffold_slots_validator.h"

#include "analyzer/analysis_result.h"
#include "analyzer/element_walk.h"
#include "diagnostics/diagnostic.h"
#include "element_parser/markup/element.h"
#include "element_parser/markup/root_element.h"

#include <QHash>

namespace quorl {

namespace {

// Element name to the slot id the Scaffold expects it under.
const QHash<QString, QString>& scaffoldSlots()
{
    // Built on the first call and shared by later ones. Two names may map to one slot, as `AppBar`
    // and `SliverAppBar` both give `appBar`.
    static const QHash<QString, QString> slots{
        {QStringLiteral("AppBar"), QStringLiteral("appBar")},
        {QStringLiteral("SliverAppBar"), QStringLiteral("appBar")},
        {QStringLiteral("FloatingActionButton"), QStringLiteral("floatingActionButton")},
        {QStringLiteral("NavigationBar"), QStringLiteral("bottomNavigationBar")},
        {QStringLiteral("BottomNavigationBar"), QStringLiteral("bottomNavigationBar")},
        {QStringLiteral("Drawer"), QStringLiteral("drawer")},
        {QStringLiteral("BottomSheet"), QStringLiteral("bottomSheet")},
    };
    return slots;
}

// Looks in three places: a null in the plain params does not count as an id, while for mount-time
// params and expressions the presence of the key is enough.
bool hasId(const QuorlElement& element)
{
    const Value key(QStringLiteral("id"));
    const Value* id = element.params().find(key);
    if (id && !id->isNull())
        return true;
    return element.mountInitializeParams().contains(key) || element.hasExpression(key);
}

// For a `Drawer` child the suggested fix reads `Drawer id:drawer`.
Diagnostic untagged(const QString& child, const QString& slot, const SourceRange& range)
{
    return Diagnostic{
        DiagnosticSeverity::warning, range,
        u'\'' + child +
            QStringLiteral("' has no `id:` on this Scaffold, so it becomes the BODY (the body is "
                           "`id:body` or the first untagged child) — it will fill the screen and "
                           "the real content below it will not render at all. Add `") +
            slot + QStringLiteral("` as its id: `") + child + QStringLiteral(" id:") + slot +
            QStringLiteral("`."),
        QStringLiteral("scaffold_slot_untagged"),
        QStringLiteral("У “") + child +
            QStringLiteral("” нет `id:` внутри Scaffold, поэтому он становится BODY (body — это "
                           "`id:body` или первый ребёнок без id) — он растянется на весь экран, а "
                           "настоящий контент под ним не отрисуется вовсе. Задайте id: `") +
            child + QStringLiteral(" id:") + slot + QStringLiteral("`.")};
}

void checkScaffold(const AnalysisResult& result, const QuorlElement& scaffold,
                   std::vector<Diagnostic>& found)
{
    for (const QuorlElementRef& child : scaffold.childElements()) {
        if (!child || child->isObjectElement())
            continue;
        const auto slot = scaffoldSlots().constFind(child->name());
        if (slot == scaffoldSlots().constEnd() || hasId(*child))
            continue;
        // A child with no known source range is passed over, as the warning needs a place to point
        // at.
        if (const std::optional<SourceRange> range = result.rangeOfElement(child.get()))
            found.push_back(untagged(child->name(), *slot, *range));
    }
}

} // namespace

void ScaffoldSlotsValidator::validate(AnalysisResult& result, const DocumentFacts&) const
{
    std::vector<Diagnostic> found;
    // A nested Scaffold is visited in its own right. A slot widget wrapped in another element is
    // not a direct child and is not looked at.
    forEachTreeElement(*result.root(), [&](const std::shared_ptr<QuorlElement>& element) {
        if (element->name() == QStringLiteral("Scaffold"))
            checkScaffold(result, *element, found);
    });
    result.diagnostics.insert(result.diagnostics.end(), found.begin(), found.end());
}

} // namespace quorl
