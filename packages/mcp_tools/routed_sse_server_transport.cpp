/*
 * Serves MCP over HTTP with server-sent events. A client opens the event stream, learns from its
 * first event where to post, and posts JSON-RPC messages there; these come out of onMessage()
 * tagged with their session, and send() writes messages back to one stream or to all. The
 * sessions, server and timer live in one State, which the request handler, the timer and the close
 * callbacks hold only weakly. start() must succeed before requests arrive, and close() ends every
 * stream.
 */
#include "mcp_tools/routed_sse_server_transport.h"

#include "base/json.h"
#include "base/value_map.h"
#include "http/loopback_access.h"

#include <QRandomGenerator>

#include <cstdio>
#include <map>

namespace quorl {

namespace {

const QByteArray kJson = QByteArrayLiteral("application/json");

QString newSessionId()
{
    quint32 words[4];
    // Four 32-bit words from the system's random source make 128 bits, written as 32 hex digits.
    // Posts are matched to a stream by this id, so it must be unique and hard to guess.
    QRandomGenerator::system()->fillRange(words);
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex());
}

QByteArray jsonBody(const char16_t* key, const QString& text)
{
    Value body = Value::map();
    body.toMap()->insert(Value(key), Value(text));
    return encodeJsonUtf8(body).value_or(QByteArray("{}"));
}

void writeToStandardError(const QString& line)
{
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
}

} // namespace

struct RoutedSseServerTransport::State {
    Options options;
    std::unique_ptr<HttpServer> http;
    // Open streams in the order they opened.
    std::map<qint64, std::pair<QString, HttpResponder>> sessions;
    // Keys are never reused, so a late close callback that erases its key cannot hit a newer
    // session.
    qint64 nextOrder = 0;
    StreamController<Value> messages{Delivery::Sync};
    Timer keepAlive;
    bool closed = false;

    void log(const QString& line) const
    {
        if (options.log)
            options.log(line);
        else
            writeToStandardError(line);
    }

    std::map<qint64, std::pair<QString, HttpResponder>>::iterator findSession(const QString& id)
    {
        // A linear scan, because the map is keyed by opening order; maxSessions keeps it short.
        for (auto it = sessions.begin(); it != sessions.end(); ++it) {
            if (it->second.first == id)
                return it;
        }
        return sessions.end();
    }

    void drop(const QString& id, qsizetype frameBytes, const QString& reason)
    {
        auto found = findSession(id);
        if (found == sessions.end())
            return;
        // Copied because the erase destroys the stored responder. The entry goes before finish(),
        // so a close callback run by it finds nothing left to erase. `id` must not refer to the
        // string inside the entry, as it is still read after the erase.
        const HttpResponder responder = found->second.second;
        sessions.erase(found);
        log(u"[embedded_mcp] session " + id + u" dropped: writing " + QString::number(frameBytes) +
            u" bytes failed: " + reason);
        responder.finish();
    }

    void write(const QString& id, const QByteArray& frame)
    {
        auto found = findSession(id);
        if (found == sessions.end())
            return;
        const HttpResponder& responder = found->second.second;
        if (!responder.writeChunk(frame)) {
            // The drop erases the entry that `responder` refers to, so the method must return
            // without touching it again.
            drop(id, frame.size(), u"the client is gone"_qs);
            return;
        }
        // Measured after the write, so what the client has not yet taken includes this frame.
        // Exactly maxPendingBytes is still allowed.
        if (responder.bytesPending() > options.maxPendingBytes) {
            drop(id, frame.size(),
                 u"the client is not reading (over " +
                     QString::number(options.maxPendingBytes / (1024 * 1024)) + u" MiB unsent)");
        }
    }

    void broadcast(const QByteArray& frame)
    {
        // The ids are copied first because write() may drop a session, and erasing from the map
        // during a loop over it would invalidate the iterator.
        QStringList ids;
        for (const auto& entry : sessions)
            ids.append(entry.second.first);
        for (const QString& id : ids)
            write(id, frame);
    }
};

