/*
 * Keeps a listing of one folder up to date. The three project subscriptions feed requestScan(),
 * which waits for a frame and then calls scanNow(); scan() awaits the listing, and apply() stores
 * it and tells the listeners. setRoot() skips the wait and starts over under a new generation. The
 * flags for a running, a repeated and a waiting scan are what merge requests that arrive close
 * together.
 */
#include "directory_scanner.h"

#include "editing/frame_scheduler.h"
#include "editor_core/project_service.h"

#include <QFileInfo>

namespace quorl {

DirectoryScanner::DirectoryScanner(EditorFileSystem& fileSystem, ProjectService& projectService,
                                   FrameScheduler& frames, QString root, QString filter)
    : m_fileSystem(fileSystem)
    , m_frames(frames)
    , m_filter(filter.trimmed().isEmpty() ? FileEntryFilter() : file_listing::endingsFilter(filter))
{
    // The subscriptions end with the scanner, so their listeners never outlive it.
    m_sourceChanges =
        projectService.sourceChanges().listen([this](const QStringList&) { requestScan(); });
    m_ambientChanges =
        projectService.ambientChanges().listen([this](const AmbientChange&) { requestScan(); });
    m_assetChanges =
        projectService.assetChanges().listen([this](const QStringList&) { requestScan(); });
    setRoot(std::move(root));
}

DirectoryScanner::~DirectoryScanner() = default;

void DirectoryScanner::setRoot(QString root)
{
    // A scan carries the generation it started with, so raising the number makes an older one give
    // up: begun under 4, it resumes, finds 5 and returns without touching m_scanning, which by
    // then belongs to the new scan.
    ++m_rootGeneration;
    m_rootEntry = FileEntry{};
    m_rootEntry.name = QFileInfo(root).fileName();
    m_rootEntry.path = std::move(root);
    m_rootEntry.isDir = true;
    m_rootEntry.isExpanded = true;
    m_error.reset();
    m_hasScanned = false;
    // A scan of the old root still running ends dropped; this one starts at once.
    m_scanning = false;
    m_scanAgain = false;
    notifyListeners();
    scanNow();
}

void DirectoryScanner::requestScan()
{
    if (m_scanning) {
        // The running scan may have read the folder before this change, so scan() asks once more
        // when it ends.
        m_scanAgain = true;
        return;
    }
    if (m_scanWaitsForFrame)
        return;
    m_scanWaitsForFrame = true;
    m_frames.addPostFrameCallback(m_lifetime.bind([this] {
        m_scanWaitsForFrame = false;
        scanNow();
    }));
    m_frames.scheduleFrame();
}

void DirectoryScanner::scanNow()
{
    if (m_rootEntry.path.isEmpty())
        return;
    m_scanning = true;
    m_scanAgain = false;
    ++m_scansStarted;
    auto running = scan(m_rootEntry.path, m_rootGeneration);
}

Task<> DirectoryScanner::scan(QString root, std::uint64_t generation)
{
    auto listing = m_lifetime.guard(m_fileSystem.listDirectory(root, m_filter));
    std::optional<Result<std::vector<FileEntry>>> children = co_await std::move(listing);
    // The empty test stands first: without a result the scanner may be gone, and then no member
    // may be read.
    if (!children || generation != m_rootGeneration)
        co_return;
    m_scanning = false;
    if (*children)
        apply(std::move(**children), std::nullopt);
    else
        apply({}, children->error().message);
    if (m_scanAgain)
        requestScan();
}

void DirectoryScanner::apply(std::vector<FileEntry> children, std::optional<QString> error)
{
    // The first scan counts as a change even for an empty folder, because hasScanned() turns true
    // with it.
    const bool changed = !m_hasScanned || children != m_rootEntry.children || error != m_error;
    m_hasScanned = true;
    m_rootEntry.children = std::move(children);
    m_error = std::move(error);
    if (changed)
        notifyListeners();
}

} // namespace quorl
