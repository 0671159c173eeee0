/*
 * Posts one chat request, turns the streamed answer into events for the caller's sink, and can
 * separately ask the proxy to stop a request by its id. A stream runs as a loop of attempts: get a
 * token, post, wait for the status, then either read the events or plan a retry from the error
 * body. Retries happen only on a status other than 200, so no event has reached the sink before
 * one. Every wait on a reply goes through one awaiter that ends on news, a time limit or
 * cancellation. Cancellation ends a stream as a plain success, so callers must consult their own
 * token to tell it from a complete answer.
 */
#include "agent_api/api_chat_client.h"

#include "agent_api/api_sse_parser.h"

#include "base/json.h"
#include "base/value_fields.h"
#include "base/value_map.h"
#include "engine/timer.h"
#include "http/engine_network.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

#include <coroutine>

namespace quorl {

using namespace value_fields;

// Held by shared pointer: each coroutine copies the pointer as it starts, so its config and
// options stay valid if the client is destroyed while it is suspended.
struct ApiChatClient::State {
    ApiConfig config;
    Options options;
};

namespace {

// The order matters. Disconnecting first keeps the finished signal that abort emits from reaching
// anyone, and deleteLater is needed because a coroutine is often resumed from a call delivered to
// this very reply, which must not vanish underneath it.
struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const
    {
        if (!reply)
            return;
        reply->disconnect();
        if (!reply->isFinished())
            reply->abort();
        reply->deleteLater();
    }
};
using Reply = std::unique_ptr<QNetworkReply, ReplyDeleter>;

// Progress only says that something may have changed; the caller must look at the reply again to
// learn what.
enum class Activity { progress, timedOut, cancelled };

// Resumes the awaiting coroutine, from the event loop, once the reply has news (its head, bytes,
// its end), its time is up on the engine's clock, or the token is cancelled.
class ReplyActivity {
public:
    ReplyActivity(QNetworkReply* reply, Duration timeout, CancelToken cancel, bool wantsHead)
        : m_reply(reply)
        , m_timeout(timeout)
        , m_cancel(std::move(cancel))
        , m_wantsHead(wantsHead)
        , m_shared(std::make_shared<Shared>())
    {}
    // Returning true skips the suspension. Cancellation is tested first, so it wins over bytes
    // that are already waiting.
    bool await_ready() const
    {
        if (m_cancel.isCancelled()) {
            m_shared->outcome = Activity::cancelled;
            return true;
        }
        if (m_reply->isFinished() || m_reply->bytesAvailable() > 0)
            return true;
        // A known status counts as news only while the caller waits for the head. Later the status
        // is always valid, and counting it would keep a body loop spinning without ever
        // suspending.
        return m_wantsHead &&
               m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        std::shared_ptr<Shared> shared = m_shared;
        shared->waiting = waiting;
        // The cancel callback belongs to the token and may run when the reply is already gone,
        // hence a guarded pointer.
        QPointer<QNetworkReply> reply = m_reply;
        const auto resume = [shared](Activity outcome) { resumeWith(shared, outcome); };
        const auto progress = [resume] { resume(Activity::progress); };
        // Queued, so the coroutine never runs inside the reply's own signal emission. With the
        // reply as context, calls still pending are dropped when it is deleted.
        shared->connections = {
            QObject::connect(m_reply, &QNetworkReply::readyRead, m_reply, progress,
                             Qt::QueuedConnection),
            QObject::connect(m_reply, &QNetworkReply::finished, m_reply, progress,
                             Qt::QueuedConnection),
            QObject::connect(m_reply, &QNetworkReply::metaDataChanged, m_reply, progress,
                             Qt::QueuedConnection),
        };
        // The timer keeps no hold on the shared state: a fired timer's callback stays with its
        // state, and a strong hold there would keep both alive for good. The awaiter, in the
        // waiting coroutine's frame, keeps the state while it waits.
        shared->timer = Timer::singleShot(m_timeout, [weak = std::weak_ptr<Shared>(shared)] {
            if (const std::shared_ptr<Shared> alive = weak.lock())
                resumeWith(alive, Activity::timedOut);
        });
        // Kept so that resumeWith can withdraw the callback registered below.
        shared->cancel = m_cancel;
        // Cancelling may happen inside someone else's call stack: resume from the event loop.
        shared->cancelId = m_cancel.onCancel([reply, resume] {
            if (reply)
                QMetaObject::invokeMethod(
                    reply, [resume] { resume(Activity::cancelled); }, Qt::QueuedConnection);
        });
    }
    Activity await_resume() const noexcept { return m_shared->outcome; }

private:
    struct Shared;
    // Whichever source comes first wins. All others are detached before the coroutine resumes,
    // because it may then run on, destroy the awaiter and the reply, or begin another wait.
    static void resumeWith(const std::shared_ptr<Shared>& shared, Activity outcome)
    {
        // Several calls may already be queued, for example readyRead followed by finished; the
        // second must not resume the handle again.
        if (shared->resumed)
            return;
        shared->resumed = true;
        shared->outcome = outcome;
        for (const QMetaObject::Connection& connection : shared->connections)
            QObject::disconnect(connection);
        if (outcome != Activity::timedOut)
            shared->timer.cancel();
        // The token's callback holds this shared state and the state holds the token, so
        // forgetting the callback breaks that ring. The local copy keeps the token usable
        // meanwhile.
        const CancelToken token = shared->cancel;
        token.forget(shared->cancelId);
        shared->waiting.resume();
    }

