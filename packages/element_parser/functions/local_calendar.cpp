/*
 * Converts between millisecond timestamps and calendar fields in the process's time zone, and
 * reads ISO-8601 text into timestamps. The C library's calendar calls work in whole seconds, so
 * the millisecond part is split off or added here. Text without a zone goes through
 * timestampOfLocal and so through mktime; text with one goes through timegm and then has its
 * offset subtracted.
 */
#include "element_parser/functions/local_calendar.h"

#include "element_parser/expressions/markup_errors.h"

#include <QRegularExpression>

#include <ctime>

namespace quorl {

namespace {

// Rounds toward negative infinity, where plain division rounds toward zero. For timestamp -1 the
// quotient is 0 with remainder -1, so the result is -1: the second before the epoch, leaving 999
// ms.
std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t quotient = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? quotient - 1 : quotient;
}

std::tm fieldsToTm(std::int64_t year, int month, int day, int hour, int minute, int second)
{
    std::tm fields{};
    fields.tm_year = int(year - 1900);
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    // Let the zone rules decide whether daylight-saving time applies.
    fields.tm_isdst = -1;
    return fields;
}

} // namespace

Result<LocalDateTime> localDateTimeOf(std::int64_t timestamp)
{
    if (timestamp > kMaxTimestamp || timestamp < -kMaxTimestamp)
        return fail(QString(markup_errors::kEvaluation),
                    QStringLiteral("the date ") + QString::number(timestamp) +
                        QStringLiteral(" is beyond ±8640000000000000 ms"));
    const std::time_t seconds = std::time_t(floorDiv(timestamp, 1000));
    std::tm local{};
    if (!localtime_r(&seconds, &local))
        return fail(QString(markup_errors::kEvaluation), QStringLiteral("the date ") +
                                                             QString::number(timestamp) +
                                                             QStringLiteral(" has no local time"));
    LocalDateTime result;
    result.year = std::int64_t(local.tm_year) + 1900;
    result.month = local.tm_mon + 1;
    result.day = local.tm_mday;
    result.hour = local.tm_hour;
    result.minute = local.tm_min;
    result.second = local.tm_sec;
    result.millisecond = int(timestamp - std::int64_t(seconds) * 1000);
    // tm_wday counts Sunday as 0, while LocalDateTime ends its week with Sunday as 7.
    result.weekday = local.tm_wday == 0 ? 7 : local.tm_wday;
    return result;
}

std::int64_t timestampOfLocal(std::int64_t year, int month, int day, int hour, int minute,
                              int second, int millisecond)
{
    std::tm fields = fieldsToTm(year, month, day, hour, minute, second);
    return std::int64_t(std::mktime(&fields)) * 1000 + millisecond;
}

std::optional<std::int64_t> parseIsoDate(const QString& text)
{
    // The separators are optional. For 20240115 the year first takes six digits, then backs off to
    // 2024 so that month and day get two each.
    static const QRegularExpression iso(QStringLiteral(
        R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));
    const QRegularExpressionMatch match = iso.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // A group that took no part captures an empty text, which toInt reads as 0, so a bare date
    // means midnight.
    auto number = [&match](int group) { return match.captured(group).toInt(); };
    const std::int64_t year = match.captured(1).toLongLong();
    // Milliseconds from the first three digits of the fraction; finer digits are dropped.
    const int millisecond =
        match.captured(7).isEmpty() ? 0 : QString(match.captured(7) + u"00"_qs).left(3).toInt();
    // Group 8 is the whole zone. For Z, groups 9 to 11 stay empty and the offset below comes to 0.
    if (match.captured(8).isEmpty())
        return timestampOfLocal(year, number(2), number(3), number(4), number(5), number(6),
                                millisecond);
    std::tm fields = fieldsToTm(year, number(2), number(3), number(4), number(5), number(6));
    std::int64_t offsetMinutes = number(10) * 60 + number(11);
    if (match.captured(9) == u"-")
        offsetMinutes = -offsetMinutes;
    // The fields are read as UTC and the offset is then taken off: 12:00+02:00 has 120 offset
    // minutes and gives 10:00 UTC.
    return (std::int64_t(timegm(&fields)) - offsetMinutes * 60) * 1000 + millisecond;
}

} // namespace quorl
