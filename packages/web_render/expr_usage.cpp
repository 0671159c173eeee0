/*
 * Answers questions about an expression by running visitors over its statements: acceptStatements
 * drives the walk, and each operation receives the results of its operands. Two visitors ignore
 * those results and record facts as they meet them. In the third the result matters: a variable
 * travels up from a direct read, so a subscript can tell whether its target and index were bare
 * variables. Each call makes its own visitor, so nothing carries over between expressions.
 */
#include "web_render/expr_usage.h"

#include "element_parser/expressions/callback_variable.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/expression_visitor.h"

#include <algorithm>
#include <functional>

namespace quorl {

namespace {

using VariableRef = std::shared_ptr<QuorlSubscribeVariable>;

// Compares pointers, so two variable objects are two entries whatever they hold; a null reference
// is dropped. The linear search keeps the first-seen order that a set would lose.
void addOnce(std::vector<VariableRef>& list, const VariableRef& variable)
{
    if (variable && std::find(list.begin(), list.end(), variable) == list.end())
        list.push_back(variable);
}

// Walks every node; the results carry nothing, the visitor collects as it goes.
class UsageVisitor final : public ExpressionVisitor<int> {
public:
    explicit UsageVisitor(ExprUsage& usage)
        : m_usage(usage)
    {}

    // A callback written as a value: its body's reads and writes count.
    int literal(const Value& value) override
    {
        // The body is walked with this same visitor, so its facts land in the same lists and
        // callbacks nested in it are followed too. A callback without an expression adds nothing.
        if (const auto callback = value.hostAs<QuorlCallbackVariable>();
            callback && callback->expression())
            (void)callback->expression()->acceptStatements(*this);
        return 0;
    }
    int readVariable(const VariableRef& variable) override
    {
        addOnce(m_usage.reads, variable);
        return 0;
    }
    int argument(const QString&) override { return 0; }
    int increment(const VariableRef& variable) override { return write(variable); }
    int decrement(const VariableRef& variable) override { return write(variable); }
    // The assigned side arrives as a result, already visited, and has recorded its own reads: `a =
    // b + 1` gives reads [b] and writes [a]. An increment adds to the writes alone, although it
    // depends on the old value.
    int assign(const VariableRef& variable, int) override { return write(variable); }
    int conditional(int, int, int) override { return 0; }
    int subscript(int, int) override { return 0; }
    int binary(ExprBinaryOp, int, int) override { return 0; }
    int call(const QString&, std::vector<int>, Named) override { return 0; }
    int invokeVariable(const VariableRef& variable, std::vector<int>, Named) override
    {
        addOnce(m_usage.reads, variable);
        return 0;
    }
    int templateString(std::optional<int>) override { return 0; }
    int unsupported(const QString&) override { return 0; }

private:
    int write(const VariableRef& variable)
    {
        addOnce(m_usage.writes, variable);
        return 0;
    }

    ExprUsage& m_usage;
};

// Collects literal values; the results carry nothing.
class LiteralsVisitor final : public ExpressionVisitor<int> {
public:
    int literal(const Value& value) override
    {
        // A callback written as a value is not entered here, unlike in UsageVisitor, so the
        // literals of its body are not collected.
        if ((value.isNumber() || value.isString() || value.isBool()) &&
            std::find(found.begin(), found.end(), value) == found.end())
            found.push_back(value);
        return 0;
    }
    int readVariable(const VariableRef&) override { return 0; }
    int argument(const QString&) override { return 0; }
    int increment(const VariableRef&) override { return 0; }
    int decrement(const VariableRef&) override { return 0; }
    int assign(const VariableRef&, int) override { return 0; }
    int conditional(int, int, int) override { return 0; }
    int subscript(int, int) override { return 0; }
    int binary(ExprBinaryOp, int, int) override { return 0; }
    int call(const QString&, std::vector<int>, Named) override { return 0; }
    int templateString(std::optional<int>) override { return 0; }
    int unsupported(const QString&) override { return 0; }

    std::vector<Value> found;
};

// Passes a variable upward only through a direct read (and, for row templates, a template
// string); every other operation gives nothing, so only a bare variable counts as a target.
class SubscriptVisitor final : public ExpressionVisitor<VariableRef> {
public:
    using Match = std::function<void(const VariableRef& target, const VariableRef& index)>;
    SubscriptVisitor(Match match, bool throughTemplates, bool passSubscript)
        : m_match(std::move(match))
        , m_throughTemplates(throughTemplates)
        , m_passSubscript(passSubscript)
    {}

    VariableRef literal(const Value&) override { return {}; }
    VariableRef readVariable(const VariableRef& variable) override { return variable; }
    VariableRef argument(const QString&) override { return {}; }
    VariableRef increment(const VariableRef&) override { return {}; }
    VariableRef decrement(const VariableRef&) override { return {}; }
    VariableRef assign(const VariableRef&, VariableRef) override { return {}; }
    VariableRef conditional(VariableRef, VariableRef, VariableRef) override { return {}; }
    VariableRef subscript(VariableRef target, VariableRef index) override
    {
        // Called even when the target or index is null, which is how a side that was not a bare
        // variable arrives, so each callback must test for it. With m_passSubscript the target
        // travels on: in `items[0][i]` the outer subscript then sees items with i, otherwise it
        // sees a null target.
        m_match(target, index);
        return m_passSubscript ? target : VariableRef();
    }
    VariableRef binary(ExprBinaryOp, VariableRef, VariableRef) override { return {}; }
    VariableRef call(const QString&, std::vector<VariableRef>, Named) override { return {}; }
    VariableRef templateString(std::optional<VariableRef> inner) override
    {
        // This serves both sides of a subscript, so an index wrapped in a template string can
        // still count as the bare variable.
        return m_throughTemplates && inner ? *inner : VariableRef();
    }
    VariableRef unsupported(const QString&) override { return {}; }

private:
    Match m_match;
    bool m_throughTemplates;
    bool m_passSubscript;
};

} // namespace

std::vector<Value> exprLiterals(const QuorlExpressionContext& expression)
{
    LiteralsVisitor visitor;
    (void)expression.acceptStatements(visitor);
    return visitor.found;
}

bool subscriptsAny(const QuorlExpressionContext& expression,
                   const std::vector<VariableRef>& targets)
{
    bool found = false;
    SubscriptVisitor visitor(
        [&](const VariableRef& target, const VariableRef&) {
            // The flag is only raised, so a later subscript of another variable can't undo a
            // match; the walk still runs to its end.
            if (target && std::find(targets.begin(), targets.end(), target) != targets.end())
                found = true;
        },
        false, false);
    (void)expression.acceptStatements(visitor);
    return found;
}

VariableRef listIndexedBy(const QuorlExpressionContext& expression, const VariableRef& index,
                          const std::vector<VariableRef>& candidates)
{
    VariableRef found;
    SubscriptVisitor visitor(
        [&](const VariableRef& target, const VariableRef& by) {
            // A null `index` would equal the result of any index that is not a variable, such as
            // the 0 in `items[0]`, so callers must pass a real one.
            if (target && by == index &&
                std::find(candidates.begin(), candidates.end(), target) != candidates.end())
                found = target;
        },
        true, true);
    (void)expression.acceptStatements(visitor);
    return found;
}

ExprUsage ExprUsage::of(const QuorlExpressionContext& expression)
{
    ExprUsage usage;
    UsageVisitor visitor(usage);
    (void)expression.acceptStatements(visitor);
    return usage;
}

} // namespace quorl
