#pragma once

// The HTTP side of the agents' tool server, on the loopback address: a client opens a
// server-sent-event stream with GET "/quorl-mcp" and learns from its first "endpoint" event where
// to post its JSON-RPC messages ("/quorl-mcp/message?sessionId=<id>"). Every post is accepted at
// once with {"status": "ok"}; the answer travels later as an "event: message" frame on the
// session's stream (send()).
//
// Every request must pass the loopback checks first (its Host names this server, no Origin, the
// per-launch token as "Authorization: Bearer"); see http/loopback_access.h. Refusals: 403 for the
// Host or an Origin, 401 for the token or an unknown session, 405 for a wrong method, 400 for a
// body that is no JSON-RPC 2.0 object, 413 past the body budget, 503 past the session budget, 404
// for other paths.
//
// A session whose client stops reading is dropped once its unsent bytes pass the budget; other
// sessions go on. Lives on one engine's thread.

#include "async/stream.h"
#include "base/result.h"
#include "base/value.h"
#include "engine/timer.h"
#include "http/http_server.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

namespace quorl {

inline constexpr QStringView kMcpSsePath = u"/quorl-mcp";
inline constexpr QStringView kMcpMessagePath = u"/quorl-mcp/message";

class RoutedSseServerTransport {
public:
    using Log = std::function<void(const QString& line)>;

    struct Options {
        // The per-launch token every request must present.
        QByteArray token;
        // Where the transport's lines go; standard error when empty.
        Log log;
        Duration keepAlive = Duration::fromSeconds(30);
        // Open streams; each holds one of the server's connection slots, so this leaves room
        // for the posts.
        int maxSessions = 32;
        int maxConnections = 64;
        qsizetype maxBodyBytes = 16 * 1024 * 1024;
        // Unsent bytes of one session past which it is dropped.
        qint64 maxPendingBytes = 64 * 1024 * 1024;
    };

    explicit RoutedSseServerTransport(Options options);
    ~RoutedSseServerTransport();
    RoutedSseServerTransport(const RoutedSseServerTransport&) = delete;
    RoutedSseServerTransport& operator=(const RoutedSseServerTransport&) = delete;

    // Binds 127.0.0.1 at the port (0: any) and serves; gives the port. Fails as
    // HttpServer::listen fails.
    [[nodiscard]] Result<quint16> start(quint16 port);
    [[nodiscard]] quint16 port() const;

    // Every posted message, with "_sessionId" set to the session that posted it (keys of that
    // name the client sent are replaced). Delivered synchronously.
    [[nodiscard]] Stream<Value> onMessage() const;
    // Writes one JSON-RPC message to the session named by "_targetSessionId" (without that
    // key), or to every session without it.
    void send(const Value& message);
    // Ends every session and stops serving; done once.
    void close();
    [[nodiscard]] bool isClosed() const;
    [[nodiscard]] int sessionCount() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace quorl
