// Preparing and evaluating a QuorlExpressionContext: compile the tokens into statement trees,
// decide what the parameter holds (null, a callback value, the expression, or a folded value),
// and evaluate the root tree within the work budget.

#include "element_parser/expression_context.h"

#include "base/value_map.h"
#include "element_parser/callback_variable.h"
#include "element_parser/element.h"
#include "element_parser/expression_evaluator.h"
#include "element_parser/expression_nodes.h"
#include "element_parser/expression_token_mapper.h"
#include "element_parser/expression_tree_builder.h"
#include "element_parser/markup_errors.h"
#include "element_parser/root_element.h"
#include "element_parser/work_budget.h"

namespace quorl {

namespace {

// Looks at the statement's root node only; a write makes the parameter a callback, so that it runs
// when called and not while the value is being read.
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

} // namespace

Result<Value> QuorlExpressionContext::prepare(const QuorlElement& element)
{
    return prepareAt(element, 0);
}

Result<Value> QuorlExpressionContext::prepareAt(const QuorlElement& element,
                                                std::int64_t outerNesting)
{
    const QuorlRootElement* root = element.root();
    // An element without a root leaves the limits unset.
    limits = root ? std::optional<QuorlLimits>(root->limits()) : std::nullopt;
    m_degradeReasons.reset();
    // A fresh compile: trees, subscriptions and nested expressions of an earlier one go.
    rootNode = nullptr;
    statements.clear();
    subscriptions.clear();
    nestedContexts.clear();
    // The trees are built from this pool and referred to by plain pointers, so rootNode and
    // statements are cleared before the old pool is freed.
    m_nodes = std::make_unique<ExpressionNodePool>();
    // With rootNode still null, evaluate() answers null for such an expression too.
    if (tokens.isEmpty())
        return Value();

    ExpressionTokenMapper mapper(*this, element, *m_nodes, outerNesting);
    TRY_ASSIGN(lists, mapper.map());
    ExpressionTreeBuilder builder(*m_nodes);
    for (NodeList& list : lists) {
        TRY_ASSIGN(tree, builder.build(std::move(list)));
        // A list that yields no tree takes no place in statements, so handler indexes count real
        // statements only.
        if (!tree)
            continue;
        // A tree of exactly the maximum depth still passes. The check runs for each statement
        // before it is stored.
        if (treeDepth(tree) > kMaxExpressionTreeDepth) {
            return fail(QString(markup_errors::kExpressionTooDeep),
                        QStringLiteral("the expression's tree is deeper than %1 levels")
                            .arg(kMaxExpressionTreeDepth));
        }
        statements.push_back(tree);
    }
    if (statements.empty())
        return Value();

    // rootNode stays null on this path: the statements run through the callback's handlers, and
    // evaluate() answers null.
    if (isCallback || statements.size() > 1 || isWrite(statements.front()))
        return callbackFromStatements();

    rootNode = statements.front();
    // The value may differ between evaluations when the expression reads variables, takes
    // arguments or reaches the host, so the expression itself is handed out. Something like 1 + 2
    // does none of these and is folded to 3.
    if (isReactive() || !argumentNames.isEmpty() || reachesHost())
        return Value(HostRef(self()));
    return foldOnce();
}

Value QuorlExpressionContext::callbackFromStatements()
{
    std::shared_ptr<QuorlExpressionContext> expression = self();
    std::vector<QuorlCallbackVariable::Handler> handlers;
    for (std::size_t index = 0; index < statements.size(); ++index) {
        // By index: a later prepare replaces the trees, and the handler then runs the new ones.
        handlers.push_back([expression, index](const MapRef& arguments) -> Result<Value> {
            if (index >= expression->statements.size())
                return Value();
            const AlgorithmNode* statement = expression->statements[index];
            // The previous arguments are put back after the run, so a callback that calls itself
            // finds its own again. Errors travel in the Result, so the restore below also happens
            // when the statement fails.
            MapRef previous = std::exchange(expression->activeArguments, arguments);
            Result<Value> result = runInWorkScope(
                *expression, [&] { return ExpressionEvaluator(*expression).evaluate(statement); });
            expression->activeArguments = std::move(previous);
            return result;
        });
    }
    // Callers bind values to the names this callback declares, not to those inherited from
    // enclosing callbacks. The handlers hold the expression and so keep its trees alive.
    return Value(HostRef(std::make_shared<QuorlCallbackVariable>(ownArgumentNames,
                                                                 std::move(handlers), expression)));
}

Result<Value> QuorlExpressionContext::foldOnce()
{
    Result<Value> value =
        runInWorkScope(*this, [&] { return ExpressionEvaluator(*this).evaluate(rootNode); });
    // Passing the work limit must stop the whole evaluation, so that error is handed on. Any other
    // failure is reported and folds to null.
    if (value || QuorlWorkLimitReached::matches(value.error()))
        return value;
    reportDegrade(QStringLiteral("expression failed: ") + value.error().message);
    return Value();
}

Result<Value> QuorlExpressionContext::evaluate()
{
    // The scope also covers the failure report below, and a reached work limit leaves as an error
    // while other failures end as null.
    return runInWorkScope(*this, [&]() -> Result<Value> {
        if (!rootNode)
            return Value();
        Result<Value> value = ExpressionEvaluator(*this).evaluate(rootNode);
        if (value || QuorlWorkLimitReached::matches(value.error()))
            return value;
        reportEvaluationFailure(value.error());
        return Value();
    });
}

} // namespace quorl
