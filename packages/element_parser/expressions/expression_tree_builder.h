#pragma once

// Builds the operator tree of one node list of a compiled expression, by precedence: "=" binds
// loosest, then "?" and ":", "??" and "||", "&&", comparisons, "+" and "-", "*" "/" "~/" "%" "&"
// "|", and subscripts tightest. Operators of equal precedence associate to the left, conditionals
// to the right; two operands side by side are joined by an implicit "+" that wraps only the
// operand before it. A "-" after another operator (or at the start) is a unary minus, read as
// 0 - x.
//
// Used by the token mapper while it prepares one expression; the nodes come from and stay in the
// expression's pool.

#include "base/result.h"
#include "element_parser/expressions/expression_nodes.h"

namespace quorl {

class ExpressionTreeBuilder {
public:
    explicit ExpressionTreeBuilder(ExpressionNodePool& nodes)
        : m_nodes(nodes)
    {}

    // The tree of the list, or null when it gives none (an empty list, or a ":" without its "?",
    // which drops the statement). Fails when an operator has no place in the tree.
    [[nodiscard]] Result<AlgorithmNode*> build(NodeList nodes);

private:
    [[nodiscard]] Result<void> foldUnaryMinus(NodeList& nodes);
    // A group's node list as one operand (null when the group is empty).
    [[nodiscard]] Result<AlgorithmNode*> groupOf(AlgorithmNode* node);
    [[nodiscard]] Result<void> placeOperator(OperatorAlgorithmNode* op, AlgorithmNode*& current);
    void placeOperand(AlgorithmNode* operand, AlgorithmNode*& current);
    // Attaches ":" to the nearest open "?" above `current`; false when there is none.
    bool attachColon(OperatorAlgorithmNode* colon, AlgorithmNode*& current);

    ExpressionNodePool& m_nodes;
};

} // namespace quorl
