#pragma once

// The nodes of compiled expressions. Preparing an expression maps its tokens to nodes and builds
// one operator tree per statement; the evaluator, the host-reach probe and every
// ExpressionVisitor read the trees.
//
// Ownership: every node of an expression lives in the ExpressionNodePool of its
// QuorlExpressionContext and dies with it (or with the next prepare); nodes link to each other
// with plain pointers. Trees are not changed after preparing. Used on the engine's thread only.

#include "base/value.h"
#include "element_parser/expressions/expr_binary_op.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <utility>
#include <vector>

namespace quorl {

class QuorlSubscribeVariable;
class QuorlExpressionContext;

// The node classes of the language, by the names its tools use. Operand kinds first, then
// operator kinds.
enum class NodeKind : std::uint8_t {
    // Operands (ValueAlgorithmNode)
    ValueNode,
    VariableNode,
    ArgumentNode,
    NestedExpressionNode,
    TempGroupNode,
    GroupNode,
    TemplateStringNode,
    ListLiteralNode,
    MapLiteralNode,
    FunctionCallNode,
    InvokeNode,
    IncrementValueNode,
    DecrementValueNode,
    // Operators (OperatorAlgorithmNode)
    AssignmentOperatorNode,
    ConditionalOperatorNode,
    ColonConditionalOperatorNode,
    NullCoalesceOperatorNode,
    LogicalOrOperatorNode,
    LogicalAndOperatorNode,
    EqualityOperatorNode,
    NotEqualityOperatorNode,
    LessThanOperatorNode,
    LessThanOrEqualOperatorNode,
    GreaterThanOperatorNode,
    GreaterThanOrEqualOperatorNode,
    AddOperatorNode,
    SubOperatorNode,
    MultiplyOperatorNode,
    DivideOperatorNode,
    IntDivideOperatorNode,
    RemainderOperatorNode,
    BitwiseAndOperatorNode,
    BitwiseOrOperatorNode,
    TildaOperatorNode,
    NotOperatorNode,
    SubscriptOperatorNode,
};

// The class name of a kind, for example "AddOperatorNode".
[[nodiscard]] QString nodeKindName(NodeKind kind);
// Binding strength of an operator kind (0 for "=" up to 7 for a subscript).
[[nodiscard]] int operatorPrecedence(NodeKind kind);
// The binary operation an operator kind stands for, if any.
[[nodiscard]] std::optional<ExprBinaryOp> binaryOpOf(NodeKind kind);

class AlgorithmNode {
public:
    virtual ~AlgorithmNode() = default;
    AlgorithmNode(const AlgorithmNode&) = delete;
    AlgorithmNode& operator=(const AlgorithmNode&) = delete;

    NodeKind kind() const { return m_kind; }
    bool isOperator() const { return m_kind >= NodeKind::AssignmentOperatorNode; }
    bool isOperand() const { return !isOperator(); }
    QString kindName() const { return nodeKindName(m_kind); }

    // The operator (or group) this node is an operand of; null at the top of a tree.
    AlgorithmNode* parent = nullptr;

protected:
    explicit AlgorithmNode(NodeKind kind)
        : m_kind(kind)
    {}

private:
    NodeKind m_kind;
};

using NodeList = std::vector<AlgorithmNode*>;

// ---- Operators

class OperatorAlgorithmNode : public AlgorithmNode {
public:
    explicit OperatorAlgorithmNode(NodeKind kind)
        : AlgorithmNode(kind)
        , precedence(operatorPrecedence(kind))
    {}

