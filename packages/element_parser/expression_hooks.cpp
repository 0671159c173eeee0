// The engine's degrade and evaluation-error hooks and the running call context (statics of
// QuorlExpressionContext), and the reports that go through them.

#include "element_parser/expression_context.h"
#include "element_parser/expression_reports.h"

#include "engine/engine_context.h"

namespace quorl {

namespace {

// Kept in a slot of the engine context, so the hooks and the running call belong to one engine and
// are not process-wide. The call context is a plain pointer: whoever sets it must reset it before
// that context dies.
struct ExpressionHooks {
    QuorlExpressionContext::DegradeHook onDegrade;
    QuorlExpressionContext::EvalErrorHook onEvalError;
    QuorlExpressionContext* currentCallContext = nullptr;
};

ExpressionHooks& expressionHooks()
{
    return EngineContext::require().slot<ExpressionHooks>();
}

// Turns the "unset" marker of the offsets into an absent value: -1 gives nothing, while 0, the
// start of a document, stays a real offset.
std::optional<std::int64_t> knownOffset(std::int64_t offset)
{
    return offset >= 0 ? std::optional<std::int64_t>(offset) : std::nullopt;
}

} // namespace

const QuorlExpressionContext::DegradeHook& QuorlExpressionContext::onDegrade()
{
    return expressionHooks().onDegrade;
}

void QuorlExpressionContext::setOnDegrade(DegradeHook hook)
{
    expressionHooks().onDegrade = std::move(hook);
}

const QuorlExpressionContext::EvalErrorHook& QuorlExpressionContext::onEvalError()
{
    return expressionHooks().onEvalError;
}

void QuorlExpressionContext::setOnEvalError(EvalErrorHook hook)
{
    expressionHooks().onEvalError = std::move(hook);
}

QuorlExpressionContext* QuorlExpressionContext::currentCallContext()
{
    return expressionHooks().currentCallContext;
}

void QuorlExpressionContext::setCurrentCallContext(QuorlExpressionContext* context)
{
    expressionHooks().currentCallContext = context;
}

void QuorlExpressionContext::reportDegrade(const QString& reason)
{
    // A copy: the hook may replace itself while it runs.
    DegradeHook hook = onDegrade();
    // Leaves before the reason is recorded, so a reason met while no hook is set can still be
    // reported once there is one.
    if (!hook)
        return;
    if (!m_degradeReasons)
        m_degradeReasons.emplace();
    if (m_degradeReasons->contains(reason))
        return;
    // Recorded before the hook runs, so a hook that causes the same report again does not recurse.
    // The set lasts until the next prepare resets it.
    m_degradeReasons->insert(reason);
    hook(QuorlExpressionDegradeWarning{expressionText(), reason, sourcePath,
                                       knownOffset(sourceOffset)});
}

void QuorlExpressionContext::reportArgumentDegraded(const QString& what, const QString& why)
{
    // Outside a running call there is no expression to blame, and the report is dropped.
    if (QuorlExpressionContext* context = currentCallContext())
        context->reportDegrade(what + QStringLiteral(": ") + why);
}

void QuorlExpressionContext::reportEvaluationFailure(const Error& error)
{
    EvalErrorHook hook = onEvalError();
    if (!hook) {
        // Without an error hook the failure goes out as a degrade, where equal reasons are
        // reported once; the error hook is called for every failure.
        reportDegrade(QStringLiteral("expression failed: ") + error.message);
        return;
    }
    hook(QuorlExpressionEvalError{expressionText(), error, sourcePath, knownOffset(sourceOffset)});
}

} // namespace quorl
