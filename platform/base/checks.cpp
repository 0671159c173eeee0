#include "base/checks.h"

#include "base/log_sink.h"

#include <QString>

#include <cstdio>
#include <cstdlib>

namespace quorl::checks {

namespace {

// "message (condition failed at file:line)"
QString describeFailure(const char* condition, QStringView message, const char* file, int line)
{
    QString text = message.toString();
    text += QStringLiteral(" (") + QString::fromUtf8(condition) + QStringLiteral(" failed at ") +
            QString::fromUtf8(file) + u':' + QString::number(line) + u')';
    return text;
}

} // namespace

bool softCheckFailed(const char* condition, QStringView message, const char* file, int line)
{
    logEvent(LogLevel::Error, u"check", describeFailure(condition, message, file, line));
    return false;
}

void hardCheckFailed(const char* condition, QStringView message, const char* file, int line)
{
    // Not through the log sink: the process ends here, and the line must reach the terminal
    // whatever the application's logger filters.
    writeLogEventToStandardError(LogLevel::Error, u"check",
                                 describeFailure(condition, message, file, line));
    std::fflush(stderr);
    std::abort();
}

} // namespace quorl::checks
