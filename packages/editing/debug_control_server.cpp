#include "editing/debug_control_server.h"

#include "common/app_logger.h"
#include "editing/debug_control_settings.h"
#include "editing/debug_control_state.h"
#include "http/access_token_file.h"
#include "http/http_server.h"
#include "http/loopback_access.h"

namespace quorl {

namespace {

LogFacade debugLog()
{
    return LogFacade(QStringLiteral("debug-control"));
}

bool enabledNow(const DebugControlServer::State& state)
{
    return debugControlEnabledIn(state.environment());
}

// The paths the server serves, as its route list names them.
const QStringList& routes()
{
    static const QStringList paths = [] {
        QString list = DebugControlServer::kRouteList;
        list.remove(u'(').remove(u')');
        return list.split(QStringLiteral(", "));
    }();
    return paths;
}

// Answers a request that may not be served, without saying more than why.
void refuse(const HttpResponder& responder, LoopbackRefusal refusal)
{
    switch (refusal) {
    case LoopbackRefusal::Host:
        responder.send(403, QByteArrayLiteral("forbidden: address the server as 127.0.0.1"));
        return;
    case LoopbackRefusal::Origin:
        responder.send(403, QByteArrayLiteral("forbidden: requests from web pages are refused"));
        return;
    case LoopbackRefusal::Token:
        responder.send(401,
                       QByteArrayLiteral("unauthorized: send the token of the token file as "
                                         "\"Authorization: Bearer <token>\""),
                       QByteArray(kPlainTextUtf8), {{"WWW-Authenticate", "Bearer"}});
        return;
    case LoopbackRefusal::None:
        return;
    }
}

Task<> serve(std::shared_ptr<DebugControlServer::State> state, HttpRequest request,
             HttpResponder responder)
{
    const LoopbackRefusal refusal =
        checkLoopbackAccess(request, state->http ? state->http->port() : 0, state->token);
    if (refusal != LoopbackRefusal::None) {
        debugLog().warning(QString(QStringLiteral("refused a request for ") +
                                   loggablePath(request.path, routes())));
        refuse(responder, refusal);
        co_return;
    }
    auto answering = answerDebugRequest(state, std::move(request));
    const DebugAnswer answer = co_await std::move(answering);
    responder.send(answer.status, answer.body, answer.contentType, answer.headers);
}

} // namespace

const QString DebugControlServer::kRouteList = QStringLiteral(
    "(/screenshot, /preview, /webpreview, /go, /tap, /hover, /drag, /scroll, /type, /key, "
    "/submit, /hook, /maximize)");

DebugControlHost::~DebugControlHost() = default;

DebugControlServer::State::~State() = default;

DebugControlServer::DebugControlServer(DebugControlHost& host, DebugPreviewOperations previews,
                                       EnvironmentReader environment)
    : m_state(std::make_shared<State>())
{
    m_state->host = &host;
    m_state->previews = std::move(previews);
    m_state->server = m_lifetime.watch();
    m_state->environment = environment ? std::move(environment)
                                       : [] { return QProcessEnvironment::systemEnvironment(); };
}

DebugControlServer::~DebugControlServer()
{
    stop();
}

bool DebugControlServer::enabled()
{
    return debugControlEnabledIn(QProcessEnvironment::systemEnvironment());
}

Result<void> DebugControlServer::start()
{
    if (!enabledNow(*m_state) || isListening())
        return {};
    const std::weak_ptr<State> weakState = m_state;
    auto http = std::make_unique<HttpServer>(
        [weakState](const HttpRequest& request, const HttpResponder& responder) {
            if (const std::shared_ptr<State> state = weakState.lock())
                serve(state, request, responder);
        });
    Result<quint16> port = http->listen(debugControlPortFrom(m_state->environment()));
    if (!port && port.error().kind == QString::fromLatin1(kHttpAddressInUse))
        port = http->listen(0);
    if (!port)
        return tl::unexpected(port.error());

    m_state->token = newAccessToken();
    const Result<QString> tokenFile = writeAccessTokenFile(
        QStringLiteral("debug-control-") + QString::number(*port) + QStringLiteral(".token"),
        m_state->token);
    if (!tokenFile) {
        // Without the file nobody could use the server; it does not stay open.
        m_state->token.clear();
        return tl::unexpected(tokenFile.error());
    }
    m_state->tokenFilePath = *tokenFile;
    m_state->http = std::move(http);
    debugLog().info(QString(QStringLiteral("listening on http://127.0.0.1:") +
                            QString::number(*port) + u' ' + kRouteList +
                            QStringLiteral("; token in ") + *tokenFile));
    return {};
}

void DebugControlServer::stop()
{
    if (m_state->http) {
        m_state->http->close();
        m_state->http.reset();
    }
    removeAccessTokenFile(m_state->tokenFilePath);
    m_state->tokenFilePath.clear();
    m_state->token.clear();
}

bool DebugControlServer::isListening() const
{
    return m_state->http && m_state->http->isListening();
}

quint16 DebugControlServer::port() const
{
    return m_state->http ? m_state->http->port() : 0;
}

const QString& DebugControlServer::tokenFilePath() const
{
    return m_state->tokenFilePath;
}

void DebugControlServer::registerHook(const QString& name, Hook hook, HookMethods methods)
{
    if (!enabledNow(*m_state))
        return;
    if (methods == HookMethods::postOnly)
        m_state->postOnlyHooks.insert(name);
    else
        m_state->postOnlyHooks.remove(name);
    for (auto& [existing, operation] : m_state->hooks) {
        if (existing == name) {
            operation = std::move(hook);
            return;
        }
    }
    m_state->hooks.emplace_back(name, std::move(hook));
}

void DebugControlServer::removeHook(const QString& name)
{
    std::erase_if(m_state->hooks, [&](const auto& entry) { return entry.first == name; });
    m_state->postOnlyHooks.remove(name);
}

QStringList DebugControlServer::hookNames() const
{
    QStringList names;
    for (const auto& entry : m_state->hooks)
        names << entry.first;
    return names;
}

Task<std::optional<Result<QString>>> DebugControlServer::invokeHook(QString name,
                                                                    QHash<QString, QString> query)
{
    return invokeDebugHook(m_state, std::move(name), std::move(query));
}

} // namespace quorl
