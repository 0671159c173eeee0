#pragma once

// How links reach an editor window from outside: a "quorl:" link sent to every window, an entry
// of the window's menu, and the command line of a second launch of the application. All three
// arrive on the window channel "quorl_editor_plugin/window" ("deepLink", "menuLink",
// "launchArgs"); the router hands each link to its handlers in registration order until one takes
// it. A second launch's command line is turned into its command's canonical link first.
//
// One per window, owned by the editor plug-in; started once, after its handlers are registered.
// Engine thread only.

#include "async/lifetime.h"
#include "async/task.h"
#include "base/result.h"
#include "base/value.h"

#include <QUrl>

#include <functional>
#include <vector>

namespace quorl {

struct MethodCall;

// Whom a link was sent to: every window (so that one of them must claim it) or this one.
enum class LinkDelivery { everyWindow, thisWindow };

class DeepLinkRouter {
public:
    // Answers whether it took the link.
    using Handler = std::function<bool(const QUrl& link, LinkDelivery delivery)>;

    DeepLinkRouter();
    ~DeepLinkRouter();
    DeepLinkRouter(const DeepLinkRouter&) = delete;
    DeepLinkRouter& operator=(const DeepLinkRouter&) = delete;

    void addHandler(Handler handler);

    // Serves the window channel and dispatches the links and command lines that waited for this
    // window. A window plug-in without those lists is logged and no failure.
    [[nodiscard]] Task<Result<void>> start();
    [[nodiscard]] bool started() const { return m_started; }

    // The channel's calls (only a text argument counts; "launchArgs" also takes the argument
    // list of a second launch, without the program).
    void onCall(const MethodCall& call);
    // Drops empty texts and texts that are not links with a scheme, silently.
    void dispatch(const QString& link, LinkDelivery delivery);
    // A Windows command line (program first) or an argument list (without the program).
    void dispatchCommandLine(const Value& commandLine);

private:
    std::vector<Handler> m_handlers;
    bool m_started = false;
    LifetimeToken m_lifetime;
};

} // namespace quorl
