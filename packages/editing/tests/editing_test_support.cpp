/*
 * Implements the fakes that stand in for the window, so that frames, file writes and key input
 * happen only when a test asks. The scheduler parks callbacks and suspended coroutines until
 * runFrame releases them, the panel logs calls while changing its in-memory files, and the input
 * target records keys or fails on request. The engine fixture collects log lines for the tests to
 * read.
 */
#include "editing_test_support.h"

#include "async/task.h"

namespace quorl::testing {

void FakeFrameScheduler::addPostFrameCallback(std::function<void()> callback)
{
    m_postFrame.push_back(std::move(callback));
}

namespace {

// Always suspends and leaves its handle in the scheduler's list; only runFrame resumes it, after
// the post-frame callbacks.
struct EndOfFrameAwaiter {
    std::vector<std::coroutine_handle<>>& waiters;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) { waiters.push_back(waiting); }
    void await_resume() const noexcept {}
};

} // namespace

Task<> FakeFrameScheduler::endOfFrame()
{
    EndOfFrameAwaiter frameEnd{m_endOfFrameWaiters};
    co_await std::move(frameEnd);
}

void FakeFrameScheduler::runFrame(const std::function<void()>& duringFrame)
{
    m_inFrame = true;
    if (duringFrame)
        duringFrame();
    m_inFrame = false;
    // Taking the list out first lets a callback add another without disturbing this loop; the new
    // one waits for the next frame. The waiters below are handled the same way.
    std::vector<std::function<void()>> callbacks = std::move(m_postFrame);
    m_postFrame.clear();
    for (const auto& callback : callbacks)
        callback();
    std::vector<std::coroutine_handle<>> waiters = std::move(m_endOfFrameWaiters);
    m_endOfFrameWaiters.clear();
    for (std::coroutine_handle<> waiter : waiters)
        waiter.resume();
}

Task<std::optional<QString>> FakePreviewPanel::baseContent(QString path)
{
    calls << QStringLiteral("read ") + path;
    if (!files.contains(path))
        co_return std::nullopt;
    co_return files.value(path);
}

Task<Result<void>> FakePreviewPanel::writeFile(QString path, QString text)
{
    // Suspends until the test advances the clock, so neither the log nor the file changes before
    // then.
    if (writeDelayMillis > 0) {
        auto writing = delay(Duration::fromMilliseconds(writeDelayMillis));
        co_await std::move(writing);
    }
    if (failWrites) {
        calls << QStringLiteral("write failed ") + path;
        co_return fail(QStringLiteral("fs.write"), QStringLiteral("disk full"));
    }
    calls << QStringLiteral("write ") + path;
    files.insert(path, text);
    co_return Result<void>();
}

void FakePreviewPanel::refreshAfterWrite(const std::optional<QString>& artboardId,
                                         const QString& path, bool fromHistory, const QString&)
{
    calls << QStringLiteral("refresh ") + artboardId.value_or(QStringLiteral("-")) + u' ' + path +
                 (fromHistory ? QStringLiteral(" history") : QString());
    transient.reset();
}

void FakePreviewPanel::previewTransient(const std::optional<QString>& artboardId,
                                        const QString& path, const QString& text)
{
    calls << QStringLiteral("transient ") + artboardId.value_or(QStringLiteral("-")) + u' ' + path;
    transient = text;
}

void FakePreviewPanel::clearTransient(const std::optional<QString>& artboardId)
{
    calls << QStringLiteral("clear ") + artboardId.value_or(QStringLiteral("-"));
    transient.reset();
}

Result<void> FakeInputTarget::dispatchKey(const SyntheticKeyEvent& event)
{
    if (keyFailure)
        return fail(QStringLiteral("key"), *keyFailure);
    keys.push_back(event);
    return {};
}

EngineTest::EngineTest()
{
    // Runs after the members are built, so the engine's scope is already entered and logLines
    // exists when the first line arrives.
    initializeAppLogger({true, [this](LogLevel, const QString& line) { logLines << line; }});
}

} // namespace quorl::testing
