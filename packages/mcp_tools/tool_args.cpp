/*
 * Reads typed values out of two kinds of map, with a different policy for each. Argument readers
 * give nothing for an absent or null key and throw through wrongType for a value of another type,
 * while answer readers fall back to null, a given text or an empty list. The typed readers all
 * look up through field, so arguments that are no map read as if every key were absent.
 */
#include "mcp_tools/tool_args.h"

#include "base/value_map.h"
#include "base/value_text.h"
#include "mcp_tools/tool_set.h"

namespace quorl::tool_args {

namespace {

// Never returns, which lets each caller convert the value right after its type check without an
// else branch.
[[noreturn]] void wrongType(QStringView key, const QString& wanted, const Value& found)
{
    const QString message =
        u'`' + key.toString() + u"` must be " + wanted + u", got " + typeDisplayName(found);
    throw ToolError(message.toStdString());
}

} // namespace

Value arg(const Value& args, QStringView key)
{
    return field(args, key);
}

bool has(const Value& args, QStringView key)
{
    return args.isMap() && args.toMap()->contains(Value(key.toString()));
}

std::optional<QString> text(const Value& args, QStringView key)
{
    const Value value = arg(args, key);
    if (value.isNull())
        return std::nullopt;
    if (!value.isString())
        wrongType(key, u"a text"_qs, value);
    return value.toString();
}

std::optional<double> number(const Value& args, QStringView key)
{
    const Value value = arg(args, key);
    if (value.isNull())
        return std::nullopt;
    if (!value.isNumber())
        wrongType(key, u"a number"_qs, value);
    return value.toNumber();
}

std::optional<std::int64_t> whole(const Value& args, QStringView key)
{
    const Value value = arg(args, key);
    if (value.isNull())
        return std::nullopt;
    // Integers are returned before the double path, as a double cannot hold every 64-bit integer
    // exactly.
    if (value.isInt())
        return value.toInt();
    if (!value.isDouble())
        wrongType(key, u"a number"_qs, value);
    const double real = value.toDouble();
    // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
    // The bounds lie just inside the 64-bit range of about 9.22e18 either way, beyond which the
    // cast below is undefined.
    if (!(real > -9.2e18 && real < 9.2e18))
        wrongType(key, u"a number in range"_qs, value);
    // The cast cuts toward zero: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<std::int64_t>(real);
}

std::optional<bool> flag(const Value& args, QStringView key)
{
    const Value value = arg(args, key);
    if (value.isNull())
        return std::nullopt;
    if (!value.isBool())
        wrongType(key, u"true or false"_qs, value);
    return value.toBool();
}

std::optional<ValueList> list(const Value& args, QStringView key)
{
    const Value value = arg(args, key);
    if (value.isNull())
        return std::nullopt;
    if (!value.isList())
        wrongType(key, u"a list"_qs, value);
    return *value.toList();
}

// Only absent, null and blank read as nothing; a value that is no text still throws, from text().
std::optional<QString> nonBlankText(const Value& args, QStringView key)
{
    const auto given = text(args, key);
    if (!given || given->trimmed().isEmpty())
        return std::nullopt;
    return given->trimmed();
}

Value field(const Value& answer, QStringView key)
{
    if (!answer.isMap())
        return {};
    return answer.toMap()->value(Value(key.toString()));
}

bool hasField(const Value& answer, QStringView key)
{
    return answer.isMap() && answer.toMap()->contains(Value(key.toString()));
}

std::optional<QString> answerError(const Value& answer)
{
    const Value error = field(answer, u"error");
    if (error.isNull())
        return std::nullopt;
    return valueToText(error);
}

std::optional<QString> pendingConsent(const Value& answer)
{
    const Value consent = field(answer, u"consent");
    const Value text = field(answer, u"text");
    // Both conditions must hold: a pending consent without a text to show is reported as none.
    if (consent.isString() && consent.toString() == u"pending" && text.isString())
        return text.toString();
    return std::nullopt;
}

QString fieldText(const Value& answer, QStringView key, const QString& fallback)
{
    const Value value = field(answer, key);
    return value.isNull() ? fallback : valueToText(value);
}

ValueList fieldList(const Value& answer, QStringView key)
{
    const Value value = field(answer, key);
    return value.isList() ? *value.toList() : ValueList{};
}

} // namespace quorl::tool_args
