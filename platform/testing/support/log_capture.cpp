#include "testing/support/log_capture.h"

#include "base/env_switch.h"

#include <gtest/gtest.h>

#include <mutex>

namespace quorl::testing {

namespace {

// The sink is a plain function, so it finds the capture through this pointer. One mutex guards
// the pointer and the capture's lines: a thread that loaded the sink just before the capture
// ended then finds no capture instead of a destroyed one.
std::mutex g_mutex;
LogCapture* g_current = nullptr;

} // namespace

LogCapture::LogCapture(QString tag, LogLevel lowest)
    : m_tag(std::move(tag))
    , m_lowest(lowest)
    , m_echo(envSwitch("QUORL_TEST_LOG"))
{
    {
        const std::lock_guard lock(g_mutex);
        // A second capture would take the sink from the first, which would then miss its lines.
        if (g_current)
            ADD_FAILURE() << "a LogCapture while another one lives: the log sink is process-wide";
        g_current = this;
    }
    m_previousSink = setLogSink(&capture);
}

LogCapture::~LogCapture()
{
    setLogSink(m_previousSink);
    const std::lock_guard lock(g_mutex);
    g_current = nullptr;
}

QStringList LogCapture::lines() const
{
    const std::lock_guard lock(g_mutex);
    QStringList lines;
    lines.reserve(qsizetype(m_lines.size()));
    for (const Line& line : m_lines)
        lines << u"["_qs + line.tag + u"] "_qs + line.message;
    return lines;
}

QStringList LogCapture::messages() const
{
    const std::lock_guard lock(g_mutex);
    QStringList messages;
    messages.reserve(qsizetype(m_lines.size()));
    for (const Line& line : m_lines)
        messages << line.message;
    return messages;
}

void LogCapture::clear()
{
    const std::lock_guard lock(g_mutex);
    m_lines.clear();
}

void LogCapture::capture(LogLevel level, QStringView tag, QStringView message)
{
    const std::lock_guard lock(g_mutex);
    LogCapture* const current = g_current;
    if (!current || level < current->m_lowest ||
        (!current->m_tag.isEmpty() && tag != current->m_tag))
        return;
    current->m_lines.push_back({tag.toString(), message.toString()});
    if (current->m_echo)
        writeLogEventToStandardError(level, tag, message);
}

} // namespace quorl::testing
