#pragma once

// An awaitable that resumes once a QProcess has finished (at once when it is not running). The
// resumption is queued on the process's thread, so the awaiting coroutine continues on the
// engine's loop, after the finished signal's other receivers.
//
//   ProcessFinished finished(process);
//   co_await finished;
//
// The process must outlive the wait.

#include <QMetaObject>
#include <QObject>
#include <QProcess>

#include <coroutine>
#include <memory>

namespace quorl {

class ProcessFinished {
public:
    explicit ProcessFinished(QProcess* process)
        : m_process(process)
    {}
    bool await_ready() const { return m_process->state() == QProcess::NotRunning; }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(
            m_process, &QProcess::finished, m_process,
            [waiting, connection](int, QProcess::ExitStatus) {
                QObject::disconnect(*connection);
                waiting.resume();
            },
            Qt::QueuedConnection);
    }
    void await_resume() const noexcept {}

private:
    QProcess* m_process;
};

} // namespace quorl
