#include "toolkit/images/network_image_client.h"

#include "engine/microtask_queue.h"
#include "engine/timer.h"
#include "http/engine_network.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

#include <coroutine>
#include <deque>
#include <new>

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

// What Qt Network may hold of a body that has arrived and is not read yet. Without a bound its
// HTTP thread reads as fast as the peer sends, whatever is done with the bytes.
constexpr qint64 kReadBufferBytes = 256 * 1024;

// What one fetch shares with the reply's signal handlers and its deadline.
struct FetchState {
    QPointer<QNetworkReply> reply;
    QByteArray body;
    qint64 maxBytes = 0;
    bool tooLarge = false;
    bool timedOut = false;
    bool outOfMemory = false;

    bool stopped() const { return tooLarge || timedOut || outOfMemory; }

    void abortTooLarge()
    {
        tooLarge = true;
        stop();
    }
    void abortOutOfMemory()
    {
        outOfMemory = true;
        stop();
    }
    // Takes what has arrived, at most one byte past the cap (which shows the body is too large).
    void takeArrived(QNetworkReply& from)
    {
        try {
            body += from.read(maxBytes - body.size() + 1);
        } catch (const std::bad_alloc&) {
            abortOutOfMemory();
            return;
        }
        if (body.size() > maxBytes)
            abortTooLarge();
    }

private:
    void stop()
    {
        body = QByteArray();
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
    // Before the request starts (it starts from the event loop).
    reply->setReadBufferSize(kReadBufferBytes);
    state->reply = reply.get();
    state->body.clear();
    QNetworkReply* raw = reply.get();
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [state, raw] {
        const QVariant length = raw->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > state->maxBytes)
            state->abortTooLarge();
    });
    QObject::connect(raw, &QNetworkReply::readyRead, raw, [state, raw] {
        if (!state->stopped())
            state->takeArrived(*raw);
    });
    return reply;
}

QString outOfMemoryMessage(const QUrl& asked)
{
    return QStringLiteral("The image at %1 could not be loaded: not enough memory.")
        .arg(shown(asked));
}

} // namespace

// The turns of the client's fetches: a fetch runs when fewer than maxRunning run and its room
// fits into what the running ones leave of the byte budget (one always runs, whatever the
// budget); the others wait in the order they asked and start from a microtask. Used on the
// engine's thread; shared by the client and every fetch that waits or runs.
class NetworkImageClient::FetchQueue {
public:
    FetchQueue(int maxRunning, qint64 roomPerFetch, qint64 maxBytes)
        : m_maxRunning(std::max(1, maxRunning))
        , m_roomPerFetch(roomPerFetch)
        , m_maxBytes(maxBytes)
    {}

    // A fetch waiting for its turn; `granted` once it has it and is about to resume.
    struct Waiter {
        std::coroutine_handle<> handle;
        bool granted = false;
    };

    // A running fetch's hold on its turn; the next waiting fetch starts when it ends.
    class Turn {
    public:
        explicit Turn(std::shared_ptr<FetchQueue> queue)
            : m_queue(std::move(queue))
        {}
        Turn(Turn&& other) noexcept = default;
        Turn& operator=(Turn&&) = delete;
        Turn(const Turn&) = delete;
        ~Turn()
        {
            if (m_queue)
                m_queue->release();
        }

    private:
        std::shared_ptr<FetchQueue> m_queue;
    };

    class Awaiter {
    public:
        explicit Awaiter(std::shared_ptr<FetchQueue> queue)
            : m_queue(std::move(queue))
        {}
        Awaiter(Awaiter&& other) noexcept
            : m_queue(std::exchange(other.m_queue, nullptr))
            , m_waiter(std::move(other.m_waiter))
            , m_handedOver(other.m_handedOver)
        {}
        Awaiter& operator=(Awaiter&&) = delete;
        // A fetch that goes away while it waits leaves the queue, and gives back a turn it was
        // given but never took.
        ~Awaiter()
        {
            if (!m_queue || m_handedOver || !m_waiter)
                return;
            if (m_waiter->granted)
                m_queue->release();
            else
                std::erase(m_queue->m_waiting, m_waiter);
        }
        bool await_ready()
        {
            if (!m_queue->m_waiting.empty() || !m_queue->fits())
                return false;
            m_queue->take();
            return true;
        }
        void await_suspend(std::coroutine_handle<> waiting)
        {
            m_waiter = std::make_shared<Waiter>(Waiter{waiting, false});
            m_queue->m_waiting.push_back(m_waiter);
        }
        Turn await_resume()
        {
            m_handedOver = true;
            return Turn(m_queue);
        }

