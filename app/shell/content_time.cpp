/*
 * Converts between ISO 8601 texts and microseconds since the Unix epoch. Parsing matches the text,
 * checks its fields, turns the date into a day count and subtracts the zone's offset; formatting
 * floors the count into days and a time within the day, then turns the days back into a date. Both
 * directions rest on the pair daysFromCivil and civilFromDays, which must stay exact inverses with
 * the same day shift.
 */
#include "shell/content_time.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>

namespace quorl {

namespace {

constexpr std::int64_t kMicrosPerSecond = 1000000;
constexpr std::int64_t kSecondsPerDay = 86400;

// Days since 1970-01-01 of a proleptic Gregorian date with astronomical years.
std::int64_t daysFromCivil(std::int64_t year, int month, int day)
{
    // Years are counted from March here, so a leap day is the last day of its year and month
    // lengths need no leap case. 1970-01-01 becomes month 10 of year 1969: era 4, year 369 of the
    // era, day 306, and 584388 + 135080 - 719468 gives 0.
    year -= month <= 2;
    // Division truncates toward zero, so negative years are shifted first: year -1 gives era -1
    // and year 399 of that era, never a negative yearOfEra.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    const int shiftedMonth = month > 2 ? month - 3 : month + 9;
    const std::int64_t dayOfYear = (153 * shiftedMonth + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

struct Civil {
    std::int64_t year;
    int month;
    int day;
};

Civil civilFromDays(std::int64_t days)
{
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    // Takes the leap days out before dividing by 365. For the era's last day, 146096, this is
    // (146096 - 100 + 4 - 1) / 365 = 399; a plain division would give 400, a year outside the era.
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int shiftedMonth = int((5 * dayOfYear + 2) / 153);
    const int day = int(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    const int month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    return {yearOfEra + era * 400 + (month <= 2), month, day};
}

// Rounds down where plain division rounds toward zero: one microsecond before the epoch belongs to
// day -1, not day 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

int daysInMonth(std::int64_t year, int month)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Year 0 is divisible by 400 and so a leap year: 0000-02-29 is a valid date.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// The local zone's offset from UTC, in seconds, at a wall-clock time given as UTC-like seconds.
std::int64_t localOffsetSeconds(std::int64_t wallSeconds)
{
    // Outside what QDateTime models the offset of today stands in.
    const std::int64_t clamped =
        std::clamp<std::int64_t>(wallSeconds, -62135596800LL, 253402300799LL);
    // The UTC value serves just to split the seconds into a date and a time, which the next line
    // reads again as local wall-clock fields.
    const QDateTime utc = QDateTime::fromSecsSinceEpoch(clamped, Qt::UTC);
    const QDateTime local(utc.date(), utc.time(), Qt::LocalTime);
    return local.isValid() ? local.offsetFromUtc() : QDateTime::currentDateTime().offsetFromUtc();
}

QString twoDigits(std::int64_t n)
{
    return QString::number(n).rightJustified(2, u'0');
}

QString isoBody(std::int64_t micros, bool canonicalYears)
{
    const std::int64_t days = floorDiv(micros, kSecondsPerDay * kMicrosPerSecond);
    // Never negative, because the days were floored; the hour, minute and second below rely on it.
    const std::int64_t inDay = micros - days * kSecondsPerDay * kMicrosPerSecond;
    const Civil civil = civilFromDays(days);
    QString year;
    // Year 12345 is written "+012345" in the canonical form and "12345" otherwise; year -5 is
    // "-0005" in both.
    if ((civil.year >= -9999 && civil.year <= 9999) || !canonicalYears) {
        year = QString::number(std::abs(civil.year)).rightJustified(4, u'0');
        if (civil.year < 0)
            year.prepend(u'-');
    } else {
        year = (civil.year < 0 ? QStringLiteral("-") : QStringLiteral("+")) +
               QString::number(std::abs(civil.year)).rightJustified(6, u'0');
    }
    const std::int64_t seconds = inDay / kMicrosPerSecond;
    const std::int64_t fraction = inDay % kMicrosPerSecond;
    QString text = year + u'-' + twoDigits(civil.month) + u'-' + twoDigits(civil.day) + u'T' +
                   twoDigits(seconds / 3600) + u':' + twoDigits(seconds / 60 % 60) + u':' +
                   twoDigits(seconds % 60) + u'.' +
                   QString::number(fraction / 1000).rightJustified(3, u'0');
    // A fraction of 500000 ends as ".500", one of 123 as ".000123".
    if (fraction % 1000 != 0)
        text += QString::number(fraction % 1000).rightJustified(3, u'0');
    return text;
}

} // namespace

ContentTime ContentTime::yearZero()
{
    // Day -719528, that is -62167219200 seconds.
    return {daysFromCivil(0, 1, 1) * kSecondsPerDay * kMicrosPerSecond};
}

std::optional<ContentTime> parseContentTime(QStringView text)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^([+-]?\d{4,6})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d{1,9}))?)?)?)"
        R"((Z|z|[+-]\d{2}(?::?\d{2})?)?$)"));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const std::int64_t year = match.capturedView(1).toLongLong();
    const int month = match.capturedView(2).toInt();
    const int day = match.capturedView(3).toInt();
    // Groups that did not take part in the match read as 0, so a date alone means midnight.
    const int hour = match.capturedView(4).toInt();
    const int minute = match.capturedView(5).toInt();
    const int second = match.capturedView(6).toInt();
    // The month is checked before daysInMonth uses it as a table index, so this order must stay.
    // Hour 24 and second 60 are refused.
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 ||
        minute > 59 || second > 59)
        return std::nullopt;
    // Padding on the right makes ".5" 500000 microseconds; digits after the sixth are cut off, not
    // rounded.
    const QString fractionDigits = match.captured(7).leftJustified(6, u'0').left(6);
    const std::int64_t fraction = fractionDigits.toLongLong();
    const std::int64_t wallSeconds =
        daysFromCivil(year, month, day) * kSecondsPerDay + hour * 3600 + minute * 60 + second;
    const QStringView zone = match.capturedView(8);
    std::int64_t offset = 0;
    if (zone.isEmpty()) {
        offset = localOffsetSeconds(wallSeconds);
    } else if (zone != u"Z" && zone != u"z") {
        const int sign = zone[0] == u'-' ? -1 : 1;
        const QString digits = zone.mid(1).toString().remove(u':');
        // "+05:30" becomes "0530" and 19800 seconds; with "+03" the minutes are empty and count as
        // 0. The offset is subtracted below, so 13:00+03:00 is 10:00 UTC.
        offset = sign * (digits.left(2).toInt() * 3600 + digits.mid(2).toInt() * 60);
    }
    return ContentTime{(wallSeconds - offset) * kMicrosPerSecond + fraction};
}

QString canonicalTime(ContentTime time)
{
    return isoBody(time.microsSinceEpoch, true) + u'Z';
}

QString localIsoTime(ContentTime time)
{
    const std::int64_t seconds = floorDiv(time.microsSinceEpoch, kMicrosPerSecond);
    const std::int64_t offset = localOffsetSeconds(seconds);
    return isoBody(time.microsSinceEpoch + offset * kMicrosPerSecond, false);
}

} // namespace quorl
