#include "shell/http_transport.h"

#include "engine/timer.h"
#include "http/engine_network.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QStringDecoder>

#include <cmath>
#include <coroutine>

namespace quorl {

namespace {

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
        QObject::connect(
            m_reply, &QNetworkReply::finished, m_reply, [waiting] { waiting.resume(); },
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    }
    void await_resume() const noexcept {}

private:
    QNetworkReply* m_reply;
};

struct ExchangeState {
    QByteArray body;
    qint64 maxBytes = 0;
    bool tooLarge = false;
    bool timedOut = false;
};

Error httpError(const QString& message)
{
    return Error(QStringLiteral("http"), message);
}

} // namespace

QString loggedUrl(const QUrl& url)
{
    return url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

QString PlatformHttpResponse::text() const
{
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

NetworkHttpClient::NetworkHttpClient()
    : NetworkHttpClient(Options())
{}

NetworkHttpClient::NetworkHttpClient(Options options)
    : m_options(options)
{}

NetworkHttpClient::~NetworkHttpClient() = default;

Task<Result<PlatformHttpResponse>> NetworkHttpClient::send(PlatformHttpRequest request)
{
    if (request.url.scheme() != u"http" && request.url.scheme() != u"https")
        co_return tl::unexpected(
            httpError(QStringLiteral("only http and https addresses are sent")));
    if (!m_network)
        m_network = engineNetworkAccess();
    QNetworkRequest sent(request.url);
    for (const auto& [name, value] : request.headers)
        sent.setRawHeader(name.toUtf8(), value.toUtf8());
    QNetworkReply* started = nullptr;
    if (request.bodyStream)
        started =
            m_network->sendCustomRequest(sent, request.method.toUtf8(), request.bodyStream.get());
    else if (request.body)
        started = m_network->sendCustomRequest(sent, request.method.toUtf8(), *request.body);
    else
        started = m_network->sendCustomRequest(sent, request.method.toUtf8());
    std::unique_ptr<QNetworkReply, DeleteLater> reply(started);
    auto state = std::make_shared<ExchangeState>();
    state->maxBytes = request.maxBodyBytes > 0
                          ? std::min(request.maxBodyBytes, m_options.maxBodyBytes)
                          : m_options.maxBodyBytes;
    QNetworkReply* raw = reply.get();
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [state, raw] {
        const QVariant length = raw->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > state->maxBytes) {
            state->tooLarge = true;
            raw->abort();
        }
    });
    QObject::connect(raw, &QNetworkReply::readyRead, raw, [state, raw] {
        if (state->tooLarge || state->timedOut)
            return;
        state->body += raw->read(state->maxBytes - state->body.size() + 1);
        if (state->body.size() > state->maxBytes) {
            state->tooLarge = true;
            raw->abort();
        }
    });
    Timer deadline = Timer::singleShot(m_options.timeout, [state, raw] {
        state->timedOut = true;
        raw->abort();
    });
    ReplyFinished finished(raw);
    co_await std::move(finished);
    deadline.cancel();
    if (state->timedOut)
        co_return tl::unexpected(httpError(QStringLiteral("%1 %2 did not answer within %3 s")
                                               .arg(request.method, loggedUrl(request.url))
                                               .arg(m_options.timeout.inMilliseconds() / 1000)));
    if (!state->tooLarge)
        state->body += raw->read(state->maxBytes - state->body.size() + 1);
    if (state->tooLarge || state->body.size() > state->maxBytes)
        co_return tl::unexpected(httpError(QStringLiteral("%1 %2 answered more than %3 bytes")
                                               .arg(request.method, loggedUrl(request.url))
                                               .arg(state->maxBytes)));
    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        co_return tl::unexpected(
            httpError(QStringLiteral("%1 %2 failed: %3")
                          .arg(request.method, loggedUrl(request.url), raw->errorString())));
    PlatformHttpResponse response;
    response.statusCode = status.toInt();
    response.body = std::move(state->body);
    for (const auto& [name, value] : raw->rawHeaderPairs())
        response.headers.insert(QString::fromLatin1(name).toLower(), QString::fromUtf8(value));
    co_return response;
}

Duration RetryingHttpClient::delayBefore(int retry)
{
    return Duration::fromMilliseconds(std::llround(500.0 * std::pow(1.5, retry)));
}

Task<Result<PlatformHttpResponse>> RetryingHttpClient::send(PlatformHttpRequest request)
{
    const std::shared_ptr<PlatformHttpClient> inner = m_inner;
    for (int attempt = 0;; ++attempt) {
        auto sending = inner->send(request);
        Result<PlatformHttpResponse> response = co_await std::move(sending);
        const bool aborted = request.aborted && *request.aborted;
        if (!response || response->statusCode != 503 || attempt == kRetries || aborted ||
            request.bodyStream)
            co_return response;
        auto waiting = delay(delayBefore(attempt));
        co_await std::move(waiting);
        if (request.aborted && *request.aborted)
            co_return response;
    }
}

} // namespace quorl
