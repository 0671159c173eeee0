/*
 * Carries one HTTP exchange over a socket as a sequence of stages. Bytes go to http-parser, whose
 * callbacks gather the request and note limits passed; readAvailable then refuses it or passes it
 * to the handler. The answer comes back through sendWhole, startStream or takeSocket, which act
 * only while the request is being handled, so a late or second answer does nothing. Timers bound
 * the waiting for the client and for the handler. Both closed and takeSocket end the object with
 * deleteLater, so it needs a running event loop.
 */
#include "http/http_connection.h"

#include "engine/engine_context.h"

#include <QTcpSocket>

#include <algorithm>

#include <sys/ioctl.h>
#include <sys/socket.h>

namespace quorl {

namespace {

// How long, and for how many bytes, a refused client that is still sending is read before the
// connection is closed anyway.
constexpr Duration kLingerTime = Duration::fromMilliseconds(2'000);
constexpr qint64 kLingerBytes = 64 * 1024 * 1024;

// The parser's callbacks are static and get no object; the constructor stores the connection in
// the parser's data field for them.
HttpConnection* connectionOf(http_parser* parser)
{
    return static_cast<HttpConnection*>(parser->data);
}

// A header line must not break the head it is written into.
bool isSafeHeaderText(const QByteArray& text)
{
    return !text.contains('\r') && !text.contains('\n');
}

QByteArray headerLine(const QByteArray& name, const QByteArray& value)
{
    return name + QByteArrayLiteral(": ") + value + QByteArrayLiteral("\r\n");
}

} // namespace

// If bytes already wait in the socket, they are read before the constructor returns, so the
// admission callback and even the handler can run while the caller does not yet hold the new
// connection.
HttpConnection::HttpConnection(QTcpSocket* socket, const HttpServer::Handler& handler,
                               const HttpServer::Options& options, Admission admission,
                               QObject* parent)
    : QObject(parent)
    , m_socket(socket)
    , m_handler(handler)
    , m_options(options)
    , m_admission(std::move(admission))
{
    m_socket->setParent(this);
    http_parser_init(&m_parser, HTTP_REQUEST);
    m_parser.data = this;
    http_parser_settings_init(&m_settings);
    m_settings.on_url = &HttpConnection::onUrl;
    m_settings.on_header_field = &HttpConnection::onHeaderField;
    m_settings.on_header_value = &HttpConnection::onHeaderValue;
    m_settings.on_headers_complete = &HttpConnection::onHeadersComplete;
    m_settings.on_body = &HttpConnection::onBody;
    m_settings.on_message_complete = &HttpConnection::onMessageComplete;

    connect(m_socket, &QTcpSocket::readyRead, this, [this] { readAvailable(); });
    connect(m_socket, &QTcpSocket::disconnected, this, [this] { closed(); });
    m_connectedAtMicros = EngineContext::require().clock().monotonicMicros();
    // A connection that sends nothing is closed without an answer: it asked for nothing.
    m_firstByteTimer = Timer::singleShot(m_options.firstByteTimeout, [this] {
        if (isSilent())
            abort();
    });
    // The shorter limit counts: with 10 s for the head and 5 s for the request, this fires after 5
    // s. If both timers come due, the first refusal leaves the Reading stage and the second does
    // nothing.
    m_headTimer =
        Timer::singleShot(std::min(m_options.headTimeout, m_options.requestTimeout), [this] {
            if (m_stage == Stage::Reading && !m_headComplete)
                refuse(408, QByteArrayLiteral("request timeout"));
        });
    m_requestTimer = Timer::singleShot(m_options.requestTimeout, [this] {
        if (m_stage == Stage::Reading)
            refuse(408, QByteArrayLiteral("request timeout"));
    });
    // Bytes may have arrived before the connection was set up.
    if (m_socket->bytesAvailable() > 0)
        readAvailable();
}

HttpConnection::~HttpConnection() = default;

// ---- Reading the request

void HttpConnection::readAvailable()
{
    if (!m_socket)
        return;
    if (m_stage != Stage::Reading) {
        // One request per connection; after an upgrade request the bytes belong to the new
        // protocol until the taker takes the socket.
        if (m_stage == Stage::Handling && m_request.upgrade)
            m_bytesAfterRequest += m_socket->readAll();
        else
            m_bytesDropped += m_socket->readAll().size();
        // Bytes dropped before the lingering began count towards the limit too.
        if (m_lingering && m_bytesDropped > kLingerBytes)
            abort();
        return;
    }
    const QByteArray data = m_socket->readAll();
    if (data.isEmpty())
        return;
    const bool firstBytes = m_bytesReceived == 0;
    m_bytesReceived += data.size();
    // The callbacks run inside this call and only record what they find; refusals are sent after
    // the parser has returned.
    const size_t parsed =
        http_parser_execute(&m_parser, &m_settings, data.constData(), size_t(data.size()));
    if (firstBytes) {
        m_firstByteTimer.cancel();
        // Input that is broken or over a limit counts as whole too, since no further bytes are
        // needed to answer it.
        const bool whole =
            m_messageComplete || m_refusalStatus != 0 || HTTP_PARSER_ERRNO(&m_parser) != HPE_OK;
        m_admitted = m_admission(*this, whole);
        if (!m_admitted) {
            refuse(503, QByteArrayLiteral("server busy"));
            return;
        }
    }
    // Comes before the parser's own error: a callback that stops the parser leaves an error
    // behind, which would turn a 413 or 431 into a 400.
    if (m_refusalStatus != 0) {
        refuse(m_refusalStatus, m_refusalMessage);
        return;
    }
    // onMessageComplete pauses the parser, and the error check below would take that pause for a
    // bad request.
    if (m_messageComplete) {
        // If 300 bytes arrived and the parser used 280, the last 20 already belong to the new
        // protocol.
        if (m_parser.upgrade)
            m_bytesAfterRequest = data.mid(qsizetype(parsed));
        requestComplete();
        return;
    }
    const http_errno error = HTTP_PARSER_ERRNO(&m_parser);
    if (error == HPE_HEADER_OVERFLOW)
        refuse(431, QByteArrayLiteral("request head too large"));
    else if (error != HPE_OK)
        refuse(400, QByteArrayLiteral("bad request: ") + http_errno_description(error));
}

// Counts the target and the header names and values, not separators or line ends: "Host: a" adds
// 5. A total equal to maxHeadBytes still passes.
bool HttpConnection::addHeadBytes(size_t length)
{
    m_headBytes += qsizetype(length);
    if (m_headBytes <= m_options.maxHeadBytes)
        return true;
    m_refusalStatus = 431;
    m_refusalMessage = QByteArrayLiteral("request head too large");
    return false;
}

// Text split across reads arrives in pieces, such as "/ind" and then "ex", so each piece is
// appended.
int HttpConnection::onUrl(http_parser* parser, const char* at, size_t length)
{
    HttpConnection* self = connectionOf(parser);
    if (!self->addHeadBytes(length))
        return 1;
    self->m_url.append(at, qsizetype(length));
    return 0;
}

int HttpConnection::onHeaderField(http_parser* parser, const char* at, size_t length)
{
    HttpConnection* self = connectionOf(parser);
    if (!self->addHeadBytes(length))
        return 1;
    if (self->m_readingValue) {
        self->m_readingValue = false;
        self->m_headerField.clear();
    }
    self->m_headerField.append(at, qsizetype(length));
    return 0;
}

int HttpConnection::onHeaderValue(http_parser* parser, const char* at, size_t length)
{
    HttpConnection* self = connectionOf(parser);
    if (!self->addHeadBytes(length))
        return 1;
    // The first piece of a value fixes the name and opens an entry, and later pieces extend it. A
    // repeated header gets an entry of its own.
    if (!self->m_readingValue) {
        self->m_readingValue = true;
        self->m_request.headers.append({self->m_headerField.toLower(), QByteArray()});
    }
    self->m_request.headers.back().second.append(at, qsizetype(length));
    return 0;
}

int HttpConnection::onHeadersComplete(http_parser* parser)
{
    HttpConnection* self = connectionOf(parser);
    self->m_headComplete = true;
    self->m_headTimer.cancel();
    // The flag is tested first because http-parser leaves the largest possible value in
    // content_length when the header is absent.
    if ((parser->flags & F_CONTENTLENGTH) &&
        parser->content_length > std::uint64_t(self->m_options.maxBodyBytes)) {
        self->m_refusalStatus = 413;
        self->m_refusalMessage = QByteArrayLiteral("request body too large");
        // A return of 1 from this callback tells http-parser that there is no body, not that it
        // failed, so pausing is what stops it. Returning here also keeps "100 Continue" from
        // inviting a body that is too large.
        http_parser_pause(parser, 1);
        return 0;
    }
    // A client that waits for leave to send its body (curl does for larger bodies) gets it.
    const std::optional<QByteArray> expect = self->m_request.header("expect");
    if (expect && expect->trimmed().compare("100-continue", Qt::CaseInsensitive) == 0)
        self->m_socket->write(QByteArrayLiteral("HTTP/1.1 100 Continue\r\n\r\n"));
    return 0;
}

int HttpConnection::onBody(http_parser* parser, const char* at, size_t length)
{
    HttpConnection* self = connectionOf(parser);
    // Catches bodies that declare no length, such as chunked ones. With a limit of 10 and 8 bytes
    // held, a piece of 3 is refused and not stored.
    if (self->m_request.body.size() + qsizetype(length) > self->m_options.maxBodyBytes) {
        self->m_refusalStatus = 413;
        self->m_refusalMessage = QByteArrayLiteral("request body too large");
        return 1;
    }
    self->m_request.body.append(at, qsizetype(length));
    return 0;
}

int HttpConnection::onMessageComplete(http_parser* parser)
{
    HttpConnection* self = connectionOf(parser);
    self->m_messageComplete = true;
    // One request per connection: whatever follows is not parsed as HTTP.
    http_parser_pause(parser, 1);
    return 0;
}

void HttpConnection::requestComplete()
{
    m_headTimer.cancel();
    m_requestTimer.cancel();
    http_parser_url url;
    http_parser_url_init(&url);
    const bool isConnect = m_parser.method == HTTP_CONNECT;
    // A CONNECT target is just a host and port, such as "host:443", and needs the parser's other
    // mode.
    if (http_parser_parse_url(m_url.constData(), size_t(m_url.size()), isConnect ? 1 : 0, &url) !=
        0) {
        refuse(400, QByteArrayLiteral("bad request: invalid target"));
        return;
    }
    // Parts are offsets into m_url: in "/a?b=1" the path is 2 bytes from 0 and the query 3 bytes
    // from 3. An absent part gives an empty array.
    auto field = [&](http_parser_url_fields which) {
        if (!(url.field_set & (1 << which)))
            return QByteArray();
        return m_url.mid(url.field_data[which].off, url.field_data[which].len);
    };
    m_request.method = http_method_str(http_method(m_parser.method));
    m_request.target = m_url;
    // Decoding turns "%2F" into a slash that looks like any other; target keeps the text as sent.
    m_request.path = QString::fromUtf8(QByteArray::fromPercentEncoding(field(UF_PATH)));
    m_request.query = decodeFormQuery(field(UF_QUERY));
    m_request.upgrade = m_parser.upgrade != 0;
    m_request.answerTimeout = m_options.answerTimeout;
    // Must precede the handler call, since an answer given at once is accepted only in this stage.
    m_stage = Stage::Handling;
    // Guards only the wait for an answer to begin: a stream that has started is in another stage
    // and is not cut off.
    m_answerTimer = Timer::singleShot(m_options.answerTimeout, [this] {
        if (m_stage == Stage::Handling)
            sendWhole(503, QByteArrayLiteral("no answer in time"), QByteArray(kPlainTextUtf8), {});
    });
    // The handler may answer now or later; the connection stays until it has.
    const HttpServer::Handler handler = m_handler;
    // Calling a local copy keeps the callable alive for the whole call, whatever happens to the
    // connection meanwhile.
    handler(m_request, HttpResponder(this));
}

void HttpConnection::refuse(int status, const QByteArray& message)
{
    m_refused = true;
    m_headTimer.cancel();
    m_requestTimer.cancel();
    // The handler never sees a refused request; the stage is set because sendWhole writes only
    // while Handling.
    m_stage = Stage::Handling;
    sendWhole(status, message, QByteArray(kPlainTextUtf8), {});
}

// ---- Writing the answer

void HttpConnection::writeHead(int status, const QByteArray& contentType,
                               const HttpHeaders& headers, std::optional<qsizetype> contentLength)
{
    // A handler's 401 or 403 counts as a refusal as well, which isFlushingARefusal reports.
    m_refused = m_refused || status == 401 || status == 403;
    QByteArray head = QByteArrayLiteral("HTTP/1.1 ") + QByteArray::number(status) + ' ' +
                      httpReasonPhrase(status) + QByteArrayLiteral("\r\n");
    if (!contentType.isEmpty() && isSafeHeaderText(contentType))
        head += headerLine(QByteArrayLiteral("Content-Type"), contentType);
    // A stream passes no length; its client learns the end from the connection closing.
    if (contentLength)
        head += headerLine(QByteArrayLiteral("Content-Length"), QByteArray::number(*contentLength));
    head += headerLine(QByteArrayLiteral("Connection"), QByteArrayLiteral("close"));
    // Not stored, unless the answer says how it may be cached (entity-tagged assets).
    const bool ownCaching = std::any_of(headers.begin(), headers.end(), [](const auto& header) {
        return header.first.compare("cache-control", Qt::CaseInsensitive) == 0;
    });
    if (!ownCaching)
        head += headerLine(QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-store"));
    head += headerLine(QByteArrayLiteral("X-Content-Type-Options"), QByteArrayLiteral("nosniff"));
    // A header that would break the head is left out and the rest of the answer still goes.
    for (const auto& [name, value] : headers) {
        if (!name.isEmpty() && isSafeHeaderText(name) && !name.contains(':') &&
            isSafeHeaderText(value))
            head += headerLine(name, value);
    }
    head += QByteArrayLiteral("\r\n");
    m_socket->write(head);
}

void HttpConnection::sendWhole(int status, const QByteArray& body, const QByteArray& contentType,
                               const HttpHeaders& headers)
{
    if (m_stage != Stage::Handling || !isOpen())
        return;
    writeHead(status, contentType, headers, body.size());
    m_socket->write(body);
    // Set before closing, because disconnectFromHost can report the disconnection at once; setting
    // it afterwards would overwrite Closed.
    m_stage = Stage::Answered;
    closeAfterWrite();
}

bool HttpConnection::startStream(int status, const QByteArray& contentType,
                                 const HttpHeaders& headers)
{
    if (m_stage != Stage::Handling || !isOpen())
        return false;
    writeHead(status, contentType, headers, std::nullopt);
    m_stage = Stage::Streaming;
    return true;
}

bool HttpConnection::writeChunk(const QByteArray& bytes)
{
    if (m_stage != Stage::Streaming || !isOpen())
        return false;
    // True means the socket has accepted the bytes for sending, not that the client has them;
    // bytesPending shows what is still queued.
    return m_socket->write(bytes) == bytes.size();
}

qint64 HttpConnection::bytesPending() const
{
    return m_socket ? m_socket->bytesToWrite() : 0;
}

void HttpConnection::finishStream()
{
    if (m_stage != Stage::Streaming)
        return;
    m_stage = Stage::Answered;
    closeAfterWrite();
}

std::unique_ptr<QTcpSocket> HttpConnection::takeSocket(QByteArray* bytesAfterRequest)
{
    if (m_stage != Stage::Handling || !m_request.upgrade || !isOpen())
        return nullptr;
    // Signals are cut first, so a later disconnection no longer runs closed here, and the parent
    // is cleared so that deleting this object spares the socket.
    QObject::disconnect(m_socket, nullptr, this, nullptr);
    std::unique_ptr<QTcpSocket> socket(m_socket);
    socket->setParent(nullptr);
    m_socket = nullptr;
    // These bytes have already left the socket, so the taker must process them before anything it
    // reads from it.
    if (bytesAfterRequest)
        *bytesAfterRequest = std::exchange(m_bytesAfterRequest, QByteArray());
    m_stage = Stage::HandedOver;
    // Dropped without being called: the connection has changed hands, not closed.
    m_closedCallbacks.clear();
    deleteLater();
    return socket;
}

bool HttpConnection::hasBytesWaiting() const
{
    if (!m_socket)
        return false;
    if (m_socket->bytesAvailable() > 0)
        return true;
    // Bytes the system holds that the socket has not taken yet.
    int waiting = 0;
    // A failed query counts as nothing waiting.
    return ::ioctl(int(m_socket->socketDescriptor()), FIONREAD, &waiting) == 0 && waiting > 0;
}

bool HttpConnection::isOpen() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState &&
           m_stage != Stage::Closed && m_stage != Stage::HandedOver;
}

void HttpConnection::onClosed(std::function<void()> callback)
{
    if (m_stage == Stage::Closed) {
        callback();
        return;
    }
    m_closedCallbacks.push_back(std::move(callback));
}

void HttpConnection::closeAfterWrite()
{
    // A handler's 401 or 403 follows a complete request, so it takes the ordinary close below.
    if (m_refused && !m_messageComplete) {
        lingerAfterWrite();
        return;
    }
    // Written bytes go out before the connection closes.
    m_socket->disconnectFromHost();
}

// A client refused before it has sent its whole request (a body over the limit, a slow head) may
// still be sending. Closed with those bytes unread, the connection is reset, and the reset can
// reach the client before it has read the refusal, which it then never sees. So the connection
// is closed for writing once the answer is out (the client reads the answer and its end) and
// what the client still sends is dropped until it closes, for a bounded time and amount.
void HttpConnection::lingerAfterWrite()
{
    m_lingering = true;
    m_lingerTimer = Timer::singleShot(kLingerTime, [this] { abort(); });
    // With nothing left to write, no bytesWritten signal would come to trigger the shutdown.
    if (m_socket->bytesToWrite() == 0) {
        shutDownWriting();
        return;
    }
    connect(m_socket, &QTcpSocket::bytesWritten, this, [this] {
        if (m_socket && m_socket->bytesToWrite() == 0)
            shutDownWriting();
    });
}

void HttpConnection::shutDownWriting()
{
    if (m_writingShutDown || !m_socket)
        return;
    // Only the sending side is closed, on the descriptor itself since QTcpSocket has no call for
    // one direction; reading goes on.
    m_writingShutDown = true;
    ::shutdown(int(m_socket->socketDescriptor()), SHUT_WR);
}

void HttpConnection::abort()
{
    if (m_socket)
        m_socket->abort();
    // Aborting a connected socket emits disconnected, which has already run closed; this covers a
    // socket that was no longer connected.
    if (m_stage != Stage::Closed && m_stage != Stage::HandedOver)
        closed();
}

void HttpConnection::closed()
{
    if (m_stage == Stage::Closed)
        return;
    m_stage = Stage::Closed;
    m_firstByteTimer.cancel();
    m_headTimer.cancel();
    m_requestTimer.cancel();
    m_answerTimer.cancel();
    m_lingerTimer.cancel();
    // The list is moved out and the stage is already Closed, so a callback that calls onClosed is
    // answered at once and does not change the list being walked.
    std::vector<std::function<void()>> callbacks = std::move(m_closedCallbacks);
    m_closedCallbacks.clear();
    for (const auto& callback : callbacks)
        callback();
    // Deferred, because this often runs inside a signal of the socket, which this object owns.
    deleteLater();
}

} // namespace quorl
