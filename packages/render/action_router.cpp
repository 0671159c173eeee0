/*
 * Connects the expression function to one list of handlers kept in the engine's context. A call
 * arrives at the single handler that install() adds, which asks callerScopeId() where the call
 * came from and lets dispatch() search the list. Adding handlers does not depend on install()
 * having run, since both work on the same state, but each needs a current engine.
 */
#include "render/action_router.h"

#include "render/build_phase.h"

#include "element_parser/expressions/expression_context.h"
#include "element_parser/functions/action_functions.h"
#include "element_parser/markup/element.h"
#include "element_parser/markup/root_element.h"
#include "engine/engine_context.h"

#include "toolkit/widgets/binding.h"

#include <utility>
#include <vector>

namespace quorl {

namespace {

struct Entry {
    QuorlActionRouter::HandlerId id;
    QString scopeId;
    QuorlActionRouter::Handler handler;
};

// Entries stay in the order they were added, which dispatch() relies on to find the newest. Ids
// start at 1 and only count up, so a removed handler's id is not given to a later one.
struct RouterState {
    std::vector<Entry> entries;
    QuorlActionRouter::HandlerId nextId = 1;
    bool installed = false;
};

RouterState& routerState()
{
    return EngineContext::require().slot<RouterState>();
}

// The toolkit's frame phase, for the action function: no handler runs while views are built (in
// a frame, or when a root view is first mounted) or laid out.
class ToolkitFrameScheduler final : public QuorlFrameScheduler {
public:
    // Without an engine or a toolkit binding there are no views to build, so the answer is false
    // and actions are not held back.
    bool inPersistentCallbacksPhase() const override
    {
        EngineContext* engine = EngineContext::current();
        tk::Binding* binding = engine ? engine->findSlot<tk::Binding>() : nullptr;
        return binding && viewsAreBeingBuilt(*binding);
    }
};

} // namespace

void QuorlActionRouter::install()
{
    RouterState& state = routerState();
    if (state.installed)
        return;
    state.installed = true;
    QuorlExpressionContext::registerFunction(
        std::make_shared<QuorlActionFunction>(std::make_shared<ToolkitFrameScheduler>()));
    // The scope is worked out at each call, not at installation, because this one handler serves
    // the documents of all scopes.
    QuorlActionFunction::addHandler(
        [](const QString& action) { return dispatch(callerScopeId(), action); });
}

QuorlActionRouter::HandlerId QuorlActionRouter::addHandler(const QString& scopeId, Handler handler)
{
    RouterState& state = routerState();
    const HandlerId id = state.nextId++;
    state.entries.push_back({id, scopeId, std::move(handler)});
    return id;
}

void QuorlActionRouter::removeHandler(HandlerId id)
{
    std::erase_if(routerState().entries, [id](const Entry& entry) { return entry.id == id; });
}

bool QuorlActionRouter::dispatch(const QString& scopeId, const QString& action)
{
    // A copy: a handler that adds or removes handlers changes the next dispatch, not this one.
    std::vector<Entry> entries = routerState().entries;
    // With entries A for s1, B for s2 and C for s1, an action from s1 is offered to C, then to A
    // if C declines, and never to B.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (it->scopeId == scopeId && it->handler(action))
            return true;
    }
    return false;
}

QString QuorlActionRouter::callerScopeId()
{
    QuorlExpressionContext* caller = QuorlExpressionContext::currentCallContext();
    if (!caller)
        return {};
    // Holding the owner keeps the element alive while the raw pointers derived from it are in use.
    std::shared_ptr<QuorlVariableScope> owner = caller->owner();
    auto* element = dynamic_cast<QuorlElement*>(owner.get());
    if (!element)
        return {};
    // A root element stands for itself; others are asked for their root. The id is then read from
    // topRoot(), not from the nearest root.
    QuorlRootElement* root = element->kind() == QuorlElementKind::Root
                                 ? static_cast<QuorlRootElement*>(element)
                                 : element->root();
    return root ? root->topRoot().scopeId() : QString();
}

} // namespace quorl
