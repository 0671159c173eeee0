#pragma once

// The engine's navigation entry points of markup apps: the router of the mounted app (the most
// recently started one drives), its first route's path, the parents of its nested routes, and
// the tick that every navigation moves on, which the editor's preview panel listens to.
//
// navigateTo: "back" pops, else goes to the parent of a nested route, else to the home path; a
// path (a "/" is put before it when missing) of a nested route is pushed over the stack, any
// other replaces it. Nothing it does throws to the caller.
//
// Per engine (an EngineContext slot); engine thread only.

#include "app_builders/declarative_router.h"

#include "async/notifier.h"
#include "base/value.h"

#include "toolkit/foundation/keys.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace quorl {

struct AppNavigation {
    // Nested route path -> the path of the route it is nested in, in insertion order.
    std::vector<std::pair<QString, QString>> stackedOver;
    std::shared_ptr<DeclarativeRouter> activeRouter;
    std::optional<QString> homePath;
    // The repaint boundary around that app's routed content.
    tk::KeyPtr captureBoundaryKey;
    std::shared_ptr<ValueNotifier<std::int64_t>> appNavigationTick =
        std::make_shared<ValueNotifier<std::int64_t>>(0);
    // Opens an address outside the app, by the host's rule (which schemes it hands the desktop);
    // without one, nothing is opened and the refusal is logged.
    std::function<void(const QString& address)> openExternal;

    [[nodiscard]] static AppNavigation& current();
};

void navigateTo(DeclarativeRouter& router, QString path, const Value& extra = {});

// What the debug control server asks of the mounted app: whether one is mounted, and navigation
// of its router (nothing without one).
[[nodiscard]] bool hasActiveRouter();
void navigateActiveRouter(const QString& route);

// The key of `stackedOver` the path matches: an equal key at once, else the first key with as
// many segments whose every segment is a ":" one or equal.
[[nodiscard]] std::optional<QString> matchedNestedPath(const QString& path);

// Logs PUSH, POP, REMOVED and REPLACED lines through the application logger (dropped without
// one) and moves the engine's navigation tick on.
class AppNavigatorObserver final : public AppRouterObserver {
public:
    void didPush(const AppRouteState& route) override;
    void didPop(const AppRouteState& route) override;
    void didRemove(const AppRouteState& route) override;
    void didReplace(const AppRouteState& newRoute, const AppRouteState& oldRoute) override;

    // Routes still animating out after a pop; this router's pages leave at once.
    [[nodiscard]] const std::set<QString>& leaving() const { return m_leaving; }

private:
    void note(const QString& line);
    std::set<QString> m_leaving;
};

} // namespace quorl
