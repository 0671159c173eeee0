#pragma once

// The common base of the function library's functions: a fixed name and signature given at
// construction, so that each function class only writes its call.
//
// Immutable once built; shared by the function table.

#include "element_parser/expressions/expression_function.h"

#include <QString>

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

} // namespace quorl
