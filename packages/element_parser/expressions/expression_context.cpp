// QuorlExpressionContext's own members: construction, preparing (compile the tokens into
// statement trees, decide what the parameter holds), evaluating within the work budget,
// reports, reactivity and copies, and the statics that reach the engine's function table and
// hooks.

#include "element_parser/expressions/expression_context.h"

#include "base/value_map.h"
#include "element_parser/expressions/argument_scope.h"
#include "element_parser/expressions/callback_variable.h"
#include "element_parser/expressions/expression_evaluator.h"
#include "element_parser/expressions/expression_hooks.h"
#include "element_parser/expressions/expression_nodes.h"
#include "element_parser/expressions/expression_reports.h"
#include "element_parser/expressions/expression_token_mapper.h"
#include "element_parser/expressions/expression_tree_builder.h"
#include "element_parser/expressions/function_table.h"
#include "element_parser/expressions/host_reach_probe.h"
#include "element_parser/expressions/markup_errors.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/expressions/variable_scope.h"
#include "element_parser/expressions/work_budget.h"

#include <algorithm>
#include <unordered_set>

namespace quorl {

namespace {

// Visits the context and, once each, every context nested in it (nested expressions may read
// each other, so the walk remembers where it has been). The visit returns true to stop.
template <class Visit> bool anyContextOnce(const QuorlExpressionContext& start, const Visit& visit)
{
    // Most expressions nest none: they need no record of where the walk has been.
    if (start.nestedContexts().empty())
        return visit(start);
    std::unordered_set<const QuorlExpressionContext*> seen;
    // An explicit stack instead of recursion, so a long chain of nested expressions does not use
    // up the call stack.
    std::vector<const QuorlExpressionContext*> pending{&start};
    while (!pending.empty()) {
        const QuorlExpressionContext* context = pending.back();
        pending.pop_back();
        // A context reached by two paths, or again through a cycle, is dropped here. Without this
        // test two expressions that read each other would keep the loop running forever.
        if (!seen.insert(context).second)
            continue;
        if (visit(*context))
            return true;
        // Reversed, so that nested contexts are visited in their order.
        const QuorlExpressionContext::NestedContexts& nested = context->nestedContexts();
        for (auto it = nested.rbegin(); it != nested.rend(); ++it) {
            if (*it)
                pending.push_back(it->get());
        }
    }
    // No visit asked to stop. Visits that must reach the whole graph, such as attaching a
    // listener, return false each time to get here.
    return false;
}

// Looks at the statement's top node alone. prepareAt() uses it to turn a single write into a
// callback, so that mounting an element does not carry out the write.
bool isWrite(const AlgorithmNode* statement)
{
    switch (statement->kind()) {
    case NodeKind::AssignmentOperatorNode:
    case NodeKind::IncrementValueNode:
    case NodeKind::DecrementValueNode:
        return true;
    default:
        return false;
    }
}

// Turns the "unknown" marker into an absent value for the reports: -1 becomes nothing, while 0 is
// a real offset and is kept.
std::optional<std::int64_t> knownOffset(std::int64_t offset)
{
    return offset >= 0 ? std::optional<std::int64_t>(offset) : std::nullopt;
}

} // namespace

// The parameter is copied into the first member and then moved into the second. Members are
// initialized in the order they are declared, so argumentNames must stay declared before
// ownArgumentNames, or the copy would be taken from a moved-from list.
QuorlExpressionContext::QuorlExpressionContext(QStringList argumentNames, bool isCallback,
                                               bool isTemplate)
    : argumentNames(argumentNames)
    , ownArgumentNames(std::move(argumentNames))
    , isCallback(isCallback)
    , isTemplate(isTemplate)
{}

QuorlExpressionContext::QuorlExpressionContext(QStringList argumentNames, bool isCallback,
                                               bool isTemplate, QStringList ownArgumentNames)
    : argumentNames(std::move(argumentNames))
    , ownArgumentNames(std::move(ownArgumentNames))
    , isCallback(isCallback)
    , isTemplate(isTemplate)
{}

QuorlExpressionContext::~QuorlExpressionContext() = default;

QuorlExpressionContext::PreparedState::PreparedState() = default;

QuorlExpressionContext::PreparedState& QuorlExpressionContext::preparedState()
{
    if (!m_prepared)
        m_prepared.emplace();
    return *m_prepared;
}

// Reading an unprepared context gives a shared empty list and does not create the prepared state;
// the non-const overload does create it. The other const getters below work the same way.
const QuorlExpressionContext::Subscriptions& QuorlExpressionContext::subscriptions() const
{
    static const Subscriptions kNone;
    return m_prepared ? m_prepared->subscriptions : kNone;
}

const QuorlExpressionContext::NestedContexts& QuorlExpressionContext::nestedContexts() const
{
    static const NestedContexts kNone;
    return m_prepared ? m_prepared->nestedContexts : kNone;
}

const std::vector<const AlgorithmNode*>& QuorlExpressionContext::statements() const
{
    static const std::vector<const AlgorithmNode*> kNone;
    return m_prepared ? m_prepared->statements : kNone;
}

const std::optional<QuorlLimits>& QuorlExpressionContext::limits() const
{
    static const std::optional<QuorlLimits> kNone;
    return m_prepared ? m_prepared->limits : kNone;
}

const std::optional<QSet<QString>>& QuorlExpressionContext::degradeReasons() const
{
    static const std::optional<QSet<QString>> kNone;
    return m_prepared ? m_prepared->degradeReasons : kNone;
}

const std::shared_ptr<QuorlSubscribeVariable>& QuorlExpressionContext::cachedVariable() const
{
    static const std::shared_ptr<QuorlSubscribeVariable> kNone;
    return m_prepared ? m_prepared->cachedVariable : kNone;
}

std::shared_ptr<QuorlExpressionContext> QuorlExpressionContext::self()
{
    if (std::shared_ptr<QuorlExpressionContext> owned = weak_from_this().lock())
        return owned;
    // The aliasing constructor over an empty pointer gives a pointer that is not null but owns
    // nothing, so releasing it never deletes this context.
    return std::shared_ptr<QuorlExpressionContext>(std::shared_ptr<QuorlExpressionContext>(), this);
}

QString QuorlExpressionContext::expressionText() const
{
    return tokens.join(u' ');
}

void QuorlExpressionContext::addSubscription(std::shared_ptr<QuorlSubscribeVariable> variable)
{
    Subscriptions& variables = subscriptions();
    // Compares pointers, not values: two different variables that hold equal values both stay in
    // the list.
    if (std::find(variables.begin(), variables.end(), variable) == variables.end())
        variables.push_back(std::move(variable));
}

void QuorlExpressionContext::addNestedContext(std::shared_ptr<QuorlExpressionContext> context)
{
    NestedContexts& contexts = nestedContexts();
    if (std::find(contexts.begin(), contexts.end(), context) == contexts.end())
        contexts.push_back(std::move(context));
}

// ---- Preparing and evaluating

Result<Value> QuorlExpressionContext::prepare(const QuorlVariableScope& scope)
{
    return prepareAt(scope, 0);
}

Result<Value> QuorlExpressionContext::prepareAt(const QuorlVariableScope& scope,
                                                std::int64_t outerNesting)
{
    PreparedState& state = preparedState();
    state.limits = scope.documentLimits();
    state.degradeReasons.reset();
    // A fresh compile: trees, subscriptions and nested expressions of an earlier one go.
    state.rootNode = nullptr;
    // The root and the statements are plain pointers to nodes of the pool, so they have to be
    // dropped along with it.
    state.statements.clear();
    state.subscriptions.clear();
    state.nestedContexts.clear();
    state.nodes.clear();
    if (tokens.isEmpty())
        return Value();

    // Besides writing nodes into the pool, the mapper records the variables and nested expressions
    // it meets. It must therefore run before isReactive() is asked below.
    ExpressionTokenMapper mapper(*this, scope, state.nodes, outerNesting);
    TRY(mapper.map());
    ExpressionTreeBuilder builder(state.nodes);
    for (NodeList& list : mapper.statements()) {
        TRY_ASSIGN(tree, builder.build(std::move(list)));
        // A statement without a tree is left out and does not count, so one real statement beside
        // an empty one can still be a plain value.
        if (!tree)
            continue;
        // A tree of exactly the maximum depth passes. On failure the root is still null, so a
        // later evaluate() gives null instead of running a half-compiled expression.
        if (treeDepth(tree) > kMaxExpressionTreeDepth) {
            return fail(QString(markup_errors::kExpressionTooDeep),
                        QStringLiteral("the expression's tree is deeper than %1 levels")
                            .arg(kMaxExpressionTreeDepth));
        }
        state.statements.push_back(tree);
    }
    if (state.statements.empty())
        return Value();

    // The root stays null on this path: evaluate() on such a context gives null, and its
    // statements run through the callback's handlers.
    if (isCallback || state.statements.size() > 1 || isWrite(state.statements.front()))
        return callbackFromStatements();

    state.rootNode = state.statements.front();
    // Folding is right only for a value that cannot differ later and whose evaluation does nothing
    // outside. Having argument names is enough to keep the expression, even if the statement reads
    // none of them. The root is set before this point because foldOnce() evaluates it.
    if (isReactive() || !argumentNames.isEmpty() || reachesHost())
        return Value(HostRef(self()));
    return foldOnce();
}

Value QuorlExpressionContext::callbackFromStatements()
{
    // Each handler shares ownership of the expression, so the trees it runs stay alive as long as
    // the callback value does.
    std::shared_ptr<QuorlExpressionContext> expression = self();
    std::vector<QuorlCallbackVariable::Handler> handlers;
    for (std::size_t index = 0; index < statements().size(); ++index) {
        // By index: a later prepare replaces the trees, and the handler then runs the new ones.
        handlers.push_back([expression, index](const MapRef& arguments) -> Result<Value> {
            // A later prepare may have left fewer statements. After going from three to one, the
            // handlers with index 1 and 2 give null.
            if (index >= expression->statements().size())
                return Value();
            const AlgorithmNode* statement = expression->statements()[index];
            // The earlier map is put back after the run, so a callback that calls itself, directly
            // or through another one, finds its own arguments again once the inner call returns.
            MapRef previous = std::exchange(expression->activeArguments, arguments);
            Result<Value> result = runInWorkScope(
                *expression, [&] { return ExpressionEvaluator(*expression).evaluate(statement); });
            // Reached after a failure too, because errors come back as values and do not leave the
            // function early.
            expression->activeArguments = std::move(previous);
            return result;
        });
    }
    // Takes the names this callback declares itself. argumentNames may also hold those of an
    // enclosing callback, and pairing values by position would then give the first value to the
    // wrong name.
    return Value(HostRef(std::make_shared<QuorlCallbackVariable>(ownArgumentNames,
                                                                 std::move(handlers), expression)));
}

Result<Value> QuorlExpressionContext::foldOnce()
{
    Result<Value> value =
        runInWorkScope(*this, [&] { return ExpressionEvaluator(*this).evaluate(rootNode()); });
    // The work limit is passed on, which makes prepare() fail. Other failures become a report and
    // a null value, so the parameter simply holds null.
    if (value || QuorlWorkLimitReached::matches(value.error()))
        return value;
    // Goes to the degrade hook even when an evaluation-error hook is set, unlike a failure in
    // evaluate().
    reportDegrade(QStringLiteral("expression failed: ") + value.error().message);
    return Value();
}

Result<Value> QuorlExpressionContext::evaluate()
{
    return runInWorkScope(*this, [&]() -> Result<Value> {
        // No root means the context is unprepared, empty, failed to compile or holds a callback.
        if (!rootNode())
            return Value();
        Result<Value> value = ExpressionEvaluator(*this).evaluate(rootNode());
        // The work limit is not reported here but handed to the enclosing scope, which has to see
        // it to abandon the whole evaluation.
        if (value || QuorlWorkLimitReached::matches(value.error()))
            return value;
        reportEvaluationFailure(value.error());
        return Value();
    });
}

// ---- Reports

void QuorlExpressionContext::reportDegrade(const QString& reason)
{
    // A copy: the hook may replace itself while it runs.
    DegradeHook hook = onDegrade();
    // Leaves before the reason is recorded, so a hook installed later still hears it the next time
    // it occurs.
    if (!hook)
        return;
    std::optional<QSet<QString>>& reasons = preparedState().degradeReasons;
    if (!reasons)
        reasons.emplace();
    if (reasons->contains(reason))
        return;
    // Recorded before the hook runs: if the hook causes the same report again, the test above ends
    // it instead of recursing.
    reasons->insert(reason);
    hook(QuorlExpressionDegradeWarning{expressionText(), reason, sourcePath,
                                       knownOffset(sourceOffset)});
}

void QuorlExpressionContext::reportArgumentDegraded(const QString& what, const QString& why)
{
    if (QuorlExpressionContext* context = currentCallContext())
        context->reportDegrade(what + QStringLiteral(": ") + why);
}

void QuorlExpressionContext::reportEvaluationFailure(const Error& error)
{
    EvalErrorHook hook = onEvalError();
    // The error hook hears each failure, while the fallback filters repeats. An expression that
    // fails ten times with the same message gives ten error calls, or one degrade report.
    if (!hook) {
        reportDegrade(QStringLiteral("expression failed: ") + error.message);
        return;
    }
    hook(QuorlExpressionEvalError{expressionText(), error, sourcePath, knownOffset(sourceOffset)});
}

// ---- Reactivity

bool QuorlExpressionContext::isReactive() const
{
    // Stops at the first context that has a subscription.
    return anyContextOnce(*this, [](const QuorlExpressionContext& context) {
        return !context.subscriptions().empty();
    });
}

void QuorlExpressionContext::addListener(const QuorlListener& listener)
{
    // A variable read by two of the visited contexts gets this call once for each of them.
    anyContextOnce(*this, [&](const QuorlExpressionContext& context) {
        for (const auto& variable : context.subscriptions())
            variable->addListener(listener);
        return false;
    });
}

void QuorlExpressionContext::removeListener(const QuorlListener& listener)
{
    // Walks the lists as they are now. prepare() clears them, so a listener has to be detached
    // before the expression is prepared again, or its old variables are no longer reached.
    anyContextOnce(*this, [&](const QuorlExpressionContext& context) {
        for (const auto& variable : context.subscriptions())
            variable->removeListener(listener);
        return false;
    });
}

std::shared_ptr<QuorlSubscribeVariable> QuorlExpressionContext::asVariable()
{
    if (const std::shared_ptr<QuorlSubscribeVariable>& cached = cachedVariable())
        return cached;
    // Starts from the current value; an evaluation that ends with the work limit counts as null,
    // as it does in the listener below.
    auto variable = QuorlSubscribeVariable::create(evaluate().value_or(Value()));
    // The listener is kept by the variables the expression reads; it must not keep the
    // expression or its mirror alive, or they would never be freed.
    std::weak_ptr<QuorlExpressionContext> weakSelf = weak_from_this();
    std::weak_ptr<QuorlSubscribeVariable> weakVariable = variable;
    // For an expression that reads no variable this attaches nothing, and the mirror keeps its
    // first value.
    addListener(makeQuorlListener([weakSelf, weakVariable] {
        std::shared_ptr<QuorlExpressionContext> expression = weakSelf.lock();
        std::shared_ptr<QuorlSubscribeVariable> mirror = weakVariable.lock();
        // Does nothing once either side is gone, which can happen while a variable still holds the
        // listener.
        if (expression && mirror)
            mirror->setValue(expression->evaluate().value_or(Value()));
    }));
    preparedState().cachedVariable = std::move(variable);
    // Returned from the cache because the local pointer was just moved from.
    return preparedState().cachedVariable;
}

// ---- Copies

std::shared_ptr<QuorlExpressionContext> QuorlExpressionContext::deepClone() const
{
    // Compiled state is not carried over: the trees are pointers into this context's pool, and the
    // subscriptions were found in the old element's scope. Owner, argument scope and parent
    // context start unset as well.
    auto copy = std::make_shared<QuorlExpressionContext>(argumentNames, isCallback, isTemplate);
    copy->tokens = tokens;
    copy->sourcePath = sourcePath;
    copy->sourceOffset = sourceOffset;
    copy->textStart = textStart;
    copy->textEnd = textEnd;
    return copy;
}

// ---- Visiting

bool QuorlExpressionContext::reachesHost() const
{
    // Works on the compiled statements, so ask it after they are filled. prepareAt() does so
    // before folding, which keeps host calls from running while an element is mounted.
    return expressionReachesHost(*this);
}

// ---- Function table and hooks (per engine)

void QuorlExpressionContext::registerFunction(
    std::shared_ptr<const QuorlExpressionFunction> function)
{
    QuorlFunctionTable::add(std::move(function));
}

bool QuorlExpressionContext::hasFunction(const QString& name)
{
    return QuorlFunctionTable::contains(name);
}

std::shared_ptr<const QuorlExpressionFunction>
QuorlExpressionContext::getFunction(const QString& name)
{
    return QuorlFunctionTable::find(name);
}

const QStringList& QuorlExpressionContext::functionNames()
{
    // This is the live list, not a snapshot; copy it before a loop that may register functions.
    return QuorlFunctionTable::names();
}

const QuorlExpressionContext::DegradeHook& QuorlExpressionContext::onDegrade()
{
    // Refers to the stored hook, which a running hook may replace. Callers that invoke it take a
    // copy first, as reportDegrade() does.
    return QuorlExpressionHooks::onDegrade();
}

void QuorlExpressionContext::setOnDegrade(DegradeHook hook)
{
    QuorlExpressionHooks::setOnDegrade(std::move(hook));
}

const QuorlExpressionContext::EvalErrorHook& QuorlExpressionContext::onEvalError()
{
    return QuorlExpressionHooks::onEvalError();
}

void QuorlExpressionContext::setOnEvalError(EvalErrorHook hook)
{
    QuorlExpressionHooks::setOnEvalError(std::move(hook));
}

QuorlExpressionContext* QuorlExpressionContext::currentCallContext()
{
    return QuorlExpressionHooks::currentCallContext();
}

void QuorlExpressionContext::setCurrentCallContext(QuorlExpressionContext* context)
{
    // A plain pointer without ownership. Whoever sets it must put the earlier value back before
    // the context goes away, because reportArgumentDegraded() dereferences whatever is set.
    QuorlExpressionHooks::setCurrentCallContext(context);
}

// ---- HostObject

QString QuorlExpressionContext::typeName() const
{
    return QStringLiteral("QuorlExpressionContext");
}

} // namespace quorl
