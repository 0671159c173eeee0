#pragma once

// Evaluates the trees of one compiled expression. Failures come back as errors (an unsupported
// node, an operator without an operand, an assignment to a value, a failing function, the work
// limit); the expression's evaluate() turns them into reports and null. Problems that do not
// abandon the evaluation (an unknown function, a bad subscript) are reported as they happen.
//
// One evaluator serves one evaluation on the engine's thread.

#include "base/result.h"
#include "element_parser/expressions/arithmetic.h"
#include "element_parser/expressions/expression_nodes.h"

#include <cstdint>
#include <functional>

namespace quorl {

class QuorlExpressionContext;
struct EvaluationDepth;

class ExpressionEvaluator {
public:
    explicit ExpressionEvaluator(QuorlExpressionContext& context);

    [[nodiscard]] Result<Value> evaluate(const AlgorithmNode* node);

private:
    [[nodiscard]] Result<Value> evaluateNode(const AlgorithmNode& node);
    [[nodiscard]] Result<Value> evaluateOperand(const OperatorAlgorithmNode& op,
                                                const AlgorithmNode* operand);
    [[nodiscard]] Result<Value> evaluateTemplateString(const GroupNode& node);
    [[nodiscard]] Result<Value> evaluateList(const ListLiteralNode& node);
    [[nodiscard]] Result<Value> evaluateMap(const MapLiteralNode& node);
    [[nodiscard]] Result<Value> evaluateCall(const FunctionCallNode& node);
    [[nodiscard]] Result<Value> evaluateInvoke(const InvokeNode& node);
    [[nodiscard]] Result<Value> evaluateStep(const VariableNode& node);
    [[nodiscard]] Result<Value> evaluateAssignment(const OperatorAlgorithmNode& op);
    [[nodiscard]] Result<Value> evaluateConditional(const OperatorAlgorithmNode& op);
    [[nodiscard]] Result<Value> evaluateSubscript(const SubscriptOperatorNode& op);
    [[nodiscard]] Result<Value> evaluateLogical(const OperatorAlgorithmNode& op);
    [[nodiscard]] Result<Value> evaluateBinary(const OperatorAlgorithmNode& op,
                                               ExprBinaryOp binary);
    Value lookUpArgument(const QString& name) const;

    QuorlExpressionContext& m_context;
    // This expression's degrade report, when the engine has a degrade hook.
    QuorlArithmetic::Reporter m_reporter;
    // The engine's count of nodes being evaluated, across nested evaluations.
    EvaluationDepth& m_depth;
};

// Runs an evaluation of `context` inside a work scope. When the work limit is passed and this
// scope is the outermost, the limit's reason is reported and the result is null; an inner scope
// passes the failure on so that the outermost one abandons everything.
[[nodiscard]] Result<Value> runInWorkScope(QuorlExpressionContext& context,
                                           const std::function<Result<Value>()>& evaluation);

} // namespace quorl
