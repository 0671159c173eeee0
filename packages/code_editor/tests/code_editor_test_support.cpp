/*
 * Runs the code editor's tasks on fake time and puts delays and a record in front of an in-memory
 * file system. The run loop alternates due clock work with the thread's Qt events, so a task
 * resumed by either goes on until the caller's condition holds.
 */
#include "code_editor_test_support.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace quorl::code_editor_test {

CodeEditorEngineTest::CodeEditorEngineTest()
{
    initializeAppLogger({true, [this](LogLevel, const QString& line) { logLines << line; }});
}

void runCodeEditorUntil(FakeClock& clock, const std::function<bool()>& done)
{
    clock.flush();
    const QDeadlineTimer deadline(10000);
    // The limit counts real time, because nothing here moves the fake clock: a task that waits for
    // a later fake time leaves the loop only through this deadline.
    while (!done() && !deadline.hasExpired()) {
        QThread::msleep(1);
        QCoreApplication::processEvents();
        clock.flush();
    }
}

} // namespace quorl::code_editor_test

namespace quorl::code_editor_test {

Task<Result<QString>> RecordingFileSystem::readFile(QString path)
{
    // Noted before the wait, so a read still under way is already in `reads`.
    reads << path;
    if (readTime > Duration{}) {
        auto waiting = delay(readTime);
        co_await std::move(waiting);
    }
    auto reading = memory.readFile(std::move(path));
    co_return co_await std::move(reading);
}

Task<Result<QString>> RecordingFileSystem::readFileUpTo(QString path, qint64 maxBytes)
{
    reads << path;
    if (readTime > Duration{}) {
        auto waiting = delay(readTime);
        co_await std::move(waiting);
    }
    auto reading = memory.readFileUpTo(std::move(path), maxBytes);
    co_return co_await std::move(reading);
}

Task<Result<void>> RecordingFileSystem::writeFile(QString root, QString path, QString text)
{
    ++writesStarted;
    if (writeTime > Duration{}) {
        auto waiting = delay(writeTime);
        co_await std::move(waiting);
    }
    auto writing = memory.writeFile(std::move(root), std::move(path), std::move(text));
    co_return co_await std::move(writing);
}

} // namespace quorl::code_editor_test
