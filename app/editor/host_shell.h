#pragma once

// The agents' shell: one command line run by /bin/sh in a folder, with standard input closed, in
// a process group of its own (so whatever it starts is stopped with it), under a time limit, with
// each output stream kept up to a cap, and with an environment that carries no secret of the
// editor (its tool-server token, keys, passwords).
//
// Engine thread; the time limit runs on the engine's clock.

#include "async/task.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>

#include <optional>

namespace quorl {

struct ShellLimits {
    Duration timeLimit = Duration::fromSeconds(120);
    // Bytes kept of each of standard output and standard error.
    qint64 outputCapBytes = qint64(1) << 20;
};

struct ShellOutcome {
    QByteArray standardOutput;
    QByteArray standardError;
    // Bytes dropped past the cap, per stream.
    qint64 outputCut = 0;
    qint64 errorCut = 0;
    int exitCode = 0;
    // Ended by a signal (the time limit's included).
    bool crashed = false;
    bool timedOut = false;
    // Why the shell did not start; none when it ran.
    std::optional<QString> startError;
};

// Runs `command` with `/bin/sh -c` in `folder`. Everything left of the command's process group
// when the shell ends is stopped too.
[[nodiscard]] Task<ShellOutcome> runShellCommand(QString command, QString folder,
                                                 QProcessEnvironment environment,
                                                 ShellLimits limits = {});

// `environment` without the variables whose names say they hold a secret (token, key, password,
// secret, credential, cookie, auth).
[[nodiscard]] QProcessEnvironment withoutSecrets(const QProcessEnvironment& environment);

// Strict UTF-8; Latin-1 when the bytes are not UTF-8.
[[nodiscard]] QString decodeShellOutput(const QByteArray& bytes);

} // namespace quorl
