/*
 * Sends HTTP requests over Qt Network, follows redirects itself and returns the last answer with
 * its body in memory. NetworkHttpClient::send runs one loop turn per hop: startHop ties the
 * reply's signals to a shared ExchangeState, the coroutine sleeps until the reply finishes, then
 * the state's flags and the status tell failure, redirect and answer apart. Signal handlers and
 * the deadline stop an exchange by setting a flag and aborting the reply, which finishes it and
 * wakes the coroutine. The budget share must be open before a hop starts, as a state without one
 * counts as stopped. RetryingHttpClient repeats whole exchanges of the client it wraps.
 */
#include "shell/http_transport.h"

#include "shell/http_byte_budget.h"

#include "engine/timer.h"
#include "http/engine_network.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStringDecoder>

#include <cmath>
#include <coroutine>
#include <new>

namespace quorl {

namespace {

// Deletion is left to the event loop because the coroutine is resumed by a slot that runs on the
// reply itself; deleting it there directly would destroy an object that is still delivering an
// event.
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

// Resumes the awaiting coroutine once the reply has finished, from the event loop.
class ReplyFinished {
public:
    explicit ReplyFinished(QNetworkReply* reply)
        : m_reply(reply)
    {}
    bool await_ready() const { return m_reply->isFinished(); }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        // Queued, so that an abort() made inside a signal handler does not resume the coroutine in
        // the middle of that handler. Single-shot, because a coroutine handle may be resumed only
        // once per suspension. With the reply as context, the connection goes away with it.
        QObject::connect(
            m_reply, &QNetworkReply::finished, m_reply, [waiting] { waiting.resume(); },
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    }
    void await_resume() const noexcept {}

private:
    QNetworkReply* m_reply;
};

// What Qt Network may hold of a body that has arrived and is not read yet. Without a bound its
// HTTP thread reads as fast as the peer sends, whatever is done with the bytes.
constexpr qint64 kReadBufferBytes = 256 * 1024;

// What one exchange shares with its reply's signal handlers, its deadline and its budget share.
struct ExchangeState {
    // Becomes null when the reply is deleted, so a late deadline or budget callback finds nothing
    // to touch.
    QPointer<QNetworkReply> reply;
    QByteArray body;
    qint64 maxBytes = 0;
    // Null once the exchange has ended; stopped() then keeps the handlers of a reply that still
    // awaits deletion from taking more bytes.
    std::unique_ptr<HttpByteBudget::Share> share;
    bool tooLarge = false;
    bool timedOut = false;
    bool outOfMemory = false;

    bool stopped() const { return !share || tooLarge || timedOut || outOfMemory; }

    // Takes what has arrived, at most one byte past the cap (which shows the body is too
    // large), as far as the budget has room; the rest stays in the reply until there is.
    void takeArrived()
    {
        if (stopped() || !reply)
            return;
        // The extra byte tells a body at the cap from one beyond it. With maxBytes 100, 90 bytes
        // held and 50 arrived, 11 are wanted, the body grows to 101 and append() stops the
        // exchange; with 10 arrived it ends at 100 and passes.
        const qint64 wanted = std::min(reply->bytesAvailable(), maxBytes - body.size() + 1);
        // When the share has no room, nothing is read and the reply's bounded buffer fills up,
        // which holds the peer back. The room callback set in send() calls this method again.
        if (wanted <= 0 || !share->take(wanted))
            return;
        append(wanted);
    }
    // Takes the rest at the end of the answer: it is in memory already.
    void takeRest()
    {
        if (stopped() || !reply)
            return;
        const qint64 wanted = std::min(reply->bytesAvailable(), maxBytes - body.size() + 1);
        if (wanted <= 0)
            return;
        // Booked without asking for room: the reply has finished, so no later signal would fetch
        // these bytes, and waiting here would lose the end of the body.
        share->force(wanted);
        append(wanted);
    }
    // Ends the exchange: the body is the caller's now, no longer under way.
    void end() { share.reset(); }
    // Starts over for the next hop of a redirect.
    void restart()
    {
        // The redirect answer's own body must not run into the next one, nor count against its
        // cap.
        body = QByteArray();
        if (share)
            share->startOver();
    }
    void stopTooLarge()
    {
        tooLarge = true;
        stop();
    }
    void stopTimedOut()
    {
        timedOut = true;
        stop();
    }

private:
    void append(qint64 wanted)
    {
        try {
            const QByteArray arrived = reply->read(wanted);
            // The caller has booked `wanted` bytes already; a shorter read returns the difference,
            // so that the share matches what the body holds.
            share->giveBack(wanted - arrived.size());
            body += arrived;
        } catch (const std::bad_alloc&) {
            // Caught here because this runs in a Qt signal handler, through which an exception
            // must not pass. The flag carries the failure to send().
            outOfMemory = true;
            stop();
            return;
        }
        if (body.size() > maxBytes)
            stopTooLarge();
    }
    // Callers set their flag first, since abort() can run handlers at once and these must find
    // stopped() true. The body and its booked bytes are released here, without waiting for the
    // coroutine to wake.
    void stop()
    {
        body = QByteArray();
        if (share)
            share->giveBack(share->held());
        if (reply)
            reply->abort();
    }
};

Error httpError(const QString& message)
{
    return Error(QStringLiteral("http"), message);
}

bool isWebAddress(const QUrl& url)
{
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == u"http" || url.scheme() == u"https");
}

int portOf(const QUrl& url)
{
    return url.port(url.scheme() == u"https" ? 443 : 80);
}

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           portOf(a) == portOf(b);
}

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

