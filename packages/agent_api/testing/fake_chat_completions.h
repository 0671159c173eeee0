#pragma once

// A chat-completions service for tests, raw HTTP/1.1 on a loopback QTcpServer. Each request takes
// the next scripted answer: a status, headers, body pieces with pauses, chunked or ended by
// closing, then an orderly close, a reset, or a stall (the connection stays open, silent). Every
// request is journalled with its method, path, headers and body, and whether the client closed
// the connection before the answer was over.
//
// Lives on the thread that makes it; serves from that thread's event loop.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <deque>
#include <memory>
#include <vector>

class QTcpServer;
class QTcpSocket;

namespace quorl {

struct FakeAnswer {
    struct Piece {
        QByteArray bytes;
        // Real milliseconds to wait before sending this piece.
        int pauseMs = 0;
    };
    enum class End { close, reset, stall };

    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    std::vector<Piece> pieces;
    bool chunked = false;
    End end = End::close;

    // An SSE answer: one "data: <payload>\n\n" piece per payload, then "data: [DONE]".
    [[nodiscard]] static FakeAnswer events(const QList<QByteArray>& payloads, bool done = true);
    [[nodiscard]] static FakeAnswer error(int status, QByteArray body,
                                          QList<QPair<QByteArray, QByteArray>> headers = {});
};

struct FakeRequest {
    QByteArray method;
    QByteArray path;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // The client closed the connection before the whole answer was sent.
    bool closedEarly = false;

    [[nodiscard]] QByteArray header(const QByteArray& name) const;
};

class FakeChatCompletions : public QObject {
public:
    FakeChatCompletions();
    ~FakeChatCompletions() override;

    [[nodiscard]] quint16 port() const;
    [[nodiscard]] QString baseUrl() const;

    void enqueue(FakeAnswer answer);
    // Answers given when the script has run out.
    void setFallback(FakeAnswer answer);

    [[nodiscard]] const std::vector<FakeRequest>& journal() const { return m_journal; }

private:
    struct Connection;
    void accept();
    void read(const std::shared_ptr<Connection>& connection);
    void answer(const std::shared_ptr<Connection>& connection);
    void sendPiece(const std::shared_ptr<Connection>& connection, std::size_t index);
    void finish(const std::shared_ptr<Connection>& connection);

    QTcpServer* m_server;
    std::deque<FakeAnswer> m_script;
    std::unique_ptr<FakeAnswer> m_fallback;
    std::vector<FakeRequest> m_journal;
    std::vector<std::shared_ptr<Connection>> m_connections;
};

} // namespace quorl
