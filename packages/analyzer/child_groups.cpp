#include "analyzer/child_groups.h"

#include "analyzer/analysis_result.h"
#include "analyzer/element_walk.h"
#include "element_parser/markup/element.h"

#include <QHash>

namespace quorl {

namespace {

// The parent is asked of each child line's recorded entry, which holds the parent the parse
// first placed the line under; a plain function, since both checks on extra children group every
// element of the document.
using ParentOf = const QuorlElement* (*)(const ElementRanges::Entry&);

std::vector<ChildGroup> groupBy(const AnalysisResult& result, ParentOf parentOf)
{
    std::vector<ChildGroup> groups;
    QHash<const QuorlElement*, std::size_t> groupOf;
    // Siblings without children of their own follow each other in document order: the group of
    // the line before is tried first, before the table.
    const QuorlElement* lastParent = nullptr;
    std::size_t lastGroup = 0;
    result.forEachEntry([&](const ElementRanges::Entry& entry, const SourceRange& range) {
        if (!isChildLine(*entry.element))
            return;
        const QuorlElement* parent = parentOf(entry);
        if (!parent)
            return;
        if (parent != lastParent) {
            auto at = groupOf.constFind(parent);
            if (at == groupOf.constEnd()) {
                at = groupOf.insert(parent, groups.size());
                groups.push_back(ChildGroup{parent, {}});
            }
            lastParent = parent;
            lastGroup = *at;
        }
        groups[lastGroup].children.emplace_back(entry.element, range);
    });
    return groups;
}

// A `$Name` line: parked as a use until its macro is resolved, then expanded in place.
bool isMacroCall(const QuorlElement& element)
{
    return element.kind() == QuorlElementKind::FutureLoading ||
           (element.hasName() && element.name().startsWith(u'$'));
}

} // namespace

bool isChildLine(const QuorlElement& element)
{
    // A call line is recorded before the parse parks it as a use.
    if (element.hasName() && element.name().startsWith(u'$'))
        return false;
    switch (element.kind()) {
    case QuorlElementKind::Object:
    case QuorlElementKind::Import:
    case QuorlElementKind::FutureLoading:
    case QuorlElementKind::Macros:
        return false;
    default:
        return true;
    }
}

// A parent promoted by a later child line is one parent with the element that took its place:
// its earlier lines stay recorded under the element it was.
std::vector<ChildGroup> childGroupsByParsedParent(const AnalysisResult& result)
{
    return groupBy(result, [](const ElementRanges::Entry& entry) -> const QuorlElement* {
        const QuorlElement* parsed = entry.parsedParent.get();
        return parsed ? &promotedElementOf(*parsed) : nullptr;
    });
}

// A line whose element was promoted stands in the tree as the element that took its place, under
// that element's parent: the replaced one still names the parent it had then, which may have
// been promoted since.
std::vector<ChildGroup> childGroupsAsWritten(const AnalysisResult& result)
{
    return groupBy(result, [](const ElementRanges::Entry& entry) -> const QuorlElement* {
        const QuorlElement* written = entry.parsedParent.get();
        if (written && isMacroCall(*written))
            return written;
        return promotedElementOf(*entry.element).parent();
    });
}

} // namespace quorl
