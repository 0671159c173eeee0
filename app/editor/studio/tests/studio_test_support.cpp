/*
 * Lets a test step a fake clock and the thread's Qt events in turn until a condition holds, and
 * holds post-frame callbacks back until the test runs a frame.
 */
#include "studio_test_support.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace quorl::studio_test {

EngineTest::EngineTest()
{
    initializeAppLogger({true, [this](LogLevel, const QString& line) { logLines << line; }});
}

void runUntil(FakeClock& clock, const std::function<bool()>& done)
{
    clock.flush();
    const QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired()) {
        QThread::msleep(1);
        QCoreApplication::processEvents();
        clock.flush();
    }
}

void FakeFrames::addPostFrameCallback(std::function<void()> callback)
{
    m_callbacks.push_back(std::move(callback));
}

Task<> FakeFrames::endOfFrame()
{
    co_return;
}

void FakeFrames::runFrame()
{
    // The list is moved out first, so a callback that adds another one queues it for the next
    // frame instead of growing the vector being walked.
    std::vector<std::function<void()>> callbacks = std::move(m_callbacks);
    m_callbacks.clear();
    for (const std::function<void()>& callback : callbacks)
        callback();
}

} // namespace quorl::studio_test
