/*
 * Evaluates an expression tree by recursion: evaluateNode picks a method by node kind, and that
 * method comes back to evaluateNode for its children, so values travel up as results and the first
 * error ends the methods above it. Two pieces of state reach beyond one evaluator: the engine's
 * EvaluationDepth, which bounds recursion across nested expressions, and the current call context,
 * which is set while a function or invocable runs and then put back. Some problems are reported
 * and read as null or an empty text instead of failing, so the rest of the tree still gets
 * evaluated. runInWorkScope wraps an evaluation given as a callback and decides where a passed
 * work limit stops being an error.
 */
#include "element_parser/expressions/expression_evaluator.h"

#include "base/value_map.h"
#include "base/value_text.h"
#include "element_parser/expressions/argument_scope.h"
#include "element_parser/expressions/callback_variable.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/expression_function.h"
#include "element_parser/expressions/invocable.h"
#include "element_parser/expressions/markup_errors.h"
#include "element_parser/expressions/quorl_limits.h"
#include "element_parser/expressions/result_limit.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/expressions/variable_scope.h"
#include "element_parser/expressions/work_budget.h"

#include "engine/engine_context.h"

namespace quorl {

// Nodes being evaluated on this engine, across nested evaluations, and where the stack stood when
// the outermost one started.
struct EvaluationDepth {
    // Raised and lowered by DepthScope alone; it is back at zero once the outermost evaluation has
    // returned.
    std::int64_t nodes = 0;
    // Meaningful only while nodes is above zero; between evaluations it keeps the address of the
    // last outermost one.
    std::uintptr_t stackBase = 0;
};

namespace {

// The frame address, not a local's: with sanitizers, locals may live on a separate fake stack.
std::uintptr_t currentStackAddress()
{
    return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
}

// Gives the evaluator's own failures one shared error code, which sets them apart from errors that
// functions, handlers or the work limit pass through.
Error evaluationError(QString message)
{
    return Error(QString(markup_errors::kEvaluation), std::move(message));
}

// Sets the running call's expression for its lifetime and restores the one before.
class CallContextScope {
public:
    // The previous context is saved in the initializer list, before the body replaces it. Scopes
    // must therefore end in reverse order of their start, which holds as long as they are plain
    // locals.
    explicit CallContextScope(QuorlExpressionContext* context)
        : m_previous(QuorlExpressionContext::currentCallContext())
    {
        QuorlExpressionContext::setCurrentCallContext(context);
    }
    ~CallContextScope() { QuorlExpressionContext::setCurrentCallContext(m_previous); }
    CallContextScope(const CallContextScope&) = delete;
    CallContextScope& operator=(const CallContextScope&) = delete;

private:
    // Not owned, and null when no call was running; null is then what gets restored.
    QuorlExpressionContext* m_previous;
};

// Counts one node level for its lifetime.
class DepthScope {
public:
    explicit DepthScope(EvaluationDepth& depth)
        : m_depth(depth)
    {
        // The post-increment lets just the first level see 0 and record the base. Levels 2, 3 and
        // so on keep that base, and a later evaluation that starts elsewhere on the stack records
        // a new one.
        if (m_depth.nodes++ == 0)
            m_depth.stackBase = currentStackAddress();
    }
    // Runs on early error returns as well, so a failed evaluation leaves the count balanced for
    // the next one on this engine.
    ~DepthScope() { --m_depth.nodes; }
    DepthScope(const DepthScope&) = delete;
    DepthScope& operator=(const DepthScope&) = delete;

private:
    EvaluationDepth& m_depth;
};

// Whether evaluating one more level could run out of stack. Frames differ widely in size (a
// callback invoking itself costs several kilobytes per level in a debug or sanitizer build), so
// besides counting nodes the bytes used since the outermost evaluation started are bounded.
bool nestsTooDeeply(const EvaluationDepth& depth)
{
    // The count covers the levels already entered, as the caller checks before it opens its own
    // DepthScope. With a limit of 3, the third nested node sees 2 and passes, and the fourth sees
    // 3 and is refused.
    if (depth.nodes >= kMaxEvaluationDepth)
        return true;
    // No level is open, so stackBase is left over from an earlier evaluation or was never set, and
    // measuring against it would be meaningless.
    if (depth.nodes == 0)
        return false;
    std::uintptr_t here = currentStackAddress();
    // The smaller address is taken from the larger because the type is unsigned: the other way
    // round would wrap to a huge number. This also works whichever way the stack grows.
    std::uintptr_t used = depth.stackBase > here ? depth.stackBase - here : here - depth.stackBase;
    return used > std::uintptr_t(kMaxEvaluationStackBytes);
}

// A pending host result whose failure is reported on the expression and read as null.
Value settleFailuresAsNull(const std::shared_ptr<QuorlPendingResult>& pending,
                           std::weak_ptr<QuorlExpressionContext> expression)
{
    // Returns a second pending result at once and completes it when the first one settles. The
    // expression is held weakly, so a write that takes long does not keep it alive; if it is gone
    // by then, the failure is dropped without a report but still reads as null.
    auto settled = QuorlPendingResult::create();
    pending->whenSettled([settled, expression](const QuorlPendingResult& result) {
        if (!result.hasFailed()) {
            settled->complete(result.value());
            return;
        }
        if (std::shared_ptr<QuorlExpressionContext> context = expression.lock())
            context->reportDegrade(QStringLiteral("the write failed: ") + result.error().message);
        // Must run on the failure path even without a report, or whoever waits on the new result
        // would never see it settle.
        settled->complete(Value());
    });
    return Value(HostRef(settled));
}

// Expects a number, which evaluateStep checks first. An integer stays an integer and a double
// stays a double: 5 steps up to 6, 2.5 to 3.5.
Value nextStep(const Value& number, NodeKind kind)
{
    const bool up = kind == NodeKind::IncrementValueNode;
    if (number.isInt()) {
        // Wraps like every integer operation.
        std::uint64_t bits = std::uint64_t(number.toInt());
        // The step is done on unsigned bits because signed overflow is undefined in C++. Stepping
        // up from 9223372036854775807 gives -9223372036854775808.
        return Value(std::int64_t(up ? bits + 1 : bits - 1));
    }
    return Value(number.toDouble() + (up ? 1.0 : -1.0));
}

} // namespace

Result<Value> runInWorkScope(QuorlExpressionContext& context,
                             const std::function<Result<Value>()>& evaluation)
{
    Result<Value> result;
    // Copied out of the scope, since it is needed after the scope has been destroyed.
    bool outermost = false;
    {
        // The inner block closes the work scope before the limit is reported, so the report does
        // not run inside the scope that has just been used up.
        QuorlWork::Scope scope(context.limits());
        outermost = scope.isOutermost();
        result = evaluation();
    }
    // All three conditions matter: errors other than the work limit are returned unchanged even
    // from the outermost scope.
    if (!result && QuorlWorkLimitReached::matches(result.error()) && outermost) {
        context.reportDegrade(result.error().message);
        return Value();
    }
    return result;
}

// Both the context and the engine's depth slot are held by reference, so they must outlive the
// evaluator. Evaluators on the same engine share that slot, which is how nested expressions add to
// one depth.
ExpressionEvaluator::ExpressionEvaluator(QuorlExpressionContext& context)
    : m_context(context)
    , m_depth(EngineContext::require().slot<EvaluationDepth>())
{
    // The hook is looked at once, here. Without one the reporter stays empty, and that empty
    // reporter is what evaluateBinary hands to the arithmetic.
    if (QuorlExpressionContext::onDegrade())
        m_reporter = [&context](const QString& reason) { context.reportDegrade(reason); };
}

Result<Value> ExpressionEvaluator::evaluate(const AlgorithmNode* node)
{
    // A missing node counts as an empty expression and reads as null. Parts that must be present
    // go through evaluateOperand instead, where a missing node is an error.
    if (!node)
        return Value();
    return evaluateNode(*node);
}

Result<Value> ExpressionEvaluator::evaluateOperand(const OperatorAlgorithmNode& op,
                                                   const AlgorithmNode* operand)
{
    if (!operand)
        return tl::unexpected(evaluationError(op.kindName() + QStringLiteral(" lacks an operand")));
    return evaluateNode(*operand);
}

Result<Value> ExpressionEvaluator::evaluateNode(const AlgorithmNode& node)
{
    // Has to come before the DepthScope below, as the check expects a count without this node and,
    // at depth zero, a base that is not yet set.
    if (nestsTooDeeply(m_depth))
        return tl::unexpected(evaluationError(QStringLiteral("expressions nest too deeply")));
    DepthScope level(m_depth);

    // The casts below are unchecked static_casts, so kind() must agree with the node's real class.
    // A new kind needs a case here or an entry in binaryOpOf, or it ends in the "not supported"
    // error.
    switch (node.kind()) {
    case NodeKind::ValueNode:
        return static_cast<const ValueNode&>(node).value;
    case NodeKind::VariableNode:
        return static_cast<const VariableNode&>(node).variable->value();
    case NodeKind::ArgumentNode:
        return lookUpArgument(static_cast<const ArgumentNode&>(node).name);
    case NodeKind::NestedExpressionNode:
        // Hands over to the other expression's own context, so its arguments and reports belong to
        // that context and not to this one.
        return static_cast<const NestedExpressionNode&>(node).context->evaluate();
    case NodeKind::GroupNode:
        return evaluate(static_cast<const GroupNode&>(node).inner);
    case NodeKind::TemplateStringNode:
        return evaluateTemplateString(static_cast<const GroupNode&>(node));
    case NodeKind::ListLiteralNode:
        return evaluateList(static_cast<const ListLiteralNode&>(node));
    case NodeKind::MapLiteralNode:
        return evaluateMap(static_cast<const MapLiteralNode&>(node));
    case NodeKind::FunctionCallNode:
        return evaluateCall(static_cast<const FunctionCallNode&>(node));
    case NodeKind::InvokeNode:
        return evaluateInvoke(static_cast<const InvokeNode&>(node));
    case NodeKind::IncrementValueNode:
    case NodeKind::DecrementValueNode:
        return evaluateStep(static_cast<const VariableNode&>(node));
    case NodeKind::AssignmentOperatorNode:
        return evaluateAssignment(static_cast<const OperatorAlgorithmNode&>(node));
    case NodeKind::ConditionalOperatorNode:
        return evaluateConditional(static_cast<const OperatorAlgorithmNode&>(node));
    case NodeKind::SubscriptOperatorNode:
        return evaluateSubscript(static_cast<const SubscriptOperatorNode&>(node));
    case NodeKind::LogicalAndOperatorNode:
    case NodeKind::LogicalOrOperatorNode:
    case NodeKind::NullCoalesceOperatorNode:
        return evaluateLogical(static_cast<const OperatorAlgorithmNode&>(node));
    default:
        break;
    }
    // Plain binary operators are recognised by this mapping and not by cases above. Operators that
    // may skip an operand, or that write to one, have cases of their own.
    if (std::optional<ExprBinaryOp> binary = binaryOpOf(node.kind()))
        return evaluateBinary(static_cast<const OperatorAlgorithmNode&>(node), *binary);
    return tl::unexpected(evaluationError(QStringLiteral("not supported: ") + node.kindName()));
}

Result<Value> ExpressionEvaluator::evaluateTemplateString(const GroupNode& node)
{
    if (!node.inner)
        return Value(QString());
    TRY_ASSIGN(inner, evaluateNode(*node.inner));
    // No text means the value was refused by the result limit. That is reported and gives an empty
    // string, not null, so a template string yields text whenever its inner expression evaluates.
    std::optional<QString> text = QuorlResultLimit::textOf(inner);
    if (!text) {
        m_context.reportDegrade(QStringLiteral("template string: ") + QuorlResultLimit::refusal());
        return Value(QString());
    }
    return Value(std::move(*text));
}

Result<Value> ExpressionEvaluator::evaluateList(const ListLiteralNode& node)
{
    ValueList items;
    items.reserve(node.items.size());
    for (const AlgorithmNode* item : node.items) {
        // A missing item becomes null and keeps its place, so the positions of later items do not
        // shift.
        TRY_ASSIGN(value, evaluate(item));
        items.push_back(std::move(value));
    }
    return Value::list(std::move(items));
}

Result<Value> ExpressionEvaluator::evaluateMap(const MapLiteralNode& node)
{
    auto map = std::make_shared<ValueMap>();
    for (const auto& [keyNode, valueNode] : node.entries) {
        // Key before value, entry by entry in source order; this order shows when entries contain
        // assignments or steps.
        TRY_ASSIGN(key, evaluate(keyNode));
        TRY_ASSIGN(value, evaluate(valueNode));
        map->insert(std::move(key), std::move(value)); // a later equal key wins
    }
    return Value(std::move(map));
}

Result<Value> ExpressionEvaluator::evaluateCall(const FunctionCallNode& node)
{
    // Looked up before the arguments are evaluated, so for an unknown function they are not
    // evaluated at all and assignments inside them do not happen.
    std::shared_ptr<const QuorlExpressionFunction> function =
        QuorlExpressionContext::getFunction(node.name);
    if (!function) {
        // Reported on the expression being evaluated too, not only inside a call: a page that
        // calls a misspelt function must hear of it where the call stands.
        const QString reason = node.name + QStringLiteral(": no such function — returned nothing");
        if (QuorlExpressionContext::currentCallContext())
            QuorlExpressionContext::reportArgumentDegraded(
                node.name, QStringLiteral("no such function — returned nothing"));
        else
            m_context.reportDegrade(reason);
        return Value();
    }
    // Positional and named arguments share one map, told apart by key type: f(a, b, x: c) gives 0
    // → a, 1 → b and "x" → c.
    ValueMap args;
    args.reserve(node.arguments.positional.size() + node.arguments.named.size());
    std::int64_t position = 0;
    for (const AlgorithmNode* argument : node.arguments.positional) {
        TRY_ASSIGN(value, evaluateNode(*argument));
        args.insert(Value(position++), std::move(value));
    }
    for (const auto& [name, argument] : node.arguments.named) {
        TRY_ASSIGN(value, evaluateNode(*argument));
        args.insert(Value(name), std::move(value));
    }
    // Opened only after the arguments are evaluated, so problems in them are reported against the
    // surrounding call, if there is one, and not against this one.
    CallContextScope call(&m_context);
    TRY_ASSIGN(result, function->call(args));
    // The size of the result counts against the work limit. If the charge fails, its error
    // replaces the result, and runInWorkScope later recognises it.
    TRY(QuorlWork::charge(QuorlWork::sizeOf(result)));
    return result;
}

Result<Value> ExpressionEvaluator::evaluateInvoke(const InvokeNode& node)
{
    // The callee comes first, then all the arguments, before it is known whether the callee can be
    // invoked. Invoking null therefore still carries out assignments in the arguments, and then
    // gives null.
    TRY_ASSIGN(callee, evaluate(node.callee));
    ValueList positional;
    positional.reserve(node.arguments.positional.size());
    for (const AlgorithmNode* argument : node.arguments.positional) {
        TRY_ASSIGN(value, evaluateNode(*argument));
        positional.push_back(std::move(value));
    }
    ValueMap named;
    for (const auto& [name, argument] : node.arguments.named) {
        TRY_ASSIGN(value, evaluateNode(*argument));
        named.insert(Value(name), std::move(value));
    }

    if (auto callback = callee.hostAs<QuorlCallbackVariable>()) {
        // Positional values take the declared argument names, pairwise; surplus ones are dropped.
        auto arguments = std::make_shared<ValueMap>(named);
        const QStringList& names = callback->argumentNames();
        // Stops at the shorter of the two lists: names a, b with values 1, 2, 3 give a = 1 and b =
        // 2. These inserts come after the named values were copied in, so a positional value
        // replaces a named one of the same name.
        for (qsizetype i = 0; i < names.size() && i < qsizetype(positional.size()); ++i)
            arguments->insert(Value(names[i]), positional[std::size_t(i)]);
        // A copy: a handler may change the callback's list. Failures are not swallowed here.
        std::vector<QuorlCallbackVariable::Handler> handlers = callback->callbacks();
        // Ends up as the value of the last handler that is set, or null if there is none. The
        // handlers all receive the same arguments map, and the first one to fail stops those after
        // it.
        Value result;
        for (const QuorlCallbackVariable::Handler& handler : handlers) {
            if (!handler)
                continue;
            TRY_ASSIGN(value, handler(arguments));
            result = std::move(value);
        }
        return result;
    }
    if (auto invocable = callee.hostAs<QuorlInvocable>()) {
        Result<Value> result;
        {
            // The inner block restores the previous call context before the result is examined.
            CallContextScope call(&m_context);
            result = invocable->invoke(positional, named);
        }
        if (!result)
            return result;
        // A pending result cannot be waited for here, so it is swapped for one that settles to
        // null on failure. The weak pointer lets the expression go away in the meantime.
        if (auto pending = result->hostAs<QuorlPendingResult>())
            return settleFailuresAsNull(pending, m_context.weak_from_this());
        return result;
    }
    return Value();
}

Result<Value> ExpressionEvaluator::evaluateStep(const VariableNode& node)
{
    Value current = node.variable->value();
    if (!current.isNumber()) {
        const bool up = node.kind() == NodeKind::IncrementValueNode;
        QuorlExpressionContext::reportArgumentDegraded(
            up ? QStringLiteral("++") : QStringLiteral("--"), QStringLiteral("applied to ") +
                                                                  typeDisplayName(current) +
                                                                  QStringLiteral(", not a number"));
        return Value();
    }
    Value next = nextStep(current, node.kind());
    // The result is the computed number and is not read back: when the write is ignored, the
    // expression still yields the stepped value. evaluateAssignment does read back, so there an
    // ignored write yields the old value.
    node.variable->setValue(next); // a member view ignores the write
    return next;
}

Result<Value> ExpressionEvaluator::evaluateAssignment(const OperatorAlgorithmNode& op)
{
    const AlgorithmNode* left = op.left;
    // The target is checked before the right side is evaluated, so an assignment to something that
    // is not a variable fails without side effects from its right side.
    if (left && left->kind() == NodeKind::VariableNode) {
        TRY_ASSIGN(value, evaluateOperand(op, op.right));
        const auto& variable = static_cast<const VariableNode*>(left)->variable;
        variable->setValue(std::move(value)); // a member view ignores the write
        return variable->value();
    }
    if (left && left->kind() == NodeKind::ValueNode) {
        return tl::unexpected(
            evaluationError(QStringLiteral("Value is not variable in Assignment: ") +
                            valueToText(static_cast<const ValueNode*>(left)->value)));
    }
    if (!left)
        return evaluateOperand(op, left);
    return tl::unexpected(
        evaluationError(QStringLiteral("not supported in Assignment: ") + left->kindName()));
}

Result<Value> ExpressionEvaluator::evaluateConditional(const OperatorAlgorithmNode& op)
{
    // The tree for c ? a : b is a "?" node with c on its left and a ":" node on its right, which
    // in turn holds a and b. The shape is checked before the condition runs, so a malformed node
    // has no side effects.
    if (!op.right || op.right->kind() != NodeKind::ColonConditionalOperatorNode)
        return tl::unexpected(evaluationError(QStringLiteral("\"?\" without its \":\"")));
    const auto& branches = static_cast<const OperatorAlgorithmNode&>(*op.right);
    TRY_ASSIGN(condition, evaluateOperand(op, op.left));
    // Only the branch taken is evaluated.
    return evaluateOperand(branches,
                           QuorlArithmetic::truthy(condition) ? branches.left : branches.right);
}

Result<Value> ExpressionEvaluator::evaluateSubscript(const SubscriptOperatorNode& op)
{
    if (!op.left) {
        m_context.reportDegrade(
            QStringLiteral("subscript has no object on its left — in expressions build "
                           "collections with listOf()/mapOf()"));
        return Value();
    }
    TRY_ASSIGN(target, evaluateNode(*op.left));
    if (!op.index)
        return tl::unexpected(evaluationError(QStringLiteral("subscript has an empty index")));
    TRY_ASSIGN(index, evaluateNode(*op.index));
    // Checked after both sides are evaluated, so side effects in the index happen even when the
    // target is null. Null on either side gives null without a report, which lets chains of
    // subscripts pass over absent values.
    if (target.isNull() || index.isNull())
        return Value();

    const QString subscript = QStringLiteral("[]");
    // Host objects with indexed values come before maps and lists and are stricter: a position
    // outside the range is an error here, while a list gives null for it.
    if (auto object = target.hostAs<QuorlIndexableObject>()) {
        if (index.isInt()) {
            const ValueList& positional = object->indexedValues();
            std::int64_t i = index.toInt();
            // The size is cast to signed so that a negative index is compared as negative. With
            // two parameters, 0 and 1 are valid, while 2 and -1 are errors.
            if (i < 0 || i >= std::int64_t(positional.size())) {
                return tl::unexpected(evaluationError(
                    QStringLiteral("index %1 is outside the %2 positional parameters of %3")
                        .arg(i)
                        .arg(positional.size())
                        .arg(target.toHost()->toText())));
            }
            return positional[std::size_t(i)];
        }
        if (index.isString())
            return object->namedValues().value(index);
        QuorlExpressionContext::reportArgumentDegraded(
            subscript, QStringLiteral("index ") + typeDisplayName(index) +
                           QStringLiteral(" is not a name or a number"));
        return Value();
    }
    if (target.isMap())
        return target.toMap()->value(index);
    if (target.isList()) {
        if (!index.isInt()) {
            QuorlExpressionContext::reportArgumentDegraded(
                subscript,
                QStringLiteral("a list needs a number index, got ") + typeDisplayName(index));
            return Value();
        }
        const ValueList& items = *target.toList();
        std::int64_t i = index.toInt();
        // Negative indexes do not count from the end. For [10, 20, 30], index 2 gives 30, while 3
        // and -1 give null without a report.
        if (i < 0 || i >= std::int64_t(items.size()))
            return Value();
        return items[std::size_t(i)];
    }
    QuorlExpressionContext::reportArgumentDegraded(subscript, QStringLiteral("cannot index a ") +
                                                                  typeDisplayName(target));
    return Value();
}

Result<Value> ExpressionEvaluator::evaluateLogical(const OperatorAlgorithmNode& op)
{
    // The left side is evaluated in all three cases; the right side runs only if the left does not
    // settle the result. A missing right operand therefore goes unnoticed when the left side
    // decides.
    TRY_ASSIGN(left, evaluateOperand(op, op.left));
    switch (op.kind()) {
    case NodeKind::LogicalAndOperatorNode: {
        if (!QuorlArithmetic::truthy(left))
            return Value(false);
        TRY_ASSIGN(right, evaluateOperand(op, op.right));
        // Unlike "||", "&&" reduces its right side to true or false.
        return Value(QuorlArithmetic::truthy(right));
    }
    case NodeKind::LogicalOrOperatorNode:
        // The right value itself, not a flag: a || 'fallback' reads as the text.
        if (QuorlArithmetic::truthy(left))
            return Value(true);
        return evaluateOperand(op, op.right);
    default: // NullCoalesceOperatorNode
        // Only null falls through to the right side; false, 0 and an empty text are kept, though
        // "||" would test them for truth.
        if (!left.isNull())
            return left;
        return evaluateOperand(op, op.right);
    }
}

Result<Value> ExpressionEvaluator::evaluateBinary(const OperatorAlgorithmNode& op,
                                                  ExprBinaryOp binary)
{
    // Both sides are evaluated, left first, even if the left one is null.
    TRY_ASSIGN(left, evaluateOperand(op, op.left));
    TRY_ASSIGN(right, evaluateOperand(op, op.right));
    // Equality uses the comparison of Value itself and so never reaches the arithmetic or its
    // reporter.
    if (binary == ExprBinaryOp::eq)
        return Value(left == right);
    if (binary == ExprBinaryOp::neq)
        return Value(left != right);
    return QuorlArithmetic::binary(binary, left, right, m_reporter);
}

Value ExpressionEvaluator::lookUpArgument(const QString& name) const
{
    // Searches from the inside out: this expression's active arguments, then those of the
    // enclosing expressions, then this expression's own argument scope. The nearest match hides
    // outer ones of the same name.
    const Value key(name);
    if (m_context.activeArguments) {
        // The pointer tells whether the name is present, not whether its value is set. An argument
        // passed as null ends the search and is returned as null.
        if (const Value* value = m_context.activeArguments->find(key))
            return *value;
    }
    // Arguments of the handlers that run the callback literals enclosing this one.
    for (std::shared_ptr<QuorlExpressionContext> outer = m_context.parentContext.lock(); outer;
         outer = outer->parentContext.lock()) {
        if (!outer->activeArguments)
            continue;
        if (const Value* value = outer->activeArguments->find(key))
            return *value;
    }
    if (m_context.argumentScope)
        return m_context.argumentScope->read(name);
    return Value();
}

} // namespace quorl
