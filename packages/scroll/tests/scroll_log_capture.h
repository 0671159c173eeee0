#pragma once

// Collects the log lines of one tag ("SCROLL", "ANIM") while it lives. With QUORL_TEST_LOG set
// they are also written to standard error, to read a failing test's story.

#include "base/log_sink.h"

#include <QStringList>

namespace quorl {

class ScrollLogCapture {
public:
    explicit ScrollLogCapture(QString tag)
        : m_tag(std::move(tag))
    {
        s_current = this;
        m_previous = setLogSink(&capture);
    }
    ~ScrollLogCapture()
    {
        setLogSink(m_previous);
        s_current = nullptr;
    }
    ScrollLogCapture(const ScrollLogCapture&) = delete;
    ScrollLogCapture& operator=(const ScrollLogCapture&) = delete;

    QStringList lines;

private:
    static void capture(LogLevel, QStringView tag, QStringView message)
    {
        if (!s_current || tag != s_current->m_tag)
            return;
        s_current->lines.append(message.toString());
        if (qEnvironmentVariableIsSet("QUORL_TEST_LOG"))
            writeLogEventToStandardError(LogLevel::Debug, tag, message);
    }

    static inline ScrollLogCapture* s_current = nullptr;
    QString m_tag;
    LogSink m_previous = nullptr;
};

} // namespace quorl
