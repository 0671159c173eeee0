#include "toolkit/images/network_image_client.h"

#include "engine/timer.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

#include <coroutine>

namespace tk {

namespace {

quorl::Error fetchError(const QString& message)
{
    return quorl::Error(QStringLiteral("image.load"), message);
}

// The address as messages show it: user names and passwords stay out.
QString shown(const QUrl& url)
{
    return url.toDisplayString(QUrl::RemoveUserInfo);
}

bool isWebAddress(const QUrl& url)
{
    const QString scheme = url.scheme();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

int defaultPort(const QUrl& url)
{
    return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
}

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    return a.scheme() == b.scheme() && a.host() == b.host() && defaultPort(a) == defaultPort(b);
}

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// A header from the markup goes out only when it cannot split the request: a token name and a
// value without line breaks.
bool isSendableHeader(const QByteArray& name, const QByteArray& value)
{
    if (name.isEmpty())
        return false;
    for (char c : name) {
        const bool token = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
        if (!token)
            return false;
    }
    return !value.contains('\r') && !value.contains('\n') && !value.contains('\0');
}

QString byteSizeText(qint64 bytes)
{
    constexpr qint64 mebibyte = 1024 * 1024;
    if (bytes % mebibyte == 0)
        return QString::number(bytes / mebibyte) + QStringLiteral(" MiB");
    return QString::number(bytes) + QStringLiteral(" bytes");
}

// What one fetch shares with the reply's signal handlers and its deadline.
struct FetchState {
    QPointer<QNetworkReply> reply;
    QByteArray body;
    qint64 maxBytes = 0;
    bool tooLarge = false;
    bool timedOut = false;

    void abortTooLarge()
    {
        tooLarge = true;
        body.clear();
        if (reply)
            reply->abort();
    }
};

struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};
using ReplyPtr = std::unique_ptr<QNetworkReply, DeleteLater>;

// Resumes the awaiting coroutine once the reply has finished, from the event loop rather than
// inside the signal (abort() emits it synchronously, from a handler of the reply's own signals).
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

ReplyPtr startGet(QNetworkAccessManager& network, const QUrl& url, const HttpHeaders& headers,
                  const std::shared_ptr<FetchState>& state)
{
    QNetworkRequest request(url);
    // Redirects are followed here, one hop at a time, so that each target is checked.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    for (const auto& [name, value] : headers) {
        const QByteArray nameBytes = name.toUtf8();
        const QByteArray valueBytes = value.toUtf8();
        if (isSendableHeader(nameBytes, valueBytes))
            request.setRawHeader(nameBytes, valueBytes);
    }
    ReplyPtr reply(network.get(request));
    state->reply = reply.get();
    state->body.clear();
    QNetworkReply* raw = reply.get();
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [state, raw] {
        const QVariant length = raw->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > state->maxBytes)
            state->abortTooLarge();
    });
    QObject::connect(raw, &QNetworkReply::readyRead, raw, [state, raw] {
        if (state->tooLarge)
            return;
        state->body += raw->readAll();
        if (state->body.size() > state->maxBytes)
            state->abortTooLarge();
    });
    return reply;
}

} // namespace

NetworkImageClient::NetworkImageClient()
    : NetworkImageClient(Options{})
{}

NetworkImageClient::NetworkImageClient(Options options)
    : m_options(options)
{}

NetworkImageClient::~NetworkImageClient() = default;

QNetworkAccessManager& NetworkImageClient::network()
{
    if (!m_network)
        m_network = std::make_unique<QNetworkAccessManager>();
    return *m_network;
}

// The caller keeps the client alive until the task ends (NetworkImage holds it).
quorl::Task<quorl::Result<QByteArray>> NetworkImageClient::get(QString url, HttpHeaders headers)
{
    const QUrl asked(url, QUrl::StrictMode);
    if (!isWebAddress(asked))
        co_return tl::unexpected(fetchError(
            QStringLiteral("The image address must be an http or https address: \"%1\"")
                .arg(asked.isValid() ? shown(asked) : QStringLiteral("(not an address)"))));

    auto state = std::make_shared<FetchState>();
    state->maxBytes = m_options.maxBytes;
    quorl::Timer deadline = quorl::Timer::singleShot(m_options.timeout, [state] {
        state->timedOut = true;
        if (state->reply)
            state->reply->abort();
    });

    QUrl current = asked;
    for (int redirects = 0;; ++redirects) {
        const HttpHeaders sent = sameOrigin(current, asked) ? headers : HttpHeaders{};
        ReplyPtr reply = startGet(network(), current, sent, state);
        ReplyFinished finished(reply.get());
        co_await std::move(finished);

        if (state->timedOut)
            co_return tl::unexpected(fetchError(
                QStringLiteral("The image at %1 did not load within %2 s.")
                    .arg(shown(asked),
                         QString::number(double(m_options.timeout.inMilliseconds()) / 1000.0))));
        if (state->tooLarge)
            co_return tl::unexpected(
                fetchError(QStringLiteral("The image at %1 is larger than %2.")
                               .arg(shown(asked), byteSizeText(m_options.maxBytes))));

        const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const int status = statusAttribute.isValid() ? statusAttribute.toInt() : 0;
        if (isRedirect(status)) {
            const QByteArray location = reply->rawHeader("Location");
            if (location.isEmpty())
                co_return tl::unexpected(
                    fetchError(QStringLiteral("The image at %1 redirects without saying where.")
                                   .arg(shown(asked))));
            const QUrl target = current.resolved(QUrl::fromEncoded(location));
            if (redirects >= m_options.maxRedirects)
                co_return tl::unexpected(
                    fetchError(QStringLiteral("The image at %1 redirects more than %2 times.")
                                   .arg(shown(asked))
                                   .arg(m_options.maxRedirects)));
            if (!isWebAddress(target))
                co_return tl::unexpected(fetchError(
                    QStringLiteral("The image at %1 redirects to an address that is not http or "
                                   "https.")
                        .arg(shown(asked))));
            current = target;
            continue;
        }
        if (status >= 400) {
            const QString reason =
                reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
            co_return tl::unexpected(
                fetchError(QStringLiteral("The image at %1 could not be loaded: HTTP %2 %3")
                               .arg(shown(asked))
                               .arg(status)
                               .arg(reason)
                               .trimmed()));
        }
        if (reply->error() != QNetworkReply::NoError)
            co_return tl::unexpected(
                fetchError(QStringLiteral("The image at %1 could not be loaded: %2")
                               .arg(shown(asked), reply->errorString())));
        // Bytes that arrived with the end of the answer, after the last readyRead.
        state->body += reply->readAll();
        if (state->body.size() > m_options.maxBytes)
            co_return tl::unexpected(
                fetchError(QStringLiteral("The image at %1 is larger than %2.")
                               .arg(shown(asked), byteSizeText(m_options.maxBytes))));
        co_return std::move(state->body);
    }
}

} // namespace tk
