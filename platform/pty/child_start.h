#pragma once

// Forks and executes a program with its standard streams on given descriptors, for PtyProcess and
// runProgram. Everything the child needs is laid out before the fork, so the child itself makes
// only async-signal-safe calls; a failure before or in exec comes back through a close-on-exec
// pipe with its stage and error code.

#include <QString>
#include <QStringList>

#include <sys/types.h>

namespace quorl::child_start {

enum class Stage { None, Terminal, Folder, Exec, Fork };

struct Spec {
    // An executable path (with a "/"); see resolveProgram.
    QString program;
    QStringList arguments;
    QStringList environment;
    // Empty: the current folder.
    QString folder;
    // The child's standard input, output and error.
    int input = -1;
    int output = -1;
    int error = -1;
    // True: the child leads a new session with `input` as its controlling terminal; false: it
    // leads a new process group in this session.
    bool controllingTerminal = false;
};

struct Started {
    pid_t pid = -1;
    Stage failedStage = Stage::None;
    int error = 0;
    bool ok() const { return pid > 0; }
};

// A bare name found on this process's search path; a path as it is. Empty when not found.
[[nodiscard]] QString resolveProgram(const QString& program);

// Starts the child and waits until it has executed the program or failed to. A failed child has
// been reaped.
[[nodiscard]] Started start(const Spec& spec);

// The environment of this process as "NAME=value" entries.
[[nodiscard]] QStringList currentEnvironment();

// 128 plus the signal for a program ended by one, as shells report it.
[[nodiscard]] int exitCodeOf(int waitStatus);

} // namespace quorl::child_start
