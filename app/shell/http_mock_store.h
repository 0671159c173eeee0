#pragma once

// Recorded HTTP responses of a project, in its ".quorl/http_mocks" folder: one JSON file per
// method and URL ("method", "url", "statusCode", "savedAt", "body"), named by fileNameFor. The
// preview guest records every successful response (RecordingQuorlHttpClient) except those of an
// exchange that carries credentials (exchangeCarriesCredentials): the folder belongs to the
// project, which is shared and committed, and a sign-in's tokens must never land there. A
// replaying client
// (MockQuorlHttpClient) answers from a recorded response when there is one and sends the request on
// otherwise. The folder is asked of a provider at every operation, so it follows the open project;
// no folder means neither recording nor replaying.
//
// Neither operation reports errors: a failed write leaves no file or the old one, a failed read
// falls back to the network. Files are written through the atomic write inside the folder and
// read with a size budget.
//
// Used on one engine's thread.

#include "render/host_interfaces.h"

#include <functional>
#include <memory>
#include <optional>

namespace quorl {

class HttpMockStore {
public:
    using DirectoryProvider = std::function<Task<std::optional<QString>>()>;

    static constexpr qint64 kMaxMockBytes = qint64(16) << 20;

    explicit HttpMockStore(DirectoryProvider provider)
        : m_provider(std::move(provider))
    {}

    [[nodiscard]] Task<> record(QString method, QString url, QuorlHttpResponse response);
    [[nodiscard]] Task<std::optional<QuorlHttpResponse>> lookup(QString method, QString url);
    // METHOD_host_path (characters other than letters, digits, ".", "_" and "-" as "_", at most
    // 80), "_", the FNV-1a hash of "METHOD url" in hexadecimal, ".json".
    [[nodiscard]] static QString fileNameFor(const QString& method, const QString& url);

private:
    DirectoryProvider m_provider;
};

// Whether a request or its answer carries credentials: a Cookie, Authorization,
// Proxy-Authorization or X-Api-Key header of the request, a Set-Cookie header of the answer, or a
// body (of either, JSON or form fields) with a member named like a password, a token or a secret
// ("password", "token", "access_token", "refreshToken", "id_token", "client_secret", "api_key",
// ...) at any depth. Header and member names compare without case; "_" and "-" do not count.
[[nodiscard]] bool exchangeCarriesCredentials(const QuorlHttpRequestOptions& request,
                                              const QuorlHttpResponse& response);

class MockQuorlHttpClient final : public QuorlHttpClientInterface {
public:
    MockQuorlHttpClient(std::shared_ptr<HttpMockStore> store,
                        std::shared_ptr<QuorlHttpClientInterface> inner)
        : m_store(std::move(store))
        , m_inner(std::move(inner))
    {}
    [[nodiscard]] Task<QuorlHttpResponse> send(QString method, QString url,
                                               QuorlHttpRequestOptions options) override;

private:
    std::shared_ptr<HttpMockStore> m_store;
    std::shared_ptr<QuorlHttpClientInterface> m_inner;
};

class RecordingQuorlHttpClient final : public QuorlHttpClientInterface {
public:
    RecordingQuorlHttpClient(std::shared_ptr<HttpMockStore> store,
                             std::shared_ptr<QuorlHttpClientInterface> inner)
        : m_store(std::move(store))
        , m_inner(std::move(inner))
    {}
    [[nodiscard]] Task<QuorlHttpResponse> send(QString method, QString url,
                                               QuorlHttpRequestOptions options) override;

private:
    std::shared_ptr<HttpMockStore> m_store;
    std::shared_ptr<QuorlHttpClientInterface> m_inner;
};

} // namespace quorl
