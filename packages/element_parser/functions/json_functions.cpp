/*
 * Turns values into JSON text and JSON text back into values for the two functions it registers.
 * Input a handler cannot use is reported under the called name through reportArgumentDegraded and
 * answered with nothing, not with a failed Result. Encoding is held to the result limits on both
 * sides of the encodeJson call, while decoding checks the argument's type before it parses.
 */
#include "element_parser/functions/json_functions.h"

#include "base/json.h"
#include "base/value.h"
#include "base/value_map.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/result_limit.h"
#include "element_parser/functions/builtin_function.h"

namespace quorl {

namespace {

// Files why jsonEncode answers nothing.
Value refuseToEncode(const QString& name, const QString& why)
{
    QuorlExpressionContext::reportArgumentDegraded(name, why);
    return Value();
}

Result<Value> jsonEncodeCall(const ValueMap& args, const QString& name)
{
    Value value = args.value(Value(0));
    // Measured before encoding, so a huge value is refused without being written out.
    if (!QuorlResultLimit::textFits(value))
        return refuseToEncode(name, QuorlResultLimit::refusal());
    Result<QString> json = encodeJson(value);
    if (!json)
        return refuseToEncode(name, QStringLiteral("the value cannot be written as JSON: ") +
                                        json.error().message);
    // Quotes and escapes can make the JSON longer than the value it came from, so the finished
    // text is measured as well.
    if (!QuorlResultLimit::fits(*json))
        return refuseToEncode(name, QuorlResultLimit::refusal(json->size()));
    return Value(*std::move(json));
}

Result<Value> jsonDecodeCall(const ValueMap& args, const QString& name)
{
    Value text = args.value(Value(0));
    // Nothing in gives nothing out without a report; only a present value of another type gets
    // one.
    if (text.isNull())
        return Value();
    if (!text.isString()) {
        QuorlExpressionContext::reportArgumentDegraded(
            name, QStringLiteral("expected JSON text, got ") + typeDisplayName(text) +
                      QStringLiteral(" — returned nothing"));
        return Value();
    }
    Result<Value> decoded = decodeJson(text.toString());
    if (!decoded) {
        QuorlExpressionContext::reportArgumentDegraded(
            name, QStringLiteral("the text is not valid JSON: ") + decoded.error().message);
        return Value();
    }
    return *std::move(decoded);
}

} // namespace

void registerJsonFunctions()
{
    registerFunctionRows({
        {u"jsonEncode"_qs, fixedSignature(1, 1, {u"value"_qs}), jsonEncodeCall},
        {u"jsonDecode"_qs, fixedSignature(1, 1, {u"s"_qs}, {QuorlArgType::string}), jsonDecodeCall},
    });
}

} // namespace quorl