using Headers = QList<QPair<QString, QString>>;

// Removes every entry with a matching name, however often it occurs. The names passed must be in
// lower case, as only the entry's name is lowered.
void removeNamed(Headers& headers, const QStringList& lowerCaseNames)
{
    headers.removeIf([&lowerCaseNames](const auto& entry) {
        return lowerCaseNames.contains(entry.first.toLower());
    });
}

// One request of an exchange: the first, or where a redirect sent it.
struct Hop {
    QString method;
    QUrl url;
    std::optional<QByteArray> body;
    Headers headers;
    // Whether the body is the request's stream (sent once: a hop cannot send it again).
    bool streamed = false;
};

// The request a redirect answer asks for next, as a browser makes it.
Hop nextHop(const Hop& from, int status, const QUrl& target)
{
    Hop next = from;
    next.url = target;
    // A POST answered with 302 goes on as GET, while 307 and 308 keep method and body. HEAD stays
    // HEAD after a 303, as a GET would bring a body nobody asked for.
    const bool becomesGet = (status == 303 && from.method != u"HEAD") ||
                            ((status == 301 || status == 302) && from.method == u"POST");
    if (becomesGet) {
        next.method = QStringLiteral("GET");
        next.body.reset();
        next.streamed = false;
        // These headers describe the body that was just dropped.
        removeNamed(next.headers,
                    {QStringLiteral("content-type"), QStringLiteral("content-length"),
                     QStringLiteral("content-encoding"), QStringLiteral("content-language"),
                     QStringLiteral("content-location")});
    }
    return next;
}

// The headers a hop carries: all of them to the origin they were set for, else the few that say
// nothing of the person.
Headers headersFor(const Hop& hop, const QUrl& asked)
{
    // Compared with the address first asked for, not with the previous hop. The hop keeps its full
    // list and only the sent copy is filtered, so a chain from A to B and back to A carries all
    // headers again on its last request.
    if (sameOrigin(hop.url, asked))
        return hop.headers;
    Headers kept;
    for (const auto& entry : hop.headers) {
        if (NetworkHttpClient::kHeadersKeptAcrossOrigins.contains(entry.first.toLower()))
            kept.append(entry);
    }
    return kept;
}

} // namespace

