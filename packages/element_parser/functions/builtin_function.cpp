/*
 * Turns table rows into function objects: registerFunctionRows wraps a row in a QuorlRowFunction,
 * whose call hands the arguments and its own name to the row's callable.
 */
#include "element_parser/functions/builtin_function.h"

#include "element_parser/expressions/expression_context.h"

#include <memory>

namespace quorl {

namespace {

// A function given by a table row.
class QuorlRowFunction final : public QuorlBuiltinFunction {
public:
    explicit QuorlRowFunction(QuorlFunctionRow row)
        : QuorlBuiltinFunction(std::move(row.name), std::move(row.signature))
        , m_call(std::move(row.call))
    {}

    Result<Value> call(const ValueMap& args) const override { return m_call(args, name()); }

private:
    QuorlFunctionRow::Call m_call;
};

} // namespace

void registerFunctionRows(std::initializer_list<QuorlFunctionRow> rows)
{
    // Elements of an initializer_list are const, so the row is copied into the function object.
    for (const QuorlFunctionRow& row : rows)
        QuorlExpressionContext::registerFunction(std::make_shared<QuorlRowFunction>(row));
}

} // namespace quorl
