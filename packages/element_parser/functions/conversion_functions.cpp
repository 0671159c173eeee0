/*
 * Five small classes share one base whose call passes the single argument to a QuorlCoercion
 * converter and gives back what it answers. A subclass adds just the name, the converter and the
 * wording of the refusal. A value that does not convert becomes null and is reported through
 * QuorlExpressionContext, but the call itself does not fail.
 */
#include "element_parser/functions/conversion_functions.h"

#include "base/value.h"
#include "base/value_map.h"
#include "base/value_text.h"
#include "element_parser/expressions/coercion.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/result_limit.h"
#include "element_parser/functions/builtin_function.h"

#include <memory>

namespace quorl {

namespace {

// Values shown in a refusal are cut off at this estimated size.
constexpr std::int64_t kDescribedUnits = 200;

// A text between double quotes; any other value as its type name and, when short, its text.
QString _describe(const Value& value)
{
    if (value.isString())
        return u'"' + value.toString() + u'"';
    // The size is checked before valueToText runs, so a large list or map is not turned into text
    // merely to be reported; its type name has to do.
    if (!QuorlResultLimit::textFits(value, kDescribedUnits))
        return typeDisplayName(value);
    return typeDisplayName(value) + u' ' + valueToText(value);
}

class _ConversionFunction : public QuorlBuiltinFunction {
public:
    using Convert = Value (*)(const Value&);

    _ConversionFunction(QString name, Convert convert, QString refusal)
        : QuorlBuiltinFunction(std::move(name), fixedSignature(1, 1, {u"x"_qs}))
        , m_convert(convert)
        , m_refusal(std::move(refusal))
    {}

    Result<Value> call(const ValueMap& args) const final
    {
        // Positional arguments sit in the map under their zero-based index, so the key 0 fetches
        // x.
        Value argument = args.value(Value(0));
        Value converted = m_convert(argument);
        // Null is the converter's sign of refusal, so a null argument that stays null is not
        // reported. If toNumOrNull refuses the text abc, the message reads "abc" is not a number —
        // returned nothing.
        if (converted.isNull() && !argument.isNull())
            QuorlExpressionContext::reportArgumentDegraded(
                name(),
                _describe(argument) + u' ' + m_refusal + QStringLiteral(" — returned nothing"));
        return converted;
    }

private:
    Convert m_convert;
    QString m_refusal;
};

class NumFunction final : public _ConversionFunction {
public:
    NumFunction()
        : _ConversionFunction(u"num"_qs, &QuorlCoercion::toNumOrNull, u"is not a number"_qs)
    {}
};

class IntFunction final : public _ConversionFunction {
public:
    IntFunction()
        : _ConversionFunction(u"int"_qs, &QuorlCoercion::toIntOrNull, u"is not a number"_qs)
    {}
};

class DoubleFunction final : public _ConversionFunction {
public:
    DoubleFunction()
        : _ConversionFunction(u"double"_qs, &QuorlCoercion::toDoubleOrNull, u"is not a number"_qs)
    {}
};

class StringFunction final : public _ConversionFunction {
public:
    StringFunction()
        : _ConversionFunction(u"string"_qs, &QuorlCoercion::toStringOrNull, u"has no text form"_qs)
    {}
};

class BoolFunction final : public _ConversionFunction {
public:
    BoolFunction()
        : _ConversionFunction(u"bool"_qs, &QuorlCoercion::toBoolOrNull, u"is not a flag"_qs)
    {}
};

// The conversions hold nothing, so one instance of each serves every registration.
template <class F> const std::shared_ptr<const QuorlExpressionFunction>& shared()
{
    // Each F gets its own static, created on the first call; call is const and the members are set
    // only in the constructor, which is what makes sharing possible.
    static const std::shared_ptr<const QuorlExpressionFunction> instance =
        std::make_shared<const F>();
    return instance;
}

} // namespace

void registerConversionFunctions()
{
    QuorlExpressionContext::registerFunction(shared<NumFunction>());
    QuorlExpressionContext::registerFunction(shared<IntFunction>());
    QuorlExpressionContext::registerFunction(shared<DoubleFunction>());
    QuorlExpressionContext::registerFunction(shared<StringFunction>());
    QuorlExpressionContext::registerFunction(shared<BoolFunction>());
}

} // namespace quorl
