/*
 * Asks the content service for the current manifest and for blobs through a shared HTTP client,
 * and sorts the replies into three outcomes: a body for status 200, an empty optional for another
 * status, and an error when the client gives no response. The token naming this build is computed
 * once, at construction, and sent with manifest requests only.
 */
#include "shell/http_content_transport.h"

#include "shell/common_http.h"

#include "base/json.h"
#include "base/value_map.h"

namespace quorl {

namespace {

// What the service may send as a manifest.
constexpr qint64 kMaxManifestAnswerBytes = RevisionUpdater::kMaxManifestBytes;

} // namespace

HttpContentTransport::HttpContentTransport(std::shared_ptr<CommonHttpClient> client,
                                           BuildCertificate certificate,
                                           std::vector<SigningCertificate> chain)
    : m_client(std::move(client))
    , m_token(buildToken(certificate, chain))
{}

QString HttpContentTransport::buildToken(const BuildCertificate& certificate,
                                         const std::vector<SigningCertificate>& chain)
{
    ValueList links;
    for (const SigningCertificate& link : chain)
        links.push_back(link.toJson());
    ValueMap token;
    token.insert(QStringLiteral("certificate"), certificate.toJson());
    token.insert(QStringLiteral("chain"), Value(std::make_shared<ValueList>(std::move(links))));
    // A failed encoding leaves an empty token rather than an error. Base64 yields ASCII only, so
    // fromLatin1 loses nothing; 100 bytes of JSON become 136 characters, the last two being
    // padding.
    const QByteArray json =
        encodeJsonUtf8(Value(std::make_shared<ValueMap>(std::move(token)))).value_or(QByteArray());
    return QString::fromLatin1(json.toBase64(QByteArray::Base64UrlEncoding));
}

Task<Result<std::optional<QByteArray>>> HttpContentTransport::fetchManifest()
{
    // The coroutine keeps its own reference, so the client outlives the wait even if this
    // transport is destroyed meanwhile.
    const std::shared_ptr<CommonHttpClient> client = m_client;
    auto asking = client->get(QStringLiteral("/v1/current"), {},
                              {{QStringLiteral("runtime"), QString::number(kContentRuntimeLevel)},
                               {QStringLiteral("build"), m_token}},
                              kMaxManifestAnswerBytes);
    const Result<PlatformHttpResponse> response = co_await std::move(asking);
    if (!response)
        co_return tl::unexpected(response.error());
    if (response->statusCode != 200)
        co_return std::optional<QByteArray>();
    co_return std::optional<QByteArray>(response->body);
}

Task<Result<std::optional<QByteArray>>> HttpContentTransport::fetchBlob(QString blobSha256Hex,
                                                                        qint64 maxBytes)
{
    const std::shared_ptr<CommonHttpClient> client = m_client;
    auto asking = client->get(QStringLiteral("/v1/blob/") + blobSha256Hex, {}, {}, maxBytes);
    const Result<PlatformHttpResponse> response = co_await std::move(asking);
    // The size case is told apart by the error's text alone, so the phrase below has to match the
    // client's wording; otherwise an oversized blob would come back as an error.
    if (!response) {
        // A blob larger than its budget is a blob that did not arrive, not a broken service.
        if (response.error().message.contains(QStringLiteral("answered more than")))
            co_return std::optional<QByteArray>();
        co_return tl::unexpected(response.error());
    }
    if (response->statusCode != 200)
        co_return std::optional<QByteArray>();
    co_return std::optional<QByteArray>(response->body);
}

} // namespace quorl