QString loggedUrl(const QUrl& url)
{
    return url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

QString PlatformHttpResponse::text() const
{
    // The capture stops at a quote, semicolon or space: `text/html; charset="iso-8859-1"` gives
    // iso-8859-1. A name that QStringDecoder does not know falls through to UTF-8.
    static const QRegularExpression charsetPattern(
        QStringLiteral("charset\\s*=\\s*\"?([^\";\\s]+)"),
        QRegularExpression::CaseInsensitiveOption);
    const auto match = charsetPattern.match(headers.value(QStringLiteral("content-type")));
    if (match.hasMatch()) {
        QStringDecoder decoder(match.captured(1).toUtf8().constData());
        if (decoder.isValid())
            return decoder.decode(body);
    }
    return QString::fromUtf8(body);
}

const QStringList NetworkHttpClient::kHeadersKeptAcrossOrigins{
    QStringLiteral("user-agent"), QStringLiteral("accept"), QStringLiteral("accept-language"),
    QStringLiteral("content-type"), QStringLiteral("content-language")};

NetworkHttpClient::NetworkHttpClient()
    : NetworkHttpClient(Options())
{}

NetworkHttpClient::NetworkHttpClient(Options options)
    : m_options(options)
    , m_budget(std::make_shared<HttpByteBudget>(options.maxBytesInFlight))
{}

NetworkHttpClient::~NetworkHttpClient() = default;

qint64 NetworkHttpClient::bytesUnderWay() const
{
    return m_budget->heldBytes();
}

namespace {

// Starts one request and makes its reply the state's current one. The handlers hold the state
// strongly while the state only watches the reply, so neither keeps the other alive in a cycle.
std::unique_ptr<QNetworkReply, DeleteLater> startHop(QNetworkAccessManager& network, const Hop& hop,
                                                     const QUrl& asked, QIODevice* stream,
                                                     const std::shared_ptr<ExchangeState>& state)
{
    QNetworkRequest sent(hop.url);
    // Redirects are followed by the exchange, one hop at a time, so that each is checked.
    sent.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                      QNetworkRequest::ManualRedirectPolicy);
    for (const auto& [name, value] : headersFor(hop, asked))
        sent.setRawHeader(name.toUtf8(), value.toUtf8());
    const QByteArray verb = hop.method.toUtf8();
    QNetworkReply* started = nullptr;
    if (hop.streamed && stream)
        started = network.sendCustomRequest(sent, verb, stream);
    else if (hop.body)
        started = network.sendCustomRequest(sent, verb, *hop.body);
    else
        started = network.sendCustomRequest(sent, verb);
    std::unique_ptr<QNetworkReply, DeleteLater> reply(started);
    // Before the request starts (it starts from the event loop).
    reply->setReadBufferSize(kReadBufferBytes);
    state->reply = started;
    QObject::connect(started, &QNetworkReply::metaDataChanged, started, [state, started] {
        // Stops an oversized answer on its announced length, before its body is read. A chunked
        // answer announces none and is caught by the count in append().
        const QVariant length = started->header(QNetworkRequest::ContentLengthHeader);
        if (!state->stopped() && length.isValid() && length.toLongLong() > state->maxBytes)
            state->stopTooLarge();
    });
    QObject::connect(started, &QNetworkReply::readyRead, started,
                     [state] { state->takeArrived(); });
    return reply;
}

} // namespace

