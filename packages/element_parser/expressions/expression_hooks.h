#pragma once

// QuorlExpressionHooks: what the engine's host installs to hear about evaluations (a degrade hook
// and an evaluation-error hook), and the expression whose named-function call or host invocation
// is running, so that a function can file a report on it. QuorlExpressionContext's onDegrade,
// onEvalError and currentCallContext statics read and write these.
//
// Per engine: the state lives in the calling thread's EngineContext and is used on that thread
// only.

#include <functional>

namespace quorl {

class QuorlExpressionContext;
struct QuorlExpressionDegradeWarning;
struct QuorlExpressionEvalError;

class QuorlExpressionHooks {
public:
    using DegradeHook = std::function<void(const QuorlExpressionDegradeWarning&)>;
    using EvalErrorHook = std::function<void(const QuorlExpressionEvalError&)>;

    // Empty when none is installed.
    [[nodiscard]] static const DegradeHook& onDegrade();
    static void setOnDegrade(DegradeHook hook);
    [[nodiscard]] static const EvalErrorHook& onEvalError();
    static void setOnEvalError(EvalErrorHook hook);
    // The expression whose named-function call or host invocation is running; null otherwise.
    [[nodiscard]] static QuorlExpressionContext* currentCallContext();
    static void setCurrentCallContext(QuorlExpressionContext* context);
};

} // namespace quorl
