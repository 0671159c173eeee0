#pragma once

// NetworkImageClient: the ImageHttpClient of the running application, over Qt Network.
//
// Every fetch is a GET of an http or https address; any other scheme fails before a request is
// made. The answer is bounded: its body may not pass Options::maxBytes (checked against the
// announced length and again while the bytes arrive), the whole exchange may not take longer
// than Options::timeout on the engine's clock, and at most Options::maxRedirects redirects are
// followed, each to an http or https address. The request headers (often credentials written in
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
    };

    NetworkImageClient();
    explicit NetworkImageClient(Options options);
    ~NetworkImageClient() override;

    [[nodiscard]] quorl::Task<quorl::Result<QByteArray>> get(QString url,
                                                             HttpHeaders headers) override;

private:
    QNetworkAccessManager& network();

    Options m_options;
    // Made on first use, so that it belongs to the thread that fetches.
    std::unique_ptr<QNetworkAccessManager> m_network;
};

} // namespace tk
