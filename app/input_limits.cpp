/*
 * Turns the environment's size settings into byte limits. fromEnvironment starts from the defaults
 * and hands each field to readSetting, which overwrites it only when parseByteCount understands
 * the text, so a missing or malformed variable leaves the default in place.
 */
#include "input_limits.h"

#include <limits>

namespace quorl {

namespace {

void readSetting(const QProcessEnvironment& environment, const QString& name, qint64* limit,
                 QStringList* problems)
{
    if (!environment.contains(name))
        return;
    const QString text = environment.value(name);
    if (const std::optional<qint64> bytes = parseByteCount(text)) {
        *limit = *bytes;
        return;
    }
    if (problems)
        *problems << name + QStringLiteral(" must be a byte count such as 64M, not \"") + text +
                         QStringLiteral("\"; the default ") + QString::number(*limit) +
                         QStringLiteral(" bytes is used");
}

} // namespace

std::optional<qint64> parseByteCount(const QString& text)
{
    QString digits = text.trimmed().toUpper();
    int shift = 0;
    if (digits.endsWith(u'K'))
        shift = 10;
    else if (digits.endsWith(u'M'))
        shift = 20;
    else if (digits.endsWith(u'G'))
        shift = 30;
    if (shift != 0)
        digits.chop(1);
    bool ok = false;
    const qint64 number = digits.toLongLong(&ok, 10);
    // The maximum is shifted down instead of the number up, so the test itself can't overflow:
    // with G, 8589934591 is the largest number accepted. toLongLong would take a leading plus, so
    // that is refused here.
    if (!ok || number <= 0 || number > (std::numeric_limits<qint64>::max() >> shift) ||
        digits.startsWith(u'+'))
        return std::nullopt;
    // "64M" gives 64 << 20, which is 67108864.
    return number << shift;
}

InputLimits InputLimits::fromEnvironment(const QProcessEnvironment& environment,
                                         QStringList* problems)
{
    InputLimits limits;
    readSetting(environment, QStringLiteral("QUORL_MAX_MARKUP_BYTES"), &limits.markupBytes,
                problems);
    readSetting(environment, QStringLiteral("QUORL_MAX_JSON_BYTES"), &limits.jsonBytes, problems);
    return limits;
}

} // namespace quorl
