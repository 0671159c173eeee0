#pragma once

// Collects the "[chat]" log lines while it lives (the log sink is process-wide, so one at a time).

#include "base/log_sink.h"

#include <QStringList>

namespace quorl::chat_test {

class ChatLogCapture {
public:
    ChatLogCapture()
    {
        lines().clear();
        m_previous = setLogSink(&capture);
    }
    ~ChatLogCapture() { setLogSink(m_previous); }
    ChatLogCapture(const ChatLogCapture&) = delete;
    ChatLogCapture& operator=(const ChatLogCapture&) = delete;

    // Each line as "[chat] " + message.
    static QStringList& lines()
    {
        static QStringList collected;
        return collected;
    }

private:
    static void capture(LogLevel, QStringView tag, QStringView message)
    {
        if (tag == u"chat")
            lines() << u"[chat] "_qs + message.toString();
    }

    LogSink m_previous = nullptr;
};

} // namespace quorl::chat_test
