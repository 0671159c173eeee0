#include "engine_host/child_processes.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace quorl {

namespace {

struct Child {
    pid_t pid;
    EngineId engine;
    int pidfd;
};

struct Table {
    std::mutex mutex;
    std::vector<Child> children;
};

Table& table()
{
    // Never destroyed: a sweep may run on a worker while the process ends.
    static auto* instance = new Table();
    return *instance;
}

// Called through syscall(): glibc's wrappers are not declared for C++ in every version.
int openPidfd(pid_t pid)
{
    return int(::syscall(SYS_pidfd_open, pid, 0));
}

void signalPidfd(int pidfd, int signal)
{
    // A failure means the process has ended meanwhile; the caller's wait finds that out.
    ::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0);
}

bool hasEnded(int pidfd)
{
    pollfd entry{pidfd, POLLIN, 0};
    return ::poll(&entry, 1, 0) > 0;
}

QString processName(pid_t pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromUtf8(comm.readAll()).trimmed();
}

std::vector<Child> takeChildren(std::optional<EngineId> engine)
{
    Table& t = table();
    std::lock_guard lock(t.mutex);
    std::vector<Child> taken;
    std::erase_if(t.children, [&](const Child& child) {
        if (engine && child.engine != *engine)
            return false;
        taken.push_back(child);
        return true;
    });
    return taken;
}

// The parent pid from /proc/<pid>/stat ("pid (comm) state ppid ..."; comm may hold spaces and
// parentheses, so the fields are counted from the last ")").
pid_t parentOf(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0)
        return -1;
    const QList<QByteArray> fields = text.mid(close + 1).trimmed().split(' ');
    bool ok = false;
    const pid_t parent = fields.size() > 1 ? pid_t(fields[1].toInt(&ok)) : -1;
    return ok ? parent : -1;
}

// Every process's parent, from /proc.
std::vector<std::pair<pid_t, pid_t>> processParents()
{
    std::vector<std::pair<pid_t, pid_t>> rows;
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        const pid_t pid = pid_t(entry.toInt(&numeric));
        if (!numeric)
            continue;
        const pid_t parent = parentOf(pid);
        if (parent > 0)
            rows.emplace_back(pid, parent);
    }
    return rows;
}

// The descendants of the children (grandchildren and further down), each held by a descriptor of
// its own, in the order found: a child's children before theirs.
std::vector<Child> descendantsOf(const std::vector<Child>& children)
{
    const std::vector<std::pair<pid_t, pid_t>> rows = processParents();
    std::vector<pid_t> ancestors;
    for (const Child& child : children)
        ancestors.push_back(child.pid);
    std::vector<Child> found;
    for (std::size_t next = 0; next < ancestors.size(); ++next) {
        const pid_t parent = ancestors[next];
        const EngineId engine = next < children.size() ? children[next].engine : 0;
        for (const auto& [pid, parentPid] : rows) {
            if (parentPid != parent ||
                std::find(ancestors.begin(), ancestors.end(), pid) != ancestors.end())
                continue;
            const int pidfd = openPidfd(pid);
            if (pidfd < 0)
                continue;
            // The pid may have been reused between the scan and the open: check the parent again.
            if (parentOf(pid) != parent) {
                ::close(pidfd);
                continue;
            }
            ancestors.push_back(pid);
            found.push_back({pid, engine, pidfd});
        }
    }
    return found;
}

} // namespace

Result<void> ChildProcesses::track(pid_t pid, EngineId engine)
{
    const int pidfd = openPidfd(pid);
    if (pidfd < 0)
        return fail(QStringLiteral("process.untrackable"),
                    QStringLiteral("Cannot watch process %1: %2")
                        .arg(pid)
                        .arg(QString::fromUtf8(std::strerror(errno))));
    // Only our own children: an unreaped child cannot change its pid, so once the descriptor is
    // open and the parent checks out, the descriptor is known to name our child.
    if (parentOf(pid) != ::getpid()) {
        ::close(pidfd);
        return fail(QStringLiteral("process.untrackable"),
                    QStringLiteral("Process %1 is not a child of this process").arg(pid));
    }
    Table& t = table();
    std::lock_guard lock(t.mutex);
    t.children.push_back({pid, engine, pidfd});
    return {};
}

Result<void> ChildProcesses::trackForCurrentEngine(pid_t pid)
{
    EngineContext* engine = EngineContext::current();
    return track(pid, engine ? engine->id() : 0);
}

void ChildProcesses::forget(pid_t pid)
{
    Table& t = table();
    std::lock_guard lock(t.mutex);
    std::erase_if(t.children, [&](const Child& child) {
        if (child.pid != pid)
            return false;
        ::close(child.pidfd);
        return true;
    });
}

std::vector<pid_t> ChildProcesses::tracked(std::optional<EngineId> engine)
{
    Table& t = table();
    std::lock_guard lock(t.mutex);
    std::vector<pid_t> pids;
    for (const Child& child : t.children) {
        if (!engine || child.engine == *engine)
            pids.push_back(child.pid);
    }
    return pids;
}

std::vector<ChildProcesses::Swept> ChildProcesses::sweep(std::optional<EngineId> engine,
                                                         SweepOptions options)
{
    std::vector<Child> children = takeChildren(engine);
    // What the children started goes too: a helper a child left behind would outlive the window.
    std::vector<Child> descendants = descendantsOf(children);
    children.insert(children.end(), descendants.begin(), descendants.end());
    std::vector<Swept> swept;
    std::vector<Child> running;
    for (const Child& child : children) {
        if (hasEnded(child.pidfd)) {
            ::close(child.pidfd);
            continue;
        }
        swept.push_back({child.pid, processName(child.pid), false});
        signalPidfd(child.pidfd, SIGTERM);
        running.push_back(child);
    }

    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::microseconds(options.grace.microseconds);
    while (!running.empty() && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::microseconds(options.poll.microseconds));
        std::erase_if(running, [](const Child& child) {
            if (!hasEnded(child.pidfd))
                return false;
            ::close(child.pidfd);
            return true;
        });
    }
    for (const Child& child : running) {
        signalPidfd(child.pidfd, SIGKILL);
        ::close(child.pidfd);
        auto it = std::find_if(swept.begin(), swept.end(),
                               [&](const Swept& s) { return s.pid == child.pid; });
        if (it != swept.end())
            it->killed = true;
    }
    return swept;
}

} // namespace quorl
