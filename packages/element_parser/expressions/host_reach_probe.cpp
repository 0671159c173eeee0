/*
 * Answers whether an expression reaches the host by running a bool visitor over its statements.
 * Leaves that merely read give false, operations that change or invoke something give true, and
 * the operations in between pass on true from any child, so one such node deep in a tree marks the
 * whole statement.
 */
#include "element_parser/expressions/host_reach_probe.h"

#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/expression_visitor.h"

#include <algorithm>

namespace quorl {

namespace {

class HostReachProbe final : public ExpressionVisitor<bool> {
public:
    bool literal(const Value&) override { return false; }
    bool readVariable(const std::shared_ptr<QuorlSubscribeVariable>&) override { return false; }
    bool argument(const QString&) override { return false; }
    bool increment(const std::shared_ptr<QuorlSubscribeVariable>&) override { return true; }
    bool decrement(const std::shared_ptr<QuorlSubscribeVariable>&) override { return true; }
    bool assign(const std::shared_ptr<QuorlSubscribeVariable>&, bool) override { return true; }
    bool conditional(bool condition, bool then, bool otherwise) override
    {
        // A branch counts even if it would not be chosen: x ? action() : 1 gives true.
        return condition || then || otherwise;
    }
    bool subscript(bool target, bool index) override { return target || index; }
    bool binary(ExprBinaryOp, bool left, bool right) override { return left || right; }
    bool call(const QString& name, std::vector<bool> positional, Named named) override
    {
        // The name alone decides here, before the arguments are looked at. Other calls, including
        // the listOf and mapOf of collection literals, depend on their arguments: [1, action()]
        // arrives as listOf with false and true and gives true.
        if (name == u"action" || name.contains(u'.'))
            return true;
        bool anyPositional =
            std::find(positional.begin(), positional.end(), true) != positional.end();
        bool anyNamed =
            std::any_of(named.begin(), named.end(), [](const auto& entry) { return entry.second; });
        return anyPositional || anyNamed;
    }
    bool invokeVariable(const std::shared_ptr<QuorlSubscribeVariable>&, std::vector<bool>,
                        Named) override
    {
        return true;
    }
    bool templateString(std::optional<bool> inner) override { return inner.value_or(false); }
    // An unknown or malformed node counts as reaching the host, which errs towards not evaluating
    // early.
    bool unsupported(const QString&) override { return true; }
};

} // namespace

bool expressionReachesHost(const QuorlExpressionContext& context)
{
    HostReachProbe probe;
    std::vector<bool> results = context.acceptStatements(probe);
    // An expression without statements gives false.
    return std::find(results.begin(), results.end(), true) != results.end();
}

} // namespace quorl