namespace {

using State = RoutedSseServerTransport::State;

void refuseAccess(const State& state, const HttpRequest& request, const HttpResponder& responder,
                  LoopbackRefusal refusal)
{
    state.log(u"[embedded_mcp] refused a request for " +
              loggablePath(request.path,
                           QStringList{kMcpSsePath.toString(), kMcpMessagePath.toString()}));
    switch (refusal) {
    case LoopbackRefusal::Host:
        responder.send(403, QByteArrayLiteral("forbidden: address the server as 127.0.0.1"));
        return;
    case LoopbackRefusal::Origin:
        responder.send(403, QByteArrayLiteral("forbidden: requests from web pages are refused"));
        return;
    case LoopbackRefusal::Token:
        responder.send(401,
                       QByteArrayLiteral("unauthorized: send the token as "
                                         "\"Authorization: Bearer <token>\""),
                       QByteArray(kPlainTextUtf8), {{"WWW-Authenticate", "Bearer"}});
        return;
    // Sends nothing; route() calls this function only with a real refusal.
    case LoopbackRefusal::None:
        return;
    }
}

void openSession(const std::shared_ptr<State>& state, const HttpRequest& request,
                 const HttpResponder& responder)
{
    if (request.method == "OPTIONS") {
        responder.send(200, {});
        return;
    }
    if (request.method != "GET") {
        responder.send(405, QByteArrayLiteral("open the event stream with GET"),
                       QByteArray(kPlainTextUtf8), {{"Allow", "GET"}});
        return;
    }
    // With maxSessions at 4, a fifth stream gets 503 until one of the four is gone.
    if (static_cast<int>(state->sessions.size()) >= state->options.maxSessions) {
        responder.send(503, QByteArrayLiteral("too many open sessions"));
        return;
    }
    const QString id = newSessionId();
    const bool started = responder.startStream(200, "text/event-stream; charset=utf-8",
                                               {{"Cache-Control", "no-cache, no-store"},
                                                {"Connection", "keep-alive"},
                                                {"X-Accel-Buffering", "no"},
                                                {"X-Session-Id", id.toLatin1()}});
    if (!started)
        return;
    // The Host the client used (checked above to be this server), so that a client connected
    // through 127.0.0.1 is sent an address of the same origin.
    const QByteArray host = request.header("host").value_or(QByteArray());
    const QByteArray endpoint = "event: endpoint\ndata: http://" + host +
                                kMcpMessagePath.toString().toLatin1() +
                                "?sessionId=" + id.toLatin1() + "\n\n";
    // The endpoint event is written before the session is registered, so no broadcast can reach
    // the client ahead of it. If the write fails, no session is left behind.
    if (!responder.writeChunk(endpoint))
        return;
    const qint64 order = state->nextOrder++;
    state->sessions.emplace(order, std::make_pair(id, responder));
    // Weak because state keeps the responder: a strong pointer in the responder's callback could
    // keep both alive for good. Erasing by key does nothing if drop() or close() has already
    // removed the session.
    const std::weak_ptr<State> weak = state;
    responder.onClosed([weak, order] {
        if (const auto alive = weak.lock())
            alive->sessions.erase(order);
    });
}

// The posted body as a JSON-RPC message, or why it is none.
Result<Value> readMessage(const HttpRequest& request)
{
    const QByteArray type = request.header("content-type").value_or(QByteArray());
    // A prefix test, so "application/json; charset=utf-8" passes too. A missing header reads as
    // empty and is refused.
    if (!type.trimmed().toLower().startsWith(kJson))
        return fail(u"mcp.body"_qs, u"the body must be application/json"_qs);
    auto decoded = decodeJsonUtf8(request.body);
    if (!decoded)
        return tl::unexpected(decoded.error());
    // A JSON-RPC batch is an array and therefore refused here: one post carries one message.
    if (!decoded->isMap() || decoded->toMap()->value(Value(u"jsonrpc")) != Value(u"2.0"))
        return fail(u"mcp.format"_qs, u"Invalid JSON-RPC message"_qs);
    return *decoded;
}

void receiveMessage(const std::shared_ptr<State>& state, const HttpRequest& request,
                    const HttpResponder& responder)
{
    if (request.method == "OPTIONS") {
        responder.send(200, {});
        return;
    }
    const std::optional<QString> id = request.queryValue(u"sessionId"_qs);
    // Checked before the method, so a GET with an unknown session gets 401 and not 405.
    if (!id || state->findSession(*id) == state->sessions.end()) {
        responder.send(401, jsonBody(u"error", u"Unauthorized or Invalid session"_qs), kJson);
        return;
    }
    if (request.method != "POST") {
        responder.send(405, QByteArrayLiteral("post messages with POST"),
                       QByteArray(kPlainTextUtf8), {{"Allow", "POST"}});
        return;
    }
    Result<Value> message = readMessage(request);
    if (!message) {
        responder.send(400, jsonBody(u"error", message.error().message), kJson);
        return;
    }
    ValueMap& fields = *message->toMap();
    // These names carry routing data inside the program, so values from the client are removed
    // before the real session id, taken from the query, is set.
    for (const char16_t* reserved :
         {u"_sessionId", u"_targetSessionId", u"_stateless", u"_protocolVersion"})
        fields.remove(Value(reserved));
    fields.insert(Value(u"_sessionId"), Value(*id));
    // Only acknowledges receipt, and goes out before listeners see the message. The JSON-RPC
    // answer travels later over the event stream through send().
    responder.send(200, QByteArrayLiteral("{\"status\":\"ok\"}"), kJson);
    state->messages.add(*message);
}

void route(const std::shared_ptr<State>& state, const HttpRequest& request,
           const HttpResponder& responder)
{
    // Runs ahead of the path choice, so OPTIONS requests and unknown paths are checked as well.
    // The port is 0 until start() has stored the server.
    const LoopbackRefusal refusal =
        checkLoopbackAccess(request, state->http ? state->http->port() : 0, state->options.token);
    if (refusal != LoopbackRefusal::None) {
        refuseAccess(*state, request, responder, refusal);
        return;
    }
    if (request.path == kMcpSsePath)
        openSession(state, request, responder);
    else if (request.path == kMcpMessagePath)
        receiveMessage(state, request, responder);
    else
        responder.send(404, {});
}

} // namespace

