#pragma once

// The shared state of a DebugControlServer and the route handling over it. Internal to the
// editing library.

#include "async/lifetime.h"
#include "editing/debug_control_server.h"
#include "http/http_request.h"
#include "http/http_responder.h"

#include <QByteArray>
#include <QSet>

#include <memory>
#include <utility>
#include <vector>

namespace quorl {

class HttpServer;

struct DebugControlServer::State {
    DebugControlHost* host = nullptr;
    DebugPreviewOperations previews;
    EnvironmentReader environment;
    std::vector<std::pair<QString, Hook>> hooks;
    // The hooks that answer only POST.
    QSet<QString> postOnlyHooks;
    std::unique_ptr<HttpServer> http;
    QByteArray token;
    QString tokenFilePath;
    // Watches the server: requests still waiting when it goes end without touching the host.
    LifetimeWatch server;

    ~State();
};

// One answer of the debug control server.
struct DebugAnswer {
    int status = 200;
    QByteArray body;
    QByteArray contentType = QByteArrayLiteral("text/plain; charset=utf-8");
    HttpHeaders headers{};
};

// Serves one request that passed the access checks.
[[nodiscard]] Task<DebugAnswer> answerDebugRequest(std::shared_ptr<DebugControlServer::State> state,
                                                   HttpRequest request);

// The hook's answer, or nothing when no hook has the name.
[[nodiscard]] Task<std::optional<Result<QString>>>
invokeDebugHook(std::shared_ptr<DebugControlServer::State> state, QString name,
                QHash<QString, QString> query);

} // namespace quorl
