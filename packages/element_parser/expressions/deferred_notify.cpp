/*
 * Keeps a nesting counter and a pending list per engine, shared by begin(), add() and end(). Inner
 * closes leave the list alone; the outermost close empties it first and hands it over, and the
 * notifying happens afterwards, in Batch or in the code that called end().
 */
#include "element_parser/expressions/deferred_notify.h"

#include "element_parser/expressions/listenable.h"
#include "engine/engine_context.h"

#include <optional>
#include <unordered_set>

namespace quorl {

namespace {

struct DeferredNotifyState {
    std::int64_t depth = 0;
    // Absent while no batch is open.
    std::optional<QuorlDeferredNotify::Variables> pending;
    // Plain addresses for the repeat test. They stay valid because the pending list owns the same
    // variables, so the two must be cleared together.
    std::unordered_set<const QuorlNotifiable*> pendingIndex;
};

DeferredNotifyState& deferredState()
{
    return EngineContext::require().slot<DeferredNotifyState>();
}

} // namespace

void QuorlDeferredNotify::begin()
{
    DeferredNotifyState& state = deferredState();
    ++state.depth;
    if (!state.pending)
        state.pending.emplace();
}

bool QuorlDeferredNotify::add(const std::shared_ptr<QuorlNotifiable>& variable)
{
    DeferredNotifyState& state = deferredState();
    if (!state.pending)
        return false;
    if (state.pendingIndex.insert(variable.get()).second)
        state.pending->push_back(variable);
    return true;
}

bool QuorlDeferredNotify::isBatching()
{
    return deferredState().pending.has_value();
}

QuorlDeferredNotify::Variables QuorlDeferredNotify::end()
{
    DeferredNotifyState& state = deferredState();
    std::int64_t before = state.depth--;
    // A counter of 2 before the decrement means an inner batch closes; at 1 the outermost one
    // does.
    if (before >= 2)
        return {};
    Variables collected = state.pending ? std::move(*state.pending) : Variables();
    state.pending.reset();
    state.pendingIndex.clear();
    return collected;
}

std::int64_t QuorlDeferredNotify::depth()
{
    return deferredState().depth;
}

QuorlDeferredNotify::Batch::Batch()
{
    begin();
}

QuorlDeferredNotify::Batch::~Batch()
{
    // The pending list is gone before the first listener runs, so a change made by a listener is
    // not collected into the batch being closed.
    for (const std::shared_ptr<QuorlNotifiable>& variable : end())
        variable->notifyListeners();
}

} // namespace quorl