    int precedence;
    AlgorithmNode* left = nullptr;
    AlgorithmNode* right = nullptr;
};

// "?": its right operand is the ColonConditionalOperatorNode that holds both branches.
class ConditionalOperatorNode final : public OperatorAlgorithmNode {
public:
    ConditionalOperatorNode()
        : OperatorAlgorithmNode(NodeKind::ConditionalOperatorNode)
    {}
    // Set once its ":" has been attached while the tree was built.
    bool colonAttached = false;
};

// "[index]" after an operand; `left` is the target.
class SubscriptOperatorNode final : public OperatorAlgorithmNode {
public:
    explicit SubscriptOperatorNode(AlgorithmNode* index)
        : OperatorAlgorithmNode(NodeKind::SubscriptOperatorNode)
        , index(index)
    {}
    // Null for an empty index.
    AlgorithmNode* index;
};

// ---- Operands

class ValueAlgorithmNode : public AlgorithmNode {
protected:
    using AlgorithmNode::AlgorithmNode;
};

// A literal, a constant folded from a parameter, a piece of template text or an unknown word.
class ValueNode final : public ValueAlgorithmNode {
public:
    explicit ValueNode(Value value)
        : ValueAlgorithmNode(NodeKind::ValueNode)
        , value(std::move(value))
    {}
    Value value;
};

// A name that resolved to a variable (plain or member view). Also the payload of x++ and x--.
class VariableNode final : public ValueAlgorithmNode {
public:
    VariableNode(NodeKind kind, std::shared_ptr<QuorlSubscribeVariable> variable)
        : ValueAlgorithmNode(kind)
        , variable(std::move(variable))
    {}
    explicit VariableNode(std::shared_ptr<QuorlSubscribeVariable> variable)
        : VariableNode(NodeKind::VariableNode, std::move(variable))
    {}
    std::shared_ptr<QuorlSubscribeVariable> variable;
};

// A callback argument read by name.
class ArgumentNode final : public ValueAlgorithmNode {
public:
    explicit ArgumentNode(QString name)
        : ValueAlgorithmNode(NodeKind::ArgumentNode)
        , name(std::move(name))
    {}
    QString name;
};

// A name whose value is another expression.
class NestedExpressionNode final : public ValueAlgorithmNode {
public:
    explicit NestedExpressionNode(std::shared_ptr<QuorlExpressionContext> context)
        : ValueAlgorithmNode(NodeKind::NestedExpressionNode)
        , context(std::move(context))
    {}
    std::shared_ptr<QuorlExpressionContext> context;
};

// A bracketed group while tokens are mapped; becomes a GroupNode when its tree is built.
class TempGroupNode final : public ValueAlgorithmNode {
public:
    explicit TempGroupNode(NodeList nodes)
        : ValueAlgorithmNode(NodeKind::TempGroupNode)
        , nodes(std::move(nodes))
    {}
    NodeList nodes;
};

// A bracketed group (or a folded unary minus) in a built tree. Used for TemplateStringNode too,
// whose inner tree may be absent (an empty string).
class GroupNode final : public ValueAlgorithmNode {
public:
    GroupNode(NodeKind kind, AlgorithmNode* inner)
        : ValueAlgorithmNode(kind)
        , inner(inner)
    {}
    explicit GroupNode(AlgorithmNode* inner)
        : GroupNode(NodeKind::GroupNode, inner)
    {}
    AlgorithmNode* inner;
};

class ListLiteralNode final : public ValueAlgorithmNode {
public:
    explicit ListLiteralNode(NodeList items)
        : ValueAlgorithmNode(NodeKind::ListLiteralNode)
        , items(std::move(items))
    {}
    NodeList items;
};

class MapLiteralNode final : public ValueAlgorithmNode {
public:
    using Entry = std::pair<ValueNode*, AlgorithmNode*>;
    explicit MapLiteralNode(std::vector<Entry> entries)
        : ValueAlgorithmNode(NodeKind::MapLiteralNode)
        , entries(std::move(entries))
    {}
    std::vector<Entry> entries;
};

// Arguments of a call or an invocation: positional trees in order, named trees in first-insertion
// order.
struct CallArguments {
    NodeList positional;
    std::vector<std::pair<QString, AlgorithmNode*>> named;
};

// name(a, key: b) with a name in the function table.
class FunctionCallNode final : public ValueAlgorithmNode {
public:
    FunctionCallNode(QString name, CallArguments arguments)
        : ValueAlgorithmNode(NodeKind::FunctionCallNode)
        , name(std::move(name))
        , arguments(std::move(arguments))
    {}
    QString name;
    CallArguments arguments;
};

// callee(a, key: b) where the callee is an operand.
class InvokeNode final : public ValueAlgorithmNode {
public:
    InvokeNode(AlgorithmNode* callee, CallArguments arguments)
        : ValueAlgorithmNode(NodeKind::InvokeNode)
        , callee(callee)
        , arguments(std::move(arguments))
    {}
    AlgorithmNode* callee;
    CallArguments arguments;
};

// ---- Ownership

// Nodes are placed one after another in the pool's own room and then in blocks that grow as the
// expression does, rather than asked of the allocator one by one: an expression has a handful of
// nodes, a document hundreds of expressions, and the pool frees them all at once.
class ExpressionNodePool {
public:
    ExpressionNodePool() = default;
    ExpressionNodePool(const ExpressionNodePool&) = delete;
    ExpressionNodePool& operator=(const ExpressionNodePool&) = delete;
    ~ExpressionNodePool() { clear(); }

    template <class Node, class... Args> Node* make(Args&&... args)
    {
        static_assert(alignof(Node) <= kAlign);
        Slot* slot = allocateSlot(sizeof(Node));
        Node* node = new (slot->node()) Node(std::forward<Args>(args)...);
        // Linked once made: a node whose constructor throws is not destroyed.
        link(slot, node);
        return node;
    }
    OperatorAlgorithmNode* makeOperator(NodeKind kind);
    // Destroys every node made so far, in the order they were made; the pool can be used again.
    void clear();

private:
    static constexpr std::size_t kAlign = alignof(std::max_align_t);
    // What precedes each node in the room: the node, and the slot of the node made after it, so
    // that clearing meets the nodes in the order they were made.
    struct alignas(kAlign) Slot {
        Slot* next = nullptr;
        AlgorithmNode* made = nullptr;
        void* node() { return this + 1; }
    };
    // Room for a slot and a node of `size` bytes after it.
    Slot* allocateSlot(std::size_t size);
    void link(Slot* slot, AlgorithmNode* node);

    // Room for the few nodes of a typical expression.
    static constexpr std::size_t kOwnRoom = 320;
    alignas(kAlign) std::byte m_ownRoom[kOwnRoom];
    std::vector<std::unique_ptr<std::byte[]>> m_blocks;
    std::byte* m_free = m_ownRoom;
    std::size_t m_freeSize = kOwnRoom;
    std::size_t m_nextBlockSize = 2 * kOwnRoom;
    Slot* m_first = nullptr;
    Slot* m_last = nullptr;
};

// ---- Walking

// The nodes a node links to, in evaluation order (null links left out).
[[nodiscard]] NodeList childrenOf(const AlgorithmNode& node);
// The number of levels of a tree (1 for a lone node, 0 for none), counted without recursion.
[[nodiscard]] std::int64_t treeDepth(const AlgorithmNode* root);

} // namespace quorl
