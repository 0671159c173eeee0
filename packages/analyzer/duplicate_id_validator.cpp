/*
 * Groups the ids of a document by parent element and reports an id that a later sibling repeats,
 * unless the vocabulary shows that the parent reads several children of that id. The groups fill
 * up as the elements are visited, so validate() and elementCheck() each start from a new check
 * object. The registry is asked only once a repeat has turned up.
 */
#include "analyzer/duplicate_id_validator.h"

#include "analyzer/analysis_result.h"
#include "analyzer/element_pass.h"
#include "analyzer/element_walk.h"
#include "diagnostics/diagnostic.h"
#include "element_parser/markup/element.h"
#include "vocabulary/builder_registry.h"

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace quorl {

namespace {

using namespace Qt::StringLiterals;

Diagnostic duplicateId(const QString& id, int firstLine, const SourceRange& range)
{
    const QString line = QString::number(firstLine + 1);
    return Diagnostic{
        DiagnosticSeverity::warning, range,
        u"id '"_s + id + u"' is already used by a sibling (first used at line "_s + line +
            u"). Elements are picked by their id, so this one is never the one "
            u"shown or opened; give it an id of its own."_s,
        u"duplicate_id"_s,
        u"id “"_s + id + u"” уже занят соседним элементом (впервые в строке "_s + line +
            u"). Элементы выбираются по id, и этот никогда не будет показан или "
            u"открыт; дайте ему свой id."_s};
}

// Whether the parent reads every child of this id, not one of them.
bool takesSeveral(const QuorlElement& parent, const QString& id, const BuilderRegistry& registry)
{
    // Without a name or a vocabulary entry nothing shows that the repeat is meant, so the answer
    // is no and the repeat is reported.
    if (!parent.hasName())
        return false;
    const BuilderMetadata* metadata = registry.getBuilder(parent.name());
    if (!metadata)
        return false;
    for (const ChildMacroDescriptor& slot : metadata->childMacros) {
        if (slot.repeated && slot.name == id)
            return true;
    }
    // A child parameter with this id is enough by itself, whereas a macro slot must also be marked
    // repeated.
    for (const ChildParamDescriptor& slot : metadata->childParams) {
        if (slot.id == id)
            return true;
    }
    return false;
}

class DuplicateIdCheck final : public ElementCheck {
public:
    explicit DuplicateIdCheck(const BuilderRegistry& registry)
        : m_registry(registry)
    {}

    void element(const std::shared_ptr<QuorlElement>& element, const SourceRange& range,
                 std::vector<Diagnostic>& found) override
    {
        if (element->isObjectElement())
            return;
        const std::optional<QString> id = paramText(*element, u"id"_s);
        // A line promoted by its own second child stands in the tree as its replacement.
        const QuorlElement* parent = promotedElementOf(*element).parent();
        // An id written as a variable or an expression has no settled text to compare, and an
        // element without a parent has no siblings.
        if (!id || id->isEmpty() || id->startsWith(u'$') || id->startsWith(u'{') || !parent)
            return;
        QHash<QString, int>& siblings = m_idsByParent[parent];
        const auto first = siblings.constFind(*id);
        // With the same id on three children, the first is stored and the other two are both
        // reported against its line, as the entry is not replaced.
        if (first == siblings.constEnd())
            siblings.insert(*id, range.start.line);
        else if (!takesSeveral(*parent, *id, m_registry))
            found.push_back(duplicateId(*id, *first, range));
    }

private:
    // Held by reference, so the registry must outlive the check, also one handed out by
    // elementCheck().
    const BuilderRegistry& m_registry;
    // Keyed by the parent's address: the elements must stay alive and in place during the walk.
    // One id under two parents lands in two tables and is no repeat.
    QHash<const QuorlElement*, QHash<QString, int>> m_idsByParent;
};

} // namespace

void DuplicateIdValidator::validate(AnalysisResult& result, const BuilderRegistry& registry) const
{
    DuplicateIdCheck check(registry);
    runElementCheck(result, check);
}

std::unique_ptr<ElementCheck>
DuplicateIdValidator::elementCheck(const AnalysisResult&, const BuilderRegistry& registry) const
{
    return std::make_unique<DuplicateIdCheck>(registry);
}

} // namespace quorl
