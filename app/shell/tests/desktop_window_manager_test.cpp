// The desktop window manager over the window channel of a real engine host: which calls reach the
// platform, in which order, and what a missing method or a failure does.

#include "async/event_waits.h"
#include "shell/desktop_window_manager.h"

#include "engine_host/engine_host.h"
#include "engine_host/platform_messenger.h"

#include "engine/engine_context.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <mutex>

namespace quorl {
namespace {

// Collects the lines written by the coroutine and by the platform handler while the test polls for
// them. The mutex covers both sides, and lines() hands out a copy so that nobody reads the list
// while it grows.
class WindowCallJournal {
public:
    void add(const QString& line)
    {
        std::lock_guard lock(m_mutex);
        m_lines << line;
    }
    QStringList lines() const
    {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_lines;
};

// Puts the error's kind into the journal line, so a platform error "busy" shows up as "failed
// window.busy".
QString outcome(const Result<void>& result)
{
    return result ? u"ok"_qs : u"failed "_qs + result.error().kind;
}

// Runs the manager's calls strictly one after another, which makes the journal's order meaningful.
// The manager lives in the coroutine's frame and so outlasts each awaited call.
Task<> driveWindowManager(WindowCallJournal* journal)
{
    // This callback belongs to the close step: its line has to come before the platform's
    // closeWindow.
    DesktopProjectWindowManager manager(u"/home/ann/shop"_qs, [journal]() -> Task<> {
        journal->add(u"left the owner"_qs);
        co_return;
    });
    // An empty path succeeds without any platform call, so no "platform" line stands before this
    // outcome.
    auto opening = manager.openProjectWindow(QString());
    const Result<void> openedEmpty = co_await std::move(opening);
    journal->add(u"open empty: "_qs + outcome(openedEmpty));
    auto openingOther = manager.openProjectWindow(u"/home/ann/other"_qs);
    const Result<void> openedOther = co_await std::move(openingOther);
    journal->add(u"open other: "_qs + outcome(openedOther));
    auto maximizing = manager.maximizeCurrentWindow();
    const Result<void> maximized = co_await std::move(maximizing);
    journal->add(u"maximize: "_qs + outcome(maximized));
    auto raising = manager.raiseCurrentWindow();
    const Result<void> raised = co_await std::move(raising);
    journal->add(u"raise: "_qs + outcome(raised));
    auto closing = manager.closeCurrentWindow();
    const Result<void> closed = co_await std::move(closing);
    journal->add(u"close: "_qs + outcome(closed));
    // The test's loop stops at this line, so it must stay the last one written.
    journal->add(u"done"_qs);
}

TEST(DesktopProjectWindowManager, SpeaksTheWindowChannelAndLeavesTheOwnerBeforeClosing)
{
    WindowCallJournal journal;
    EngineHost::Options options;
    // The key is the entry point's name, and startEngine below asks for the same name. The lambda
    // is no coroutine itself; it passes the journal's address on, so the task does not depend on
    // the lambda's captures.
    options.entryPoints[u"window"_qs] = [&journal](EngineStart) {
        return driveWindowManager(&journal);
    };
    options.platformPlugins.push_back(
        {u"window"_qs, [&journal](PlatformPluginRegistrar& registrar) {
             registrar.messenger().setMethodCallHandler(
                 kEditorWindowChannel.toString(),
                 [&journal](const MethodCall& call, MethodReply reply) {
                     // Arguments are written as text if they are a string, in decimal if an
                     // integer, and as "-" otherwise, so a call without arguments reads "platform
                     // raiseWindow -".
                     journal.add(u"platform "_qs + call.method + u" "_qs +
                                 (call.arguments.isString() ? call.arguments.toString()
                                  : call.arguments.isInt() ? QString::number(call.arguments.toInt())
                                                           : u"-"_qs));
                     // Each reply tries another path. The id 42 from createWindow must come back
                     // as the argument of showWindow, a missing raiseWindow still counts as
                     // success, and the error from maximizeWindow must reach the caller as a
                     // failure.
                     if (call.method == u"createWindow")
                         reply.success(std::int64_t(42));
                     else if (call.method == u"raiseWindow")
                         reply.notImplemented();
                     else if (call.method == u"maximizeWindow")
                         reply.error(u"busy"_qs, u"the window is being moved"_qs);
                     else
                         reply.success();
                 });
         }});
    options.exit.watchSignals = false;
    // The test calls requestExit at its end, and this empty function keeps that from ending the
    // test process.
    options.exit.exitProcess = [](int) {};
    options.log = [](LogLevel, QStringView, const QString&) {};
    EngineHost host(std::move(options));
    ASSERT_TRUE(host.startEngine({u"window"_qs, {}, std::nullopt, QString(), nullptr}));
    QDeadlineTimer deadline(10000);
    // The loop gives up after ten seconds, so a call that never returns shows as a journal that
    // stops short rather than as a hang.
    while (!journal.lines().contains(u"done"_qs) && !deadline.hasExpired())
        processEventsOrWait(10);
    EXPECT_EQ(journal.lines(),
              (QStringList{u"open empty: ok"_qs,
                           uR"(platform createWindow {"projectPath":"/home/ann/other"})"_qs,
                           u"platform showWindow 42"_qs, u"open other: ok"_qs,
                           u"platform maximizeWindow -"_qs, u"maximize: failed window.busy"_qs,
                           u"platform raiseWindow -"_qs, u"raise: ok"_qs, u"left the owner"_qs,
                           u"platform closeWindow -"_qs, u"close: ok"_qs, u"done"_qs}));
    // The engines are given time to end while the journal, which their callbacks refer to, is
    // still alive.
    host.requestExit(u"the test is over"_qs);
    QDeadlineTimer ending(10000);
    while (!host.engines().empty() && !ending.hasExpired())
        processEventsOrWait(10);
}

} // namespace
} // namespace quorl
