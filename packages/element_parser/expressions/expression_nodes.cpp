/*
 * Names and ranks the node kinds, stores the nodes and walks finished trees. A node is made in
 * three steps: allocateSlot finds room, the node is constructed right behind its slot, and link
 * appends the slot to the chain that clear later follows. The walkers choose their casts by kind,
 * so a node's kind must match the class it was made with. childrenOf and treeDepth share one
 * walker and therefore see the same links in the same order.
 */
#include "element_parser/expressions/expression_nodes.h"

#include "element_parser/expressions/subscribe_variable.h"

#include <algorithm>
#include <array>

namespace quorl {

QString nodeKindName(NodeKind kind)
{
    // There is no default case, so a compiler that checks switches over enumerations can point out
    // a kind added without a name.
    switch (kind) {
    case NodeKind::ValueNode:
        return QStringLiteral("ValueNode");
    case NodeKind::VariableNode:
        return QStringLiteral("VariableNode");
    case NodeKind::ArgumentNode:
        return QStringLiteral("ArgumentNode");
    case NodeKind::NestedExpressionNode:
        return QStringLiteral("NestedExpressionNode");
    case NodeKind::TempGroupNode:
        return QStringLiteral("TempGroupNode");
    case NodeKind::GroupNode:
        return QStringLiteral("GroupNode");
    case NodeKind::TemplateStringNode:
        return QStringLiteral("TemplateStringNode");
    case NodeKind::ListLiteralNode:
        return QStringLiteral("ListLiteralNode");
    case NodeKind::MapLiteralNode:
        return QStringLiteral("MapLiteralNode");
    case NodeKind::FunctionCallNode:
        return QStringLiteral("FunctionCallNode");
    case NodeKind::InvokeNode:
        return QStringLiteral("InvokeNode");
    case NodeKind::IncrementValueNode:
        return QStringLiteral("IncrementValueNode");
    case NodeKind::DecrementValueNode:
        return QStringLiteral("DecrementValueNode");
    case NodeKind::AssignmentOperatorNode:
        return QStringLiteral("AssignmentOperatorNode");
    case NodeKind::ConditionalOperatorNode:
        return QStringLiteral("ConditionalOperatorNode");
    case NodeKind::ColonConditionalOperatorNode:
        return QStringLiteral("ColonConditionalOperatorNode");
    case NodeKind::NullCoalesceOperatorNode:
        return QStringLiteral("NullCoalesceOperatorNode");
    case NodeKind::LogicalOrOperatorNode:
        return QStringLiteral("LogicalOrOperatorNode");
    case NodeKind::LogicalAndOperatorNode:
        return QStringLiteral("LogicalAndOperatorNode");
    case NodeKind::EqualityOperatorNode:
        return QStringLiteral("EqualityOperatorNode");
    case NodeKind::NotEqualityOperatorNode:
        return QStringLiteral("NotEqualityOperatorNode");
    case NodeKind::LessThanOperatorNode:
        return QStringLiteral("LessThanOperatorNode");
    case NodeKind::LessThanOrEqualOperatorNode:
        return QStringLiteral("LessThanOrEqualOperatorNode");
    case NodeKind::GreaterThanOperatorNode:
        return QStringLiteral("GreaterThanOperatorNode");
    case NodeKind::GreaterThanOrEqualOperatorNode:
        return QStringLiteral("GreaterThanOrEqualOperatorNode");
    case NodeKind::AddOperatorNode:
        return QStringLiteral("AddOperatorNode");
    case NodeKind::SubOperatorNode:
        return QStringLiteral("SubOperatorNode");
    case NodeKind::MultiplyOperatorNode:
        return QStringLiteral("MultiplyOperatorNode");
    case NodeKind::DivideOperatorNode:
        return QStringLiteral("DivideOperatorNode");
    case NodeKind::IntDivideOperatorNode:
        return QStringLiteral("IntDivideOperatorNode");
    case NodeKind::RemainderOperatorNode:
        return QStringLiteral("RemainderOperatorNode");
    case NodeKind::BitwiseAndOperatorNode:
        return QStringLiteral("BitwiseAndOperatorNode");
    case NodeKind::BitwiseOrOperatorNode:
        return QStringLiteral("BitwiseOrOperatorNode");
    case NodeKind::TildaOperatorNode:
        return QStringLiteral("TildaOperatorNode");
    case NodeKind::NotOperatorNode:
        return QStringLiteral("NotOperatorNode");
    case NodeKind::SubscriptOperatorNode:
        return QStringLiteral("SubscriptOperatorNode");
    }
    // Reached only by a value outside the enumeration, because the switch names each kind.
    return QStringLiteral("AlgorithmNode");
}

// A larger number binds tighter: in a + b * c the ranks are 5 and 6, so b belongs to the "*". An
// operator node copies its rank when it is constructed, so a change here affects nodes made
// afterwards.
int operatorPrecedence(NodeKind kind)
{
    switch (kind) {
    case NodeKind::AssignmentOperatorNode:
        return 0;
    case NodeKind::ConditionalOperatorNode:
    case NodeKind::ColonConditionalOperatorNode:
        return 1;
    case NodeKind::NullCoalesceOperatorNode:
    case NodeKind::LogicalOrOperatorNode:
        return 2;
    case NodeKind::LogicalAndOperatorNode:
        return 3;
    // Equality and ordering share one rank, unlike in C++, where "<" binds tighter than "==".
    case NodeKind::EqualityOperatorNode:
    case NodeKind::NotEqualityOperatorNode:
    case NodeKind::LessThanOperatorNode:
    case NodeKind::LessThanOrEqualOperatorNode:
    case NodeKind::GreaterThanOperatorNode:
    case NodeKind::GreaterThanOrEqualOperatorNode:
        return 4;
    case NodeKind::AddOperatorNode:
    case NodeKind::SubOperatorNode:
        return 5;
    // "&" and "|" bind like "*", not below comparison.
    case NodeKind::MultiplyOperatorNode:
    case NodeKind::DivideOperatorNode:
    case NodeKind::IntDivideOperatorNode:
    case NodeKind::RemainderOperatorNode:
    case NodeKind::BitwiseAndOperatorNode:
    case NodeKind::BitwiseOrOperatorNode:
    case NodeKind::TildaOperatorNode:
    case NodeKind::NotOperatorNode:
        return 6;
    case NodeKind::SubscriptOperatorNode:
        return 7;
    // Operand kinds end here with the same 0 as "=", so the rank alone does not tell an operator
    // from an operand; isOperator does.
    default:
        return 0;
    }
}

// Empty for operands and for the operators that are not a plain operation on two values: "=", "?",
// ":", "~", "!" and the subscript.
std::optional<ExprBinaryOp> binaryOpOf(NodeKind kind)
{
    switch (kind) {
    case NodeKind::AddOperatorNode:
        return ExprBinaryOp::add;
    case NodeKind::SubOperatorNode:
        return ExprBinaryOp::sub;
    case NodeKind::MultiplyOperatorNode:
        return ExprBinaryOp::mul;
    case NodeKind::DivideOperatorNode:
        return ExprBinaryOp::div;
    case NodeKind::IntDivideOperatorNode:
        return ExprBinaryOp::intDiv;
    case NodeKind::RemainderOperatorNode:
        return ExprBinaryOp::mod;
    case NodeKind::EqualityOperatorNode:
        return ExprBinaryOp::eq;
    case NodeKind::NotEqualityOperatorNode:
        return ExprBinaryOp::neq;
    case NodeKind::LessThanOperatorNode:
        return ExprBinaryOp::lt;
    case NodeKind::LessThanOrEqualOperatorNode:
        return ExprBinaryOp::lte;
    case NodeKind::GreaterThanOperatorNode:
        return ExprBinaryOp::gt;
    case NodeKind::GreaterThanOrEqualOperatorNode:
        return ExprBinaryOp::gte;
    case NodeKind::LogicalAndOperatorNode:
        return ExprBinaryOp::and_;
    case NodeKind::LogicalOrOperatorNode:
        return ExprBinaryOp::or_;
    case NodeKind::NullCoalesceOperatorNode:
        return ExprBinaryOp::ifNull;
    case NodeKind::BitwiseAndOperatorNode:
        return ExprBinaryOp::bitAnd;
    case NodeKind::BitwiseOrOperatorNode:
        return ExprBinaryOp::bitOr;
    default:
        return std::nullopt;
    }
}

// The nodes were constructed in place, so their destructors have to be called by hand, and this
// must happen before the blocks that hold them are released.
void ExpressionNodePool::clear()
{
    // Reading slot->next after the node is destroyed is sound, because the slot lies in front of
    // the node and is not part of it.
    for (Slot* slot = m_first; slot; slot = slot->next)
        slot->made->~AlgorithmNode();
    m_first = nullptr;
    m_last = nullptr;
    m_blocks.clear();
    // Back to the state of a new pool: its own 320 bytes first, then a block of 640.
    m_free = m_ownRoom;
    m_freeSize = kOwnRoom;
    m_nextBlockSize = 2 * kOwnRoom;
}

// Cuts the next piece off the current room by moving m_free forward; single pieces are not given
// back before clear. The slot returned is not in the chain yet, so a node whose constructor throws
// merely leaves its room unused.
ExpressionNodePool::Slot* ExpressionNodePool::allocateSlot(std::size_t size)
{
    // Each next block is twice the size of the one before, up to a limit; a node larger than the
    // next block gets a block of its own size.
    constexpr std::size_t kLargestBlock = 8192;
    // The node's size is rounded up to a multiple of kAlign so that the next slot starts aligned.
    // With kAlign 16 and 8-byte pointers, a 40-byte node takes 16 + 48 = 64 bytes.
    const std::size_t rounded = sizeof(Slot) + (size + kAlign - 1) / kAlign * kAlign;
    // What is left of the current room is given up when the piece does not fit. The test also
    // keeps the unsigned m_freeSize from wrapping below zero further down.
    if (rounded > m_freeSize) {
        // Ordinary blocks run 640, 1280, 2560, 5120 and then 8192 bytes. A block made for an
        // oversized node moves this series on as well.
        const std::size_t blockSize = std::max(m_nextBlockSize, rounded);
        // Not zeroed: every slot and node is constructed in its place.
        m_blocks.push_back(std::unique_ptr<std::byte[]>(new std::byte[blockSize]));
        m_free = m_blocks.back().get();
        m_freeSize = blockSize;
        m_nextBlockSize = std::min(m_nextBlockSize * 2, kLargestBlock);
    }
    Slot* slot = new (m_free) Slot();
    m_free += rounded;
    m_freeSize -= rounded;
    return slot;
}

// Appends at the end, so the chain keeps the order in which the nodes were made. The first slot
// has no predecessor and becomes the head.
void ExpressionNodePool::link(Slot* slot, AlgorithmNode* node)
{
    slot->made = node;
    if (m_last)
        m_last->next = slot;
    else
        m_first = slot;
    m_last = slot;
}

// Two kinds have classes with fields of their own, and other code casts to those classes after
// looking at the kind alone. Making either as a plain OperatorAlgorithmNode would let such a cast
// read past the object.
OperatorAlgorithmNode* ExpressionNodePool::makeOperator(NodeKind kind)
{
    if (kind == NodeKind::ConditionalOperatorNode)
        return make<ConditionalOperatorNode>();
    // The index starts as null, which the walker skips.
    if (kind == NodeKind::SubscriptOperatorNode)
        return make<SubscriptOperatorNode>(nullptr);
    return make<OperatorAlgorithmNode>(kind);
}

namespace {

// Calls `visit` with each node `node` links to, in the order childrenOf lists them.
template <class Visit> void forEachChildOf(const AlgorithmNode& node, const Visit& visit)
{
    auto visitIfPresent = [&](AlgorithmNode* child) {
        if (child)
            visit(child);
    };
    // Positional trees are visited without a null check, which relies on the mapper's
    // buildArguments leaving out arguments that build no tree.
    auto visitArguments = [&](const CallArguments& arguments) {
        for (AlgorithmNode* argument : arguments.positional)
            visit(argument);
        for (const auto& entry : arguments.named)
            visitIfPresent(entry.second);
    };
    switch (node.kind()) {
    case NodeKind::TempGroupNode:
        for (AlgorithmNode* child : static_cast<const TempGroupNode&>(node).nodes)
            visit(child);
        break;
    // Both kinds are made as GroupNode, so one cast serves them. The inner link is null for an
    // empty string.
    case NodeKind::GroupNode:
    case NodeKind::TemplateStringNode:
        visitIfPresent(static_cast<const GroupNode&>(node).inner);
        break;
    case NodeKind::ListLiteralNode:
        for (AlgorithmNode* item : static_cast<const ListLiteralNode&>(node).items)
            visit(item);
        break;
    case NodeKind::MapLiteralNode:
        // The key is visited before its value, entry by entry.
        for (const auto& entry : static_cast<const MapLiteralNode&>(node).entries) {
            visitIfPresent(entry.first);
            visitIfPresent(entry.second);
        }
        break;
    case NodeKind::FunctionCallNode:
        visitArguments(static_cast<const FunctionCallNode&>(node).arguments);
        break;
    case NodeKind::InvokeNode: {
        const auto& invoke = static_cast<const InvokeNode&>(node);
        visitIfPresent(invoke.callee);
        visitArguments(invoke.arguments);
        break;
    }
    // The remaining operands link to no node. A nested expression belongs here too: its own tree
    // is not entered, so it counts as a single level.
    default:
        if (node.isOperator()) {
            const auto& op = static_cast<const OperatorAlgorithmNode&>(node);
            visitIfPresent(op.left);
            // Only a subscript has an index, so the kind is tested before the cast. The index
            // comes after the target in `left`.
            if (node.kind() == NodeKind::SubscriptOperatorNode)
                visitIfPresent(static_cast<const SubscriptOperatorNode&>(node).index);
            visitIfPresent(op.right);
        }
        break;
    }
}

} // namespace

// The list is a copy of the links; the nodes still belong to their pool.
NodeList childrenOf(const AlgorithmNode& node)
{
    NodeList children;
    forEachChildOf(node, [&children](AlgorithmNode* child) { children.push_back(child); });
    return children;
}

// Walks with a stack of its own, so a very deep tree cannot exhaust the call stack. Each waiting
// node carries its level, and the largest level seen is the result: in a + b * c, "+" is at 1, a
// and "*" at 2, b and c at 3, which gives 3.
std::int64_t treeDepth(const AlgorithmNode* root)
{
    if (!root)
        return 0;
    // Most trees are a few nodes wide: the walk keeps what waits in a room of its own and moves
    // to a list only for a wider tree.
    struct Pending {
        const AlgorithmNode* node;
        std::int64_t level;
    };
    constexpr std::size_t kRoom = 32;
    // Left uninitialised on purpose: only entries below inRoom are read, and push has written
    // those.
    std::array<Pending, kRoom> room;
    std::size_t inRoom = 0;
    std::vector<Pending> overflow;
    const auto push = [&room, &inRoom, &overflow](const AlgorithmNode* node, std::int64_t level) {
        if (inRoom < kRoom)
            room[inRoom++] = Pending{node, level};
        else
            overflow.push_back(Pending{node, level});
    };
    std::int64_t deepest = 0;
    push(root, 1);
    while (inRoom > 0 || !overflow.empty()) {
        Pending next;
        // The list is emptied before the room is touched, so the room stays full while the list
        // holds anything. The order of visits does not matter, because only the maximum is kept.
        if (!overflow.empty()) {
            next = overflow.back();
            overflow.pop_back();
        } else {
            next = room[--inRoom];
        }
        deepest = std::max(deepest, next.level);
        const std::int64_t level = next.level;
        forEachChildOf(*next.node,
                       [&push, level](AlgorithmNode* child) { push(child, level + 1); });
    }
    return deepest;
}

} // namespace quorl
