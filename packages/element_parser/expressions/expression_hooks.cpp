/*
 * Keeps the host's two hooks and the expression of the running call in one slot of the engine
 * context, which the static getters and setters look up on each use.
 */
#include "element_parser/expressions/expression_hooks.h"

#include "engine/engine_context.h"

namespace quorl {

namespace {

struct ExpressionHookState {
    QuorlExpressionHooks::DegradeHook onDegrade;
    QuorlExpressionHooks::EvalErrorHook onEvalError;
    // Keeps nothing alive: it must be reset before the expression it points to is destroyed.
    QuorlExpressionContext* currentCallContext = nullptr;
};

ExpressionHookState& hookState()
{
    return EngineContext::require().slot<ExpressionHookState>();
}

} // namespace

// The reference points into the slot, so a later setOnDegrade changes what its holder sees.
const QuorlExpressionHooks::DegradeHook& QuorlExpressionHooks::onDegrade()
{
    return hookState().onDegrade;
}

void QuorlExpressionHooks::setOnDegrade(DegradeHook hook)
{
    hookState().onDegrade = std::move(hook);
}

const QuorlExpressionHooks::EvalErrorHook& QuorlExpressionHooks::onEvalError()
{
    return hookState().onEvalError;
}

void QuorlExpressionHooks::setOnEvalError(EvalErrorHook hook)
{
    hookState().onEvalError = std::move(hook);
}

QuorlExpressionContext* QuorlExpressionHooks::currentCallContext()
{
    return hookState().currentCallContext;
}

void QuorlExpressionHooks::setCurrentCallContext(QuorlExpressionContext* context)
{
    hookState().currentCallContext = context;
}

} // namespace quorl
