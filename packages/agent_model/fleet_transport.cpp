/*
 * Sends JSON requests to the fleet server from coroutines and reads its event stream. Requests
 * that carry the token, and verifyServer(), first pass requireProof(), which asks "/health"
 * through askHealth() and remembers success in the shared State; health() asks without a
 * challenge. FleetReplyProgress suspends a coroutine until its reply has news, and the loops
 * around it drain the reply before waiting again. The coroutines hold the State by shared_ptr, so
 * a request under way keeps its network manager even when the transport is destroyed.
 */
#include "agent_model/fleet_transport.h"

#include "base/json.h"
#include "base/value_map.h"
#include "engine/timer.h"

#include <QMessageAuthenticationCode>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QUrl>

#include <coroutine>

namespace quorl {

namespace {

// Deletion is deferred to the event loop because a coroutine can drop its reply while resumed from
// a call Qt is still delivering to that same reply.
struct FleetReplyDeleter {
    void operator()(QNetworkReply* reply) const
    {
        if (reply)
            reply->deleteLater();
    }
};
using FleetReply = std::unique_ptr<QNetworkReply, FleetReplyDeleter>;

// Resumes the awaiting coroutine, from the event loop, once the reply has bytes to read or has
// finished; at once when either is already so.
class FleetReplyProgress {
public:
    explicit FleetReplyProgress(QNetworkReply* reply)
        : m_reply(reply)
    {}
    // A finished reply sends no further signal, so suspending on one would wait forever. Unread
    // bytes also count as ready, which is why callers must drain the reply before awaiting again.
    bool await_ready() const { return m_reply->isFinished() || m_reply->bytesAvailable() > 0; }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        // Shared because the handler is copied into both connections, and the connection handles
        // are filled in only after the handler has been made.
        auto connections = std::make_shared<Connections>();
        // A call already queued for the other signal may still arrive: it finds the flag.
        const auto resume = [waiting, connections] {
            if (connections->resumed)
                return;
            // The flag and both disconnects come before resume(): the coroutine may run to its end
            // in there and release the reply.
            connections->resumed = true;
            QObject::disconnect(connections->first);
            QObject::disconnect(connections->second);
            waiting.resume();
        };
        // Queued, so the coroutine continues from the event loop and not inside the reply's own
        // signal emission, where it could abort the reply. With the reply as context, its
        // destruction drops the connections.
        connections->first = QObject::connect(m_reply, &QNetworkReply::readyRead, m_reply, resume,
                                              Qt::QueuedConnection);
        connections->second = QObject::connect(m_reply, &QNetworkReply::finished, m_reply, resume,
                                               Qt::QueuedConnection);
    }
    void await_resume() const noexcept {}

private:
    struct Connections {
        QMetaObject::Connection first;
        QMetaObject::Connection second;
        bool resumed = false;
    };

    // Not owned: the awaiting coroutine's FleetReply must outlive the wait.
    QNetworkReply* m_reply;
};

Error fleetError(const QString& message)
{
    return Error(QStringLiteral("fleet"), message);
}

// The generator fills whole 32-bit words, so `bytes` must be a multiple of 4. For 16 it writes 4
// words and returns 32 hex digits.
QString randomHex(int bytes)
{
    QByteArray random(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(random.data()),
                                          bytes / int(sizeof(quint32)));
    return QString::fromLatin1(random.toHex());
}

// `path` must start with "/", since the base URL ends without one. A timeout of zero switches Qt's
// transfer time-out off.
QNetworkRequest fleetRequest(const QString& baseUrl, const QString& path, Duration timeout)
{
    QNetworkRequest request(QUrl(baseUrl + path));
    request.setTransferTimeout(int(timeout.inMilliseconds()));
    return request;
}

// Waits for the reply to finish; the body is not read.
Task<Result<void>> finishedReply(FleetReply reply, QString what)
{
    while (!reply->isFinished()) {
        FleetReplyProgress progress(reply.get());
        co_await progress;
        // Discarding the bytes makes the next wait really suspend; left unread, they would keep
        // await_ready() true and the loop would spin without returning to the event loop.
        reply->readAll();
    }
    // A status exists once the server has answered over HTTP, so a 404 or 500 is a success here.
    // Only a request that got no answer, such as a refused connection or a time-out, fails.
    if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        co_return tl::unexpected(
            fleetError(QStringLiteral("%1 failed: %2").arg(what, reply->errorString())));
    co_return Result<void>();
}

} // namespace

