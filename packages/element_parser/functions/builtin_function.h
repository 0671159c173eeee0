#pragma once

// How the function library declares its functions: one table row per function with its name,
// its signature and its call, registered in the table's order. A function whose call needs state
// of its own (the renderer's action function) derives from QuorlBuiltinFunction instead.
//
// Immutable once built; shared by the function table.

#include "base/result.h"
#include "element_parser/expressions/expression_function.h"

#include <QString>

#include <functional>
#include <initializer_list>

namespace quorl {

class QuorlBuiltinFunction : public QuorlExpressionFunction {
public:
    QuorlBuiltinFunction(QString name, QuorlFnSignature signature)
        : m_name(std::move(name))
        , m_signature(std::move(signature))
    {}

    QString name() const override { return m_name; }
    const QuorlFnSignature& signature() const override { return m_signature; }

private:
    QString m_name;
    QuorlFnSignature m_signature;
};

// One function of a table: the call gets the argument map and the function's name (the name its
// reports carry).
struct QuorlFunctionRow {
    using Call = std::function<Result<Value>(const ValueMap& args, const QString& name)>;

    QString name;
    QuorlFnSignature signature;
    Call call;
};

// Registers one function per row, in the rows' order.
void registerFunctionRows(std::initializer_list<QuorlFunctionRow> rows);

// A signature of `names` with the given arities and leading types.
[[nodiscard]] inline QuorlFnSignature fixedSignature(std::int64_t minArgs, std::int64_t maxArgs,
                                                     QStringList names,
                                                     std::vector<QuorlArgType> types = {})
{
    QuorlFnSignature signature;
    signature.minArgs = minArgs;
    signature.maxArgs = maxArgs;
    signature.paramNames = std::move(names);
    signature.argTypes = std::move(types);
    return signature;
}

// The signature with no maximum.
[[nodiscard]] inline QuorlFnSignature variadic(QuorlFnSignature signature)
{
    signature.variadic = true;
    return signature;
}

} // namespace quorl
