#pragma once

// One update check: asks the content service for the project's current signed revision, verifies
// it, decides whether to install it, assembles it in a staging folder from files the app already
// has (the store's current or previous revision, the shipped revision) and from downloads, and
// commits it to the revision store. Images that fail to download do not stop an installation;
// they are remembered and fetched again by fillSkipped.
//
// Every input has a budget: the manifest text (kMaxManifestBytes), each blob (its manifest size
// plus the cipher's overhead) and the number of files (kMaxManifestFiles). A failure after staging
// began deletes the staging folder and leaves the store as it was.
//
// Checks of one store must not overlap; callers keep one running at a time per store folder (see
// ContentCheckGate). Used on one engine's thread; the owner keeps the updater alive until its
// tasks end.

#include "shell/content_signatures.h"

#include "async/task.h"
#include "base/result.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorl {

class RevisionSource;
class RevisionStore;

// This build's content runtime level.
inline constexpr std::int64_t kContentRuntimeLevel = 125;

enum class UpdateOutcome {
    upToDate,
    installed,
    stillRunning,
    refused,
    unavailable,
    needsAppUpdate
};

[[nodiscard]] QString outcomeName(UpdateOutcome outcome);

// How the updater reaches the content service. A request that could not be made at all (no
// response) is an error; an answer other than 200 is nothing.
class ContentTransport {
public:
    virtual ~ContentTransport() = default;
    [[nodiscard]] virtual Task<Result<std::optional<QByteArray>>> fetchManifest() = 0;
    // `maxBytes`: a larger answer is refused as nothing.
    [[nodiscard]] virtual Task<Result<std::optional<QByteArray>>> fetchBlob(QString blobSha256Hex,
                                                                            qint64 maxBytes) = 0;
};

class RevisionUpdater {
public:
    static constexpr qint64 kMaxManifestBytes = qint64(16) << 20;
    static constexpr std::size_t kMaxManifestFiles = 100000;
    static constexpr int kDownloadGroup = 8;

    struct Options {
        // Wall-clock time, for the chain's freshness; none checks the chain at issue time only.
        std::function<ContentTime()> now;
        std::int64_t chainGraceSeconds = 0;
        // A lock file held (flock) for the whole run, so that runs on one store never overlap
        // across engines and processes; a run that finds it held reads `stillRunning`.
        QString checkLockPath;
    };

    RevisionUpdater(std::shared_ptr<RevisionStore> store,
                    std::shared_ptr<ContentTransport> transport, TrustedRoots trustedRoots,
                    std::shared_ptr<RevisionSource> shipped, Options options);
    RevisionUpdater(std::shared_ptr<RevisionStore> store,
                    std::shared_ptr<ContentTransport> transport, TrustedRoots trustedRoots,
                    std::shared_ptr<RevisionSource> shipped)
        : RevisionUpdater(std::move(store), std::move(transport), std::move(trustedRoots),
                          std::move(shipped), Options())
    {}

    // The outcome of one check. With a timeout, `stillRunning` when the run has not ended by then
    // (it goes on in the background) and `unavailable` when the run fails; without one, a failure
    // of the run (a request that could not be made) is the check's.
    [[nodiscard]] Task<Result<UpdateOutcome>> check(std::optional<Duration> timeout);

    // The files of the last installation that could not be downloaded.
    [[nodiscard]] const std::vector<ManifestFile>& lastSkipped() const;
    // Fetches the skipped files again and adds those that arrive to the current revision; the
    // number that did.
    [[nodiscard]] Task<int> fillSkipped();

private:
    struct Shared;
    [[nodiscard]] static Task<Result<UpdateOutcome>> run(std::shared_ptr<Shared> state);

    std::shared_ptr<Shared> m_state;
};

[[nodiscard]] bool isPlaintextImagePath(const QString& path);

} // namespace quorl
