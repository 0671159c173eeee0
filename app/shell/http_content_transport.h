#pragma once

// The content service over HTTP: GET <base>/v1/current?runtime=125&build=<token> for the current
// signed revision (the build token names this build by its certificate and chain) and
// GET <base>/v1/blob/<sha256> for a blob. An answer other than 200 is nothing; a request that gets
// no response is an error.

#include "shell/content_signatures.h"
#include "shell/revision_updater.h"

#include <memory>

namespace quorl {

class CommonHttpClient;

class HttpContentTransport final : public ContentTransport {
public:
    HttpContentTransport(std::shared_ptr<CommonHttpClient> client, BuildCertificate certificate,
                         std::vector<SigningCertificate> chain);

    [[nodiscard]] Task<Result<std::optional<QByteArray>>> fetchManifest() override;
    [[nodiscard]] Task<Result<std::optional<QByteArray>>> fetchBlob(QString blobSha256Hex,
                                                                    qint64 maxBytes) override;

    // {"certificate": ..., "chain": [...]} without white space, keys in this order, as UTF-8 in
    // base64url with padding.
    [[nodiscard]] static QString buildToken(const BuildCertificate& certificate,
                                            const std::vector<SigningCertificate>& chain);

private:
    std::shared_ptr<CommonHttpClient> m_client;
    QString m_token;
};

} // namespace quorl
