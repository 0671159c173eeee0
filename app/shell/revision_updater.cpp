/*
 * Runs one update check as a coroutine: take the lock, fetch and verify the signed manifest,
 * compare it with the store's state, fill a staging folder, commit. Files come from the store
 * first, then from the shipped revision, and only then from the transport, and each shipped or
 * downloaded blob must match its manifest hash before it is written. Nothing becomes current
 * before the commit, so each earlier failure only has to abandon the staging folder. A check with
 * a timeout waits on a latch that the run and a timer race to fill, while the run itself continues
 * either way. The list of skipped images lives in the shared state, set by an installation and
 * shortened by fillSkipped.
 */
#include "shell/revision_updater.h"

#include "shell/content_crypto.h"
#include "shell/revision_source.h"
#include "shell/revision_store.h"

#include "base/json.h"
#include "engine/microtask_queue.h"
#include "engine/timer.h"

#include <QDir>
#include <QFile>

#include <coroutine>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace quorl {

namespace {

// The first result of a check: the run's outcome or the timeout's.
struct CheckLatch {
    std::optional<Result<UpdateOutcome>> value;
    std::coroutine_handle<> waiting;

    // The first call wins and later ones are dropped, so the run and the timer may both call this
    // in either order. The waiter is resumed from a microtask, not from inside the caller, and its
    // handle is cleared first so that it can't be resumed twice.
    void set(Result<UpdateOutcome> result)
    {
        if (value)
            return;
        value = std::move(result);
        if (const std::coroutine_handle<> handle = std::exchange(waiting, {}))
            scheduleMicrotask([handle] { handle.resume(); });
    }
};

// Suspends one coroutine until the latch has a value. It shares ownership of the latch, which
// holds just one waiting handle, so a second waiter would replace the first.
class LatchAwaiter {
public:
    explicit LatchAwaiter(std::shared_ptr<CheckLatch> latch)
        : m_latch(std::move(latch))
    {}
    bool await_ready() const { return m_latch->value.has_value(); }
    void await_suspend(std::coroutine_handle<> waiting) { m_latch->waiting = waiting; }
    Result<UpdateOutcome> await_resume() const { return *m_latch->value; }

private:
    std::shared_ptr<CheckLatch> m_latch;
};

// What one blob may weigh at most: its file's size, the zlib overhead of incompressible data and
// the cipher's tag.
qint64 blobBudget(const ManifestFile& file)
{
    // A negative size counts as 0, which leaves a budget of 80 bytes. A file of 1,000,000 bytes
    // gets 1,000,000 + 1,000 + 64 + 16 = 1,001,080, and no budget exceeds 512 MiB.
    const qint64 size = std::max<std::int64_t>(0, file.size);
    return std::min<qint64>(size + size / 1000 + 64 + 16, qint64(512) << 20);
}

struct FileDownload {
    // Set when the request could not be made at all.
    std::optional<Error> requestError;
    // Set when the blob did not arrive, did not match or could not be written.
    std::optional<Error> fileError;
};

// The store's check lock, taken without waiting; no path means no lock to take.
class CheckLock {
public:
    explicit CheckLock(const QString& path)
    {
        if (path.isEmpty()) {
            m_held = true;
            return;
        }
        // A link at the path makes the open fail, and a failed open counts as not held, just like
        // a lock someone else has. The run then reports stillRunning in both cases.
        m_fd = ::open(QFile::encodeName(path).constData(),
                      O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        m_held = m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) == 0;
    }
    ~CheckLock()
    {
        // Closing the descriptor gives up the flock; the lock file itself stays on disk.
        if (m_fd >= 0)
            ::close(m_fd);
    }
    CheckLock(const CheckLock&) = delete;
    CheckLock& operator=(const CheckLock&) = delete;
    [[nodiscard]] bool held() const { return m_held; }

private:
    int m_fd = -1;
    bool m_held = false;
};

} // namespace

