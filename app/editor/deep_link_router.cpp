/*
 * Turns links, menu entries and launch command lines into one stream of URLs and offers each to
 * the handlers until one accepts. start installs the channel handler, then fetches the links and
 * after them the command lines that were waiting; live calls come in through onCall. Both routes
 * end in dispatch, command lines after conversion to a link. Handlers must be added before start,
 * or waiting links find nobody to take them.
 */
#include "editor/deep_link_router.h"

#include "common/app_logger.h"
#include "editor_core/editor_link_command.h"
#include "editor_core/launch_arguments.h"
#include "editor_core/project_window_manager.h"
#include "engine_host/method_call.h"
#include "engine_host/method_channel.h"

namespace quorl {

namespace {

LogFacade routerLog()
{
    return LogFacade(QStringLiteral("DeepLinkRouter"));
}

// The texts of a pending list; anything else in it is skipped.
QStringList textsOf(const Value& value)
{
    QStringList texts;
    if (!value.isList())
        return texts;
    for (const Value& item : *value.toList())
        if (item.isString())
            texts << item.toString();
    return texts;
}

// A single text is parsed as a whole command line, a list as separate arguments with its non-text
// items dropped. Other values carry no command.
std::optional<EditorLinkCommand> commandOfCommandLine(const Value& commandLine)
{
    if (commandLine.isString())
        return editorCommandFromCommandLine(commandLine.toString());
    if (commandLine.isList())
        return editorCommandFromArgs(textsOf(commandLine));
    return std::nullopt;
}

QString describeCommandLine(const Value& commandLine)
{
    if (commandLine.isList())
        return textsOf(commandLine).join(u' ');
    return commandLine.isString() ? commandLine.toString() : QString();
}

} // namespace

DeepLinkRouter::DeepLinkRouter() = default;

// The channel's handler checks that the router is alive; the engine's channels end with it.
DeepLinkRouter::~DeepLinkRouter() = default;

void DeepLinkRouter::addHandler(Handler handler)
{
    m_handlers.push_back(std::move(handler));
}

Task<Result<void>> DeepLinkRouter::start()
{
    const MethodChannel channel(kEditorWindowChannel.toString());
    const LifetimeWatch watch = m_lifetime.watch();
    m_started = true;
    // Installed before the waiting lists are requested, so a call that arrives during the awaits
    // below is served. The reply is success whether or not a handler took the link.
    channel.setMethodCallHandler([this, watch](const MethodCall& call, MethodReply reply) {
        if (watch.alive())
            onCall(call);
        reply.success();
    });

    auto askingLinks = channel.invokeMethod(QStringLiteral("pendingDeepLinks"));
    const MethodResponse links = co_await std::move(askingLinks);
    // The router may have been destroyed during the wait, so this comes before any use of its
    // members.
    if (!watch.alive())
        co_return Result<void>();
    // A missing or failed list is logged and the sequence goes on, so trouble with links does not
    // hold back the launch arguments.
    if (links.isNotImplemented())
        routerLog().info(u"deep links unavailable on this platform");
    else if (links.isError())
        routerLog().warning(QString(u"deep links: " + links.error().message));
    else
        for (const QString& link : textsOf(links.value()))
            dispatch(link, LinkDelivery::everyWindow);

    auto askingArgs = channel.invokeMethod(QStringLiteral("pendingLaunchArgs"));
    const MethodResponse args = co_await std::move(askingArgs);
    if (!watch.alive())
        co_return Result<void>();
    if (args.isNotImplemented())
        routerLog().info(u"launch args unavailable on this platform");
    else if (args.isError())
        routerLog().warning(QString(u"launch args: " + args.error().message));
    else if (args.value().isList())
        for (const Value& commandLine : *args.value().toList())
            dispatchCommandLine(commandLine);
    co_return Result<void>();
}

void DeepLinkRouter::onCall(const MethodCall& call)
{
    // Comes before the text check below, which would turn away an argument list.
    if (call.method == u"launchArgs") {
        if (call.arguments.isString() || call.arguments.isList())
            dispatchCommandLine(call.arguments);
        return;
    }
    if (!call.arguments.isString())
        return;
    if (call.method == u"deepLink")
        dispatch(call.arguments.toString(), LinkDelivery::everyWindow);
    else if (call.method == u"menuLink")
        dispatch(call.arguments.toString(), LinkDelivery::thisWindow);
}

void DeepLinkRouter::dispatch(const QString& link, LinkDelivery delivery)
{
    const QString text = link.trimmed();
    if (text.isEmpty())
        return;
    // Strict parsing rejects malformed text instead of repairing it. "open?path=x" has no scheme
    // and is dropped; which schemes count is left to the handlers.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return;
    routerLog().info(QString(u"deep link: " + url.toString()));
    // A copy: a handler may add handlers while it runs.
    const std::vector<Handler> handlers = m_handlers;
    for (const Handler& handler : handlers)
        if (handler(url, delivery))
            return;
    routerLog().info(QString(u"nobody took " + url.toString()));
}

void DeepLinkRouter::dispatchCommandLine(const Value& commandLine)
{
    const std::optional<EditorLinkCommand> command = commandOfCommandLine(commandLine);
    if (!command) {
        routerLog().info(
            QString(u"launch args carried no command: " + describeCommandLine(commandLine)));
        return;
    }
    // Full encoding keeps spaces and other special characters in a path valid for the strict parse
    // in dispatch. The command is meant for this window, so no other has to claim it.
    dispatch(editorCommandLink(*command).toString(QUrl::FullyEncoded), LinkDelivery::thisWindow);
}

} // namespace quorl
