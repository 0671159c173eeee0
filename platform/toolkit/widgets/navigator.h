#pragma once

// The navigator: a stack of routes shown in its own overlay. Pushing a route adds its overlay
// entries above the current route's; popping hands the route a result, which whoever pushed it
// awaits:
//
//   auto pushed = Navigator::of(context)->push(std::make_shared<PageRoute>(...));
//   quorl::Value answer = co_await std::move(pushed);   // the value given to pop(); null when
//                                                        // the route was removed otherwise
//
// Popping may be refused: maybePop() asks the top route first (its PopScopes), and does not pop
// the first route (it reports that the pop should bubble to the host instead). A popped route
// stays on screen for its exit animation and is disposed after it.
//
// Routes are shared objects; the navigator owns them from push until they are finalised. Used on
// the engine's thread only.

#include "toolkit/widgets/overlay.h"
#include "toolkit/widgets/ticker_provider.h"

#include "async/lifetime.h"
#include "async/notifier.h"
#include "async/task.h"
#include "base/value.h"

#include <QString>

#include <coroutine>
#include <functional>
#include <memory>
#include <vector>

namespace tk {

class HeroController;
class NavigatorState;

struct RouteSettings {
    QString name{};
    quorl::Value arguments{};
};

// The shared end of a route: its result once it is popped or removed.
struct RouteResultState {
    bool done = false;
    quorl::Value value{};
    std::coroutine_handle<> waiter{};
    // For code that only needs to hear of the result: unlike an awaiting coroutine, it goes
    // with the route when the route is dropped without a result.
    std::function<void(const quorl::Value&)> listener{};
};

// An awaitable for a route's result; the awaiting coroutine resumes in a microtask after the
// route completes. Dropping it (or destroying the coroutine awaiting it) just stops listening.
class RouteFuture {
public:
    explicit RouteFuture(std::shared_ptr<RouteResultState> state)
        : m_state(std::move(state))
    {}
    RouteFuture(RouteFuture&& other) noexcept
        : m_state(std::move(other.m_state))
        , m_handle(std::exchange(other.m_handle, {}))
    {}
    RouteFuture& operator=(RouteFuture&&) = delete;
    ~RouteFuture();

    bool isCompleted() const { return m_state && m_state->done; }
    // The result once completed (null before).
    quorl::Value result() const { return m_state ? m_state->value : quorl::Value(); }

    bool await_ready() const noexcept { return !m_state || m_state->done; }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        m_state->waiter = waiting;
        m_handle = waiting;
    }
    quorl::Value await_resume() const { return result(); }
    // Calls `listener` in a microtask once the route completes (at once in one if it has).
    void whenCompleted(std::function<void(const quorl::Value&)> listener);

private:
    std::shared_ptr<RouteResultState> m_state;
    std::coroutine_handle<> m_handle{};
};

// The result as a task, for code that keeps or chains tasks rather than awaiting at once.
[[nodiscard]] quorl::Task<quorl::Value> routeResult(RouteFuture future);

enum class RoutePopDisposition { pop, doNotPop, bubble };

class Route {
public:
    explicit Route(RouteSettings settings = {});
    virtual ~Route();
    Route(const Route&) = delete;
    Route& operator=(const Route&) = delete;

    const RouteSettings& settings() const { return m_settings; }
    NavigatorState* navigator() const { return m_navigator; }
    const std::vector<OverlayEntryPtr>& overlayEntries() const { return m_entries; }
    // On the navigator's stack (not popped or removed).
    bool isActive() const;
    bool isCurrent() const;
    bool isFirst() const;
    // The result, when it comes.
    [[nodiscard]] RouteFuture popped() const { return RouteFuture(m_result); }

