/*
 * Runs an MCP server over server-sent events: start() binds a port, connects the transport's
 * messages to a protocol object over the given tools, and stores an access token in a file. Each
 * message is answered by its own coroutine, which shares ownership of the protocol but holds the
 * transport through a weak handle. stop() empties that handle before it destroys the transport, so
 * a call still running can finish without touching it. start() begins with stop(), so one object
 * can be started repeatedly.
 */
#include "mcp_tools/embedded_mcp_server.h"

#include "base/value_map.h"
#include "http/access_token_file.h"
#include "http/loopback_access.h"
#include "mcp_tools/tool_args.h"

#include <cstdio>

namespace quorl {

namespace {

// The number of consecutive ports tried: a base port of 8000 covers 8000 to 8015.
constexpr int kPortRange = 16;

// Answers one message and sends the reply to the session that asked.
Task<> answer(std::shared_ptr<McpProtocol> protocol,
              std::weak_ptr<RoutedSseServerTransport*> transport, Value message)
{
    const Value session = tool_args::field(message, u"_sessionId");
    auto handling = protocol->handle(message);
    std::optional<Value> reply = co_await std::move(handling);
    // Looked up after the await, because stop() may have run while the call was being handled. The
    // inner pointer is tested too, as stop() sets it to null for anyone who still shares the
    // handle.
    const auto alive = transport.lock();
    if (!reply || !alive || !*alive)
        co_return;
    reply->toMap()->insert(Value(u"_targetSessionId"), session);
    (*alive)->send(*reply);
}

} // namespace

EmbeddedMcpServer::EmbeddedMcpServer(QString host, Log log)
    : m_host(std::move(host))
    , m_log(std::move(log))
{}

EmbeddedMcpServer::~EmbeddedMcpServer()
{
    // The message listener captures this, so it has to be cancelled before the object goes away.
    stop();
}

void EmbeddedMcpServer::log(const QString& line) const
{
    if (m_log)
        m_log(line);
    else
        std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
}

Result<void> EmbeddedMcpServer::start(std::shared_ptr<McpToolSet> tools, quint16 basePort)
{
    // Has to precede the assignment below, since stop() also drops the tools.
    stop();
    m_tools = std::move(tools);
    const QByteArray token = newAccessToken();
    RoutedSseServerTransport::Options options;
    options.token = token;
    options.log = m_log;

    // Each port is bound once, by the server itself: probing and binding again would let
    // another program take the port in between.
    const int tries = basePort == 0 ? 1 : kPortRange;
    QString lastError;
    for (int i = 0; i < tries; ++i) {
        const int candidate = basePort + i;
        // Ends the search instead of letting the cast to quint16 wrap round: from base port 65530
        // six ports are tried, 65530 to 65535.
        if (candidate > 65535)
            break;
        auto transport = std::make_unique<RoutedSseServerTransport>(options);
        Result<quint16> bound = transport->start(static_cast<quint16>(candidate));
        if (bound) {
            m_transport = std::move(transport);
            // The port is taken from the result, not from the candidate, because with base port 0
            // the system chooses it.
            m_port = *bound;
            break;
        }
        lastError = bound.error().message;
    }
    if (!m_transport) {
        return fail(u"mcp.port"_qs, u"Could not bind any port in " + QString::number(basePort) +
                                        u".." + QString::number(basePort + kPortRange - 1) + u": " +
                                        lastError);
    }
    m_token = token;
    m_protocol = std::make_shared<McpProtocol>(m_tools);
    m_transportHandle = std::make_shared<RoutedSseServerTransport*>(m_transport.get());
    m_messages = m_transport->onMessage().listen([this](const Value& message) { serve(message); });

    // The port in the name keeps the token files of servers on different ports apart. A failed
    // write is logged but does not stop the server.
    const Result<QString> tokenFile =
        writeAccessTokenFile(u"mcp-" + QString::number(*m_port) + u".token", m_token);
    if (tokenFile) {
        m_tokenFile = *tokenFile;
    } else {
        log(u"[embedded_mcp] no token file (" + tokenFile.error().message +
            u"): only the agents this editor starts can connect");
    }
    log(u"[embedded_mcp] Listening on " + *sseUrl());
    return {};
}

void EmbeddedMcpServer::serve(Value message)
{
    // Not awaited: calls run side by side; a reply that finds the server stopped is dropped.
    answer(m_protocol, m_transportHandle, std::move(message));
}

void EmbeddedMcpServer::stop()
{
    // Cancelling comes first so that no new message starts a call during the teardown. The handle
    // is emptied next, ahead of closing and freeing the transport it points to.
    m_messages.cancel();
    if (m_transportHandle) {
        *m_transportHandle = nullptr;
        m_transportHandle.reset();
    }
    if (m_transport) {
        m_transport->close();
        m_transport.reset();
    }
    removeAccessTokenFile(m_tokenFile);
    m_tokenFile.clear();
    m_token.clear();
    m_port.reset();
    m_protocol.reset();
    m_tools.reset();
}

std::optional<QString> EmbeddedMcpServer::sseUrl() const
{
    // The port is set by a successful bind and cleared by stop(), so its presence tells whether
    // there is an address to give.
    if (!m_port)
        return std::nullopt;
    return u"http://" + m_host + u':' + QString::number(*m_port) + kMcpSsePath.toString();
}

int EmbeddedMcpServer::sessionCount() const
{
    return m_transport ? m_transport->sessionCount() : 0;
}

} // namespace quorl