Task<Result<PlatformHttpResponse>> NetworkHttpClient::send(PlatformHttpRequest request)
{
    if (request.url.scheme() != u"http" && request.url.scheme() != u"https")
        co_return tl::unexpected(
            httpError(QStringLiteral("only http and https addresses are sent")));
    if (!m_network)
        m_network = engineNetworkAccess();
    // Copied into the coroutine's frame, so that the steps after a suspension do not read the
    // client's members.
    const std::shared_ptr<QNetworkAccessManager> network = m_network;
    const std::shared_ptr<HttpByteBudget> budget = m_budget;
    const Options options = m_options;
    const QString shown = request.method + u' ' + loggedUrl(request.url);

    auto state = std::make_shared<ExchangeState>();
    // A request can lower the cap but not raise it: with a client cap of 64 MiB, asking for 1 MiB
    // gives 1 MiB and asking for 100 MiB gives 64 MiB.
    state->maxBytes = request.maxBodyBytes > 0
                          ? std::min(request.maxBodyBytes, options.maxBodyBytes)
                          : options.maxBodyBytes;
    state->share = budget->open();
    // Held weakly because the state owns the share and with it this callback; a strong pointer
    // would keep both alive for good.
    state->share->onRoom([weak = std::weak_ptr<ExchangeState>(state)] {
        if (const std::shared_ptr<ExchangeState> waiting = weak.lock())
            waiting->takeArrived();
    });
    // However the exchange ends, its bytes are no longer under way.
    const auto ending = qScopeGuard([state] { state->end(); });
    // Started once, outside the loop, so all hops share the same time.
    Timer deadline = Timer::singleShot(options.timeout, [state] { state->stopTimedOut(); });

    Hop hop{request.method, request.url, request.body, request.headers,
            request.bodyStream != nullptr};
    for (int redirects = 0;; ++redirects) {
        std::unique_ptr<QNetworkReply, DeleteLater> reply =
            startHop(*network, hop, request.url, request.bodyStream.get(), state);
        ReplyFinished finished(reply.get());
        co_await std::move(finished);
        // Must come before the flags are tested, as the last bytes can themselves pass the cap or
        // fail to allocate.
        state->takeRest();
        // The flags are tested before the status, because an aborted reply may already carry one:
        // a body cut off at the cap can have arrived under a 200.
        if (state->timedOut)
            co_return tl::unexpected(httpError(QStringLiteral("%1 did not answer within %2 s")
                                                   .arg(shown)
                                                   .arg(options.timeout.inMilliseconds() / 1000)));
        if (state->tooLarge)
            co_return tl::unexpected(httpError(
                QStringLiteral("%1 answered more than %2 bytes").arg(shown).arg(state->maxBytes)));
        if (state->outOfMemory)
            co_return tl::unexpected(httpError(
                QStringLiteral("%1 failed: not enough memory for the answer").arg(shown)));
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid())
            co_return tl::unexpected(
                httpError(QStringLiteral("%1 failed: %2").arg(shown, reply->errorString())));
        const QByteArray location = reply->rawHeader("Location");
        // A redirect status without a Location leads nowhere and is returned as an ordinary
        // response.
        if (isRedirect(status.toInt()) && !location.isEmpty()) {
            const QUrl target = hop.url.resolved(QUrl::fromEncoded(location));
            // `redirects` counts those already followed, so with a limit of 20 the twenty-first
            // redirect answer fails, and with 0 the first one does.
            if (redirects >= options.maxRedirects)
                co_return tl::unexpected(httpError(
                    QStringLiteral("%1 redirected more than %2 times").arg(shown).arg(redirects)));
            if (!isWebAddress(target))
                co_return tl::unexpected(httpError(
                    QStringLiteral("%1 redirected to an address that is not http or https")
                        .arg(shown)));
            if (hop.url.scheme() == u"https" && target.scheme() == u"http")
                co_return tl::unexpected(
                    httpError(QStringLiteral("%1 redirected from https to http").arg(shown)));
            Hop next = nextHop(hop, status.toInt(), target);
            // Tested on the next hop, not the current one: an upload answered with 303 has become
            // a GET without a body and may go on, while a 307 would need the stream a second time.
            if (next.streamed)
                co_return tl::unexpected(httpError(
                    QStringLiteral("%1 redirected an upload, which is sent only once").arg(shown)));
            hop = std::move(next);
            state->restart();
            continue;
        }
        deadline.cancel();
        std::optional<PlatformHttpResponse> response;
        // Copying the headers can run out of memory too; that becomes an error of this request
        // instead of an exception leaving the coroutine.
        try {
            response.emplace();
            response->statusCode = status.toInt();
            response->body = std::move(state->body);
            for (const auto& [name, value] : reply->rawHeaderPairs())
                response->headers.insert(QString::fromLatin1(name).toLower(),
                                         QString::fromUtf8(value));
        } catch (const std::bad_alloc&) {
            response.reset();
        }
        state->end();
        if (!response)
            co_return tl::unexpected(httpError(
                QStringLiteral("%1 failed: not enough memory for the answer").arg(shown)));
        co_return std::move(*response);
    }
}

Duration RetryingHttpClient::delayBefore(int retry)
{
    // `retry` counts from 0, so the first wait is the bare 500 ms.
    return Duration::fromMilliseconds(std::llround(500.0 * std::pow(1.5, retry)));
}

Task<Result<PlatformHttpResponse>> RetryingHttpClient::send(PlatformHttpRequest request)
{
    const std::shared_ptr<PlatformHttpClient> inner = m_inner;
    for (int attempt = 0;; ++attempt) {
        // The request is passed as a copy, because a later attempt needs it again.
        auto sending = inner->send(request);
        Result<PlatformHttpResponse> response = co_await std::move(sending);
        const bool aborted = request.aborted && *request.aborted;
        // The failure test comes first, as a failed result has no status to read. Attempts count
        // from 0, so with kRetries 3 a request is sent at most four times.
        if (!response || response->statusCode != 503 || attempt == kRetries || aborted ||
            request.bodyStream)
            co_return response;
        auto waiting = delay(delayBefore(attempt));
        co_await std::move(waiting);
        // The flag can be raised during the wait; the 503 already in hand is then the result.
        if (request.aborted && *request.aborted)
            co_return response;
    }
}

} // namespace quorl
