#pragma once

// Serves a FakePlatform over HTTP on the loopback address as the platform API does: its reads,
// the snapshot upload (negotiate, commit) and a storage that takes the bodies at the upload
// addresses it hands out (without the token, as a storage does): JSON answers, problem bodies ({"code", "title", "detail"}) for refusals, 401 without the
// bearer token it was given. A scripted failure of status 0 is answered with a body cut off in
// the middle. What it serves (or refuses) is logged by method and path only.
//
// Lives on one engine's thread with its platform; the platform outlives it.

#include "http/http_server.h"
#include "platform_client/fake/fake_platform.h"

#include <memory>

namespace quorl {

class FakePlatformServer {
public:
    FakePlatformServer(std::shared_ptr<FakePlatform> platform, QByteArray token);
    ~FakePlatformServer();

    // Listens on 127.0.0.1 (0: any free port).
    [[nodiscard]] Result<quint16> listen(quint16 port = 0);
    // "http://127.0.0.1:<port>"
    [[nodiscard]] QString baseUrl() const;
    // The requests served, "GET /api/v1/organizations" and so on.
    [[nodiscard]] const QStringList& requests() const { return m_requests; }
    // How many requests came with the right token.
    [[nodiscard]] int authorisedRequests() const { return m_authorised; }

private:
    void handle(const HttpRequest& request, const HttpResponder& responder);
    void answer(const HttpRequest& request, const HttpResponder& responder);
    // Creating a project and asking for a build; false for other paths.
    bool answerCreateOrBuild(const QStringList& parts, const HttpRequest& request,
                             const HttpResponder& responder);
    void answerArtifact(const QString& taskId, const HttpResponder& responder);
    void answerUpload(const HttpRequest& request, const HttpResponder& responder);
    [[nodiscard]] static HttpServer::Options uploadOptions();

    std::shared_ptr<FakePlatform> m_platform;
    QByteArray m_token;
    std::unique_ptr<HttpServer> m_server;
    QStringList m_requests;
    int m_authorised = 0;
};

} // namespace quorl
