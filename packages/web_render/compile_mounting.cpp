// WebCompiler: mounting freshly built element trees and compiling one macro instance for a
// client list. The rest of the class is in compile.cpp.

#include "web_render/compile.h"

#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element.h"
#include "element_parser/markup/element_kinds.h"
#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"
#include "web_render/element_read.h"
#include "web_render/web_ambient.h"

#include <utility>
#include <vector>

namespace quorl {

namespace {

// Puts the compiler's symbolic index back when the item's compile ends, also when it throws.
class SymbolicIndexScope {
public:
    SymbolicIndexScope(std::shared_ptr<QuorlSubscribeVariable>& slot,
                       std::shared_ptr<QuorlSubscribeVariable> index)
        : m_slot(slot)
        , m_previous(std::exchange(slot, std::move(index)))
    {}
    ~SymbolicIndexScope() { m_slot = std::move(m_previous); }
    SymbolicIndexScope(const SymbolicIndexScope&) = delete;
    SymbolicIndexScope& operator=(const SymbolicIndexScope&) = delete;

private:
    std::shared_ptr<QuorlSubscribeVariable>& m_slot;
    std::shared_ptr<QuorlSubscribeVariable> m_previous;
};

} // namespace

Result<void> WebCompiler::mountTreeHeard(QuorlElement& root)
{
    TRY(root.setMountedToWidgetTree());
    // Parents before children, so a local theme is in place before the expressions below it are
    // prepared. Macro definitions stay unmounted: only their expansions are live.
    std::vector<QuorlElementRef> pending;
    const std::vector<QuorlElementRef> top = root.childElements();
    pending.insert(pending.end(), top.rbegin(), top.rend());
    while (!pending.empty()) {
        QuorlElementRef element = std::move(pending.back());
        pending.pop_back();
        if (!element || element->kind() == QuorlElementKind::Macros)
            continue;
        TRY(element->setMountedToWidgetTree());
        attachLocalTheme(*element);
        const std::vector<QuorlElementRef> children = element->childElements();
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return {};
}

void WebCompiler::attachLocalTheme(QuorlElement& element)
{
    if (!element.hasName() || element.name() != u"Theme" ||
        !ElementRead::hasAt(element, QStringLiteral("mode")) || !m_options.ambient ||
        !m_options.ambient->theme())
        return;
    const std::optional<QString> mode = ElementRead::strAt(element, QStringLiteral("mode"));
    if (!mode)
        return;
    auto local = std::make_shared<ValueMap>(*m_options.ambient->theme());
    local->insert(Value(u"brightness"), Value(*mode));
    local->insert(Value(u"mode"), Value(*mode));
    element.params().insert(Value(u"theme"), Value(std::move(local)));
}

WebNode* WebCompiler::compileSymbolicItem(const std::shared_ptr<QuorlMacrosElement>& macro,
                                          const std::shared_ptr<QuorlSubscribeVariable>& index)
{
    if (!macro)
        return nullptr;
    const Value indexValue{HostRef(index)};
    // A fresh root below the definition, so names that are not arguments resolve where the
    // macro was defined; it holds one use of the macro with the index as its argument.
    auto root = std::make_shared<QuorlRootElement>();
    root->setParent(macro.get());
    if (QuorlRootElement* home = macro->root()) {
        root->setScopeId(home->scopeId());
        if (const auto& resolver = home->variableResolver())
            root->setVariableResolver(resolver);
    }
    auto use = std::make_shared<QuorlSingleElement>();
    use->setName(QStringLiteral("Macros"));
    use->params().insert(Value(u"index"), indexValue);
    root->addChild(use);
    Result<std::shared_ptr<QuorlMacrosBuiltElement>> item =
        QuorlElementParser::createElementFromMacros(*use, *macro, 1, root->expansionBudget());
    if (!item)
        throw WebEvaluationFailure{item.error()};
    (*item)->params().insert(Value(u"index"), indexValue);
    if (Result<void> mounted = mountTree(root); !mounted)
        throw WebEvaluationFailure{mounted.error()};

    SymbolicIndexScope scope(m_symbolicIndex, index);
    return compileElement(**item);
}

} // namespace quorl
