#include "watch/inotify_folder_watch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QObject>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>

#include <dirent.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorl {

namespace {

// What every folder watch listens for. IN_EXCL_UNLINK: a deleted file that a process still holds
// open reports nothing more.
constexpr std::uint32_t kWatchedEvents = IN_CREATE | IN_CLOSE_WRITE | IN_MODIFY | IN_DELETE |
                                         IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF |
                                         IN_MOVE_SELF | IN_EXCL_UNLINK | IN_ONLYDIR;

// Room for many events per read; the kernel never splits an event across reads.
constexpr std::size_t kReadBufferSize = 64 * 1024;

// Version-control internals change all the time and are nothing a project reader looks at.
bool isUnwatchedFolderName(const char* name)
{
    return std::strcmp(name, ".git") == 0;
}

QString decodePath(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString maxUserWatchesText()
{
    QFile limit(QStringLiteral("/proc/sys/fs/inotify/max_user_watches"));
    if (!limit.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    return QString::fromLatin1(limit.readAll().trimmed());
}

Error watchLimitError(const std::string& folder)
{
    return Error(QString::fromUtf16(kWatchLimitError),
                 QStringLiteral("cannot watch ") + decodePath(folder) +
                     QStringLiteral(": the system limit of watched folders is reached "
                                    "(fs.inotify.max_user_watches = ") +
                     maxUserWatchesText() + QLatin1Char(')'));
}

Error watchFailedError(const QString& what, int error)
{
    return Error(QString::fromUtf16(kWatchFailedError),
                 what + QStringLiteral(": ") + errnoText(error));
}

// What the worker hands to the engine thread: one batch, the news that the initial watches are
// in place, or the error that ends the watch.
struct WatchReport {
    FolderChanges changes;
    bool ready = false;
    std::optional<Error> error;

    static WatchReport batch(FolderChanges changes) { return {std::move(changes), false, {}}; }
    static WatchReport readyNow() { return {{}, true, {}}; }
    static WatchReport failure(Error error) { return {{}, false, std::move(error)}; }
};

// The worker's view of the watched tree: which watch descriptor stands for which folder. Used on
// the worker thread only.
class WatchedTree {
public:
    WatchedTree(int inotifyFd, std::string root, const std::atomic<bool>* stopping)
        : m_fd(inotifyFd)
        , m_root(std::move(root))
        , m_stopping(stopping)
    {}

    // Watches `start` and every folder below it. With `created`, everything found is reported
    // there as created (a folder that just appeared may already hold files).
    std::optional<Error> addTree(const std::string& start, FolderChanges* created)
    {
        std::vector<std::string> pending{start};
        while (!pending.empty()) {
            if (m_stopping->load())
                return std::nullopt;
            const std::string folder = std::move(pending.back());
            pending.pop_back();
            const bool isRoot = folder == m_root;
            // The root may be reached through a link (the user chose it); nothing below it is.
            const std::uint32_t mask = kWatchedEvents | (isRoot ? 0 : IN_DONT_FOLLOW);
            const int wd = ::inotify_add_watch(m_fd, folder.c_str(), mask);
            if (wd < 0) {
                const int error = errno;
                if (error == ENOSPC)
                    return watchLimitError(folder);
                if (isRoot || error == ENOMEM)
                    return watchFailedError(QStringLiteral("cannot watch ") + decodePath(folder),
                                            error);
                // Gone meanwhile, a link, or unreadable: nothing to watch there.
                continue;
            }
            m_folders[wd] = folder;
            listFolder(folder, created, pending);
        }
        return std::nullopt;
    }

    // Translates one event into changes; an error ends the watch.
    std::optional<Error> handle(const inotify_event& event, FolderChanges& batch)
    {
        if (event.mask & IN_Q_OVERFLOW)
            return rescan(batch);
        const auto found = m_folders.find(event.wd);
        if (found == m_folders.end())
            return std::nullopt;
        if (event.mask & IN_IGNORED) {
            m_folders.erase(found);
            return std::nullopt;
        }
        if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF)) {
            // Sub-folders are reported by their parent; only the root has no parent here.
            if (found->second == m_root)
                append(batch, {FolderChangeKind::Removed, decodePath(m_root), true});
            return std::nullopt;
        }
        if (event.len == 0)
            return std::nullopt;
        const bool isFolder = event.mask & IN_ISDIR;
        if (isFolder && isUnwatchedFolderName(event.name))
            return std::nullopt;
        const std::string path = found->second + '/' + event.name;
        if (event.mask & (IN_CREATE | IN_MOVED_TO)) {
            append(batch, {FolderChangeKind::Created, decodePath(path), isFolder});
            if (isFolder)
                return addTree(path, &batch);
        } else if (event.mask & (IN_MODIFY | IN_CLOSE_WRITE)) {
            append(batch, {FolderChangeKind::Modified, decodePath(path), false});
        } else if (event.mask & (IN_DELETE | IN_MOVED_FROM)) {
            append(batch, {FolderChangeKind::Removed, decodePath(path), isFolder});
            // A folder moved away keeps its watches, which would go on reporting paths that are
            // no longer below the root; should it come back, IN_MOVED_TO watches it anew.
            if (isFolder && (event.mask & IN_MOVED_FROM))
                forgetTree(path);
        }
        return std::nullopt;
    }

private:
    void listFolder(const std::string& folder, FolderChanges* created,
                    std::vector<std::string>& pending)
    {
        DIR* dir = ::opendir(folder.c_str());
        if (!dir)
            return;
        while (const dirent* entry = ::readdir(dir)) {
            const char* name = entry->d_name;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
                continue;
            const std::string child = folder + '/' + name;
            bool isFolder = entry->d_type == DT_DIR;
            if (entry->d_type == DT_UNKNOWN) {
                struct stat info {};
                isFolder = ::lstat(child.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
            }
            if (isFolder && isUnwatchedFolderName(name))
                continue;
            if (created)
                append(*created, {FolderChangeKind::Created, decodePath(child), isFolder});
            if (isFolder)
                pending.push_back(child);
        }
        ::closedir(dir);
    }

    // The kernel dropped events: folders may have appeared unseen, so the tree is walked again
    // (watching a folder twice is harmless), and receivers learn that anything may have changed.
    std::optional<Error> rescan(FolderChanges& batch)
    {
        if (std::optional<Error> failure = addTree(m_root, nullptr))
            return failure;
        append(batch, {FolderChangeKind::Rescan, decodePath(m_root), true});
        return std::nullopt;
    }

    void forgetTree(const std::string& folder)
    {
        const std::string prefix = folder + '/';
        for (auto it = m_folders.begin(); it != m_folders.end();) {
            if (it->second == folder || it->second.compare(0, prefix.size(), prefix) == 0) {
                ::inotify_rm_watch(m_fd, it->first);
                it = m_folders.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Writes come as a run of IN_MODIFY events and an IN_CLOSE_WRITE; one change says it all.
    static void append(FolderChanges& batch, FolderChange change)
    {
        if (!batch.empty() && batch.back() == change)
            return;
        batch.push_back(std::move(change));
    }

    int m_fd;
    std::string m_root;
    const std::atomic<bool>* m_stopping;
    std::unordered_map<int, std::string> m_folders;
};

class InotifyFolderWatch final : public FolderWatch {
public:
    InotifyFolderWatch(const QString& root, int inotifyFd, int wakeFd)
        : m_root(QFile::encodeName(root).toStdString())
        , m_inotifyFd(inotifyFd)
        , m_wakeFd(wakeFd)
        , m_receiver(std::make_unique<QObject>())
    {
        m_worker = std::thread([this] { run(); });
    }

    ~InotifyFolderWatch() override
    {
        m_stopping.store(true);
        const std::uint64_t wake = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_wakeFd, &wake, sizeof wake);
        m_worker.join();
        // Reports already posted to the receiver die with it.
        m_receiver.reset();
        ::close(m_inotifyFd);
        ::close(m_wakeFd);
    }

    Stream<FolderChanges> changes() const override { return m_changes.stream(); }
    ValueNotifier<bool>& ready() override { return m_ready; }

private:
    // The worker thread: watch the tree, then read events until stopped or failed.
    void run()
    {
        WatchedTree tree(m_inotifyFd, m_root, &m_stopping);
        if (std::optional<Error> failure = tree.addTree(m_root, nullptr)) {
            post(WatchReport::failure(std::move(*failure)));
            return;
        }
        if (m_stopping.load())
            return;
        post(WatchReport::readyNow());
        readEvents(tree);
    }

    void readEvents(WatchedTree& tree)
    {
        alignas(inotify_event) char buffer[kReadBufferSize];
        pollfd fds[2] = {{m_inotifyFd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
        while (!m_stopping.load()) {
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                post(WatchReport::failure(
                    watchFailedError(QStringLiteral("cannot wait for changes"), errno)));
                return;
            }
            if (fds[1].revents != 0)
                return;
            const ssize_t length = ::read(m_inotifyFd, buffer, sizeof buffer);
            if (length < 0) {
                if (errno == EINTR || errno == EAGAIN)
                    continue;
                post(WatchReport::failure(
                    watchFailedError(QStringLiteral("cannot read changes"), errno)));
                return;
            }
            FolderChanges batch;
            for (ssize_t offset = 0; offset < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
                offset += ssize_t(sizeof(inotify_event) + event->len);
                if (std::optional<Error> failure = tree.handle(*event, batch)) {
                    if (!batch.empty())
                        post(WatchReport::batch(std::move(batch)));
                    post(WatchReport::failure(std::move(*failure)));
                    return;
                }
            }
            if (!batch.empty())
                post(WatchReport::batch(std::move(batch)));
        }
    }

    // Called on the worker thread; the report is delivered on the engine thread.
    void post(WatchReport report)
    {
        QMetaObject::invokeMethod(
            m_receiver.get(), [this, report = std::move(report)]() mutable { deliver(report); },
            Qt::QueuedConnection);
    }

    void deliver(WatchReport& report)
    {
        if (m_ended)
            return;
        if (report.error) {
            m_ended = true;
            m_changes.addError(std::move(*report.error));
        } else if (report.ready) {
            m_ready.setValue(true);
        } else {
            m_changes.add(std::move(report.changes));
        }
    }

    const std::string m_root;
    const int m_inotifyFd;
    const int m_wakeFd;
    // Lives on the engine thread; the worker's reports are queued calls to it.
    std::unique_ptr<QObject> m_receiver;
    StreamController<FolderChanges> m_changes;
    ValueNotifier<bool> m_ready{false};
    bool m_ended = false;
    std::atomic<bool> m_stopping{false};
    std::thread m_worker;
};

} // namespace

Result<std::unique_ptr<FolderWatch>> InotifyFolderWatcher::watch(const QString& root)
{
    const QString folder = QDir::cleanPath(root);
    if (!QFileInfo(folder).isDir())
        return fail(QString::fromUtf16(kWatchFailedError),
                    QStringLiteral("cannot watch ") + root + QStringLiteral(": not a folder"));
    const int inotifyFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotifyFd < 0) {
        const int error = errno;
        // EMFILE: the per-user limit of inotify instances (fs.inotify.max_user_instances).
        const QString kind =
            QString::fromUtf16(error == EMFILE ? kWatchLimitError : kWatchFailedError);
        return fail(kind, QStringLiteral("cannot watch ") + root + QStringLiteral(": ") +
                              errnoText(error));
    }
    const int wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0) {
        const int error = errno;
        ::close(inotifyFd);
        return fail(QString::fromUtf16(kWatchFailedError), QStringLiteral("cannot watch ") + root +
                                                               QStringLiteral(": ") +
                                                               errnoText(error));
    }
    return std::make_unique<InotifyFolderWatch>(folder, inotifyFd, wakeFd);
}

} // namespace quorl
