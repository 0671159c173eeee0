/*
 * Routes each log event through one process-wide atomic function pointer, with standard error as
 * the fallback while it is null.
 */
#include "base/log_sink.h"

#include <QString>

#include <atomic>
#include <cstdio>

namespace quorl {

namespace {

std::atomic<LogSink> g_sink{nullptr};

} // namespace

LogSink setLogSink(LogSink sink)
{
    return g_sink.exchange(sink);
}

void logEvent(LogLevel level, QStringView tag, QStringView message)
{
    // Loaded once, so the null test and the call see the same pointer even if another thread swaps
    // it.
    const LogSink sink = g_sink.load();
    (sink ? sink : writeLogEventToStandardError)(level, tag, message);
}

void writeLogEventToStandardError(LogLevel, QStringView tag, QStringView message)
{
    QString line;
    // The 3 covers both brackets and the space.
    line.reserve(tag.size() + message.size() + 3);
    line.append(u'[').append(tag).append(u"] ").append(message);
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
}

} // namespace quorl
