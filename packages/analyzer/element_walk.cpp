#include "analyzer/element_walk.h"

#include "analyzer/analysis_result.h"
#include "analyzer/macro_names.h"
#include "element_parser/markup/element.h"

#include <vector>

namespace quorl {

void forEachTreeElement(const QuorlElement& root,
                        const std::function<void(const std::shared_ptr<QuorlElement>&)>& visit)
{
    std::vector<QuorlElementRef> pending = root.childElements();
    std::reverse(pending.begin(), pending.end());
    while (!pending.empty()) {
        const QuorlElementRef element = std::move(pending.back());
        pending.pop_back();
        if (!element || element->isObjectElement())
            continue;
        visit(element);
        std::vector<QuorlElementRef> children = element->childElements();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.push_back(std::move(*it));
    }
}

const QuorlElement* lineParentOf(const AnalysisResult& result, const QuorlElement& element)
{
    if (const QuorlElement* parent = element.parent())
        return parent;
    return result.ranges().parsedParentOf(&element);
}

const QuorlElement* placeInTree(const AnalysisResult& result, const QuorlElement& element)
{
    const QuorlElement* parent = element.parent();
    if (element.kind() == QuorlElementKind::Root || (parent && parent->holdsChild(element)))
        return &element;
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
    const Value name(key);
    return element.params().contains(name) || element.mountInitializeParams().contains(name) ||
           element.hasExpression(name);
}

bool hasNonNullParam(const QuorlElement& element, const QString& key)
{
    const Value name(key);
    const Value* value = element.params().find(name);
    if (value && !value->isNull())
        return true;
    return element.mountInitializeParams().contains(name) || element.hasExpression(name);
}

std::optional<QString> paramText(const QuorlElement& element, const QString& key)
{
    const Value name(key);
    if (const Value* value = element.params().find(name); value && value->isString())
        return value->toString();
    if (const Value* raw = element.mountInitializeParams().find(name); raw && raw->isString())
        return raw->toString();
    return std::nullopt;
}

std::shared_ptr<QuorlElement> objectParam(const QuorlElement& element, const QString& key)
{
    const Value* value = element.params().find(Value(key));
    if (!value)
        return nullptr;
    std::shared_ptr<QuorlElement> object = value->hostAs<QuorlElement>();
    return object && object->isObjectElement() ? object : nullptr;
}

} // namespace quorl
