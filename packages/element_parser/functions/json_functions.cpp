#include "element_parser/functions/json_functions.h"

#include "base/json.h"
#include "base/value.h"
#include "base/value_map.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/result_limit.h"
#include "element_parser/functions/builtin_function.h"

#include <memory>

namespace quorl {

namespace {

class JsonEncodeFunction final : public QuorlBuiltinFunction {
public:
    JsonEncodeFunction()
        : QuorlBuiltinFunction(u"jsonEncode"_qs, fixedSignature(1, 1, {u"value"_qs}))
    {}

    Result<Value> call(const ValueMap& args) const override
    {
        Value value = args.value(Value(0));
        // Measured before encoding, so a huge value is refused without being written out.
        if (!QuorlResultLimit::textFits(value))
            return refuse(QuorlResultLimit::refusal());
        Result<QString> json = encodeJson(value);
        if (!json)
            return refuse(QStringLiteral("the value cannot be written as JSON: ") +
                          json.error().message);
        if (!QuorlResultLimit::fits(*json))
            return refuse(QuorlResultLimit::refusal(json->size()));
        return Value(*std::move(json));
    }

private:
    Value refuse(const QString& why) const
    {
        QuorlExpressionContext::reportArgumentDegraded(name(), why);
        return Value();
    }
};

class JsonDecodeFunction final : public QuorlBuiltinFunction {
public:
    JsonDecodeFunction()
        : QuorlBuiltinFunction(u"jsonDecode"_qs,
                               fixedSignature(1, 1, {u"s"_qs}, {QuorlArgType::string}))
    {}

    Result<Value> call(const ValueMap& args) const override
    {
        Value text = args.value(Value(0));
        if (text.isNull())
            return Value();
        if (!text.isString()) {
            QuorlExpressionContext::reportArgumentDegraded(
                name(), QStringLiteral("expected JSON text, got ") + typeDisplayName(text) +
                            QStringLiteral(" — returned nothing"));
            return Value();
        }
        Result<Value> decoded = decodeJson(text.toString());
        if (!decoded) {
            QuorlExpressionContext::reportArgumentDegraded(
                name(), QStringLiteral("the text is not valid JSON: ") + decoded.error().message);
            return Value();
        }
        return *std::move(decoded);
    }
};

} // namespace

void registerJsonFunctions()
{
    QuorlExpressionContext::registerFunction(std::make_shared<JsonEncodeFunction>());
    QuorlExpressionContext::registerFunction(std::make_shared<JsonDecodeFunction>());
}

} // namespace quorl
