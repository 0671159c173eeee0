/*
 * Reduces a compiled expression tree to one result of type T by recursion: acceptNode switches on
 * the node kind, turns the children into results and hands those to a single visitor operation.
 * Calls, invocations and operators go through the helpers in the detail namespace, which come back
 * to acceptNode for their operands. The two QuorlExpressionContext templates at the end start the
 * walk, over all statements or over the root tree, and a nested expression re-enters through
 * acceptRoot. The walk keeps no state between nodes, so a visitor that needs some must hold it
 * itself and rely on the visiting order.
 */
#pragma once

// ExpressionVisitor: a walk over compiled expression trees that other code implements (the web
// compiler's script translation, analyzer validators, the host-reach probe). Children are visited
// first, left to right, and each operation receives their results.
//
// How nodes are visited: literals, variables and arguments by their own operations; a group by
// its inner node; a nested expression by its root tree (unsupported("nested-expression") when it
// has none); list and map literals as call("listOf", items) and call("mapOf", key1, value1, ...);
// an invocation of a text as a call of that name and of a variable as invokeVariable; an
// assignment to a variable as assign; a conditional with its ":" as conditional; operators with
// an ExprBinaryOp as binary. Anything else (and a missing operand) is unsupported(description).

#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/expression_nodes.h"

#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quorl {

// T is moved from child to parent, so a move-only result type has to be accepted by the visitor's
// own operations too. The default invokeVariable also needs T to be default constructible.
template <class T> class ExpressionVisitor {
public:
    using Named = std::vector<std::pair<QString, T>>;

    virtual ~ExpressionVisitor() = default;

    virtual T literal(const Value& value) = 0;
    virtual T readVariable(const std::shared_ptr<QuorlSubscribeVariable>& variable) = 0;
    virtual T argument(const QString& name) = 0;
    virtual T increment(const std::shared_ptr<QuorlSubscribeVariable>& variable) = 0;
    virtual T decrement(const std::shared_ptr<QuorlSubscribeVariable>& variable) = 0;
    // The target arrives as the variable itself, without a readVariable call for it before.
    virtual T assign(const std::shared_ptr<QuorlSubscribeVariable>& variable, T value) = 0;
    // Both branches have been visited by the time this runs, so a visitor with side effects sees
    // those of the branch not chosen as well.
    virtual T conditional(T condition, T then, T otherwise) = 0;
    virtual T subscript(T target, T index) = 0;
    // Both operands are already reduced, whatever the operator; nothing is short-circuited by the
    // walk.
    virtual T binary(ExprBinaryOp op, T left, T right) = 0;
    virtual T call(const QString& name, std::vector<T> positional, Named named) = 0;
    // A visitor that does not override this answers T{} and drops the argument results, although
    // the arguments have been visited.
    virtual T invokeVariable(const std::shared_ptr<QuorlSubscribeVariable>& variable,
                             std::vector<T> positional, Named named)
    {
        (void)variable;
        (void)positional;
        (void)named;
        return T{};
    }
    // The inner tree's result; nothing for an empty string.
    virtual T templateString(std::optional<T> inner) = 0;
    // Returns a result like any other operation, so the walk goes on with the parent and the
    // siblings; a visitor that wants to give up must remember that itself.
    virtual T unsupported(const QString& description) = 0;
};

// The visitor's result for one tree; a missing node (an operator without an operand) is
// unsupported("missing-operand").
template <class T> T acceptNode(const AlgorithmNode* node, ExpressionVisitor<T>& visitor);