    // Lifecycle, driven by the navigator
    // Creates the overlay entries.
    virtual void install();
    // Pushed on top (animated).
    virtual void didPush() {}
    // Part of the navigator from its start, or a replacement: shown at once.
    virtual void didAdd() {}
    // Asked to pop with `result`; returning false refuses. A route that returns true calls
    // finalizeRoute() when it is gone from the screen (at once by default).
    virtual bool didPop(const quorl::Value& result);
    // Whether a pop asked for by the user (back, Escape, a barrier) may happen.
    virtual RoutePopDisposition popDisposition() const;
    // The route above this one was popped: this one is current again.
    virtual void didPopNext() {}
    // After a pop was asked for: `didPop` says whether it happened.
    virtual void onPopInvoked(bool didPop) { (void)didPop; }
    // The navigator is done with it.
    virtual void dispose();

protected:
    virtual std::vector<OverlayEntryPtr> createOverlayEntries() = 0;
    // The result; later calls keep the first.
    void complete(const quorl::Value& result);
    void finalizeRoute();
    const quorl::LifetimeToken& lifetime() const { return m_lifetime; }

private:
    friend class NavigatorState;
    RouteSettings m_settings;
    NavigatorState* m_navigator = nullptr;
    std::vector<OverlayEntryPtr> m_entries;
    std::shared_ptr<RouteResultState> m_result = std::make_shared<RouteResultState>();
    quorl::LifetimeToken m_lifetime;
};

using RoutePtr = std::shared_ptr<Route>;

class Navigator final : public StatefulView {
public:
    struct Props {
        KeyPtr key{};
        // Shown from the start, the last on top.
        std::vector<RoutePtr> initialRoutes{};
    };
    TK_VIEW_CLASS(Navigator)
    TK_VIEW_FACTORY(Navigator)
    explicit Navigator(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<StateBase> createState() const override;

    // The nearest navigator above `context` (the farthest with `root`), or null.
    static NavigatorState* maybeOf(BuildContext& context, bool root = false);

private:
    Props m_props;
};

class NavigatorState final : public AnimatedState<Navigator> {
public:
    NavigatorState();
    ~NavigatorState() override;

    // Stack operations
    [[nodiscard]] RouteFuture push(RoutePtr route);
    // Pops the top route with `result`, unless it is the only one or it refuses.
    void pop(const quorl::Value& result = {});
    // Pops as the user asked: respects PopScope and never pops the first route. Returns whether
    // the request was handled here (popped, or refused by the route).
    bool maybePop(const quorl::Value& result = {});
    bool canPop() const { return m_history.size() > 1; }
    // Pushes `route` and removes the current route, which completes with `result`.
    [[nodiscard]] RouteFuture pushReplacement(RoutePtr route, const quorl::Value& result = {});
    // Puts `newRoute` in the place of `oldRoute` without animation; the old one completes null.
    void replace(const RoutePtr& oldRoute, RoutePtr newRoute);
    // Takes `route` out without animation; it completes null.
    void removeRoute(const RoutePtr& route);
    void popUntil(const std::function<bool(const Route&)>& predicate);

    const std::vector<RoutePtr>& routes() const { return m_history; }
    // Popped routes still running their exit animation, oldest first.
    const std::vector<RoutePtr>& leaving() const { return m_leaving; }
    // Told after every change of the stack: a push, pop, replacement or removal, and when a
    // leaving route is gone.
    quorl::ChangeNotifier& changes() { return m_changes; }
    OverlayState* overlay() const;

    void initState() override;
    void dispose() override;
    ViewPtr build(BuildContext& context) override;

private:
    friend class Route;
    void finalize(Route& route);
    void insertEntries(Route& route, const Route* above);
    void removeEntries(Route& route);

    std::vector<RoutePtr> m_history;
    // Popped routes still on screen.
    std::vector<RoutePtr> m_leaving;
    KeyPtr m_overlayKey;
    std::vector<OverlayEntryPtr> m_initialEntries;
    std::unique_ptr<HeroController> m_heroes;
    quorl::ChangeNotifier m_changes;
};

} // namespace tk
