/*
 * Extracts the figures from an agent's status line with regular expressions, and writes token
 * counts and durations in short form. A line is first sorted into retrying or thinking, and that
 * choice decides which patterns run. Captured figures stay text exactly as printed, and a pattern
 * that finds nothing leaves its field absent. The two formatters are independent of the parser and
 * work on plain numbers.
 */
#include "agent_model/agent_status.h"

#include <QHashFunctions>
#include <QRegularExpression>

#include <cmath>

namespace quorl {

namespace {

// Returns the first group of the first match, so each pattern passed in needs one capturing group
// around the part to keep.
std::optional<QString> firstCapture(const QRegularExpression& pattern, const QString& line)
{
    const QRegularExpressionMatch match = pattern.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

} // namespace

std::size_t AgentStatusData::hash() const
{
    // Each optional contributes its text and its presence, so an absent figure and an empty one
    // feed different input to the hash.
    return qHashMulti(0, label, elapsed.value_or(QString()), elapsed.has_value(),
                      upTokens.value_or(QString()), upTokens.has_value(),
                      downTokens.value_or(QString()), downTokens.has_value(),
                      rate.value_or(QString()), rate.has_value(), retrying,
                      attempt.value_or(QString()), attempt.has_value());
}

AgentStatusData parseAgentStatus(const QString& line)
{
    // The patterns are static so that they are built once and reused by later calls.
    static const QRegularExpression retryIn(QStringLiteral(R"(in (\d+s))"));
    static const QRegularExpression attempt(QStringLiteral(R"(attempt\s*(\d+/\d+))"));
    static const QRegularExpression elapsed(QStringLiteral(R"((\d+s))"));
    static const QRegularExpression down(QStringLiteral(R"(↓\s*([\d.]+k?))"));
    static const QRegularExpression up(QStringLiteral(R"(↑\s*([\d.]+k?))"));
    static const QRegularExpression rate(QStringLiteral(R"(([\d.]+k?)\s*tok/s)"));

    AgentStatusData status;
    // The CLI also writes "API error · retrying in 1s · attempt 1/10".
    if (line.contains(u"Retrying") || line.contains(u"error attempt") ||
        (line.contains(u"retrying in") && line.contains(u"attempt"))) {
        status.label = QStringLiteral("Retrying");
        status.retrying = true;
        // On a retry line elapsed holds the wait, not time spent: "Retrying in 5s (attempt 2/10)"
        // gives "5s" and attempt "2/10". The token counts and the rate stay absent.
        status.elapsed = firstCapture(retryIn, line);
        status.attempt = firstCapture(attempt, line);
        return status;
    }
    status.label = QStringLiteral("Thinking");
    // For "12s · ↑ 1.2k tokens · ↓ 340 tokens" this gives elapsed "12s", down "340" and up "1.2k".
    // The rate stays absent because its pattern needs "tok/s".
    status.elapsed = firstCapture(elapsed, line);
    status.downTokens = firstCapture(down, line);
    status.upTokens = firstCapture(up, line);
    status.rate = firstCapture(rate, line);
    return status;
}

QString formatTokens(std::int64_t count)
{
    if (count < 1000)
        return QString::number(count);
    // Hundreds, rounded half away from zero, then shown as thousands with one decimal.
    const std::int64_t hundreds = std::llround(double(count) / 100.0);
    // A zero decimal is dropped: 1049 rounds to 10 hundreds and prints "1k", while 1050 rounds to
    // 11 and prints "1.1k".
    if (hundreds % 10 == 0)
        return QString::number(hundreds / 10) + u'k';
    return QString::number(hundreds / 10) + u'.' + QString::number(hundreds % 10) + u'k';
}

QString formatElapsed(Duration duration)
{
    // Integer division cuts fractions off, so 59.9 seconds prints as "59s". From one hour on the
    // seconds are left out: 3725 seconds are 62 minutes, shown as "1h 2m".
    const std::int64_t seconds = duration.microseconds / 1000000;
    const std::int64_t minutes = seconds / 60;
    const std::int64_t hours = minutes / 60;
    if (hours > 0)
        return QString::number(hours) + u"h " + QString::number(minutes - 60 * hours) + u'm';
    if (minutes < 1)
        return QString::number(seconds) + u's';
    return QString::number(minutes) + u"m " + QString::number(seconds - 60 * minutes) + u's';
}

} // namespace quorl
