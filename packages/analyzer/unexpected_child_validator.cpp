/*
 * Reports an error for each line written under an element whose vocabulary entry is marked
 * childless, unless the line fills a slot of that element. validate() builds the tree facts for
 * itself and hands over to validateSharing(), which a run of several validators can call with
 * facts they have in common. The findings gather in a local list and join the result in one go, in
 * the order of the child groups.
 */
#include "analyzer/unexpected_child_validator.h"

#include "analyzer/analysis_result.h"
#include "analyzer/element_walk.h"
#include "analyzer/shared_tree_facts.h"
#include "diagnostics/diagnostic.h"
#include "element_parser/markup/element.h"
#include "vocabulary/builder_registry.h"

#include <QString>

#include <optional>
#include <vector>

namespace quorl {

namespace {

QString writtenName(const QuorlElement& child)
{
    // The result goes into both messages, so a nameless child reads "this line" in the Russian
    // text too.
    return child.hasName() ? child.name() : QStringLiteral("this line");
}

// A child the parent reads by its id: one of its named slots, or a child parameter's source.
bool fillsASlot(const QuorlElement& child, const BuilderMetadata& parent)
{
    const std::optional<QString> id = paramText(child, QStringLiteral("id"));
    if (!id)
        return false;
    // The two kinds of slot have different keys, a macro's name and a parameter's id. Both are
    // compared exactly, case included: an id `Header` does not fill a slot `header`.
    for (const ChildMacroDescriptor& slot : parent.childMacros) {
        if (slot.name == *id)
            return true;
    }
    for (const ChildParamDescriptor& slot : parent.childParams) {
        if (slot.id == *id)
            return true;
    }
    return false;
}

Diagnostic unexpectedChild(const QString& parent, const QString& child, const SourceRange& range)
{
    return Diagnostic{
        DiagnosticSeverity::error, range,
        u'\'' + parent + QStringLiteral("' takes no child, so '") + child +
            QStringLiteral("' under it never renders — silently, with nothing to see on screen. "
                           "Unindent the line to make it a sibling, or put both in a `Column` "
                           "or `Row`."),
        QStringLiteral("unexpected_child"),
        QStringLiteral("«") + parent + QStringLiteral("» не принимает детей, поэтому «") + child +
            QStringLiteral("» под ним никогда не отрисуется — молча, без следа на экране. "
                           "Уберите отступ, чтобы строка стала соседней, или положите обе в "
                           "`Column` или `Row`.")};
}

} // namespace

void UnexpectedChildValidator::validate(AnalysisResult& result, const BuilderRegistry& registry) const
{
    SharedTreeFacts shared(result);
    validateSharing(result, registry, shared);
}

void UnexpectedChildValidator::validateSharing(AnalysisResult& result, const BuilderRegistry& registry,
                         SharedTreeFacts& shared) const
{
    std::vector<Diagnostic> found;
    for (const ChildGroup& group : shared.childGroupsAsWritten()) {
        const QuorlElement& parent = *group.parent;
        if (!parent.hasName())
            continue;
        // A parent with no vocabulary entry is skipped, since nothing then tells whether it takes
        // children.
        const BuilderMetadata* metadata = registry.getBuilder(parent.name());
        if (!metadata || !metadata->childless)
            continue;
        for (const auto& [child, range] : group.children) {
            // Children are judged one by one: of three lines under a childless parent, one of them
            // filling a slot, two are reported.
            if (!fillsASlot(*child, *metadata))
                found.push_back(unexpectedChild(parent.name(), writtenName(*child), range));
        }
    }
    result.diagnostics.insert(result.diagnostics.end(), found.begin(), found.end());
}

} // namespace quorl