// ---- Bodies and proofs

QByteArray FleetTaskRequest::toJson() const
{
    auto body = std::make_shared<ValueMap>();
    body->insert(QStringLiteral("session"), session);
    body->insert(QStringLiteral("question"), question);
    body->insert(QStringLiteral("locale"), locale);
    if (!image.isEmpty())
        body->insert(QStringLiteral("image"), image);
    if (!context.isEmpty())
        body->insert(QStringLiteral("context"), context);
    if (!sessionsDir.isEmpty())
        body->insert(QStringLiteral("sessions_dir"), sessionsDir);
    if (!mode.isEmpty())
        body->insert(QStringLiteral("mode"), mode);
    return encodeJsonUtf8(Value(body)).value_or(QByteArray());
}

// The nonce is the message and the token the key; swapping them gives another proof. The 32-byte
// digest becomes 64 lower-case hex digits, the form askHealth() compares against.
QString fleetTokenProof(const QString& token, const QString& nonce)
{
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(nonce.toUtf8(), token.toUtf8(), QCryptographicHash::Sha256)
            .toHex());
}

// ---- The transport

HttpFleetTransport::HttpFleetTransport(QString baseUrl, std::optional<QString> token)
    : HttpFleetTransport(std::move(baseUrl), std::move(token), Options())
{}

HttpFleetTransport::HttpFleetTransport(QString baseUrl, std::optional<QString> token,
                                       Options options)
    : m_state(std::make_shared<State>())
{
    if (baseUrl.endsWith(u'/'))
        baseUrl.chop(1);
    m_state->baseUrl = std::move(baseUrl);
    m_state->token = std::move(token);
    m_state->options = options;
    // The manager belongs to the thread that creates it, so the transport must be constructed on
    // the thread that uses it.
    m_state->network = std::make_unique<QNetworkAccessManager>();
}

HttpFleetTransport::~HttpFleetTransport() = default;

Task<bool> HttpFleetTransport::health()
{
    return askHealth(m_state, std::nullopt);
}

// Without a nonce a 200 is enough. With one, the answer must also carry the proof computed from
// this state's token.
Task<bool> HttpFleetTransport::askHealth(std::shared_ptr<State> state, std::optional<QString> nonce)
{
    QNetworkRequest request =
        fleetRequest(state->baseUrl, QStringLiteral("/health"), state->options.healthTimeout);
    if (nonce)
        request.setRawHeader("x-fleet-challenge", nonce->toLatin1());
    FleetReply reply(state->network->get(request));
    while (!reply->isFinished()) {
        FleetReplyProgress progress(reply.get());
        co_await progress;
        reply->readAll();
    }
    // When no answer came the attribute is invalid and reads as 0, so connection failures and
    // time-outs end here too.
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        co_return false;
    if (!nonce)
        co_return true;
    // A missing header reads as empty and fails the comparison; upper-case hex is accepted.
    const QByteArray proof = reply->rawHeader("x-fleet-proof").trimmed().toLower();
    co_return state->token&& QString::fromLatin1(proof) == fleetTokenProof(*state->token, *nonce);
}

Task<bool> HttpFleetTransport::verifyServer()
{
    auto proving = requireProof(m_state);
    co_return bool(co_await std::move(proving));
}

// Without a token there is nothing to prove. Only success is remembered, for the life of the
// State; after a failure the next request asks again. Requests that overlap before the first
// success may each ask with their own nonce.
Task<Result<void>> HttpFleetTransport::requireProof(std::shared_ptr<State> state)
{
    if (!state->token || state->verified)
        co_return Result<void>();
    // A new nonce for each attempt keeps a proof recorded earlier from fitting this one.
    auto asking = askHealth(state, randomHex(16));
    if (!co_await std::move(asking))
        co_return tl::unexpected(
            fleetError(QStringLiteral("the program on %1 did not prove it holds the fleet token")
                           .arg(state->baseUrl)));
    state->verified = true;
    co_return Result<void>();
}

Task<Result<void>> HttpFleetTransport::post(std::shared_ptr<State> state, QString path,
                                            QByteArray body)
{
    // This must finish before the request is built, since the token header below may only go to a
    // proven server.
    auto proving = requireProof(state);
    if (Result<void> proved = co_await std::move(proving); !proved)
        co_return proved;
    QNetworkRequest request = fleetRequest(state->baseUrl, path, state->options.requestTimeout);
    request.setRawHeader("content-type", "application/json");
    if (state->token)
        request.setRawHeader("x-fleet-token", state->token->toLatin1());
    FleetReply reply(state->network->post(request, body));
    auto finishing = finishedReply(std::move(reply), QStringLiteral("POST ") + path);
    co_return co_await std::move(finishing);
}

