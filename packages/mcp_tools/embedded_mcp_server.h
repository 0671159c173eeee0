#pragma once

// The agents' tool server: finds a free loopback port (the first of base..base+15 that binds, or
// any with base 0), serves the tool set's definitions over MCP on the transport there, and hands
// its per-launch token to outside programs through a token file "mcp-<port>.token" in the user's
// runtime folder (removed again at stop). Without a runtime folder only the agents the editor
// starts itself, which get the token in their environment, can connect; that is logged.
//
// Lives on one engine's thread.

#include "async/subscription.h"
#include "async/task.h"
#include "base/result.h"
#include "mcp_tools/mcp_protocol.h"
#include "mcp_tools/routed_sse_server_transport.h"

#include <QString>

#include <memory>
#include <optional>

namespace quorl {

class EmbeddedMcpServer {
public:
    using Log = RoutedSseServerTransport::Log;

    // `host` is the name written into sseUrl(); `log` gets the server's lines (standard error
    // when empty).
    explicit EmbeddedMcpServer(QString host = u"127.0.0.1"_qs, Log log = {});
    ~EmbeddedMcpServer();

    // Fails with "mcp.port" when no port of the range binds.
    [[nodiscard]] Result<void> start(std::shared_ptr<McpToolSet> tools, quint16 basePort);
    void stop();

    [[nodiscard]] bool isRunning() const { return m_transport != nullptr; }
    [[nodiscard]] std::optional<quint16> port() const { return m_port; }
    // "http://<host>:<port>/quorl-mcp"; nothing while no port is set.
    [[nodiscard]] std::optional<QString> sseUrl() const;
    // The per-launch token; empty while stopped. Never logged.
    [[nodiscard]] const QByteArray& token() const { return m_token; }
    // The token file's path; empty when there is none.
    [[nodiscard]] const QString& tokenFilePath() const { return m_tokenFile; }
    [[nodiscard]] int sessionCount() const;

private:
    void log(const QString& line) const;
    void serve(Value message);

    QString m_host;
    Log m_log;
    std::shared_ptr<McpToolSet> m_tools;
    std::shared_ptr<McpProtocol> m_protocol;
    std::unique_ptr<RoutedSseServerTransport> m_transport;
    std::optional<quint16> m_port;
    QByteArray m_token;
    QString m_tokenFile;
    // Where replies of calls still running find the transport; cleared at stop.
    std::shared_ptr<RoutedSseServerTransport*> m_transportHandle;
    Subscription m_messages;
};

} // namespace quorl