namespace expression_visitor_detail {

// Keeps one result per node in the same position: a null node still adds an entry, the one
// unsupported gives for it.
template <class T> std::vector<T> acceptAll(const NodeList& nodes, ExpressionVisitor<T>& visitor)
{
    std::vector<T> results;
    results.reserve(nodes.size());
    for (const AlgorithmNode* node : nodes)
        results.push_back(acceptNode(node, visitor));
    return results;
}

// Positional arguments are visited before named ones, and named ones in their stored order, so a
// visitor that emits output or counts sees them in that sequence.
template <class T>
T acceptCall(const QString& name, const CallArguments& arguments, ExpressionVisitor<T>& visitor)
{
    std::vector<T> positional = acceptAll(arguments.positional, visitor);
    typename ExpressionVisitor<T>::Named named;
    for (const auto& [argumentName, node] : arguments.named)
        named.emplace_back(argumentName, acceptNode(node, visitor));
    return visitor.call(name, std::move(positional), std::move(named));
}

// The callee is inspected and not visited, so it causes no literal or readVariable call. A text
// callee ends in the same visitor operation as a FunctionCallNode, and the visitor cannot tell the
// two apart. With any other callee than a text or a variable, the arguments are not visited
// either.
template <class T> T acceptInvoke(const InvokeNode& invoke, ExpressionVisitor<T>& visitor)
{
    const AlgorithmNode* callee = invoke.callee;
    // The kind check has to come first, as it is what makes the cast to ValueNode valid.
    if (callee && callee->kind() == NodeKind::ValueNode &&
        static_cast<const ValueNode*>(callee)->value.isString()) {
        return acceptCall(static_cast<const ValueNode*>(callee)->value.toString(), invoke.arguments,
                          visitor);
    }
    if (callee && callee->kind() == NodeKind::VariableNode) {
        std::vector<T> positional = acceptAll(invoke.arguments.positional, visitor);
        typename ExpressionVisitor<T>::Named named;
        for (const auto& [argumentName, node] : invoke.arguments.named)
            named.emplace_back(argumentName, acceptNode(node, visitor));
        return visitor.invokeVariable(static_cast<const VariableNode*>(callee)->variable,
                                      std::move(positional), std::move(named));
    }
    return visitor.unsupported(QStringLiteral("invoke"));
}

template <class T> T acceptOperator(const OperatorAlgorithmNode& op, ExpressionVisitor<T>& visitor)
{
    switch (op.kind()) {
    case NodeKind::AssignmentOperatorNode: {
        // The left side is a target and not a read, so just the right side is visited: x = 3
        // becomes assign(x, literal(3)).
        if (op.left && op.left->kind() == NodeKind::VariableNode) {
            T value = acceptNode(op.right, visitor);
            return visitor.assign(static_cast<const VariableNode*>(op.left)->variable,
                                  std::move(value));
        }
        // Neither side is visited here. The left kind goes into the description, so an assignment
        // without a left side reports "assign:missing-operand".
        QString leftKind = op.left ? op.left->kindName() : QStringLiteral("missing-operand");
        return visitor.unsupported(QStringLiteral("assign:") + leftKind);
    }
    case NodeKind::ConditionalOperatorNode: {
        // The "?" node holds the condition on its left and the ":" node on its right, and the ":"
        // node holds the two branches. For a ? b : c that is op.left = a, colon.left = b and
        // colon.right = c. Without the ":" nothing below the node is visited.
        if (!op.right || op.right->kind() != NodeKind::ColonConditionalOperatorNode)
            return visitor.unsupported(QStringLiteral("conditional"));
        const auto& colon = static_cast<const OperatorAlgorithmNode&>(*op.right);
        // Named locals fix the order of the visits; C++ leaves the order of function arguments
        // unspecified, so nesting these calls in the one below could visit the branches before the
        // condition.
        T condition = acceptNode(op.left, visitor);
        T then = acceptNode(colon.left, visitor);
        T otherwise = acceptNode(colon.right, visitor);
        return visitor.conditional(std::move(condition), std::move(then), std::move(otherwise));
    }
    case NodeKind::SubscriptOperatorNode: {
        T target = acceptNode(op.left, visitor);
        // The index is a field of the subscript node itself, so op.right plays no part here.
        T index = acceptNode(static_cast<const SubscriptOperatorNode&>(op).index, visitor);
        return visitor.subscript(std::move(target), std::move(index));
    }
    default:
        break;
    }
    // Operator kinds that the switch does not handle get here; one without an ExprBinaryOp falls
    // through to unsupported under its own kind name, with its operands unvisited.
    if (std::optional<ExprBinaryOp> binaryOp = binaryOpOf(op.kind())) {
        T left = acceptNode(op.left, visitor);
        T right = acceptNode(op.right, visitor);
        return visitor.binary(*binaryOp, std::move(left), std::move(right));
    }
    return visitor.unsupported(op.kindName());
}

} // namespace expression_visitor_detail