QString outcomeName(UpdateOutcome outcome)
{
    switch (outcome) {
    case UpdateOutcome::upToDate:
        return QStringLiteral("upToDate");
    case UpdateOutcome::installed:
        return QStringLiteral("installed");
    case UpdateOutcome::stillRunning:
        return QStringLiteral("stillRunning");
    case UpdateOutcome::refused:
        return QStringLiteral("refused");
    case UpdateOutcome::unavailable:
        return QStringLiteral("unavailable");
    case UpdateOutcome::needsAppUpdate:
        return QStringLiteral("needsAppUpdate");
    }
    return {};
}

bool isPlaintextImagePath(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    // A dot before the last slash belongs to a folder: "a.b/photo" has no extension, while
    // "icons/Logo.PNG" gives ".png" and counts as an image. The test for a missing dot is needed
    // on its own, because without a slash both positions are -1.
    if (dot < 0 || dot < slash)
        return false;
    const QString extension = path.mid(dot).toLower();
    static const QStringList kImages{QStringLiteral(".png"),  QStringLiteral(".jpg"),
                                     QStringLiteral(".jpeg"), QStringLiteral(".gif"),
                                     QStringLiteral(".webp"), QStringLiteral(".avif"),
                                     QStringLiteral(".bmp"),  QStringLiteral(".ico")};
    return kImages.contains(extension);
}

// Held by shared pointer so that a run which outlasts its check's timeout still has its store,
// transport and options.
struct RevisionUpdater::Shared {
    std::shared_ptr<RevisionStore> store;
    std::shared_ptr<ContentTransport> transport;
    TrustedRoots trustedRoots;
    std::shared_ptr<RevisionSource> shipped;
    Options options;
    std::vector<ManifestFile> skipped;
};

namespace {

// The transport and the file are taken by value so that they live in the coroutine's own frame
// across the wait. The staging object is only pointed to, so the caller must keep it until this
// task has ended.
Task<FileDownload> downloadInto(std::shared_ptr<ContentTransport> transport,
                                RevisionStaging* staging, ManifestFile file)
{
    FileDownload download;
    auto fetching = transport->fetchBlob(hex(file.blobSha256), blobBudget(file));
    const Result<std::optional<QByteArray>> blob = co_await std::move(fetching);
    if (!blob) {
        download.requestError = blob.error();
        co_return download;
    }
    if (!*blob) {
        download.fileError = contentCryptoError(QStringLiteral("blob did not arrive"));
        co_return download;
    }
    // The hash covers the bytes as they arrived, and the same bytes are written unchanged.
    if (sha256Of(**blob) != file.blobSha256) {
        download.fileError = contentCryptoError(
            QStringLiteral("blob does not match the hash the manifest declared"));
        co_return download;
    }
    if (auto written = staging->write(file.path, **blob); !written)
        download.fileError = written.error();
    co_return download;
}

// Downloads the files in groups of eight; strict: the first failure of any kind ends it with
// that failure; tolerant: files that fail are returned, a request error still ends it.
Task<Result<std::vector<ManifestFile>>> downloadAll(std::shared_ptr<ContentTransport> transport,
                                                    RevisionStaging* staging,
                                                    std::vector<ManifestFile> files, bool strict)
{
    std::vector<ManifestFile> failed;
    // Twenty files make the groups 0-7, 8-15 and 16-19; a group starts only after the one before
    // it has ended without a fatal error.
    for (std::size_t start = 0; start < files.size(); start += RevisionUpdater::kDownloadGroup) {
        const std::size_t end = std::min(files.size(), start + RevisionUpdater::kDownloadGroup);
        std::vector<Task<FileDownload>> group;
        for (std::size_t i = start; i < end; ++i)
            group.push_back(downloadInto(transport, staging, files[i]));
        std::optional<Error> firstError;
        // The loop awaits the whole group even after a failure, so no download of it still uses
        // the staging folder when the caller abandons it. The error kept is the first in file
        // order, not the first in time.
        for (std::size_t i = start; i < end; ++i) {
            Task<FileDownload>& pending = group[i - start];
            const FileDownload download = co_await std::move(pending);
            if (download.requestError) {
                if (!firstError)
                    firstError = download.requestError;
            } else if (download.fileError) {
                if (strict && !firstError)
                    firstError = download.fileError;
                failed.push_back(files[i]);
            }
        }
        if (firstError)
            co_return tl::unexpected(*firstError);
    }
    co_return failed;
}

Task<Result<UpdateOutcome>> deliverInto(Task<Result<UpdateOutcome>> running,
                                        std::shared_ptr<CheckLatch> latch)
{
    Result<UpdateOutcome> outcome = co_await std::move(running);
    // After a timeout the latch is already filled, so this result is dropped there, though the run
    // may still have installed a revision.
    latch->set(outcome);
    co_return outcome;
}

} // namespace

