#pragma once

// One connection of the HttpServer: reads one request with http-parser, hands it to the handler
// with an HttpResponder, and writes the answer. Internal to the http library.

#include "engine/timer.h"
#include "http/http_request.h"
#include "http/http_responder.h"
#include "http/http_server.h"

#include <QObject>

#include <http_parser.h>

#include <functional>
#include <memory>
#include <vector>

class QTcpSocket;

namespace quorl {

class HttpConnection : public QObject {
public:
    // Asked once, when the first bytes have arrived and been read: whether the connection gets a
    // slot (else it is answered 503). `requestIsWhole` when those bytes hold the whole request.
    using Admission = std::function<bool(HttpConnection& sender, bool requestIsWhole)>;

    // Takes the socket as a child.
    HttpConnection(QTcpSocket* socket, const HttpServer::Handler& handler,
                   const HttpServer::Options& options, Admission admission, QObject* parent);
    ~HttpConnection() override;

    // ---- The answer (through HttpResponder)

    void sendWhole(int status, const QByteArray& body, const QByteArray& contentType,
                   const HttpHeaders& headers);
    bool startStream(int status, const QByteArray& contentType, const HttpHeaders& headers);
    bool writeChunk(const QByteArray& bytes);
    void finishStream();
    std::unique_ptr<QTcpSocket> takeSocket(QByteArray* bytesAfterRequest);
    bool isOpen() const;
    // Bytes written to the socket that the client has not taken yet.
    qint64 bytesPending() const;
    void onClosed(std::function<void()> callback);

    // Drops the connection at once.
    void abort();

    // ---- What the server weighs when slots run out

    // Still receiving its request (no handler has it yet).
    bool isReadingRequest() const { return m_stage == Stage::Reading; }
    // Has sent no byte yet.
    bool isSilent() const { return m_stage == Stage::Reading && m_bytesReceived == 0; }
    // Bytes have arrived that are not read yet.
    bool hasBytesWaiting() const;
    // Was given a slot and is still open.
    bool holdsSlot() const { return m_admitted && !isClosed(); }
    // Was refused (401, 403, or by the server itself) and has nothing left but to flush that
    // answer to its client.
    bool isFlushingARefusal() const { return m_stage == Stage::Answered && m_refused; }
    bool isClosed() const { return m_stage == Stage::Closed || m_stage == Stage::HandedOver; }
    qint64 bytesReceived() const { return m_bytesReceived; }
    // On the engine clock's monotonic time.
    std::int64_t connectedAtMicros() const { return m_connectedAtMicros; }

private:
    enum class Stage { Reading, Handling, Streaming, Answered, HandedOver, Closed };

    void readAvailable();
    void requestComplete();
    void refuse(int status, const QByteArray& message);
    void writeHead(int status, const QByteArray& contentType, const HttpHeaders& headers,
                   std::optional<qsizetype> contentLength);
    void closeAfterWrite();
    void lingerAfterWrite();
    void shutDownWriting();
    void closed();

    // ---- http-parser callbacks
    static int onUrl(http_parser* parser, const char* at, size_t length);
    static int onHeaderField(http_parser* parser, const char* at, size_t length);
    static int onHeaderValue(http_parser* parser, const char* at, size_t length);
    static int onHeadersComplete(http_parser* parser);
    static int onBody(http_parser* parser, const char* at, size_t length);
    static int onMessageComplete(http_parser* parser);
    bool addHeadBytes(size_t length);

    QTcpSocket* m_socket;
    HttpServer::Handler m_handler;
    HttpServer::Options m_options;
    Admission m_admission;
    bool m_admitted = false;
    Stage m_stage = Stage::Reading;
    http_parser m_parser;
    http_parser_settings m_settings;
    HttpRequest m_request;
    QByteArray m_url;
    QByteArray m_headerField;
    bool m_readingValue = false;
    qsizetype m_headBytes = 0;
    // A limit passed while parsing: the status and message to refuse the request with.
    int m_refusalStatus = 0;
    QByteArray m_refusalMessage;
    bool m_messageComplete = false;
    // The answer written refuses the request.
    bool m_refused = false;
    QByteArray m_bytesAfterRequest;
    bool m_headComplete = false;
    qint64 m_bytesReceived = 0;
    std::int64_t m_connectedAtMicros = 0;
    Timer m_firstByteTimer;
    Timer m_headTimer;
    Timer m_requestTimer;
    Timer m_answerTimer;
    // A refused client that may still be sending: what it sends is read and dropped, within
    // these bounds, until it closes.
    Timer m_lingerTimer;
    bool m_lingering = false;
    bool m_writingShutDown = false;
    qint64 m_bytesDropped = 0;
    std::vector<std::function<void()>> m_closedCallbacks;
};

} // namespace quorl