// The casts below are unchecked and rely on kind() naming the node's real type, so a new kind
// needs a case that casts to the matching class.
template <class T> T acceptNode(const AlgorithmNode* node, ExpressionVisitor<T>& visitor)
{
    namespace detail = expression_visitor_detail;
    if (!node)
        return visitor.unsupported(QStringLiteral("missing-operand"));
    switch (node->kind()) {
    case NodeKind::ValueNode:
        return visitor.literal(static_cast<const ValueNode*>(node)->value);
    case NodeKind::VariableNode:
        return visitor.readVariable(static_cast<const VariableNode*>(node)->variable);
    case NodeKind::ArgumentNode:
        return visitor.argument(static_cast<const ArgumentNode*>(node)->name);
    // Increment and decrement nodes are read through VariableNode, so both kinds must keep that
    // type.
    case NodeKind::IncrementValueNode:
        return visitor.increment(static_cast<const VariableNode*>(node)->variable);
    case NodeKind::DecrementValueNode:
        return visitor.decrement(static_cast<const VariableNode*>(node)->variable);
    // A group without an inner node passes null on and ends as "missing-operand".
    case NodeKind::GroupNode:
        return acceptNode(static_cast<const GroupNode*>(node)->inner, visitor);
    case NodeKind::NestedExpressionNode: {
        const auto& nested = static_cast<const NestedExpressionNode*>(node)->context;
        // A null context and a context without a root tree both end up as an empty optional and
        // share one description.
        std::optional<T> root = nested ? nested->acceptRoot(visitor) : std::nullopt;
        if (!root)
            return visitor.unsupported(QStringLiteral("nested-expression"));
        return std::move(*root);
    }
    // Shares the GroupNode layout, but a null inner node means an empty string here and is not a
    // missing operand, hence the check before recursing.
    case NodeKind::TemplateStringNode: {
        const AlgorithmNode* inner = static_cast<const GroupNode*>(node)->inner;
        if (!inner)
            return visitor.templateString(std::nullopt);
        return visitor.templateString(acceptNode(inner, visitor));
    }
    case NodeKind::ListLiteralNode:
        return visitor.call(
            QStringLiteral("listOf"),
            detail::acceptAll(static_cast<const ListLiteralNode*>(node)->items, visitor), {});
    case NodeKind::MapLiteralNode: {
        std::vector<T> keysAndValues;
        // Keys are nodes and are visited like values. Two entries give four results, with keys at
        // indexes 0 and 2 and their values at 1 and 3.
        for (const auto& [key, value] : static_cast<const MapLiteralNode*>(node)->entries) {
            keysAndValues.push_back(acceptNode(key, visitor));
            keysAndValues.push_back(acceptNode(value, visitor));
        }
        return visitor.call(QStringLiteral("mapOf"), std::move(keysAndValues), {});
    }
    case NodeKind::FunctionCallNode: {
        const auto* call = static_cast<const FunctionCallNode*>(node);
        return detail::acceptCall(call->name, call->arguments, visitor);
    }
    case NodeKind::InvokeNode:
        return detail::acceptInvoke(*static_cast<const InvokeNode*>(node), visitor);
    default:
        break;
    }
    // Operators are recognised by isOperator and not by a case above, so this test must stay ahead
    // of the final unsupported.
    if (node->isOperator())
        return detail::acceptOperator(static_cast<const OperatorAlgorithmNode&>(*node), visitor);
    return visitor.unsupported(node->kindName());
}

// Gives one result per statement in statement order, and an empty list when there are no
// statements.
template <class T>
std::vector<T> QuorlExpressionContext::acceptStatements(ExpressionVisitor<T>& visitor) const
{
    std::vector<T> results;
    results.reserve(statements().size());
    for (const AlgorithmNode* statement : statements())
        results.push_back(acceptNode(statement, visitor));
    return results;
}

template <class T>
std::optional<T> QuorlExpressionContext::acceptRoot(ExpressionVisitor<T>& visitor) const
{
    // Tells "no tree" apart from a visited one. Passing the null root on would answer
    // "missing-operand", and the nested expression case could not report its own description.
    if (!rootNode())
        return std::nullopt;
    return acceptNode(rootNode(), visitor);
}

} // namespace quorl
