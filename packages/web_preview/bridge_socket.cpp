/*
 * Answers the upgrade in the constructor, then turns the socket's byte stream into text messages.
 * Incoming bytes gather in m_buffer; readFrames() cuts whole frames from it, joins fragments in
 * m_message and hands finished texts to m_onText. m_open gates both reading and sending. A local
 * close() and a remote disconnect both lead to end(), which reports the closing once.
 */
#include "web_preview/bridge_socket.h"

#include <QCryptographicHash>
#include <QTcpSocket>
#include <QTimer>

namespace quorl {
namespace {

constexpr quint8 kContinuation = 0x0;
constexpr quint8 kText = 0x1;
constexpr quint8 kBinary = 0x2;
constexpr quint8 kClose = 0x8;
constexpr quint8 kPing = 0x9;
constexpr quint8 kPong = 0xA;

bool headerHas(const HttpRequest& request, QByteArrayView name, QByteArrayView token)
{
    const std::optional<QByteArray> value = request.header(name);
    if (!value)
        return false;
    // The header may be a comma list: "keep-alive, Upgrade" matches the token "upgrade".
    for (const QByteArray& part : value->split(','))
        if (part.trimmed().compare(token, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

QByteArray BridgeSocket::acceptKey(const QByteArray& clientKey)
{
    // RFC 6455 fixes the suffix. The 20-byte SHA-1 digest becomes 28 Base64 characters.
    return QCryptographicHash::hash(QByteArray(clientKey.trimmed() + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11"),
                                    QCryptographicHash::Sha1)
        .toBase64();
}

bool BridgeSocket::isUpgrade(const HttpRequest& request)
{
    return request.method == "GET" && headerHas(request, "upgrade", "websocket") &&
           headerHas(request, "connection", "upgrade") &&
           !request.header("sec-websocket-key").value_or(QByteArray()).trimmed().isEmpty();
}

BridgeSocket::BridgeSocket(std::unique_ptr<QTcpSocket> socket, const HttpRequest& request,
                           QByteArray early)
    : m_socket(std::move(socket))
    , m_buffer(std::move(early))
{
    // The unique_ptr owns the socket; a QObject parent left in place would delete it a second
    // time.
    m_socket->setParent(nullptr);
    m_socket->write(QByteArrayLiteral("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
                                      "Connection: Upgrade\r\nSec-WebSocket-Accept: ") +
                    acceptKey(request.header("sec-websocket-key").value_or(QByteArray())) +
                    QByteArrayLiteral("\r\n\r\n"));
    m_open = m_socket->state() == QAbstractSocket::ConnectedState;
    QObject::connect(m_socket.get(), &QTcpSocket::readyRead, this, [this] {
        m_buffer += m_socket->readAll();
        readFrames();
    });
    QObject::connect(m_socket.get(), &QTcpSocket::disconnected, this, [this] { end(); });
    // Both timers wait for the event loop, so the creator can set onText() and onClosed() before
    // early frames or an already lost connection are reported.
    if (!m_buffer.isEmpty())
        QTimer::singleShot(0, this, [this] { readFrames(); });
    if (!m_open)
        QTimer::singleShot(0, this, [this] { end(); });
}

BridgeSocket::~BridgeSocket()
{
    // Destruction is not reported to the owner. The signals are cut before abort(), which would
    // otherwise emit disconnected into end().
    m_onClosed = nullptr;
    if (m_socket) {
        QObject::disconnect(m_socket.get(), nullptr, this, nullptr);
        m_socket->abort();
    }
}

void BridgeSocket::readFrames()
{
    while (m_open) {
        // An incomplete frame stays in m_buffer, and parsing restarts at its first byte when more
        // data arrives.
        if (m_buffer.size() < 2)
            return;
        const auto* bytes = reinterpret_cast<const quint8*>(m_buffer.constData());
        const bool fin = bytes[0] & 0x80;
        const quint8 opcode = bytes[0] & 0x0F;
        const bool masked = bytes[1] & 0x80;
        quint64 length = bytes[1] & 0x7F;
        qsizetype at = 2;
        // 126 announces a 16-bit big-endian length and 127 a 64-bit one: bytes 126, 0x01, 0x2C
        // mean 300.
        if (length == 126) {
            if (m_buffer.size() < 4)
                return;
            length = (quint64(bytes[2]) << 8) | bytes[3];
            at = 4;
        } else if (length == 127) {
            if (m_buffer.size() < 10)
                return;
            length = 0;
            for (int i = 0; i < 8; ++i)
                length = (length << 8) | bytes[2 + i];
            at = 10;
        }
        // Checked before waiting for the payload, so an oversized length is neither buffered nor
        // cast to qsizetype. The 0x70 bits are reserved for extensions, and the handshake agrees
        // to none.
        if (!masked || length > quint64(kMaxMessageBytes) || (bytes[0] & 0x70)) {
            close();
            return;
        }
        if (m_buffer.size() < at + 4 + qsizetype(length))
            return;
        const QByteArray mask = m_buffer.mid(at, 4);
        QByteArray payload = m_buffer.mid(at + 4, qsizetype(length));
        for (qsizetype i = 0; i < payload.size(); ++i)
            payload[i] = char(payload[i] ^ mask[i % 4]);
        m_buffer.remove(0, at + 4 + qsizetype(length));

        if (opcode == kClose) {
            close();
            return;
        }
        // Control frames may arrive between fragments, so they leave m_message and m_messageOpcode
        // alone.
        if (opcode == kPing) {
            writeFrame(kPong, payload);
            continue;
        }
        if (opcode == kPong)
            continue;
        if (opcode == kText || opcode == kBinary) {
            m_messageOpcode = opcode;
            m_message = payload;
        } else if (opcode == kContinuation && m_messageOpcode != 0) {
            m_message += payload;
        } else {
            close();
            return;
        }
        // The length check above covers a single frame; this one covers the sum of the fragments.
        if (m_message.size() > kMaxMessageBytes) {
            close();
            return;
        }
        if (fin) {
            // The state is emptied before the callback runs. The loop then tests m_open again, so
            // a callback that calls close() ends the reading.
            const QByteArray message = std::exchange(m_message, {});
            const quint8 kind = std::exchange(m_messageOpcode, 0);
            if (kind == kText && m_onText)
                m_onText(QString::fromUtf8(message));
        }
    }
}

void BridgeSocket::writeFrame(quint8 opcode, const QByteArray& payload)
{
    QByteArray frame;
    // 0x80 marks the frame as final; messages go out unfragmented and, as a server must send them,
    // unmasked.
    frame.append(char(0x80 | opcode));
    const quint64 length = quint64(payload.size());
    if (length < 126) {
        frame.append(char(length));
    } else if (length <= 0xFFFF) {
        frame.append(char(126));
        frame.append(char(length >> 8));
        frame.append(char(length & 0xFF));
    } else {
        frame.append(char(127));
        for (int i = 7; i >= 0; --i)
            frame.append(char((length >> (8 * i)) & 0xFF));
    }
    frame += payload;
    m_socket->write(frame);
}

bool BridgeSocket::sendText(const QString& text)
{
    if (!m_open)
        return false;
    writeFrame(kText, text.toUtf8());
    return true;
}

void BridgeSocket::close()
{
    if (!m_open)
        return;
    // The two bytes are status 1000 (0x03E8), normal closure. The frame must be written before the
    // socket starts to disconnect.
    writeFrame(kClose, QByteArray("\x03\xe8", 2));
    m_open = false;
    m_socket->flush();
    m_socket->disconnectFromHost();
    // Reports the closing even if disconnected never comes; if it does, end() finds the callback
    // already taken.
    QTimer::singleShot(0, this, [this] { end(); });
}

void BridgeSocket::end()
{
    m_open = false;
    if (auto callback = std::exchange(m_onClosed, nullptr))
        callback();
}

} // namespace quorl
