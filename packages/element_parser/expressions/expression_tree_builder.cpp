/*
 * Turns the flat node list of one expression into an operator tree. After a first pass over minus
 * signs, build() goes through the list from left to right and keeps `current`, the node placed
 * last; the place functions hang the next node beside or above it by comparing precedences along
 * the parent links. Bracketed groups are built by recursion and enter the outer tree as one node.
 * Child and parent links have to agree, since both the climbing and the final search for the root
 * follow the parents.
 */
#include "element_parser/expressions/expression_tree_builder.h"

#include "element_parser/expressions/markup_errors.h"

namespace quorl {

namespace {

// The cast is unchecked, so the caller has to know that the node is an operator.
OperatorAlgorithmNode* asOperator(AlgorithmNode* node)
{
    return static_cast<OperatorAlgorithmNode*>(node);
}

int precedenceOf(AlgorithmNode* node)
{
    return asOperator(node)->precedence;
}

bool isConditional(const AlgorithmNode* node)
{
    return node->kind() == NodeKind::ConditionalOperatorNode;
}

void setLeft(OperatorAlgorithmNode* op, AlgorithmNode* operand)
{
    // The operand's former parent still points at it afterwards; callers relink that slot
    // themselves. A null operand only clears this side.
    op->left = operand;
    if (operand)
        operand->parent = op;
}

void setRight(OperatorAlgorithmNode* op, AlgorithmNode* operand)
{
    op->right = operand;
    if (operand)
        operand->parent = op;
}

// Puts `replacement` where `old` hangs (or at the top when it hangs nowhere).
void takePlaceOf(AlgorithmNode* old, AlgorithmNode* replacement)
{
    // Run this before `old` is hung under `replacement`: that step overwrites old->parent, and
    // `replacement` would then become its own parent.
    AlgorithmNode* parent = old->parent;
    replacement->parent = parent;
    if (!parent || !parent->isOperator())
        return;
    OperatorAlgorithmNode* op = asOperator(parent);
    if (op->left == old)
        op->left = replacement;
    else if (op->right == old)
        op->right = replacement;
}

} // namespace

Result<AlgorithmNode*> ExpressionTreeBuilder::build(NodeList nodes)
{
    if (nodes.empty())
        return nullptr;
    TRY(foldUnaryMinus(nodes));

    AlgorithmNode* current = nodes.front();
    if (current->kind() == NodeKind::TempGroupNode) {
        TRY_ASSIGN(group, groupOf(current));
        current = group;
    } else if (current->kind() == NodeKind::SubOperatorNode) {
        // A leading minus subtracts from 0.
        setLeft(asOperator(current), m_nodes.make<ValueNode>(Value(0)));
    }

    for (std::size_t i = 1; i < nodes.size(); ++i) {
        AlgorithmNode* node = nodes[i];
        if (node->kind() == NodeKind::ColonConditionalOperatorNode) {
            // A colon with no open conditional above `current` gives null, the same result as an
            // empty list, and not a failure.
            if (!attachColon(asOperator(node), current))
                return nullptr;
        } else if (node->isOperator()) {
            TRY(placeOperator(asOperator(node), current));
        } else if (node->kind() == NodeKind::TempGroupNode) {
            TRY_ASSIGN(group, groupOf(node));
            placeOperand(group, current);
        } else {
            placeOperand(node, current);
        }
    }

    AlgorithmNode* root = current;
    while (root->parent)
        root = root->parent;
    return root;
}

Result<void> ExpressionTreeBuilder::foldUnaryMinus(NodeList& nodes)
{
    // A minus after an operator (not after a subscript, which ends an operand) becomes the group
    // (0 - operand): 2 * -x is 2 * (0 - x).
    for (std::size_t i = 1; i + 1 < nodes.size(); ++i) {
        AlgorithmNode* before = nodes[i - 1];
        if (nodes[i]->kind() != NodeKind::SubOperatorNode || !before->isOperator() ||
            before->kind() == NodeKind::SubscriptOperatorNode)
            continue;
        // The operand leaves the list below, so build() won't meet it again and a bracketed one
        // has to be built here.
        AlgorithmNode* operand = nodes[i + 1];
        if (operand->kind() == NodeKind::TempGroupNode) {
            TRY_ASSIGN(group, groupOf(operand));
            operand = group;
        }
        OperatorAlgorithmNode* minus = asOperator(nodes[i]);
        setLeft(minus, m_nodes.make<ValueNode>(Value(0)));
        setRight(minus, operand);
        GroupNode* group = m_nodes.make<GroupNode>(minus);
        minus->parent = group;
        nodes[i] = group;
        nodes.erase(nodes.begin() + std::ptrdiff_t(i + 1));
    }
    return {};
}

Result<AlgorithmNode*> ExpressionTreeBuilder::groupOf(AlgorithmNode* node)
{
    // The node list is moved out, so a temporary group can be built only once.
    TRY_ASSIGN(inner, build(std::move(static_cast<TempGroupNode*>(node)->nodes)));
    if (!inner)
        inner = m_nodes.make<ValueNode>(Value());
    GroupNode* group = m_nodes.make<GroupNode>(inner);
    inner->parent = group;
    return group;
}

bool ExpressionTreeBuilder::attachColon(OperatorAlgorithmNode* colon, AlgorithmNode*& current)
{
    // Nested conditionals pair from the inside out: in c ? d ? 1 : 2 : 3 the first colon goes to
    // the inner one, and the second skips it as already attached and reaches the outer one.
    for (AlgorithmNode* above = current->parent; above; above = above->parent) {
        if (!isConditional(above))
            continue;
        auto* conditional = static_cast<ConditionalOperatorNode*>(above);
        if (conditional->colonAttached)
            continue;
        conditional->colonAttached = true;
        // The value for a true condition moves under the colon, beside the value for false.
        setLeft(colon, conditional->right);
        setRight(conditional, colon);
        current = colon;
        return true;
    }
    return false;
}

Result<void> ExpressionTreeBuilder::placeOperator(OperatorAlgorithmNode* op,
                                                  AlgorithmNode*& current)
{
    const int precedence = op->precedence;
    AlgorithmNode* above = current->parent;

    if (above && above->isOperator() && precedence < precedenceOf(above)) {
        // Climb to the operator this one binds looser than.
        while ((!above->isOperator() || precedence < precedenceOf(above)) && above->parent)
            above = above->parent;
        // In 1 + 2 * 3 - 4 the climb from 3 passes * and stops at +, which binds equally, so -
        // goes above the whole sum.
        bool takesItsPlace =
            above->isOperator() && (precedenceOf(above) > precedence ||
                                    (precedenceOf(above) == precedence && !isConditional(op)));
        if (takesItsPlace) {
            takePlaceOf(above, op);
            setLeft(op, above);
        } else {
            // The operator reached binds looser, as == does in a == b * c + d: + takes over its
            // right side, b * c, which has to be read before setRight replaces it.
            setLeft(op, asOperator(above)->right);
            setRight(asOperator(above), op);
        }
    } else if (current->isOperand()) {
        if (!above || asOperator(above)->right != current) {
            takePlaceOf(current, op);
            setLeft(op, current);
        } else if (precedence != precedenceOf(above) || isConditional(op)) {
            // Binds tighter (or a conditional, which nests to the right): takes the operand.
            setRight(asOperator(above), op);
            // For 1 + 2 * 3, the 2 moves from the right of + to the left of *.
            setLeft(op, current);
        } else {
            // Equal precedence associates to the left.
            takePlaceOf(above, op);
            // 5 - 2 - 1 becomes (5 - 2) - 1.
            setLeft(op, above);
        }
    } else if (precedenceOf(current) < precedence) {
        setRight(asOperator(current), op);
    } else if (current->kind() == NodeKind::SubscriptOperatorNode) {
        takePlaceOf(current, op);
        setLeft(op, current);
    } else {
        // Reached by input such as 2 * * 3, where the second operator has no operand to take.
        return fail(QString(markup_errors::kExpressionSyntax),
                    QStringLiteral("%1 cannot follow %2 in an expression")
                        .arg(op->kindName(), current->kindName()));
    }
    // The next operand will fill the right side of this operator.
    current = op;
    return {};
}

void ExpressionTreeBuilder::placeOperand(AlgorithmNode* operand, AlgorithmNode*& current)
{
    // Two operands side by side are added. A subscript ends an operand as well: a[0] 'x' is
    // a[0] + 'x', not a subscript with a stray value.
    if (current->isOperand() || current->kind() == NodeKind::SubscriptOperatorNode) {
        OperatorAlgorithmNode* implicitAdd = m_nodes.makeOperator(NodeKind::AddOperatorNode);
        // Relinks the slot above `current` first, while its parent link is still the old one.
        takePlaceOf(current, implicitAdd);
        setLeft(implicitAdd, current);
        setRight(implicitAdd, operand);
    } else {
        setRight(asOperator(current), operand);
    }
    current = operand;
}

} // namespace quorl
