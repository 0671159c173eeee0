#pragma once

// The declarative router of markup apps: a list of path patterns ("/orders/:id", matched segment
// by segment, ":" segments taking any non-empty text as a parameter), a stack of matched
// locations, and the operations go (the stack becomes the one location), push (over the stack),
// pop and can-pop. A location that no pattern matches is kept with the error "Route not found",
// for the error view to show. An optional redirect may send a location elsewhere, at most
// `redirectLimit` times in a row and never in a circle.
//
// The configuration can be replaced in place: every location on the stack is matched again.
// Observers hear of each push, pop, remove and replace; listeners of each change of the stack.
//
// Engine thread only; owned (shared) by the app that shows it.

#include "async/notifier.h"
#include "base/value.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorl {

struct AppRouteState {
    // As asked for: the path and its query.
    QString location;
    QString path;
    // The pattern that matched; none for an unknown location.
    std::optional<QString> pattern;
    QMap<QString, QString> pathParameters;
    QMap<QString, QString> queryParameters;
    Value extra;
    // Why nothing is shown for the location ("Route not found", a redirect that ran away).
    std::optional<QString> error;

    // The route's name for observers: its pattern, else its location.
    [[nodiscard]] QString name() const { return pattern.value_or(location); }
};

class AppRouterObserver {
public:
    virtual ~AppRouterObserver();
    virtual void didPush(const AppRouteState& route) = 0;
    virtual void didPop(const AppRouteState& route) = 0;
    virtual void didRemove(const AppRouteState& route) = 0;
    virtual void didReplace(const AppRouteState& newRoute, const AppRouteState& oldRoute) = 0;
};

class DeclarativeRouter {
public:
    struct Configuration {
        QStringList patterns;
        // A new location for the state, or none to stay.
        std::function<std::optional<QString>(const AppRouteState&)> redirect{};
        int redirectLimit = 5;
    };

    DeclarativeRouter(Configuration configuration, const QString& initialLocation,
                      std::vector<std::shared_ptr<AppRouterObserver>> observers = {});

    void go(const QString& location, const Value& extra = {});
    void push(const QString& location, const Value& extra = {});
    // Pops the top location unless it is the only one.
    void pop();
    [[nodiscard]] bool canPop() const { return m_stack.size() > 1; }

    [[nodiscard]] const AppRouteState& current() const { return m_stack.back(); }
    [[nodiscard]] const std::vector<AppRouteState>& stack() const { return m_stack; }

    void setConfiguration(Configuration configuration);
    [[nodiscard]] const Configuration& configuration() const { return m_configuration; }

    // Changes whenever the stack does.
    [[nodiscard]] Subscription addListener(std::function<void()> listener);

    // The state the configuration gives the location (redirects followed).
    [[nodiscard]] AppRouteState resolve(const QString& location, const Value& extra) const;

private:
    void changed();

    Configuration m_configuration;
    std::vector<AppRouteState> m_stack;
    std::vector<std::shared_ptr<AppRouterObserver>> m_observers;
    ValueNotifier<std::int64_t> m_revision{0};
};

// Longest location a router takes; longer ones are not found.
inline constexpr int kMaxRouteLocationLength = 2048;

// The parameters of the path under the pattern, or none when it does not match: as many
// segments, each equal or a ":" segment over a non-empty one (a name given twice keeps its first
// value).
[[nodiscard]] std::optional<QMap<QString, QString>> matchRoutePattern(const QString& pattern,
                                                                      const QString& path);

} // namespace quorl
