/*
 * Gives the host's service interfaces their out-of-line destructors and builds the GET and POST
 * shortcuts on the virtual send(), so an HTTP client implements send() alone.
 */
#include "render/host_interfaces.h"

namespace quorl {

QuorlStorageInterface::~QuorlStorageInterface() = default;
QuorlHttpClientInterface::~QuorlHttpClientInterface() = default;
QuorlHttpHeadersInterface::~QuorlHttpHeadersInterface() = default;
QuorlRemoteBytesLoaderInterface::~QuorlRemoteBytesLoaderInterface() = default;
QuorlSecretStoreInterface::~QuorlSecretStoreInterface() = default;
QuorlFilePickerInterface::~QuorlFilePickerInterface() = default;
QuorlDataLoaderInterface::~QuorlDataLoaderInterface() = default;
QuorlBytesLoaderInterface::~QuorlBytesLoaderInterface() = default;
QuorlCacheInterface::~QuorlCacheInterface() = default;
QuorlRecordStoreInterface::~QuorlRecordStoreInterface() = default;
QuorlViewFactory::~QuorlViewFactory() = default;

Task<QuorlHttpResponse> QuorlHttpClientInterface::get(QString url, QHash<QString, QString> headers)
{
    // The arguments are taken by value and live in the coroutine, but the client is reached
    // through this, so it must still exist when send() is called.
    QuorlHttpRequestOptions options;
    options.headers = std::move(headers);
    auto request = send(u"GET"_qs, std::move(url), std::move(options));
    co_return co_await std::move(request);
}

Task<QuorlHttpResponse> QuorlHttpClientInterface::post(QString url, QString body,
                                                       QHash<QString, QString> headers)
{
    // The body is set even when the text is empty, whereas get() leaves it absent.
    QuorlHttpRequestOptions options;
    options.body = std::move(body);
    options.headers = std::move(headers);
    auto request = send(u"POST"_qs, std::move(url), std::move(options));
    co_return co_await std::move(request);
}

} // namespace quorl
