#include "analyzer/child_groups.h"

#include "analyzer/analysis_result.h"
#include "element_parser/markup/element.h"

#include <QHash>

namespace quorl {

namespace {

std::vector<ChildGroup>
groupBy(const AnalysisResult& result,
        const std::function<const QuorlElement*(const QuorlElement&)>& parentOf)
{
    std::vector<ChildGroup> groups;
    QHash<const QuorlElement*, std::size_t> groupOf;
    result.forEachElement(
        [&](const std::shared_ptr<QuorlElement>& element, const SourceRange& range) {
            if (!isChildLine(*element))
                return;
            const QuorlElement* parent = parentOf(*element);
            if (!parent)
                return;
            auto at = groupOf.constFind(parent);
            if (at == groupOf.constEnd()) {
                at = groupOf.insert(parent, groups.size());
                groups.push_back(ChildGroup{parent, {}});
            }
            groups[*at].children.emplace_back(element, range);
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

std::vector<ChildGroup> childGroupsByParsedParent(const AnalysisResult& result)
{
    return groupBy(result, [&result](const QuorlElement& element) {
        return result.ranges().parsedParentOf(&element);
    });
}

std::vector<ChildGroup> childGroupsAsWritten(const AnalysisResult& result)
{
    return groupBy(result, [&result](const QuorlElement& element) -> const QuorlElement* {
        const QuorlElement* written = result.ranges().parsedParentOf(&element);
        if (written && isMacroCall(*written))
            return written;
        return element.parent();
    });
}

} // namespace quorl
