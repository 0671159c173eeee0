#include "analyzer/element_walk.h"

#include "analyzer/analysis_result.h"
#include "analyzer/macro_names.h"
#include "element_parser/markup/element.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace quorl {

void forEachTreeElement(const QuorlElement& root,
                        const std::function<void(const std::shared_ptr<QuorlElement>&)>& visit)
{
    // One list of what is still to visit, the next element last: each element's children are
    // appended to it and turned around in place, so no list is made per element.
    std::vector<QuorlElementRef> pending;
    root.appendChildElements(pending);
    std::reverse(pending.begin(), pending.end());
    while (!pending.empty()) {
        const QuorlElementRef element = std::move(pending.back());
        pending.pop_back();
        if (!element || element->isObjectElement())
            continue;
        visit(element);
        const std::size_t first = pending.size();
        element->appendChildElements(pending);
        std::reverse(pending.begin() + std::ptrdiff_t(first), pending.end());
    }
}

namespace {

// The value under the text key `key`, or null. A walk over the entries, which an element holds a
// few of: the map's own search wants the key made into a value first, which cost the tree checks
// (a dozen lookups an element) more than the walk.
const Value* findTextKey(const ValueMap& map, const QString& key)
{
    for (const ValueMap::Entry& entry : map) {
        if (entry.first.isString() && entry.first.toString() == key)
            return &entry.second;
    }
    return nullptr;
}

} // namespace

const QuorlElement* lineParentOf(const AnalysisResult& result, const QuorlElement& element)
{
    if (const QuorlElement* parent = element.parent())
        return parent;
    return result.ranges().parsedParentOf(&element);
}

const QuorlElement& promotedElementOf(const QuorlElement& element)
{
    const QuorlElement* current = &element;
    // A promoted element holds several children and is not promoted again; the bound only
    // guards the walk.
    for (int step = 0; step < 8; ++step) {
        const QuorlElementRef next = current->promotedTo();
        if (!next)
            break;
        // The tree holds the promoted element for as long as the analysis holds the tree.
        current = next.get();
    }
    return *current;
}

const QuorlElement* placeInTree(const AnalysisResult& result, const QuorlElement& element)
{
    const QuorlElement* parent = element.parent();
    if (element.kind() == QuorlElementKind::Root || (parent && parent->holdsChild(element)))
        return &element;
    const QuorlElement& promoted = promotedElementOf(element);
    if (&promoted != &element && promoted.parent() && promoted.parent()->holdsChild(promoted))
        return &promoted;
    for (const ElementRanges::Entry& entry : result.ranges().entries()) {
        if (entry.parsedParent.get() == &element && entry.element->parent() &&
            entry.element->parent() != &element)
            return entry.element->parent();
    }
    return nullptr;
}

bool isMacroDefinitionElement(const QuorlElement& element)
{
    return element.kind() == QuorlElementKind::Macros || isMacroDeclarationName(element.name());
}

bool hasParamKey(const QuorlElement& element, const QString& key)
{
    return findTextKey(element.params(), key) ||
           findTextKey(element.mountInitializeParams(), key) || element.hasExpression(Value(key));
}

bool hasNonNullParam(const QuorlElement& element, const QString& key)
{
    const Value* value = findTextKey(element.params(), key);
    if (value && !value->isNull())
        return true;
    return findTextKey(element.mountInitializeParams(), key) || element.hasExpression(Value(key));
}

std::optional<QString> paramText(const QuorlElement& element, const QString& key)
{
    if (const Value* value = findTextKey(element.params(), key); value && value->isString())
        return value->toString();
    if (const Value* raw = findTextKey(element.mountInitializeParams(), key);
        raw && raw->isString())
        return raw->toString();
    return std::nullopt;
}

std::shared_ptr<QuorlElement> objectParam(const QuorlElement& element, const QString& key)
{
    const Value* value = findTextKey(element.params(), key);
    if (!value)
        return nullptr;
    QuorlElementRef object = elementOf(*value);
    return object && object->isObjectElement() ? object : nullptr;
}

} // namespace quorl