    struct Shared {
        std::coroutine_handle<> waiting;
        std::vector<QMetaObject::Connection> connections;
        Timer timer;
        CancelToken cancel;
        CancelToken::CallbackId cancelId = 0;
        bool resumed = false;
        // Also the answer when await_ready finds news at once and nothing is ever suspended.
        Activity outcome = Activity::progress;
    };

    // Not owned: the caller must keep the reply alive for the whole wait.
    QNetworkReply* m_reply;
    Duration m_timeout;
    CancelToken m_cancel;
    bool m_wantsHead;
    std::shared_ptr<Shared> m_shared;
};

// For answers that fail without an HTTP error of their own: none in time, a stall, an unparsable
// stream or an early end. Status 0 marks that no server status stands behind the failure.
ApiStreamFailure brokenAnswer(const QString& what)
{
    ApiStreamFailure failure;
    failure.type = ApiStreamFailure::Type::api;
    failure.api.status = 0;
    failure.api.kind = ApiErrorKind::upstream;
    failure.api.body = what;
    failure.message = what;
    return failure;
}

// For requests that could not be built or sent, and for connections that failed or broke off.
ApiStreamFailure transportFailure(const QString& what)
{
    ApiStreamFailure failure;
    failure.type = ApiStreamFailure::Type::transport;
    failure.message = what;
    return failure;
}

// Whole seconds read as seconds, anything else as milliseconds: 30000 ms gives "30 s", 1500 ms
// gives "1500 ms".
QString seconds(Duration duration)
{
    const std::int64_t ms = duration.inMilliseconds();
    return ms % 1000 == 0 ? QString::number(ms / 1000) + u" s"_qs : QString::number(ms) + u" ms"_qs;
}

bool isHttpAddress(const QUrl& url)
{
    return url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https") &&
           !url.host().isEmpty();
}

QNetworkRequest chatRequest(const ApiConfig& config, const ApiChatClient::Options& options,
                            const QString& token)
{
    QNetworkRequest request(config.completionsUri());
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    request.setRawHeader("Content-Type", "application/json; charset=utf-8");
    request.setRawHeader("Accept", "text/event-stream");
    // Percent-encoding keeps spaces, line breaks and non-ASCII letters out of the header: "a b" is
    // sent as "a%20b".
    if (options.sessionId && !options.sessionId->isEmpty())
        request.setRawHeader("x-session-id", QUrl::toPercentEncoding(*options.sessionId));
    for (const auto& [name, value] : options.project.headers())
        request.setRawHeader(name, value);
    // A redirect comes back as its 3xx status and is handled like any other refusal, so the bearer
    // token is not sent on to another address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    return request;
}

// Reads an error body up to `limit` bytes; what lies beyond is not read.
Task<QByteArray> readErrorBody(QNetworkReply* reply, qint64 limit, Duration idle,
                               CancelToken cancel)
{
    QByteArray body;
    while (true) {
        // Asks only for the room left: with a limit of 10 and pieces of 7 and 8 bytes, it takes 7
        // and then 3.
        body += reply->read(limit - body.size());
        if (body.size() >= limit || reply->isFinished()) {
            body += reply->read(limit - body.size());
            co_return body;
        }
        // The limit restarts with each wait. On a time-out or cancellation the part read so far is
        // returned without a sign of it, so callers check the token or the reply themselves.
        ReplyActivity activity(reply, idle, cancel, false);
        const Activity outcome = co_await std::move(activity);
        if (outcome != Activity::progress)
            co_return body;
    }
}

} // namespace