RevisionUpdater::RevisionUpdater(std::shared_ptr<RevisionStore> store,
                                 std::shared_ptr<ContentTransport> transport,
                                 TrustedRoots trustedRoots, std::shared_ptr<RevisionSource> shipped,
                                 Options options)
    : m_state(std::make_shared<Shared>(Shared{std::move(store),
                                              std::move(transport),
                                              std::move(trustedRoots),
                                              std::move(shipped),
                                              std::move(options),
                                              {}}))
{}

Task<Result<UpdateOutcome>> RevisionUpdater::check(std::optional<Duration> timeout)
{
    if (!timeout) {
        auto running = run(m_state);
        co_return co_await std::move(running);
    }
    auto latch = std::make_shared<CheckLatch>();
    // The run goes on when the timeout wins; its task ends by itself.
    auto delivering = deliverInto(run(m_state), latch);
    // If this fires after the run has delivered, the latch ignores it.
    Timer deadline =
        Timer::singleShot(*timeout, [latch] { latch->set(UpdateOutcome::stillRunning); });
    LatchAwaiter first(latch);
    const Result<UpdateOutcome> outcome = co_await std::move(first);
    // A failed run becomes unavailable here, whereas the path without a timeout passes the error
    // on.
    co_return outcome.value_or(UpdateOutcome::unavailable);
}

