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
// Each running fetch has a network access manager to itself among the client's fetches: the
// engine's (shared with its data stack) when no other fetch runs on it, else one of the client's
// own; it goes back to the idle ones when the fetch ends, so later fetches reuse its connections,
// but a fetch this client cut off (too large, too slow, out of memory) throws it away instead. Qt's
// HTTP channel does not always close the connection of a reply aborted in the middle of its body:
// on a loaded machine it handed the next request to that host to the same connection, where the
// rest of the old body arrived in place of an answer until the deadline.
//
// Failures are Error values of kind "image.load" that the image shows as its error; nothing
// throws.
//
// Owned by the engine's ImageServices (shared); created, used and destroyed on the engine's
// thread, whose event loop carries the network replies.

#include "toolkit/images/image_provider.h"

#include <memory>
#include <vector>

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
    class ManagerLease;
    quorl::Task<quorl::Result<QByteArray>> fetch(QString url, HttpHeaders headers);

    Options m_options;
    std::shared_ptr<FetchQueue> m_queue;
    // The managers no fetch runs on: the engine's, taken on first use so that it belongs to the
    // thread that fetches, and those made there as more fetches ran at once.
    std::vector<std::shared_ptr<QNetworkAccessManager>> m_idleManagers;
    bool m_tookEngineManager = false;
};

} // namespace tk
