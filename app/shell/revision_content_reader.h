#pragma once

// Reads the files of one revision source: opens the revision the source names (its manifest
// verified against the trusted roots, also for freshness, and its project key opened with the
// build key pair) and restores each file on demand. The open revision is kept until the source
// names another one or the reader is invalidated, so the stored reader always serves the revision
// the store names as current at the time of the read.
//
// Opening never fails: any failure (no manifest, a field of the wrong type, a verdict other than
// valid, a sealed key that does not open) leaves nothing open and is tried again at the next read,
// so reads fall through to the next source. Reading a listed file fails with the restore error.
//
// Used on one engine's thread; the owner keeps the reader alive until its tasks end.

#include "shell/content_ciphers.h"
#include "shell/content_signatures.h"

#include "async/task.h"
#include "base/result.h"

#include <QHash>

#include <functional>
#include <memory>
#include <optional>

namespace quorl {

class RevisionSource;

class RevisionContentReader {
public:
    struct Options {
        // For the freshness check of the signing chain; none checks at issue time only.
        std::function<ContentTime()> now;
        std::int64_t chainGraceSeconds = 0;
    };

    RevisionContentReader(std::shared_ptr<RevisionSource> source, BuildKeyPair keys,
                          TrustedRoots trustedRoots, Options options);
    RevisionContentReader(std::shared_ptr<RevisionSource> source, BuildKeyPair keys,
                          TrustedRoots trustedRoots)
        : RevisionContentReader(std::move(source), std::move(keys), std::move(trustedRoots),
                                Options())
    {}

    // The open revision's verified payload, opening the source's current revision if needed.
    [[nodiscard]] Task<std::optional<RevisionManifestPayload>> current();
    [[nodiscard]] Task<Result<std::optional<QByteArray>>> read(QString path);
    // UTF-8 text; malformed UTF-8 is an error.
    [[nodiscard]] Task<Result<std::optional<QString>>> readString(QString path);

    // The lower-case hexadecimal blob hash of a path of the open revision.
    [[nodiscard]] std::optional<QString> blobHashOf(const QString& path) const;
    [[nodiscard]] const std::optional<QString>& openRevisionId() const { return m_openId; }
    void invalidate();

private:
    [[nodiscard]] Task<> open();

    std::shared_ptr<RevisionSource> m_source;
    BuildKeyPair m_keys;
    TrustedRoots m_trustedRoots;
    Options m_options;

    std::optional<QString> m_openId;
    std::optional<RevisionManifestPayload> m_payload;
    QHash<QString, ManifestFile> m_files;
    QByteArray m_projectKey;
};

} // namespace quorl
