/*
 * Provides the current time and converts times to and from ISO 8601 text. The writer and the
 * reader share one convention: text without a zone is local time, and "Z" marks UTC. The reader
 * checks the shape with a pattern first and the calendar values afterwards, and answers nothing if
 * either fails.
 */
#include "agent_model/agent_time.h"

#include "engine/clock.h"
#include "engine/engine_context.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace quorl {

QDateTime agentNow()
{
    // Both branches give a local time, since fromMSecsSinceEpoch uses the local zone by default.
    if (EngineContext* engine = EngineContext::current())
        return QDateTime::fromMSecsSinceEpoch(engine->clock().wallClockMillis());
    return QDateTime::currentDateTime();
}

QString formatIsoDateTime(const QDateTime& time)
{
    if (time.timeSpec() == Qt::UTC)
        return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + u'Z';
    // A time with another offset or zone is converted first, because the text carries no suffix
    // and will be read back as local.
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

std::optional<QDateTime> parseIsoDateTime(QStringView text)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d+))?)?(Z|[+-]\d{2}:?\d{2})?$)"));
    const QRegularExpressionMatch match = pattern.match(text.toString());
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(),
                     match.captured(3).toInt());
    const QString fraction = match.captured(7);
    // Padding with two zeros and keeping three digits turns a fraction into milliseconds: "5"
    // becomes "500", and "6789" becomes "678", cut rather than rounded.
    const int millis = fraction.isEmpty() ? 0 : QString(fraction + u"00").left(3).toInt();
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(),
                     match.captured(6).toInt(), millis);
    // The pattern checks digits alone, so February 30 or hour 25 is refused here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    const QString zone = match.captured(8);
    if (zone.isEmpty())
        return QDateTime(date, time, Qt::LocalTime);
    if (zone == u"Z")
        return QDateTime(date, time, Qt::UTC);
    const QString digits = QString(zone).remove(u':');
    // The sign is at position 0, so "+05:30" becomes "+0530" and gives (5 * 60 + 30) * 60 = 19800
    // seconds.
    const int offset = (digits.mid(1, 2).toInt() * 60 + digits.mid(3, 2).toInt()) * 60;
    return QDateTime(date, time, Qt::OffsetFromUTC, zone.startsWith(u'-') ? -offset : offset);
}

} // namespace quorl