QString ApiCancelOutcome::toText() const
{
    // Status 0 stands for a request that was not made or got no answer, and is worded as a refusal
    // too.
    if (status == 200)
        return QStringLiteral("cancel stopped %1 stream(s)").arg(cancelled);
    return QStringLiteral("cancel refused (%1): %2").arg(status).arg(message.value_or(QString()));
}

ApiChatClient::ApiChatClient(ApiConfig config, Options options)
    : m_state(std::make_shared<State>())
{
    m_state->config = std::move(config);
    m_state->options = std::move(options);
    if (!m_state->options.network)
        m_state->options.network = engineNetworkAccess();
}

ApiChatClient::~ApiChatClient() = default;

Task<ApiStreamResult> ApiChatClient::stream(ValueList messages, bool reasoning, ValueList tools,
                                            ApiEventSink sink, CancelToken cancel)
{
    const std::shared_ptr<State> state = m_state;
    const ApiConfig& config = state->config;
    const Options& options = state->options;
    if (!isHttpAddress(config.completionsUri()))
        co_return tl::unexpected(transportFailure(
            QStringLiteral("The API address is not an http(s) address: ") + config.baseUrl));
    // Encoded once, so every attempt posts the same bytes.
    const Result<QByteArray> body =
        encodeJsonUtf8(buildApiBody(config, messages, reasoning, tools));
    if (!body)
        co_return tl::unexpected(transportFailure(body.error().message));

    // Counts every post, including the one after a token refresh, so that one is attempt 1 if the
    // first was refused.
    int attempt = 0;
    bool refreshed = false;
    // The token the server last refused; empty on the first request, so the provider can tell an
    // ordinary request from one that needs a different token.
    std::optional<QString> staleToken;
    while (true) {
        if (cancel.isCancelled())
            co_return ApiStreamResult();
        QString token = config.token;
        // Asked anew before each attempt; its token replaces the configured one.
        if (options.tokenProvider) {
            auto asking = options.tokenProvider(staleToken);
            const std::optional<QString> fresh = co_await std::move(asking);
            if (!fresh || fresh->isEmpty()) {
                ApiStreamFailure failure;
                failure.type = ApiStreamFailure::Type::notSignedIn;
                failure.message = QStringLiteral("ApiNotSignedInException: no platform session");
                co_return tl::unexpected(failure);
            }
            token = *fresh;
        }
        // The token may have been cancelled while the provider was working; nothing has been
        // posted yet.
        if (cancel.isCancelled())
            co_return ApiStreamResult();

        const int thisAttempt = attempt++;
        Reply reply(options.network->post(chatRequest(config, options, token), *body));
        QPointer<QNetworkReply> guarded = reply.get();
        // Queued, because abort emits signals at once and cancelling may happen deep in another
        // call. The reply may be gone by the time either step runs.
        const CancelToken::CallbackId abortId = cancel.onCancel([guarded] {
            if (guarded)
                QMetaObject::invokeMethod(
                    guarded,
                    [guarded] {
                        if (guarded)
                            guarded->abort();
                    },
                    Qt::QueuedConnection);
        });
        // Withdraws the abort callback on every way out of this attempt, including the retries.
        // Declared after the reply, it is destroyed before it.
        struct Forget {
            CancelToken token;
            CancelToken::CallbackId id;
            ~Forget() { token.forget(id); }
        } forget{cancel, abortId};

        // The head.
        while (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid() &&
               !reply->isFinished()) {
            ReplyActivity activity(reply.get(), options.headTimeout, cancel, true);
            const Activity outcome = co_await std::move(activity);
            if (outcome == Activity::cancelled)
                co_return ApiStreamResult();
            if (outcome == Activity::timedOut)
                co_return tl::unexpected(brokenAnswer(QStringLiteral("no answer within ") +
                                                      seconds(options.headTimeout)));
        }
        if (cancel.isCancelled() || reply->error() == QNetworkReply::OperationCanceledError)
            co_return ApiStreamResult();
        const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // Finished without a status means no HTTP answer arrived at all, as with a refused
        // connection.
        if (!statusAttribute.isValid())
            co_return tl::unexpected(transportFailure(reply->errorString()));
        const int status = statusAttribute.toInt();

        if (status != 200) {
            auto reading =
                readErrorBody(reply.get(), options.maxErrorBodyBytes, options.idleTimeout, cancel);
            const QByteArray errorBody = co_await std::move(reading);
            // A cancelled read leaves a partial body, which must not be judged as an error.
            if (cancel.isCancelled())
                co_return ApiStreamResult();
            const ApiError error = apiErrorOf(status, QString::fromUtf8(errorBody),
                                              parseRetryAfter(reply->rawHeader("retry-after")));
            // Decides between giving up, a new token and a timed wait; it is told whether a
            // refresh has already been tried.
            const RetryPlan plan = planRetry(thisAttempt, bool(options.tokenProvider), error.code,
                                             refreshed, error.retryAfterSeconds, status);
            if (std::holds_alternative<SurfaceError>(plan)) {
                ApiStreamFailure failure;
                failure.type = ApiStreamFailure::Type::api;
                failure.api = error;
                failure.message = error.toText();
                co_return tl::unexpected(failure);
            }
            if (std::holds_alternative<RefreshTokenThenRetry>(plan)) {
                refreshed = true;
                staleToken = token;
                continue;
            }
            // Releases the connection before the wait instead of holding it throughout. The loop's
            // top checks the token again before anything more is posted.
            reply.reset();
            auto waiting = delay(Duration::fromMilliseconds(std::get<WaitThenRetry>(plan).delayMs));
            co_await std::move(waiting);
            continue;
        }

        // The answer.
        const QByteArray requestId = reply->rawHeader("x-request-id").trimmed();
        // Sent ahead of any content, so the caller has the id and host that cancelRequest takes
        // while the answer is still running. A missing host header gives no value, unlike an empty
        // one.
        if (!requestId.isEmpty()) {
            const QByteArray host = reply->rawHeader("x-proxy-host").trimmed();
            sink(ProxyHandleEvent{QString::fromUtf8(requestId),
                                  reply->hasRawHeader("x-proxy-host")
                                      ? std::optional<QString>(QString::fromUtf8(host))
                                      : std::nullopt});
        }
        // One parser serves the whole answer, since a network piece may end in the middle of a
        // line.
        ApiSseParser parser(options.maxLineBytes);
        bool finishSeen = false;
        while (true) {
            if (cancel.isCancelled())
                co_return ApiStreamResult();
            const QByteArray piece = reply->readAll();
            if (!piece.isEmpty()) {
                const Result<QList<QByteArray>> payloads = parser.addBytesUtf8(piece);
                if (!payloads)
                    co_return tl::unexpected(brokenAnswer(payloads.error().message));
                for (const QByteArray& payload : *payloads) {
                    // Ends the answer at once; if the connection is still open, dropping the reply
                    // aborts it.
                    if (payload == "[DONE]")
                        co_return ApiStreamResult();
                    for (const ApiStreamEvent& event : decodeApiPayloadUtf8(payload)) {
                        if (std::holds_alternative<FinishEvent>(event))
                            finishSeen = true;
                        sink(event);
                        // The sink itself may cancel; the remaining events of this piece are then
                        // not delivered.
                        if (cancel.isCancelled())
                            co_return ApiStreamResult();
                    }
                }
            }
            // Tested only once the buffer is empty, so everything received before a break reaches
            // the sink ahead of the failure.
            if (reply->isFinished() && reply->bytesAvailable() == 0) {
                if (reply->error() == QNetworkReply::OperationCanceledError)
                    co_return ApiStreamResult();
                if (reply->error() != QNetworkReply::NoError)
                    co_return tl::unexpected(transportFailure(
                        QStringLiteral("the answer broke off: ") + reply->errorString()));
                // Without "[DONE]", a clean close counts as complete only if a finish event came
                // earlier.
                if (!finishSeen)
                    co_return tl::unexpected(
                        brokenAnswer(QStringLiteral("the answer ended before it was complete")));
                co_return ApiStreamResult();
            }
            if (reply->bytesAvailable() > 0)
                continue;
            // Limits the silence between pieces, not the whole answer: with a limit of 60 s, a
            // ten-minute answer passes as long as something arrives within each minute.
            ReplyActivity activity(reply.get(), options.idleTimeout, cancel, false);
            const Activity outcome = co_await std::move(activity);
            if (outcome == Activity::cancelled)
                co_return ApiStreamResult();
            if (outcome == Activity::timedOut)
                co_return tl::unexpected(brokenAnswer(QStringLiteral("the answer stalled for ") +
                                                      seconds(options.idleTimeout)));
        }
    }
}

