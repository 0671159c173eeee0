#pragma once

// The platform HTTP client of an engine and the retrying client around it.
//
// NetworkHttpClient sends over Qt Network. Every exchange has a budget: its body may not pass
// Options::maxBodyBytes (checked against the announced length and on the bytes as they arrive,
// whatever the framing: an endless chunked body is cut off there) and it may not take longer
// than Options::timeout on the engine's clock, redirects included. Qt Network holds at most a
// small read buffer of a body that has not been read yet, and the bodies under way of one client
// hold at most about Options::maxBytesInFlight together (see http_byte_budget.h): an exchange
// over it waits for room. A failed allocation fails that request only.
//
// Redirects (301, 302, 303, 307, 308 with a Location) are followed here, at most
// Options::maxRedirects of them, each to an http or https address (never from https down to
// http); as a browser does, 303, and 301 or 302 of a POST, go on as a GET without the body. The
// request's headers (often credentials the markup set) go only to the origin of the address
// asked for: a hop to another origin carries only the few headers that say nothing of the person
// (kHeadersKeptAcrossOrigins).
//
// A request that gets no response (no connection, a time-out, a body too large, too many
// redirects) fails with the kind "http"; any other answer, whatever its status, is a response.
//
// RetryingHttpClient sends a request again when the answer is 503, at most three times, after
// 500, 750 and 1125 ms on the engine's clock; a failed request is not retried, nor is one whose
// abort flag was raised. After the last retry the 503 answer is returned as it is.
//
// Used on one engine's thread; the owner keeps a client alive until its tasks end.

#include "async/task.h"
#include "base/result.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

class QIODevice;
class QNetworkAccessManager;

namespace quorl {

class HttpByteBudget;

struct PlatformHttpRequest {
    QString method;
    QUrl url;
    std::optional<QByteArray> body;
    QList<QPair<QString, QString>> headers;
    // Raised by the caller to stop retries.
    std::shared_ptr<const bool> aborted;
    // A smaller body budget than the client's own; 0 keeps the client's.
    qint64 maxBodyBytes = 0;
    // A body read from this device as it is sent (an upload of a file), in place of `body`;
    // opened for reading. Sent once: a client that retries cannot send it again.
    std::shared_ptr<QIODevice> bodyStream{};
};

struct PlatformHttpResponse {
    int statusCode = 0;
    QByteArray body;
    // Header names in lower case.
    QHash<QString, QString> headers;

    // The body decoded by the character set of its content type (UTF-8 when it names none).
    [[nodiscard]] QString text() const;
};

class PlatformHttpClient {
public:
    virtual ~PlatformHttpClient() = default;
    [[nodiscard]] virtual Task<Result<PlatformHttpResponse>> send(PlatformHttpRequest request) = 0;
};

class NetworkHttpClient final : public PlatformHttpClient {
public:
    struct Options {
        Duration timeout = Duration::fromSeconds(60);
        qint64 maxBodyBytes = qint64(64) << 20;
        // The same limit as the web site's fetch.
        int maxRedirects = 20;
        // Bytes the bodies under way may hold together (four bodies at the cap).
        qint64 maxBytesInFlight = qint64(256) << 20;
    };

    // Lower-case names of the headers a redirect to another origin keeps.
    static const QStringList kHeadersKeptAcrossOrigins;

    NetworkHttpClient();
    explicit NetworkHttpClient(Options options);
    ~NetworkHttpClient() override;

    [[nodiscard]] Task<Result<PlatformHttpResponse>> send(PlatformHttpRequest request) override;

    // The bytes the bodies under way hold now.
    [[nodiscard]] qint64 bytesUnderWay() const;

private:
    Options m_options;
    std::shared_ptr<HttpByteBudget> m_budget;
    // The engine's shared manager, taken on the first request (on the engine's thread).
    std::shared_ptr<QNetworkAccessManager> m_network;
};

class RetryingHttpClient final : public PlatformHttpClient {
public:
    static constexpr int kRetries = 3;

    explicit RetryingHttpClient(std::shared_ptr<PlatformHttpClient> inner)
        : m_inner(std::move(inner))
    {}
    [[nodiscard]] Task<Result<PlatformHttpResponse>> send(PlatformHttpRequest request) override;

    // 500 ms × 1.5^retry.
    [[nodiscard]] static Duration delayBefore(int retry);

private:
    std::shared_ptr<PlatformHttpClient> m_inner;
};

// An address as logs show it: scheme, host (and port) and path; never the query, the fragment or
// user information, which often carry keys.
[[nodiscard]] QString loggedUrl(const QUrl& url);

} // namespace quorl
