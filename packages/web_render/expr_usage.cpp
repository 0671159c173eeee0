#include "web_render/expr_usage.h"

#include "element_parser/expressions/callback_variable.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/expression_visitor.h"

#include <algorithm>

namespace quorl {

namespace {

using VariableRef = std::shared_ptr<QuorlSubscribeVariable>;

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

} // namespace

ExprUsage ExprUsage::of(const QuorlExpressionContext& expression)
{
    ExprUsage usage;
    UsageVisitor visitor(usage);
    (void)expression.acceptStatements(visitor);
    return usage;
}

} // namespace quorl