Task<ApiCancelOutcome> ApiChatClient::cancelRequest(QString token, std::optional<QString> proxyHost,
                                                    QString requestId,
                                                    std::optional<QString> sessionId)
{
    const std::shared_ptr<State> state = m_state;
    const ApiConfig& config = state->config;
    if (!config.abortPath)
        co_return ApiCancelOutcome{0, 0, QStringLiteral("direct has no cancel endpoint")};
    const ApiCancelTarget target = chooseCancelBase(config, proxyHost);
    // The request still goes out, to the chosen base; the refused host is only reported.
    if (target.refusedHost && state->options.warn)
        state->options.warn(QStringLiteral("cancel: the proxy host %1 is not the configured "
                                           "proxy; asking %2 instead")
                                .arg(*target.refusedHost, target.base));
    const QUrl url(target.base + *config.abortPath);
    if (!isHttpAddress(url))
        co_return ApiCancelOutcome{0, 0, QStringLiteral("not an http(s) address: ") + target.base};
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    request.setRawHeader("Content-Type", "application/json");
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    auto body = std::make_shared<ValueMap>();
    body->insert(Value(u"requestId"_qs), Value(requestId));
    if (sessionId && !sessionId->isEmpty())
        body->insert(Value(u"sessionId"_qs), Value(*sessionId));
    Reply reply(state->options.network->post(request, encodeJsonUtf8(Value(body)).value_or("{}")));
    // Reads success and error bodies alike. The fresh token is never cancelled, so stopping the
    // chat does not stop the request that tells the proxy about it.
    auto reading = readErrorBody(reply.get(), state->options.maxErrorBodyBytes,
                                 state->options.headTimeout, CancelToken());
    const QByteArray answer = co_await std::move(reading);
    // An unfinished reply below the size limit means the read timed out; at the limit the read
    // stopped on purpose and the answer still counts.
    if (!reply->isFinished() && answer.size() < state->options.maxErrorBodyBytes)
        co_return ApiCancelOutcome{
            0, 0, QStringLiteral("no answer within ") + seconds(state->options.headTimeout)};
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!statusAttribute.isValid())
        co_return ApiCancelOutcome{0, 0, reply->errorString()};
    const int status = statusAttribute.toInt();
    if (status != 200)
        co_return ApiCancelOutcome{0, status, QString::fromUtf8(answer)};
    // A 200 answer whose body cannot be read, or has no usable count, is still a success, with 0
    // streams stopped.
    std::int64_t cancelled = 0;
    if (const Result<Value> decoded = decodeJsonUtf8(answer); decoded && decoded->isMap())
        cancelled = saturatedInt64(field(*decoded->toMap(), u"cancelled")).value_or(0);
    co_return ApiCancelOutcome{cancelled, 200, std::nullopt};
}

} // namespace quorl
