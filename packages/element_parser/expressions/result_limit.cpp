/*
 * Decides whether a value's text stays within the current limits and words the messages for
 * results that do not. textOf first estimates the size with units, which stops early, and builds
 * the text of a non-string value only when the estimate fits. The messages and isRefusal depend on
 * shared wording.
 */
#include "element_parser/expressions/result_limit.h"

#include "base/value.h"
#include "base/value_map.h"
#include "base/value_text.h"
#include "element_parser/expressions/quorl_limits.h"

namespace quorl {

namespace {

// Also ends the measuring of a list or map that contains itself.
constexpr int kMaxMeasuredNesting = 64;

} // namespace

bool QuorlResultLimit::fits(const QString& text)
{
    return text.size() <= QuorlLimits::current().maxResultChars;
}

bool QuorlResultLimit::textFits(const Value& value, std::optional<std::int64_t> limit)
{
    std::int64_t room = limit.value_or(QuorlLimits::current().maxResultChars);
    return units(value, room) <= room;
}

// Estimates the text length without building it. Once a list or map passes the room, the answer is
// room + 1, which means "too long" and is no real length. The list ["ab", 5] counts 2, then 1 + 2,
// then 1 + 1, giving 7; with a room of 6 it also gives 7, as room + 1.
std::int64_t QuorlResultLimit::units(const Value& value, std::int64_t room, int depth)
{
    if (value.isString())
        return value.toString().size();
    if (value.isList()) {
        if (depth >= kMaxMeasuredNesting)
            return room + 1;
        std::int64_t used = 2;
        for (const Value& element : *value.toList()) {
            used += 1 + units(element, room - used, depth + 1);
            if (used > room)
                return room + 1;
        }
        return used;
    }
    if (value.isMap()) {
        if (depth >= kMaxMeasuredNesting)
            return room + 1;
        std::int64_t used = 2;
        for (const auto& [key, entry] : *value.toMap()) {
            // The key is checked against the room before the entry is measured, so an oversized
            // key ends the walk early.
            used += 2 + units(key, room - used, depth + 1);
            if (used > room)
                return room + 1;
            used += units(entry, room - used, depth + 1);
            if (used > room)
                return room + 1;
        }
        return used;
    }
    // Any other value counts as 1 however long its text is, so the estimate can be too low.
    return 1;
}

std::optional<QString> QuorlResultLimit::textOf(const Value& value)
{
    if (value.isString()) {
        if (fits(value.toString()))
            return value.toString();
        return std::nullopt;
    }
    if (!textFits(value))
        return std::nullopt;
    QString text = valueToText(value);
    // The estimate above may undercount, so the finished text is measured again.
    if (!fits(text))
        return std::nullopt;
    return text;
}

QString QuorlResultLimit::refusal(std::optional<std::int64_t> length)
{
    QString limit = QString::number(QuorlLimits::current().maxResultChars);
    if (!length)
        return QStringLiteral("the result would be longer than ") + limit +
               QStringLiteral(" characters — returned nothing");
    return QStringLiteral("the result would be ") + QString::number(*length) +
           QStringLiteral(" characters, the limit is ") + limit +
           QStringLiteral(" — returned nothing");
}

QString QuorlResultLimit::listRefusal(std::int64_t count)
{
    return QStringLiteral("the result would be ") + QString::number(count) +
           QStringLiteral(" items, the limit is ") +
           QString::number(QuorlLimits::current().maxResultItems) +
           QStringLiteral(" — returned nothing");
}

// Recognises messages by wording, also inside a longer text. The first phrase must stay the same
// as the one in refusal and listRefusal.
bool QuorlResultLimit::isRefusal(const QString& message)
{
    return message.contains(QStringLiteral("the result would be ")) ||
           message.contains(QStringLiteral("the evaluation did more than "));
}

} // namespace quorl
