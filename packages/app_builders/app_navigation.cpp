/*
 * Turns a navigation string into a call on a router, with the shared AppNavigation slot supplying
 * the nested routes and the home path. The nested routes are consulted both on the way forward and
 * on the way back, and nothing matches until a mounted app has filled them in. An observer
 * attached to the router logs its moves and raises a shared counter.
 */
#include "app_builders/app_navigation.h"

#include "common/app_logger.h"
#include "engine/engine_context.h"

#include <QStringList>

namespace quorl {

namespace {

QString quoted(const AppRouteState& route)
{
    return u'"' + route.name() + u'"';
}

} // namespace

AppNavigation& AppNavigation::current()
{
    return EngineContext::require().slot<AppNavigation>();
}

std::optional<QString> matchedNestedPath(const QString& path)
{
    const auto& stackedOver = AppNavigation::current().stackedOver;
    // A whole pass for equal keys comes first, so "/orders/new" finds its own entry even when
    // "/orders/:id" was added earlier.
    for (const auto& [key, parent] : stackedOver)
        if (key == path)
            return key;
    const QStringList have = path.split(u'/');
    for (const auto& [key, parent] : stackedOver) {
        const QStringList want = key.split(u'/');
        if (want.size() != have.size())
            continue;
        bool matches = true;
        for (qsizetype i = 0; i < want.size() && matches; ++i)
            matches = want[i].startsWith(u':') || want[i] == have[i];
        if (matches)
            return key;
    }
    return std::nullopt;
}

void navigateTo(DeclarativeRouter& router, QString path, const Value& extra)
{
    try {
        AppNavigation& navigation = AppNavigation::current();
        if (path == u"back") {
            if (router.canPop()) {
                router.pop();
                return;
            }
            std::optional<QString> parent;
            // With "/orders/:id" nested in "/orders" and "/orders/7" as the only entry on the
            // stack, "back" goes to "/orders".
            if (const std::optional<QString> nested = matchedNestedPath(router.current().path))
                for (const auto& [key, over] : navigation.stackedOver)
                    if (key == *nested)
                        parent = over;
            if (!parent)
                parent = navigation.homePath;
            if (parent)
                router.go(*parent);
            return;
        }
        if (!path.startsWith(u'/'))
            path.prepend(u'/');
        // The query is cut for the match alone: "orders/7?tab=2" is looked up as "/orders/7",
        // while the router gets "/orders/7?tab=2".
        if (matchedNestedPath(path.section(u'?', 0, 0)))
            router.push(path, extra);
        else
            router.go(path, extra);
    } catch (...) {
        // Navigation never fails its caller: a location it cannot reach shows the error view.
    }
}

bool hasActiveRouter()
{
    return AppNavigation::current().activeRouter != nullptr;
}

void navigateActiveRouter(const QString& route)
{
    // Held for the call: navigating may unmount the app that owns the router.
    if (const std::shared_ptr<DeclarativeRouter> router = AppNavigation::current().activeRouter)
        navigateTo(*router, route);
}

void AppNavigatorObserver::didPush(const AppRouteState& route)
{
    note(u"PUSH "_qs + quoted(route));
}

void AppNavigatorObserver::didPop(const AppRouteState& route)
{
    note(u"POP "_qs + quoted(route));
}

void AppNavigatorObserver::didRemove(const AppRouteState& route)
{
    note(u"REMOVED "_qs + quoted(route));
}

void AppNavigatorObserver::didReplace(const AppRouteState& newRoute, const AppRouteState& oldRoute)
{
    note(u"REPLACED "_qs + quoted(oldRoute) + u" with "_qs + quoted(newRoute));
}

void AppNavigatorObserver::note(const QString& line)
{
    if (appLogger())
        LogFacade::forObject(*this).info(line);
    // The tick moves even when no logger is set. One go() over a stack of three entries moves it
    // three times, for two removals and one replacement.
    const auto& tick = AppNavigation::current().appNavigationTick;
    tick->setValue(tick->value() + 1);
}

} // namespace quorl
