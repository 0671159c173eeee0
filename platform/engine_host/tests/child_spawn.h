#pragma once

// Starts real child processes for the sweep tests: `sleep`, or a `sleep` that ignores the
// terminate signal. Constant argument lists, no shell input from outside.

#include <QFile>
#include <QString>

#include <csignal>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace quorl::testing {

inline pid_t spawnChild(bool ignoreTerminate)
{
    pid_t pid = 0;
    if (ignoreTerminate) {
        char* args[] = {const_cast<char*>("sh"), const_cast<char*>("-c"),
                        const_cast<char*>("trap '' TERM; exec sleep 30"), nullptr};
        if (::posix_spawnp(&pid, "sh", nullptr, nullptr, args, environ) != 0)
            return -1;
    } else {
        char* args[] = {const_cast<char*>("sleep"), const_cast<char*>("30"), nullptr};
        if (::posix_spawnp(&pid, "sleep", nullptr, nullptr, args, environ) != 0)
            return -1;
    }
    return pid;
}

// Waits (up to 10 s) until the child runs `name`: a shell that ignores the terminate signal and
// then execs keeps ignoring it from that moment.
inline bool waitForImage(pid_t pid, const QString& name)
{
    for (int i = 0; i < 1000; ++i) {
        QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
        if (comm.open(QIODevice::ReadOnly) && QString::fromUtf8(comm.readAll()).trimmed() == name)
            return true;
        ::usleep(10000);
    }
    return false;
}

// Whether the child still runs (ended children stay zombies until reaped).
inline bool childRuns(pid_t pid)
{
    siginfo_t info{};
    return ::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

// Reaps the child; answers the signal that ended it, or 0.
inline int reap(pid_t pid)
{
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

} // namespace quorl::testing
