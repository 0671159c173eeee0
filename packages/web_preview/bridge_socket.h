#pragma once

// BridgeSocket: the server end of one WebSocket (RFC 6455) on a connection the HTTP server handed
// over after an upgrade request. It answers the handshake, then carries text messages both ways;
// pings are answered, binary messages dropped. A message over the size limit, a frame that is not
// masked (clients must mask) or any other breach of the protocol closes the connection.
//
// Owned by the web preview server; lives on its thread.

#include "http/http_request.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QTcpSocket;

namespace quorl {

class BridgeSocket final : public QObject {
public:
    static constexpr qsizetype kMaxMessageBytes = qsizetype(16) << 20;

    // The handshake's "Sec-WebSocket-Accept" value for a client's key.
    [[nodiscard]] static QByteArray acceptKey(const QByteArray& clientKey);
    // Whether the request is a WebSocket upgrade with a key.
    [[nodiscard]] static bool isUpgrade(const HttpRequest& request);

    // Answers the handshake on the socket; `early` holds bytes that came after the request.
    BridgeSocket(std::unique_ptr<QTcpSocket> socket, const HttpRequest& request, QByteArray early);
    ~BridgeSocket() override;

    void onText(std::function<void(const QString&)> callback) { m_onText = std::move(callback); }
    // Runs once, when the connection ends for any reason.
    void onClosed(std::function<void()> callback) { m_onClosed = std::move(callback); }

    // False when the connection is gone.
    bool sendText(const QString& text);
    void close();
    [[nodiscard]] bool isOpen() const { return m_open; }

private:
    void readFrames();
    void writeFrame(quint8 opcode, const QByteArray& payload);
    void end();

    std::unique_ptr<QTcpSocket> m_socket;
    QByteArray m_buffer;
    QByteArray m_message;
    quint8 m_messageOpcode = 0;
    bool m_open = false;
    std::function<void(const QString&)> m_onText;
    std::function<void()> m_onClosed;
};

} // namespace quorl