    private:
        std::shared_ptr<FetchQueue> m_queue;
        std::shared_ptr<Waiter> m_waiter;
        bool m_handedOver = false;
    };

private:
    bool fits() const
    {
        return m_running == 0 ||
               (m_running < m_maxRunning && m_reserved + m_roomPerFetch <= m_maxBytes);
    }
    void take()
    {
        ++m_running;
        m_reserved += m_roomPerFetch;
    }
    void release()
    {
        --m_running;
        m_reserved -= m_roomPerFetch;
        while (!m_waiting.empty() && fits()) {
            const std::shared_ptr<Waiter> next = m_waiting.front();
            m_waiting.pop_front();
            take();
            next->granted = true;
            // Not from inside the fetch that ended; and not at all when the waiting one is gone.
            quorl::scheduleMicrotask([weak = std::weak_ptr<Waiter>(next)] {
                if (const std::shared_ptr<Waiter> waiter = weak.lock())
                    waiter->handle.resume();
            });
        }
    }

    const int m_maxRunning;
    const qint64 m_roomPerFetch;
    const qint64 m_maxBytes;
    int m_running = 0;
    qint64 m_reserved = 0;
    std::deque<std::shared_ptr<Waiter>> m_waiting;
};

NetworkImageClient::NetworkImageClient()
    : NetworkImageClient(Options{})
{}

NetworkImageClient::NetworkImageClient(Options options)
    : m_options(options)
    , m_queue(std::make_shared<FetchQueue>(options.maxConcurrentFetches, options.maxBytes,
                                           options.maxBytesInFlight))
{}

NetworkImageClient::~NetworkImageClient() = default;

// A fetch's hold on the manager it runs on: back to the idle ones when the fetch ends with no
// request of its own still under way and none cut off (see the header); else thrown away. Declared
// before the fetch's replies, so that it outlives them: they are the manager's children.
class NetworkImageClient::ManagerLease {
public:
    explicit ManagerLease(NetworkImageClient& client)
        : m_client(client)
    {
        std::vector<std::shared_ptr<QNetworkAccessManager>>& idle = m_client.m_idleManagers;
        // The engine's manager first, shared with the engine's other HTTP clients.
        if (!m_client.m_tookEngineManager) {
            m_client.m_tookEngineManager = true;
            idle.push_back(quorl::engineNetworkAccess());
        }
        if (idle.empty()) {
            m_manager = std::make_shared<QNetworkAccessManager>();
        } else {
            m_manager = std::move(idle.back());
            idle.pop_back();
        }
    }
    ManagerLease(const ManagerLease&) = delete;
    ManagerLease& operator=(const ManagerLease&) = delete;
    ~ManagerLease()
    {
        if (m_reusable)
            m_client.m_idleManagers.push_back(std::move(m_manager));
    }

    QNetworkAccessManager& manager() { return *m_manager; }
    // False while a request runs and after one was cut off; true once one ended by itself.
    void setReusable(bool reusable) { m_reusable = reusable; }

private:
    NetworkImageClient& m_client;
    std::shared_ptr<QNetworkAccessManager> m_manager;
    bool m_reusable = false;
};

// The caller keeps the client alive until the task ends (NetworkImage holds it).
quorl::Task<quorl::Result<QByteArray>> NetworkImageClient::get(QString url, HttpHeaders headers)
{
    const QUrl asked(url, QUrl::StrictMode);
    if (!isWebAddress(asked))
        co_return tl::unexpected(fetchError(
            QStringLiteral("The image address must be an http or https address: \"%1\"")
                .arg(asked.isValid() ? shown(asked) : QStringLiteral("(not an address)"))));
    FetchQueue::Awaiter waitingForTurn(m_queue);
    const FetchQueue::Turn turn = co_await std::move(waitingForTurn);
    auto fetching = fetch(std::move(url), std::move(headers));
    quorl::Result<QByteArray> bytes = co_await std::move(fetching);
    co_return bytes;
}

quorl::Task<quorl::Result<QByteArray>> NetworkImageClient::fetch(QString url, HttpHeaders headers)
{
    const QUrl asked(url, QUrl::StrictMode);
    ManagerLease lease(*this);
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
        lease.setReusable(false);
        ReplyPtr reply = startGet(lease.manager(), current, sent, state);
        ReplyFinished finished(reply.get());
        co_await std::move(finished);
        lease.setReusable(!state->stopped());

        if (state->timedOut)
            co_return tl::unexpected(fetchError(
                QStringLiteral("The image at %1 did not load within %2 s.")
                    .arg(shown(asked),
                         QString::number(double(m_options.timeout.inMilliseconds()) / 1000.0))));
        if (state->tooLarge)
            co_return tl::unexpected(
                fetchError(QStringLiteral("The image at %1 is larger than %2.")
                               .arg(shown(asked), byteSizeText(m_options.maxBytes))));
        if (state->outOfMemory)
            co_return tl::unexpected(fetchError(outOfMemoryMessage(asked)));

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
        state->takeArrived(*reply);
        if (state->outOfMemory)
            co_return tl::unexpected(fetchError(outOfMemoryMessage(asked)));
        if (state->tooLarge)
            co_return tl::unexpected(
                fetchError(QStringLiteral("The image at %1 is larger than %2.")
                               .arg(shown(asked), byteSizeText(m_options.maxBytes))));
        co_return std::move(state->body);
    }
}

} // namespace tk
