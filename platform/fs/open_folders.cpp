/*
 * Walks from an open root folder down to a subfolder, one segment at a time, and starts later
 * walks at the deepest folder already kept open. open() gets its starting point from keptOrRoot,
 * opens each further segment relative to the one before, and offers each new descriptor to keep(),
 * whose answer decides who closes it. The mutex covers the tables of kept and seen folders, not
 * the system calls that open or create folders.
 */
#include "fs/open_folders.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace quorl {

namespace {

constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW;

QString keyOf(const QStringList& segments, qsizetype count)
{
    return segments.first(count).join(QLatin1Char('/'));
}

// The folder `name` in the open folder `parent`, created first where `createFirst` says it is most
// likely missing, else created only when the look-up finds nothing.
int openOrCreate(int parent, const QByteArray& name, bool create, bool createFirst)
{
    // EEXIST is no failure: an earlier write or another thread may have made the folder, and the
    // openat below still refuses a link or a file of that name.
    if (create && createFirst && ::mkdirat(parent, name.constData(), 0777) != 0 && errno != EEXIST)
        return -1;
    int folder = ::openat(parent, name.constData(), kFolderFlags);
    if (folder < 0 && errno == ENOENT && create && !createFirst) {
        if (::mkdirat(parent, name.constData(), 0777) != 0 && errno != EEXIST)
            return -1;
        folder = ::openat(parent, name.constData(), kFolderFlags);
    }
    return folder;
}

} // namespace

OpenFolders::Folder::Folder(Folder&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
    , m_owned(std::exchange(other.m_owned, false))
{}

OpenFolders::Folder& OpenFolders::Folder::operator=(Folder&& other) noexcept
{
    if (this != &other) {
        release();
        m_fd = std::exchange(other.m_fd, -1);
        m_owned = std::exchange(other.m_owned, false);
    }
    return *this;
}

void OpenFolders::Folder::release()
{
    if (m_owned && m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_owned = false;
}

OpenFolders::OpenFolders(ResolvedFolder root, bool createsInNew)
    : m_root(std::move(root))
    , m_createsInNew(createsInNew)
    , m_rootFd(::open(QFile::encodeName(m_root.resolved).constData(), kFolderFlags))
{}

// Borrowed Folders must be gone by now, as their descriptors are closed here.
OpenFolders::~OpenFolders()
{
    for (const int fd : std::as_const(m_kept))
        ::close(fd);
    if (m_rootFd >= 0)
        ::close(m_rootFd);
}

// Tries the longest prefix first: with only "a" kept, a/b/c yields its descriptor and sets
// `reached` to 1, so the walk goes on at b.
int OpenFolders::keptOrRoot(const QStringList& segments, qsizetype& reached) const
{
    const std::lock_guard lock(m_mutex);
    for (qsizetype count = segments.size(); count > 0; --count) {
        const auto kept = m_kept.constFind(keyOf(segments, count));
        if (kept != m_kept.constEnd()) {
            reached = count;
            return *kept;
        }
    }
    reached = 0;
    return m_rootFd;
}

// Takes over `fd` unless it returns -1; then the caller still owns it.
int OpenFolders::keep(const QString& key, int fd)
{
    const std::lock_guard lock(m_mutex);
    const auto kept = m_kept.constFind(key);
    if (kept != m_kept.constEnd()) {
        // Another thread opened the same folder first.
        ::close(fd);
        return *kept;
    }
    // A folder is kept when it is reached the second time: the parents of many files are, the
    // folder of a single page is not.
    if (!m_seen.contains(key)) {
        m_seen.insert(key);
        return -1;
    }
    // A full table evicts nothing, so a descriptor lent to another thread stays open.
    if (m_kept.size() >= kMaxKept)
        return -1;
    m_kept.insert(key, fd);
    return fd;
}

std::optional<OpenFolders::Folder> OpenFolders::open(const QStringList& segments, bool create)
{
    if (m_rootFd < 0) {
        errno = ENOENT;
        return std::nullopt;
    }
    qsizetype reached = 0;
    Folder current(keptOrRoot(segments, reached), false);
    for (qsizetype index = reached; index < segments.size(); ++index) {
        const int next = openOrCreate(current.fd(), QFile::encodeName(segments[index]), create,
                                      m_createsInNew);
        if (next < 0)
            return std::nullopt;
        const int kept = keep(keyOf(segments, index + 1), next);
        // keep() may have closed `next` as a duplicate, so a valid `kept` replaces it. The
        // assignment closes the previous folder if owned, which must wait until its child is open.
        current = kept >= 0 ? Folder(kept, false) : Folder(next, true);
    }
    return current;
}

bool OpenFolders::holdsPlainFile(const QString& path)
{
    std::optional<QStringList> segments = plainRelativeSegments(path);
    if (!segments)
        return false;
    const QByteArray name = QFile::encodeName(segments->takeLast());
    // For a path of one segment the list is empty here, and open() lends the root itself.
    const std::optional<Folder> folder = open(*segments, false);
    struct stat info {};
    return folder && ::fstatat(folder->fd(), name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISREG(info.st_mode);
}

} // namespace quorl