RoutedSseServerTransport::RoutedSseServerTransport(Options options)
    : m_state(std::make_shared<State>())
{
    m_state->options = std::move(options);
}

RoutedSseServerTransport::~RoutedSseServerTransport()
{
    // Finishes the open streams even when the owner never called close(); after an earlier close()
    // it does nothing.
    close();
}

Result<quint16> RoutedSseServerTransport::start(quint16 port)
{
    HttpServer::Options http;
    http.maxBodyBytes = m_state->options.maxBodyBytes;
    http.maxConnections = m_state->options.maxConnections;
    const std::weak_ptr<State> weak = m_state;
    auto server = std::make_unique<HttpServer>(
        [weak](const HttpRequest& request, const HttpResponder& responder) {
            // Does nothing once the state is gone; while a request is being routed, the locked
            // pointer keeps it alive.
            if (const auto state = weak.lock())
                route(state, request, responder);
        },
        http);
    // Returns early when listening fails, before the server is stored or the timer started, so
    // port() stays 0.
    TRY_ASSIGN(bound, server->listen(port));
    m_state->http = std::move(server);
    m_state->keepAlive = Timer::periodic(m_state->options.keepAlive, [weak] {
        // A line starting with a colon is a comment in the event stream format, so clients ignore
        // it. The write also finds clients that have gone, since write() drops a session whose
        // write fails.
        if (const auto state = weak.lock())
            state->broadcast(QByteArrayLiteral(": ping\n\n"));
    });
    return bound;
}

quint16 RoutedSseServerTransport::port() const
{
    // 0 before a successful start() and again after close().
    return m_state->http ? m_state->http->port() : 0;
}

Stream<Value> RoutedSseServerTransport::onMessage() const
{
    return m_state->messages.stream();
}

void RoutedSseServerTransport::send(const Value& message)
{
    if (m_state->closed || !message.isMap())
        return;
    // The entries are copied into a map of their own, so that taking out the routing field leaves
    // the caller's message unchanged.
    Value outgoing = Value::map();
    *outgoing.toMap() = *message.toMap();
    const Value target = outgoing.toMap()->value(Value(u"_targetSessionId"));
    outgoing.toMap()->remove(Value(u"_targetSessionId"));
    auto encoded = encodeJsonUtf8(outgoing);
    if (!encoded) {
        m_state->log(u"[embedded_mcp] a message could not be written: " + encoded.error().message);
        return;
    }
    // The blank line ends the event. A line break inside the JSON would end the data field early,
    // so the encoded text has to be a single line.
    const QByteArray frame = "event: message\ndata: " + *encoded + "\n\n";
    // A string target reaches that session alone, and an unknown id is silently ignored. A null
    // target goes to everyone; a target of another type is sent to nobody.
    if (target.isString())
        m_state->write(target.toString(), frame);
    else if (target.isNull())
        m_state->broadcast(frame);
}

void RoutedSseServerTransport::close()
{
    if (m_state->closed)
        return;
    // Set first, so that a send() or a second close() made while the streams are ending returns at
    // once.
    m_state->closed = true;
    m_state->keepAlive.cancel();
    // The sessions are moved out before finishing, so close callbacks erase from the emptied map
    // and not from the one being looped over.
    auto sessions = std::exchange(m_state->sessions, {});
    for (auto& entry : sessions)
        entry.second.second.finish();
    if (m_state->http)
        m_state->http->close();
    m_state->http.reset();
    m_state->messages.close();
}

bool RoutedSseServerTransport::isClosed() const
{
    return m_state->closed;
}

int RoutedSseServerTransport::sessionCount() const
{
    return static_cast<int>(m_state->sessions.size());
}

} // namespace quorl
