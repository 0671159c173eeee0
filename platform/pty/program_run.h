#pragma once

// Runs a program to its end with a time limit and collects what it printed, for short questions
// to outside programs ("--version", "--help").
//
// The program is started directly (an argument list, never a shell) with the editor's own
// environment unless one is given, its input closed (or the given bytes, then closed), in a process
// group of its own. Past the time limit the group is killed and the run counts as timed out. The
// limit runs on the current engine's clock.

#include "async/task.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorl {

struct ProgramRunOptions {
    QString program;
    QStringList arguments;
    // "NAME=value" entries; absent: this process's environment.
    std::optional<QStringList> environment;
    Duration timeLimit = Duration::fromSeconds(3);
    // What each of standard output and standard error keeps at most; the rest is read and dropped.
    qsizetype outputLimit = 1 << 20;
    // What the program reads on its standard input, then the end of input; empty: nothing.
    QByteArray input{};
};

struct ProgramRun {
    enum class Outcome { Exited, FailedToStart, TimedOut };
    Outcome outcome = Outcome::FailedToStart;
    // The exit code when Exited: its own, or 128 plus the signal that ended it.
    int exitCode = -1;
    // The system's error code when FailedToStart (2: no such file, 13: no permission, 20: a
    // path element is not a folder).
    int startError = 0;
    QByteArray standardOutput;
    QByteArray standardError;
};

[[nodiscard]] Task<ProgramRun> runProgram(ProgramRunOptions options);

} // namespace quorl