Task<Result<UpdateOutcome>> RevisionUpdater::run(std::shared_ptr<Shared> state)
{
    // Lives in the coroutine's frame, so the lock is held across each wait below until the run
    // returns.
    const CheckLock lock(state->options.checkLockPath);
    if (!lock.held())
        co_return UpdateOutcome::stillRunning;
    auto fetching = state->transport->fetchManifest();
    const Result<std::optional<QByteArray>> text = co_await std::move(fetching);
    if (!text)
        co_return tl::unexpected(text.error());
    // The size is tested before parsing, and the file count below before verification, so an
    // oversized manifest costs no further work.
    if (!*text || (*text)->size() > kMaxManifestBytes)
        co_return UpdateOutcome::unavailable;
    const auto json = decodeJsonUtf8(**text);
    if (!json || !json->isMap())
        co_return UpdateOutcome::unavailable;
    const auto manifest = SignedRevisionManifest::fromJson(*json);
    if (!manifest || manifest->payload.files.size() > kMaxManifestFiles)
        co_return UpdateOutcome::unavailable;

    std::optional<ChainFreshness> freshness;
    if (state->options.now)
        freshness = ChainFreshness{state->options.now(), state->options.chainGraceSeconds};
    const ManifestCheck check = verifyManifest(*manifest, state->trustedRoots, freshness);
    if (check.verdict != ManifestVerdict::valid)
        co_return UpdateOutcome::refused;
    const RevisionManifestPayload& payload = *check.payload;
    if (payload.projectId != state->store->projectId())
        co_return UpdateOutcome::refused;
    // With the level at 125, a manifest that asks for 125 goes on and one that asks for 126 ends
    // here, before anything is staged.
    if (payload.minRuntime && *payload.minRuntime > kContentRuntimeLevel)
        co_return UpdateOutcome::needsAppUpdate;
    const RevisionStoreState stored = state->store->load();
    // This must come before accepts: the installed revision offered again has an equal number, so
    // once its issue time is too old it would read as refused instead of upToDate.
    if (stored.current && stored.current->revisionId == payload.revisionId)
        co_return UpdateOutcome::upToDate;
    if (!state->store->accepts(payload.issuedAt, payload.revision, payload.revisionId))
        co_return UpdateOutcome::refused;

    auto staging = state->store->begin(payload.revisionId);
    if (!staging)
        co_return UpdateOutcome::unavailable;
    // From here on, failures return through this, so the staging folder is deleted and the cause
    // is reduced to unavailable.
    const auto abandoned = [&staging] {
        staging->abandon();
        return UpdateOutcome::unavailable;
    };

    std::vector<ManifestFile> others;
    std::vector<ManifestFile> images;
    for (const ManifestFile& file : payload.files) {
        const auto held = staging->held(file.path, file.blobSha256);
        if (!held)
            co_return abandoned();
        if (*held)
            continue;
        if (state->shipped) {
            auto shippedReading = state->shipped->blob(file.path);
            const Result<std::optional<QByteArray>> shipped = co_await std::move(shippedReading);
            // The shipped revision may hold other content at the same path, so only a matching
            // hash counts. A read error or a mismatch is no failure; the file is simply downloaded
            // instead.
            if (shipped && *shipped && sha256Of(**shipped) == file.blobSha256) {
                if (!staging->write(file.path, **shipped))
                    co_return abandoned();
                continue;
            }
        }
        (isPlaintextImagePath(file.path) ? images : others).push_back(file);
    }

    // The files the revision can't do without go first, so if one fails no image is requested.
    auto strictDownload = downloadAll(state->transport, &*staging, others, true);
    const Result<std::vector<ManifestFile>> strictResult = co_await std::move(strictDownload);
    if (!strictResult)
        co_return abandoned();
    auto tolerantDownload = downloadAll(state->transport, &*staging, images, false);
    const Result<std::vector<ManifestFile>> skipped = co_await std::move(tolerantDownload);
    if (!skipped)
        co_return abandoned();
    // Stores the manifest text exactly as received. It still lists images that were skipped, so a
    // listed file may be absent from the folder.
    if (!staging->writeManifest(**text))
        co_return abandoned();
    if (!staging->commit(payload.revision, {QStringLiteral("full")}))
        co_return abandoned();
    // Set only after the commit, so a failed run leaves the earlier list in place.
    state->skipped = *skipped;
    co_return UpdateOutcome::installed;
}

const std::vector<ManifestFile>& RevisionUpdater::lastSkipped() const
{
    // The reference shows later changes by an installation or fillSkipped; copy the list to keep
    // it across a wait.
    return m_state->skipped;
}

Task<int> RevisionUpdater::fillSkipped()
{
    const std::shared_ptr<Shared> state = m_state;
    const RevisionStoreState stored = state->store->load();
    if (state->skipped.empty() || !stored.current)
        co_return 0;
    auto staging = state->store->extend(stored.current->revisionId);
    if (!staging)
        co_return 0;
    // A copy, because the shared list can be replaced while the downloads are awaited.
    const std::vector<ManifestFile> wanted = state->skipped;
    auto downloading = downloadAll(state->transport, &*staging, wanted, false);
    const Result<std::vector<ManifestFile>> missing = co_await std::move(downloading);
    // Five wanted files with two still missing give three arrived.
    const std::size_t arrived = missing ? wanted.size() - missing->size() : 0;
    // If nothing arrived there is nothing to commit. On each failure here the skipped list stays
    // as it was, so a later call can try the same files again.
    if (!missing || arrived == 0 ||
        !staging->commit(stored.current->revision, stored.current->slices)) {
        staging->abandon();
        co_return 0;
    }
    state->skipped = *missing;
    co_return int(arrived);
}

} // namespace quorl