// Not a coroutine itself: it builds the body at once and returns the task of the static post(),
// which does not refer to this object. postToolResult() and cancel() work the same way.
Task<Result<void>> HttpFleetTransport::attach(qint64 pid)
{
    auto body = std::make_shared<ValueMap>();
    body->insert(QStringLiteral("pid"), std::int64_t(pid));
    return post(m_state, QStringLiteral("/attach"),
                encodeJsonUtf8(Value(body)).value_or(QByteArray()));
}

Task<Result<void>> HttpFleetTransport::postToolResult(QString id, bool isError, QString output,
                                                      QString session)
{
    auto body = std::make_shared<ValueMap>();
    body->insert(QStringLiteral("session"), session);
    body->insert(QStringLiteral("id"), id);
    body->insert(QStringLiteral("output"), output);
    body->insert(QStringLiteral("is_error"), isError);
    return post(m_state, QStringLiteral("/tool_result"),
                encodeJsonUtf8(Value(body)).value_or(QByteArray()));
}

// Only tells the server. An open taskStream() is not aborted here; it runs on until its own end
// conditions are met.
Task<Result<void>> HttpFleetTransport::cancel(QString session)
{
    auto body = std::make_shared<ValueMap>();
    body->insert(QStringLiteral("session"), session);
    return post(m_state, QStringLiteral("/cancel"),
                encodeJsonUtf8(Value(body)).value_or(QByteArray()));
}

Task<Result<void>> HttpFleetTransport::taskStream(FleetTaskRequest task, EventHandler onEvent)
{
    // Copied before the first suspension; from here on the coroutine uses this copy and never the
    // transport itself.
    const std::shared_ptr<State> state = m_state;
    auto proving = requireProof(state);
    if (Result<void> proved = co_await std::move(proving); !proved)
        co_return proved;
    // A turn may take as long as the server works on it: no transfer time-out.
    QNetworkRequest request =
        fleetRequest(state->baseUrl, QStringLiteral("/task/stream"), Duration::fromMilliseconds(0));
    request.setRawHeader("content-type", "application/json");
    if (state->token)
        request.setRawHeader("x-fleet-token", state->token->toLatin1());
    FleetReply reply(state->network->post(request, task.toJson()));

    // Parser and decoder outlive the loop's passes because a read can end anywhere. If the two
    // bytes of "é" arrive in separate reads, the decoder keeps the first until the second comes.
    FleetSseParser parser;
    QStringDecoder decoder(QStringDecoder::Utf8);
    for (;;) {
        FleetReplyProgress progress(reply.get());
        co_await progress;
        // An answer other than 200 carries no events, whatever its body holds.
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // The status stays invalid until the answer's headers arrive, so an invalid one is not yet
        // a verdict.
        if (status.isValid() && status.toInt() != 200) {
            reply->abort();
            co_return tl::unexpected(
                fleetError(QStringLiteral("fleet answered ") + QString::number(status.toInt())));
        }
        // Taken before reading. The reply may finish while a handler below is awaited, and a check
        // made after that would leave the loop with the last bytes unread.
        const bool finished = reply->isFinished();
        const QByteArray bytes = reply->readAll();
        const QString piece = decoder.decode(bytes);
        if (decoder.hasError()) {
            reply->abort();
            co_return tl::unexpected(fleetError(QStringLiteral("the event stream is not UTF-8")));
        }
        for (FleetEvent& event : parser.addChunk(piece)) {
            // Read before the event is moved into the handler.
            const bool done = event.name == u"done";
            auto handling = onEvent(std::move(event));
            const bool goOn = co_await std::move(handling);
            // The handler has already received "done" at this point. Later events of the same
            // chunk are dropped, and aborting closes the connection instead of waiting for the
            // server to do so.
            if (done || !goOn) {
                reply->abort();
                co_return Result<void>();
            }
        }
        if (finished)
            break;
    }
    if (reply->error() != QNetworkReply::NoError &&
        !reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        co_return tl::unexpected(
            fleetError(QStringLiteral("POST /task/stream failed: ") + reply->errorString()));
    co_return Result<void>();
}

} // namespace quorl
