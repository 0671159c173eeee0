#pragma once

// HttpServer: a small HTTP/1.1 server on the IPv4 loopback address, for the editor's local
// servers (debug control, MCP, web preview). Requests are read by http-parser, the parser of
// Node.js's early releases that Debian packages; each connection carries one request and is
// closed after its answer. A request whose head or body is too large, that is malformed, or that
// does not arrive in time is answered with an error and closed before any handler sees it; a
// handler that does not answer in time is answered for (503).
//
// Connections are admitted by their progress, so that clients that hold connections open cannot
// lock the others out:
// - A connection that has sent nothing yet holds no slot. It waits beside the slots for its
//   first bytes, for a short first-byte deadline; when too many wait, the one that has waited
//   longest goes (never one whose bytes have arrived but are not read yet).
// - With its first bytes a connection asks for a slot. When every slot is taken, it takes the
//   slot of a connection that was refused (401, 403, or by the server) and only flushes that
//   answer, the one that has held its slot longest; so requests that are refused, however fast
//   they come, never keep one that may be served out. Else a connection whose request arrived
//   whole takes the slot of the one that is still sending its request and has sent the fewest
//   bytes for the time it has been connected; one still sending takes that slot only when it
//   sends faster. When no slot can be had, it is answered 503.
// - The request head has a deadline of its own, the whole request another.
//
// Which requests to serve (the Host, the Origin, a token) is the handler's decision; see
// loopback_access.h.
//
// Owned by the service that serves; lives, listens and calls its handler on one engine's thread,
// whose clock times the requests.

#include "base/result.h"
#include "base/value.h"
#include "http/http_request.h"
#include "http/http_responder.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QTcpServer;

namespace quorl {

class HttpConnection;

// Error kinds of listen().
inline constexpr char kHttpAddressInUse[] = "http.address_in_use";
inline constexpr char kHttpBindFailed[] = "http.bind";

class HttpServer : public QObject {
public:
    struct Options {
        // The request line and headers together.
        qsizetype maxHeadBytes = 32 * 1024;
        qsizetype maxBodyBytes = 1024 * 1024;
        // From the connection to the end of the request line and headers.
        Duration headTimeout = Duration::fromMilliseconds(3'000);
        // From the connection to the end of the request.
        Duration requestTimeout = Duration::fromMilliseconds(10'000);
        // From the end of the request to the start of the answer (HttpRequest::answerTimeout).
        Duration answerTimeout = Duration::fromMilliseconds(30'000);
        // Connections that have sent bytes (slots); see above for what a connection over it does.
        int maxConnections = 64;
        // Connections that have sent nothing yet, beside the slots.
        int maxSilentConnections = 256;
        // From the connection to its first byte.
        Duration firstByteTimeout = Duration::fromMilliseconds(1'000);
    };

    using Handler = std::function<void(const HttpRequest& request, const HttpResponder& responder)>;

    explicit HttpServer(Handler handler);
    HttpServer(Handler handler, Options options);
    ~HttpServer() override;

    // Listens on 127.0.0.1 at the port (0: one the system picks) and gives the port. Fails with
    // kHttpAddressInUse when the port is taken, else kHttpBindFailed.
    [[nodiscard]] Result<quint16> listen(quint16 port);
    bool isListening() const;
    quint16 port() const;
    // Stops listening and drops every open connection.
    void close();

private:
    void acceptPending();
    // Makes room for one more connection that has sent nothing yet.
    void dropLongestSilent();
    // Gives `sender`, whose first bytes just arrived, a slot; false when none can be had.
    bool admitSender(HttpConnection& sender, bool requestIsWhole);
    // The oldest connection that only flushes the answer that refused it; null when there is none.
    HttpConnection* oldestFlushingRefusal() const;
    // The connection still sending its request that sends slowest; null when there is none.
    HttpConnection* slowestSender() const;

    Handler m_handler;
    Options m_options;
    std::unique_ptr<QTcpServer> m_server;
    // Open connections; they delete themselves when they close.
    std::vector<QPointer<HttpConnection>> m_connections;
};

} // namespace quorl
