#pragma once

// The guest's HTTP: PreviewHttpClient sends a markup document's requests (http and https only,
// 10 seconds at most, a body budget) and never fails: a request that gets no answer, or an answer
// whose body is not UTF-8, comes back as status 0 with the body {"error": text}.
// GuestRecordingHttpClient records successful answers in the open project (".quorl/http_mocks")
// unless the request carries credentials (an Authorization or Cookie header, or a user in the
// address): a project folder is shared, its recordings with it. StubHttpHeaders drops the
// headers markup sets: the preview sends what the document's own requests say.
//
// Engine thread only.

#include "render/host_interfaces.h"

#include <memory>

namespace quorl {

class HttpMockStore;
class PlatformHttpClient;

inline constexpr int kPreviewHttpTimeoutSeconds = 10;
inline constexpr qint64 kPreviewHttpMaxBodyBytes = qint64(32) << 20;

class PreviewHttpClient final : public QuorlHttpClientInterface {
public:
    // A NetworkHttpClient with the preview's time-out and body budget when none is given.
    explicit PreviewHttpClient(std::shared_ptr<PlatformHttpClient> client = nullptr);
    ~PreviewHttpClient() override;

    [[nodiscard]] Task<QuorlHttpResponse> send(QString method, QString url,
                                               QuorlHttpRequestOptions options) override;

private:
    std::shared_ptr<PlatformHttpClient> m_client;
};

class GuestRecordingHttpClient final : public QuorlHttpClientInterface {
public:
    GuestRecordingHttpClient(std::shared_ptr<HttpMockStore> store,
                             std::shared_ptr<QuorlHttpClientInterface> inner);

    [[nodiscard]] Task<QuorlHttpResponse> send(QString method, QString url,
                                               QuorlHttpRequestOptions options) override;
    [[nodiscard]] static bool carriesCredentials(const QString& url,
                                                 const QuorlHttpRequestOptions& options);

private:
    std::shared_ptr<QuorlHttpClientInterface> m_inner;
    std::shared_ptr<QuorlHttpClientInterface> m_recording;
};

class StubHttpHeaders final : public QuorlHttpHeadersInterface {
public:
    void setHeader(const QString& name, const QString& value) override
    {
        (void)name;
        (void)value;
    }
};

} // namespace quorl
