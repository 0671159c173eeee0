/*
 * Carries a markup document's requests to the network and turns each outcome into a plain
 * response. PreviewHttpClient checks the address, builds the platform request and awaits the
 * answer; what goes wrong on the way is folded into a response too, so callers read one shape.
 * GuestRecordingHttpClient stands in front and picks for each request either that client itself or
 * a recording wrapper around the same client.
 */
#include "preview/preview_http.h"

#include "shell/http_mock_store.h"
#include "shell/http_transport.h"

#include "base/json.h"
#include "fs/files.h"

#include <QUrl>
#include <QUrlQuery>

namespace quorl {

namespace {

// Status 0 is no HTTP status, so it cannot be confused with a server's answer. If the text cannot
// be encoded, the body is "{}", which a caller can still parse as JSON.
QuorlHttpResponse failure(const QString& text)
{
    auto body = std::make_shared<ValueMap>();
    body->insert(Value(u"error"_qs), Value(text));
    Result<QString> encoded = encodeJson(Value(std::move(body)));
    return QuorlHttpResponse{0, encoded ? *encoded : u"{}"_qs, {}};
}

// Header names ignore case but a hash lookup does not, hence the walk: "CONTENT-TYPE" matches
// "content-type".
bool hasHeader(const QHash<QString, QString>& headers, QStringView name)
{
    for (auto it = headers.constBegin(); it != headers.constEnd(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

PreviewHttpClient::PreviewHttpClient(std::shared_ptr<PlatformHttpClient> client)
    : m_client(client ? std::move(client)
                      : std::make_shared<NetworkHttpClient>(NetworkHttpClient::Options{
                            .timeout = Duration::fromSeconds(kPreviewHttpTimeoutSeconds),
                            .maxBodyBytes = kPreviewHttpMaxBodyBytes}))
{}

PreviewHttpClient::~PreviewHttpClient() = default;

Task<QuorlHttpResponse> PreviewHttpClient::send(QString method, QString url,
                                                QuorlHttpRequestOptions options)
{
    // Strict mode refuses a malformed address instead of repairing it. The host check is needed
    // besides, because a relative address such as "/items" is a valid QUrl.
    QUrl address(url, QUrl::StrictMode);
    if (!address.isValid() || address.host().isEmpty())
        co_return failure(u"not a web address: "_qs + url);
    const QString scheme = address.scheme().toLower();
    if (scheme != u"http" && scheme != u"https")
        co_return failure(u"only http and https addresses are fetched: "_qs + url);
    if (!options.queryParameters.isEmpty()) {
        // Starts from the address's own query, so parameters are added to it: "?a=1" with b=2
        // becomes "?a=1&b=2". A name present in both appears twice.
        QUrlQuery query(address);
        for (auto it = options.queryParameters.constBegin();
             it != options.queryParameters.constEnd(); ++it)
            query.addQueryItem(it.key(), it.value());
        address.setQuery(query);
    }

    PlatformHttpRequest request;
    request.method = method.toUpper();
    request.url = address;
    for (auto it = options.headers.constBegin(); it != options.headers.constEnd(); ++it)
        request.headers.append({it.key(), it.value()});
    if (options.body) {
        // The JSON type is only a default; adding it beside the document's own would send two
        // content types.
        if (!hasHeader(options.headers, u"content-type"))
            request.headers.append({u"Content-Type"_qs, u"application/json; charset=utf-8"_qs});
        request.body = options.body->toUtf8();
    }
    auto sending = m_client->send(std::move(request));
    Result<PlatformHttpResponse> response = co_await std::move(sending);
    if (!response)
        co_return failure(response.error().message);
    std::optional<QString> body = decodeUtf8Strict(response->body);
    if (!body)
        co_return failure(u"the answer is not UTF-8 text"_qs);
    // The status is not judged: a 404 that arrives with a text body is passed on as 404, not as
    // status 0.
    co_return QuorlHttpResponse{response->statusCode, std::move(*body), response->headers};
}

// m_inner copies the pointer before m_recording moves it away. Members are initialised in the
// order of their declaration, so swapping the two in the header would leave m_inner empty.
GuestRecordingHttpClient::GuestRecordingHttpClient(std::shared_ptr<HttpMockStore> store,
                                                   std::shared_ptr<QuorlHttpClientInterface> inner)
    : m_inner(inner)
    , m_recording(std::make_shared<RecordingQuorlHttpClient>(std::move(store), std::move(inner)))
{}

bool GuestRecordingHttpClient::carriesCredentials(const QString& url,
                                                  const QuorlHttpRequestOptions& options)
{
    const QUrl address(url);
    return hasHeader(options.headers, u"authorization") || hasHeader(options.headers, u"cookie") ||
           !address.userInfo().isEmpty();
}

Task<QuorlHttpResponse> GuestRecordingHttpClient::send(QString method, QString url,
                                                       QuorlHttpRequestOptions options)
{
    // Chosen before the address and the options are moved into the call below.
    const std::shared_ptr<QuorlHttpClientInterface> client =
        carriesCredentials(url, options) ? m_inner : m_recording;
    auto sending = client->send(std::move(method), std::move(url), std::move(options));
    co_return co_await std::move(sending);
}

} // namespace quorl
