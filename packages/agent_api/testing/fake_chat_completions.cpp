/*
 * Answers HTTP requests on the loopback address with prepared pieces of bytes and keeps each
 * complete request in a journal. Data arriving on a socket goes to read(), which waits for the
 * whole request, journals it and calls answer(); that picks an answer and sends it piece by piece
 * through timers until finish() ends it. The work is driven by signals and timers, so the owning
 * thread must run an event loop.
 */
#include "agent_api/testing/fake_chat_completions.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

namespace quorl {

// "journalIndex" has a meaning only once "answering" is set. A disconnect after "answering" and
// before "answered" means that the client left early.
struct FakeChatCompletions::Connection {
    QTcpSocket* socket = nullptr;
    QByteArray received;
    std::size_t journalIndex = 0;
    bool answering = false;
    bool answered = false;
    FakeAnswer answer;
};

FakeAnswer FakeAnswer::events(const QList<QByteArray>& payloads, bool done)
{
    FakeAnswer answer;
    answer.headers = {{"Content-Type", "text/event-stream"}};
    for (const QByteArray& payload : payloads)
        answer.pieces.push_back({"data: " + payload + "\n\n", 0});
    // Without "done" the events simply stop, which gives a stream that lacks its closing marker.
    if (done)
        answer.pieces.push_back({"data: [DONE]\n\n", 0});
    return answer;
}

FakeAnswer FakeAnswer::error(int status, QByteArray body,
                             QList<QPair<QByteArray, QByteArray>> headers)
{
    FakeAnswer answer;
    answer.status = status;
    answer.headers = std::move(headers);
    answer.headers.push_back({"Content-Type", "application/json"});
    // The size must be taken before the body is moved into the piece below.
    answer.headers.push_back({"Content-Length", QByteArray::number(body.size())});
    answer.pieces.push_back({std::move(body), 0});
    return answer;
}

QByteArray FakeRequest::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

FakeChatCompletions::FakeChatCompletions()
    : m_server(new QTcpServer(this))
{
    // Port 0 lets the system pick a free port; port() tells which one.
    m_server->listen(QHostAddress::LocalHost, 0);
    QObject::connect(m_server, &QTcpServer::newConnection, this, [this] { accept(); });
}

FakeChatCompletions::~FakeChatCompletions()
{
    // This is QObject::disconnect, which cuts the signals and leaves the network alone. Sockets
    // that close later during destruction then cannot reach handlers that use the journal.
    for (const auto& connection : m_connections) {
        if (connection->socket)
            connection->socket->disconnect();
    }
}

quint16 FakeChatCompletions::port() const
{
    return m_server->serverPort();
}

QString FakeChatCompletions::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

void FakeChatCompletions::enqueue(FakeAnswer answer)
{
    m_script.push_back(std::move(answer));
}

void FakeChatCompletions::setFallback(FakeAnswer answer)
{
    m_fallback = std::make_unique<FakeAnswer>(std::move(answer));
}

void FakeChatCompletions::accept()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        auto connection = std::make_shared<Connection>();
        connection->socket = socket;
        m_connections.push_back(connection);
        std::weak_ptr<Connection> weak = connection;
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, weak] {
            if (auto c = weak.lock())
                read(c);
        });
        QObject::connect(socket, &QTcpSocket::disconnected, this, [this, weak] {
            auto c = weak.lock();
            // A stalled answer is never marked answered, so a client giving up on it is recorded
            // here too. A client that leaves before its request is complete has no journal entry
            // to mark.
            if (c && c->answering && !c->answered)
                m_journal[c->journalIndex].closedEarly = true;
        });
    }
}

void FakeChatCompletions::read(const std::shared_ptr<Connection>& connection)
{
    connection->received += connection->socket->readAll();
    // Further bytes are only collected, so a connection gets one answer at most.
    if (connection->answering)
        return;
    const qsizetype headEnd = connection->received.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;
    const QList<QByteArray> lines = connection->received.left(headEnd).split('\n');
    FakeRequest request;
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.path = first.value(1);
    qsizetype length = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray name = lines[i].left(colon).trimmed();
        const QByteArray value = lines[i].mid(colon + 1).trimmed();
        request.headers.push_back({name, value});
        if (name.compare("content-length", Qt::CaseInsensitive) == 0)
            length = value.toLongLong();
    }
    // The 4 is the CR LF CR LF that ends the head: 100 bytes of head with a length of 20 need 124.
    // Until then the bytes stay in "received", and the next arrival parses the head again.
    if (connection->received.size() < headEnd + 4 + length)
        return;
    request.body = connection->received.mid(headEnd + 4, length);
    connection->received.remove(0, headEnd + 4 + length);
    connection->journalIndex = m_journal.size();
    m_journal.push_back(std::move(request));
    connection->answering = true;
    answer(connection);
}

void FakeChatCompletions::answer(const std::shared_ptr<Connection>& connection)
{
    // Scripted answers are used up in order across all connections, the fallback is copied and so
    // can serve again, and with neither the client gets a 500 instead of waiting.
    if (!m_script.empty()) {
        connection->answer = std::move(m_script.front());
        m_script.pop_front();
    } else if (m_fallback) {
        connection->answer = *m_fallback;
    } else {
        connection->answer = FakeAnswer::error(500, R"({"error":"the script has run out"})");
    }
    const FakeAnswer& answer = connection->answer;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + " Scripted\r\n";
    for (const auto& [name, value] : answer.headers)
        head += name + ": " + value + "\r\n";
    if (answer.chunked)
        head += "Transfer-Encoding: chunked\r\n";
    head += "Connection: close\r\n\r\n";
    connection->socket->write(head);
    sendPiece(connection, 0);
}

void FakeChatCompletions::sendPiece(const std::shared_ptr<Connection>& connection,
                                    std::size_t index)
{
    const FakeAnswer& answer = connection->answer;
    if (index >= answer.pieces.size()) {
        finish(connection);
        return;
    }
    std::weak_ptr<Connection> weak = connection;
    // Even a pause of 0 goes through the event loop, so the calls do not nest however many pieces
    // there are.
    QTimer::singleShot(answer.pieces[index].pauseMs, this, [this, weak, index] {
        auto c = weak.lock();
        if (!c || c->socket->state() != QAbstractSocket::ConnectedState)
            return;
        const QByteArray& bytes = c->answer.pieces[index].bytes;
        // A chunk opens with its size in hexadecimal, so 26 bytes are announced as "1a". An empty
        // piece would be written as the zero chunk that ends the body.
        if (c->answer.chunked)
            c->socket->write(QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n");
        else
            c->socket->write(bytes);
        c->socket->flush();
        sendPiece(c, index + 1);
    });
}

void FakeChatCompletions::finish(const std::shared_ptr<Connection>& connection)
{
    switch (connection->answer.end) {
    case FakeAnswer::End::stall:
        return;
    case FakeAnswer::End::reset: {
        // A zero linger makes the close a reset rather than an orderly end of the stream.
        connection->answered = true;
        // abort() throws away what is still buffered, so the pieces are flushed first.
        connection->socket->flush();
        const linger hard{1, 0};
        ::setsockopt(int(connection->socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard,
                     sizeof hard);
        connection->socket->abort();
        return;
    }
    case FakeAnswer::End::close:
        break;
    }
    if (connection->answer.chunked)
        connection->socket->write("0\r\n\r\n");
    // Set before the disconnect because the signal may be emitted inside that call, and the
    // handler would then record an early close.
    connection->answered = true;
    connection->socket->disconnectFromHost();
}

} // namespace quorl
