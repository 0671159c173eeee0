/*
 * Opens and controls editor windows by awaiting calls on the platform's window channel. The
 * methods go through invokeNative, which turns an error response into a failed Result;
 * sendToWindow then drops the answer's value, whereas openWindow needs it, since the id from the
 * first call is the argument of the second.
 */
#include "shell/desktop_window_manager.h"

#include "shell/window_project.h"

#include "engine_host/method_channel.h"

namespace quorl {

namespace {

// Sends `method` on the window channel; "not implemented" is no failure.
Task<Result<Value>> invokeNative(QString method, Value arguments = {})
{
    const MethodChannel channel(kEditorWindowChannel.toString());
    auto calling = channel.invokeMethod(method, std::move(arguments));
    const MethodResponse response = co_await std::move(calling);
    // The kind of the failure is the platform's code behind "window.", and the method's name leads
    // the message, so callers can tell which step failed.
    if (response.isError())
        co_return fail(QStringLiteral("window.") + response.error().code,
                       method + u": " + response.error().message);
    co_return response.value();
}

Task<Result<void>> sendToWindow(QString method)
{
    auto sending = invokeNative(std::move(method));
    const Result<Value> sent = co_await std::move(sending);
    if (!sent)
        co_return tl::unexpected(sent.error());
    co_return Result<void>();
}

// Lets a plain function that returns a task, such as openProjectWindow, finish early without being
// a coroutine itself.
Task<Result<void>> completedWithoutWindow()
{
    co_return Result<void>();
}

} // namespace

Task<Result<void>> DesktopProjectWindowManager::openWindow(QString windowArgument)
{
    auto creating = invokeNative(QStringLiteral("createWindow"), windowArgument);
    const Result<Value> created = co_await std::move(creating);
    if (!created)
        co_return tl::unexpected(created.error());
    // A window plug-in without windows answers nothing: there is no window to show.
    if (created->isNull())
        co_return Result<void>();
    // The new window is hidden until this call, so creating without showing would leave nothing on
    // the screen.
    auto showing = invokeNative(QStringLiteral("showWindow"), *created);
    const Result<Value> shown = co_await std::move(showing);
    if (!shown)
        co_return tl::unexpected(shown.error());
    co_return Result<void>();
}

Task<Result<void>> DesktopProjectWindowManager::openProjectWindow(QString path)
{
    if (path.isEmpty())
        return completedWithoutWindow();
    return openWindow(windowArgumentFor(path));
}

Task<Result<void>> DesktopProjectWindowManager::openNewWindow()
{
    return openWindow(QString());
}

Task<Result<void>> DesktopProjectWindowManager::raiseCurrentWindow()
{
    return sendToWindow(QStringLiteral("raiseWindow"));
}

Task<Result<void>> DesktopProjectWindowManager::maximizeCurrentWindow()
{
    return sendToWindow(QStringLiteral("maximizeWindow"));
}

Task<Result<void>> DesktopProjectWindowManager::closeCurrentWindow()
{
    // The leave is awaited to its end before the close is sent, because closing may end the engine
    // this coroutine runs on. It yields no result, so nothing it reports can stop the close. The
    // callable lives in the manager, which must therefore stay alive until the leave has finished.
    if (m_leaveOwner) {
        auto leaving = m_leaveOwner();
        co_await std::move(leaving);
    }
    auto closing = sendToWindow(QStringLiteral("closeWindow"));
    Result<void> closed = co_await std::move(closing);
    co_return closed;
}

} // namespace quorl
