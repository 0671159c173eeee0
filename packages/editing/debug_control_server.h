#pragma once

// DebugControlServer: an opt-in HTTP server on the loopback interface that lets a script drive a
// running editor window: pictures of the window and the previews, taps, hovers, drags, scrolls,
// keys and typed text, router navigation, maximising, and named hooks that other parts of the
// editor register. One per editor window (each window runs its own engine).
//
// It is off unless QUORL_DEBUG_CONTROL holds a true value (debug_control_settings.h); then it
// binds 127.0.0.1 only and serves only clients that present its per-run token, which it writes
// into a file only the user can read (the start log line names the file). Requests that address
// it by another Host or carry an Origin (web pages) are refused.
//
// The editor plug-in creates it (never in the preview guest), starts it, registers its hooks, and
// stops it at shutdown; the host and the operations must outlive it. Everything runs on the
// window's event loop; requests may interleave at their waits.

#include "async/lifetime.h"
#include "async/task.h"
#include "base/result.h"
#include "editing/debug_control_host.h"

#include <QHash>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace quorl {

class DebugControlServer {
public:
    // The environment as it is now; read whenever a setting is needed, never cached.
    using EnvironmentReader = std::function<QProcessEnvironment()>;
    // A named hook: takes the request's query and yields its answer text, or fails.
    using Hook = std::function<Task<Result<QString>>(QHash<QString, QString> query)>;

    // The routes, in the order the start log line lists them.
    static const QString kRouteList;

    DebugControlServer(DebugControlHost& host, DebugPreviewOperations previews,
                       EnvironmentReader environment = {});
    ~DebugControlServer();
    DebugControlServer(const DebugControlServer&) = delete;
    DebugControlServer& operator=(const DebugControlServer&) = delete;

    // Whether the process environment turns the server on.
    [[nodiscard]] static bool enabled();

    // ---- Lifecycle

    // Does nothing while the server is off. Otherwise listens on the configured port (or on one
    // the system picks when that port is taken), writes the token file and logs where. Other
    // bind failures, and a token file that cannot be written, fail.
    [[nodiscard]] Result<void> start();
    // Closes the server with its open connections and removes the token file; harmless when
    // nothing listens.
    void stop();
    bool isListening() const;
    quint16 port() const;
    const QString& tokenFilePath() const;

    // ---- Hooks

    // Which requests may reach a hook: any method, or only POST (a hook that changes state;
    // any other method is answered 405 with "Allow: POST").
    enum class HookMethods { any, postOnly };

    // Stores the hook under the name (replacing one of the same name in its place); ignored
    // while the server is off.
    void registerHook(const QString& name, Hook hook, HookMethods methods = HookMethods::any);
    void removeHook(const QString& name);
    // The names in registration order.
    QStringList hookNames() const;
    // The hook's answer, or nothing when no hook has the name.
    [[nodiscard]] Task<std::optional<Result<QString>>> invokeHook(QString name,
                                                                  QHash<QString, QString> query);

    // What the server shares with the requests it serves; they keep it alive until they end.
    struct State;

private:
    std::shared_ptr<State> m_state;
    LifetimeToken m_lifetime;
};

} // namespace quorl
