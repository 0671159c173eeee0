#pragma once

// Collects the log lines that reach the process-wide log sink while it lives, so that a test can
// check what the code under it logged. It takes the sink in its constructor and gives the previous
// one back in its destructor, so only one capture may live at a time. Lines may be logged on any
// thread. With QUORL_TEST_LOG set (read like every environment switch) each captured line is also
// written to standard error, to read a failing test's story.

#include "base/log_sink.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace quorl::testing {

class LogCapture {
public:
    // Captures the lines of `tag` (of every tag when it is empty) logged at `lowest` or above.
    explicit LogCapture(QString tag = {}, LogLevel lowest = LogLevel::Debug);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Each captured line as "[tag] message", in the order logged.
    [[nodiscard]] QStringList lines() const;
    // The captured messages alone, in the order logged.
    [[nodiscard]] QStringList messages() const;
    // Forgets the lines captured so far.
    void clear();

private:
    struct Line {
        QString tag;
        QString message;
    };

    static void capture(LogLevel level, QStringView tag, QStringView message);

    const QString m_tag;
    const LogLevel m_lowest;
    const bool m_echo;
    LogSink m_previousSink = nullptr;
    std::vector<Line> m_lines; // guarded by the mutex in log_capture.cpp
};

} // namespace quorl::testing
