/*
 * Shows one macro call as a live view. The state expands the macro into a root element and gives
 * that root to QuorlBuilder, which keeps its built view while the root pointer stays the same. On
 * an update it first tries to keep the root and pass new values through its own reactive
 * variables, written after the frame; if anything else changed, it expands the macro anew, and the
 * new root makes QuorlBuilder build again.
 */
#include "render/quorl_macros_builder.h"

#include "render/quorl_builder.h"

#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element_kinds.h"
#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"

#include <QHash>

namespace quorl {

namespace {

std::shared_ptr<QuorlSubscribeVariable> reactiveOf(const Value& value)
{
    return value.hostAs<QuorlSubscribeVariable>();
}

// Returns the first match, as a pointer into the given arguments, or null when the name is absent.
const Value* argumentNamed(const QuorlMacroArguments& arguments, const QString& name)
{
    for (const auto& [key, value] : arguments) {
        if (key == name)
            return &value;
    }
    return nullptr;
}

class QuorlMacrosBuilderState final : public tk::State<QuorlMacrosBuilder> {
public:
    void initState() override { m_rootElement = buildQuorlElementFromMacros(); }

    void didUpdateView(const tk::View& oldView) override
    {
        if (!tryApplyReactiveUpdate(static_cast<const QuorlMacrosBuilder&>(oldView)))
            rebuild();
    }

    tk::ViewPtr build(tk::BuildContext&) override
    {
        return tk::make<QuorlBuilder>({.root = m_rootElement});
    }

private:
    // A new root whose parent is the definition, holding the expansion of one call.
    std::shared_ptr<QuorlRootElement> buildQuorlElementFromMacros()
    {
        const std::shared_ptr<QuorlMacrosElement>& definition = view().props().macroTemplate;
        auto root = std::make_shared<QuorlRootElement>();
        // The empty root has nothing to render, so QuorlBuilder shows its error view.
        if (!definition)
            return root;
        // Names that are not arguments resolve where the macro was defined.
        root->setParent(definition.get());
        if (QuorlRootElement* home = definition->root()) {
            root->setScopeId(home->scopeId());
            if (const auto& resolver = home->variableResolver())
                root->setVariableResolver(resolver);
        }
        auto call = std::make_shared<QuorlSingleElement>();
        QString callName = definition->name();
        // The call element is named with a leading "$" in place of the definition's "@": "@card"
        // is called as "$card".
        if (callName.startsWith(u'@'))
            callName.replace(0, 1, u'$');
        call->setName(callName);
        for (const auto& [name, value] : view().props().params) {
            if (auto variable = reactiveOf(value)) {
                // The expansion gets a variable of its own, seeded with the caller's current
                // value, so later values reach it only through the flush and not in the middle of
                // an update.
                auto own = QuorlSubscribeVariable::create(variable->value());
                m_variables.insert(name, own);
                call->params().insert(Value(name), Value(HostRef(own)));
            } else {
                call->params().insert(Value(name), value);
            }
        }
        root->addChild(call);
        auto expansion = QuorlElementParser::createElementFromMacros(*call, *definition, 1,
                                                                     root->expansionBudget());
        // The child is attached to the expanded element, so without an expansion there is nowhere
        // to put it.
        if (expansion && view().props().childName) {
            auto content = std::make_shared<QuorlSingleElement>();
            content->setName(*view().props().childName);
            (*expansion)->addChild(content);
        }
        return root;
    }

    void rebuild()
    {
        // Both maps belong to the old expansion. A flush already scheduled still runs, but finds
        // only values queued after this point.
        m_variables.clear();
        m_pendingValues.clear();
        m_rootElement = buildQuorlElementFromMacros();
    }

    // Returns true when the existing expansion can stay. A plain argument must be equal to its old
    // value, and a reactive one must have been reactive before and have a variable here. For
    // example, a plain "a" turning into "b" forces a rebuild, while a reactive 1 replaced by a
    // reactive 5 only queues 5, even if it comes from another variable object.
    bool tryApplyReactiveUpdate(const QuorlMacrosBuilder& old)
    {
        const auto& before = old.props();
        const auto& now = view().props();
        if (before.macroTemplate != now.macroTemplate || before.childName != now.childName ||
            before.params.size() != now.params.size())
            return false;
        // With equal sizes and unique names, finding each old name among the new arguments proves
        // that the sets of names match.
        for (const auto& [name, oldValue] : before.params) {
            const Value* newValue = argumentNamed(now.params, name);
            if (!newValue)
                return false;
            const bool wasReactive = reactiveOf(oldValue) != nullptr;
            if (!reactiveOf(*newValue) && (wasReactive || !(oldValue == *newValue)))
                return false;
            if (reactiveOf(*newValue) && (!wasReactive || !m_variables.contains(name)))
                return false;
        }
        // Values are queued only after every argument has passed, so a refused update leaves
        // nothing pending.
        bool pending = false;
        for (const auto& [name, value] : now.params) {
            if (auto variable = reactiveOf(value)) {
                m_pendingValues.insert(name, variable->value());
                pending = true;
            }
        }
        if (pending)
            schedulePendingFlush();
        return true;
    }

    // Writes the pending values once, after the frame: every change of this frame lands in one
    // notification per variable, with the last value.
    void schedulePendingFlush()
    {
        if (m_flushScheduled)
            return;
        // Further updates before the flush only overwrite pending values: 3 and then 7 in one
        // frame give a single setValue(7).
        m_flushScheduled = true;
        postFrame([this] {
            // Cleared before the writes, so an update they cause can schedule the next flush.
            m_flushScheduled = false;
            // Taking the map out first keeps the loop valid if a write leads to new pending
            // values.
            const QHash<QString, Value> values = std::exchange(m_pendingValues, {});
            for (auto it = values.begin(); it != values.end(); ++it) {
                // The name may be gone after a rebuild; its value is then dropped.
                if (auto variable = m_variables.value(it.key()))
                    variable->setValue(it.value());
            }
        });
    }

    std::shared_ptr<QuorlRootElement> m_rootElement;
    QHash<QString, std::shared_ptr<QuorlSubscribeVariable>> m_variables;
    QHash<QString, Value> m_pendingValues;
    bool m_flushScheduled = false;
};

} // namespace

std::unique_ptr<tk::StateBase> QuorlMacrosBuilder::createState() const
{
    return std::make_unique<QuorlMacrosBuilderState>();
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::QuorlMacrosBuilder)
