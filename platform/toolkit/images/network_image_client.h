#pragma once

// NetworkImageClient: the ImageHttpClient of the running application, over Qt Network.
//
// Every fetch is a GET of an http or https address; any other scheme fails before a request is
// made. The answer is bounded: its body may not pass Options::maxBytes (checked against the
// announced length and again on the bytes as they arrive, whatever the framing: an endless
// chunked body is cut off there), the whole exchange may not take longer than Options::timeout on
// the engine's clock, and at most Options::maxRedirects redirects are followed, each to an http
// or https address.
//
// The fetches of one client (one engine) are bounded together: at most
// Options::maxConcurrentFetches run at once, and each running fetch holds room for a whole body
// (maxBytes) of Options::maxBytesInFlight, so the bodies under way never pass it. Fetches beyond
// either wait their turn in the order they were asked for; their deadline starts with their turn.
// A failed allocation fails that image only. The request headers (often credentials written in
// the markup) go only to the origin of the address asked for: a redirect to another origin is
// followed without them. They never appear in an error message or a log line; neither does the
// user-info part of an address.
//
// Failures are Error values of kind "image.load" that the image shows as its error; nothing
// throws.
//
// Owned by the engine's ImageServices (shared); created, used and destroyed on the engine's
// thread, whose event loop carries the network replies.

#include "toolkit/images/image_provider.h"

#include <memory>

class QNetworkAccessManager;

namespace tk {

class NetworkImageClient final : public ImageHttpClient {
public:
    struct Options {
        // Bytes of one image's body, as the data URIs of the markup.
        qint64 maxBytes = 8LL * 1024 * 1024;
        // From the first request to the last byte, redirects included.
        quorl::Duration timeout = quorl::Duration::fromMilliseconds(15'000);
        int maxRedirects = 5;
        // Fetches under way at once.
        int maxConcurrentFetches = 6;
        // Bytes the bodies under way may hold together.
        qint64 maxBytesInFlight = 48LL * 1024 * 1024;
    };

    NetworkImageClient();
    explicit NetworkImageClient(Options options);
    ~NetworkImageClient() override;

    [[nodiscard]] quorl::Task<quorl::Result<QByteArray>> get(QString url,
                                                             HttpHeaders headers) override;

    class FetchQueue;

private:
    QNetworkAccessManager& network();
    quorl::Task<quorl::Result<QByteArray>> fetch(QString url, HttpHeaders headers);

    Options m_options;
    std::shared_ptr<FetchQueue> m_queue;
    // The engine's shared manager, taken on first use, so that it belongs to the thread that
    // fetches.
    std::shared_ptr<QNetworkAccessManager> m_network;
};

} // namespace tk
