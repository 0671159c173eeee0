#include "element_parser/functions/action_functions.h"

#include "base/value.h"
#include "base/value_map.h"

#include "engine/engine_context.h"

#include <utility>
#include <vector>

namespace quorl {

namespace {

struct ActionHandlers {
    std::vector<std::pair<QuorlActionFunction::HandlerId, QuorlActionFunction::Handler>> entries;
    QuorlActionFunction::HandlerId nextId = 1;
};

ActionHandlers& actionHandlers()
{
    return EngineContext::require().slot<ActionHandlers>();
}

// The action functions check no arity: any call shape is accepted.
QuorlFnSignature openSignature()
{
    QuorlFnSignature signature;
    signature.variadic = true;
    return signature;
}

} // namespace

QuorlFrameScheduler::~QuorlFrameScheduler() = default;

QuorlHostActionFunction::QuorlHostActionFunction()
    : QuorlBuiltinFunction(u"action"_qs, openSignature())
{}

Result<Value> QuorlHostActionFunction::call(const ValueMap&) const
{
    return Value();
}

QuorlActionFunction::QuorlActionFunction(std::shared_ptr<const QuorlFrameScheduler> scheduler)
    : QuorlBuiltinFunction(u"action"_qs, openSignature())
    , m_scheduler(std::move(scheduler))
{}

QuorlActionFunction::HandlerId QuorlActionFunction::addHandler(Handler handler)
{
    ActionHandlers& handlers = actionHandlers();
    HandlerId id = handlers.nextId++;
    handlers.entries.emplace_back(id, std::move(handler));
    return id;
}

void QuorlActionFunction::removeHandler(HandlerId id)
{
    auto& entries = actionHandlers().entries;
    std::erase_if(entries, [id](const auto& entry) { return entry.first == id; });
}

Result<Value> QuorlActionFunction::call(const ValueMap& args) const
{
    Value name = args.value(Value(0));
    if (!name.isString())
        return Value();
    // A copy: a handler that adds or removes handlers changes the next dispatch, not this one.
    auto entries = actionHandlers().entries;
    if (entries.empty())
        return Value();
    // Handlers react by changing state, which must not happen while a frame is being built.
    if (m_scheduler && m_scheduler->inPersistentCallbacksPhase())
        return Value();
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (it->second(name.toString()))
            break;
    }
    return Value();
}

} // namespace quorl
