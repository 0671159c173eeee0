#pragma once

// A content service in memory for the updater's tests: it answers the manifest request with one
// sealed revision and blob requests from that revision's blobs, counts requests, and can be told
// to miss blobs, fail requests or never answer.

#include "shell/revision_updater.h"
#include "shell/tests/sealed_content_fixture.h"

#include "editor_core/content_bundle.h"

#include <QHash>
#include <QSet>

namespace quorl::shell_testing {

class FakeContentService final : public ContentTransport {
public:
    void serve(const SealedRevisionFixture& revision)
    {
        manifest = revision.manifestText.toUtf8();
        for (auto it = revision.blobs.begin(); it != revision.blobs.end(); ++it)
            blobs.insert(it.key(), it.value());
    }

    Task<Result<std::optional<QByteArray>>> fetchManifest() override;
    Task<Result<std::optional<QByteArray>>> fetchBlob(QString blobSha256Hex,
                                                      qint64 maxBytes) override;

    std::optional<QByteArray> manifest;
    QHash<QString, QByteArray> blobs;
    QSet<QString> missingBlobs;
    bool hangManifest = false;
    bool failRequests = false;
    int manifestRequests = 0;
    int blobRequests = 0;
};

// An asset bundle in memory.
class MemoryContentBundle final : public ContentBundle {
public:
    QStringList assetKeys() const override { return files.keys(); }
    Task<Result<QByteArray>> load(QString key) const override;
    Task<Result<QString>> loadString(QString key) const override;

    QHash<QString, QByteArray> files;
};

} // namespace quorl::shell_testing
