/*
 * Reports the surplus children written under a parent that keeps only one. The groups of children
 * come from SharedTreeFacts, and checkGroup() sorts each into one of two errors: several roots in
 * a macro declaration, or a child dropped by a single-child widget. The first child of a group is
 * never reported; each later one gets its own finding at its own range. Findings gather in a local
 * list and join the result's diagnostics after the last group.
 */
#include "analyzer/single_child_validator.h"

#include "analyzer/analysis_result.h"
#include "analyzer/macro_names.h"
#include "analyzer/shared_tree_facts.h"
#include "diagnostics/diagnostic.h"
#include "element_parser/markup/element.h"
#include "vocabulary/builder_registry.h"

#include <iterator>
#include <optional>

namespace quorl {

namespace {

// The fallback is spliced into the message texts as if it were a name, so the Russian text shows
// the English words too.
QString childName(const QuorlElement& child)
{
    return child.hasName() ? child.name() : QStringLiteral("this element");
}

// A top-level `@Name` declaration (or the group that replaced it when a second root arrived).
bool isMacroDefinition(const QuorlElement& element)
{
    // The parent test separates a declaration directly under the root from an element of the same
    // name deeper in the tree, which goes on to the registry lookup instead. The name is read
    // without a check here, because checkGroup() has already turned away unnamed parents.
    const QuorlElement* above = element.parent();
    return isMacroDeclarationName(element.name()) && above &&
           above->kind() == QuorlElementKind::Root;
}

// The range is that of the surplus child, not of the macro, so the error points at the line to be
// wrapped.
Diagnostic severalRoots(const QString& macro, const QString& child, const SourceRange& range)
{
    return Diagnostic{
        DiagnosticSeverity::error, range,
        QStringLiteral("A macro declaration takes ONE root child, and '") + macro +
            QStringLiteral("' has several, so '") + child +
            QStringLiteral("' makes the whole call draw NOTHING — not the first child either, "
                           "and not what stands around it. Wrap the body in one `*Stack` (a "
                           "drawing) or one `Column`/`Row` (widgets)."),
        QStringLiteral("macro_several_roots"),
        QStringLiteral("У объявления макроса ОДИН корневой ребёнок, а у «") + macro +
            QStringLiteral("» их несколько, и из-за «") + child +
            QStringLiteral("» вызов не рисует НИЧЕГО — ни первого ребёнка, ни того, что стоит "
                           "вокруг. Обнимите тело одним `*Stack` (рисунок) или одним "
                           "`Column`/`Row` (виджеты).")};
}

// The switcherAdvice flag changes only the closing advice; the severity, the code and the opening
// sentence stay the same.
Diagnostic droppedChild(const QString& element, const QString& child, bool switcherAdvice,
                        const SourceRange& range)
{
    const QString advice =
        switcherAdvice
            ? QStringLiteral("These are branches of one condition: `Switcher {cond ? \"a\" : "
                             "\"b\"}` with a child per case (`id:a`, `id:b`) mounts exactly one, "
                             "so it fits where a single child is allowed. To show them together "
                             "instead, put them in `Column`, `Row` or `Stack`.")
            : QStringLiteral("Put them in `Column`, `Row` or `Stack`. If they are branches of one "
                             "condition, `Switcher` mounts exactly one child and fits here too.");
    // Mirrors the choice made for the English advice, so a change to either branch has to be made
    // in both languages.
    const QString adviceRu =
        switcherAdvice
            ? QStringLiteral("Это ветки одного условия: `Switcher {cond ? \"a\" : \"b\"}` с "
                             "ребёнком на каждый случай (`id:a`, `id:b`) монтирует ровно один, "
                             "поэтому помещается там, где разрешён единственный ребёнок. Если же "
                             "они должны стоять вместе — положите их в `Column`, `Row` или "
                             "`Stack`.")
            : QStringLiteral("Положите их в `Column`, `Row` или `Stack`. А если это ветки одного "
                             "условия — `Switcher` монтирует ровно одного ребёнка и помещается "
                             "здесь же.");
    return Diagnostic{DiagnosticSeverity::error, range,
                      u'\'' + element +
                          QStringLiteral("' takes ONE child, so only the first "
                                         "renders and '") +
                          child +
                          QStringLiteral("' is dropped — silently, with no error and nothing to "
                                         "see on screen. ") +
                          advice,
                      QStringLiteral("dropped_child"),
                      QStringLiteral("“") + element +
                          QStringLiteral("” принимает ОДНОГО ребёнка, поэтому отрисуется только "
                                         "первый, а “") +
                          child +
                          QStringLiteral("” выбрасывается — молча, без ошибки и без следа на "
                                         "экране. ") +
                          adviceRu};
}

void checkGroup(const ChildGroup& group, const BuilderRegistry& registry,
                std::vector<Diagnostic>& found)
{
    const QuorlElement& parent = *group.parent;
    // With fewer than two children nothing can be dropped, and the loops below rely on a first
    // child being there to skip.
    if (!parent.hasName() || parent.name() == u"Chain" || group.children.size() < 2)
        return;
    if (isMacroDefinition(parent)) {
        // Starts at 1 to leave the first child out: three roots give two errors, for the second
        // and the third.
        for (std::size_t k = 1; k < group.children.size(); ++k) {
            const auto& [child, range] = group.children[k];
            found.push_back(severalRoots(parent.name(), childName(*child), range));
        }
        return;
    }
    // A name the registry does not know gives null and is passed over without a finding here.
    const BuilderMetadata* metadata = registry.getBuilder(parent.name());
    // An element that takes no child at all has each of its lines reported as unexpected.
    if (!metadata || metadata->type != BuilderType::widget || metadata->childless)
        return;
    bool allVisibility = true;
    for (const auto& entry : group.children)
        allVisibility = allVisibility && entry.first->name() == u"Visibility";
    // The branch advice needs both conditions: one child other than Visibility, or a registry
    // without Switcher, selects the general advice.
    const bool switcherAdvice = allVisibility && registry.getBuilder(QStringLiteral("Switcher"));
    // A page that puts many children of one kind under one parent gets the same texts for each:
    // the finding for the child before is taken again, at its own place, when the name repeats.
    QString previousName;
    std::optional<Diagnostic> previous;
    for (std::size_t k = 1; k < group.children.size(); ++k) {
        const auto& [child, range] = group.children[k];
        const QString name = childName(*child);
        // Only the child just before is compared. For the children Row, Text, Text, Icon the texts
        // are built at the first Text, reused for the second and built again for Icon.
        if (!previous || name != previousName) {
            previous = droppedChild(parent.name(), name, switcherAdvice, range);
            previousName = name;
        }
        // The range is the only part that differs between two children of the same name, since the
        // texts depend on the parent, the child's name and the advice flag, and the last is fixed
        // for the group.
        previous->range = range;
        // Pushes a copy, because the next child may need the stored finding again.
        found.push_back(*previous);
    }
}

} // namespace

void SingleChildValidator::validate(AnalysisResult& result, const BuilderRegistry& registry) const
{
    // Serves a caller that has no facts to share; the groups are then worked out for this call
    // alone.
    SharedTreeFacts shared(result);
    validateSharing(result, registry, shared);
}

void SingleChildValidator::validateSharing(AnalysisResult& result, const BuilderRegistry& registry,
                                           SharedTreeFacts& shared) const
{
    std::vector<Diagnostic> found;
    for (const ChildGroup& group : shared.childGroupsAsWritten())
        checkGroup(group, registry, found);
    // Appends after the findings already present and keeps the order of the groups and of the
    // children within them.
    result.diagnostics.insert(result.diagnostics.end(), std::make_move_iterator(found.begin()),
                              std::make_move_iterator(found.end()));
}

} // namespace quorl
