/*
 * Runs a shell command as a coroutine that collects capped output and resumes when the shell has
 * finished. The shell leads its own process group, and both the timer and a scope guard stop that
 * group by its id. The capped buffers are shared with the signal handlers that fill them, and what
 * is left in the pipes is drained before the outcome is built. Helpers filter the environment and
 * decode the captured bytes.
 */
#include "editor/host_shell.h"

#include "async/process_finished.h"
#include "engine/timer.h"
#include "fs/files.h"

#include <QProcess>
#include <QRegularExpression>

#include <coroutine>
#include <memory>

#include <signal.h>
#include <unistd.h>

namespace quorl {

namespace {

// Keeps up to `cap` bytes of a stream and counts the rest.
struct CappedBuffer {
    QByteArray bytes;
    qint64 cut = 0;

    // With a cap of 10, 8 bytes held and 5 arriving, 2 are kept and `cut` grows by 3. Reading on
    // past the cap keeps the pipe from filling up and blocking the command.
    void take(const QByteArray& more, qint64 cap)
    {
        const qint64 room = std::max<qint64>(0, cap - bytes.size());
        if (more.size() <= room) {
            bytes += more;
            return;
        }
        bytes += more.left(room);
        cut += more.size() - room;
    }
};

// Stops every process of the group; the group is gone when none is left.
void stopGroup(qint64 groupId)
{
    // A negative id signals the whole group. The check matters because an id of 0 would signal the
    // editor's own group.
    if (groupId > 0)
        ::kill(-pid_t(groupId), SIGKILL);
}

// Stops the group however the run ends, also when the waiting coroutine is destroyed.
struct GroupGuard {
    qint64 groupId = 0;
    ~GroupGuard() { stopGroup(groupId); }
};

} // namespace

QProcessEnvironment withoutSecrets(const QProcessEnvironment& environment)
{
    // Matches anywhere in the name, in either case, except that KEY must be a whole part between
    // underscores: "API_KEY" and "KEY_ID" are dropped, "KEYBOARD" stays.
    static const QRegularExpression secretName(
        u"TOKEN|SECRET|PASSW|CREDENTIAL|COOKIE|AUTH|(^|_)KEY($|_)|APIKEY|PRIVATE"_qs,
        QRegularExpression::CaseInsensitiveOption);
    QProcessEnvironment clean;
    for (const QString& name : environment.keys()) {
        if (!secretName.match(name).hasMatch())
            clean.insert(name, environment.value(name));
    }
    return clean;
}

QString decodeShellOutput(const QByteArray& bytes)
{
    if (const std::optional<QString> text = decodeUtf8Strict(bytes))
        return *text;
    // Latin-1 maps every byte to one character, so this fallback cannot fail.
    return QString::fromLatin1(bytes);
}

Task<ShellOutcome> runShellCommand(QString command, QString folder,
                                   QProcessEnvironment environment, ShellLimits limits)
{
    ShellOutcome outcome;
    auto process = std::make_unique<QProcess>();
    process->setProgram(u"/bin/sh"_qs);
    process->setArguments({u"-c"_qs, command});
    process->setWorkingDirectory(folder);
    process->setProcessEnvironment(withoutSecrets(environment));
    process->setStandardInputFile(QProcess::nullDevice());
    // Runs in the child before the shell is executed. It makes the child the leader of a new group
    // whose id is its own process id, which is why `processId()` serves as the group id below.
    process->setChildProcessModifier([] { ::setpgid(0, 0); });

    auto output = std::make_shared<CappedBuffer>();
    auto errors = std::make_shared<CappedBuffer>();
    QProcess* raw = process.get();
    const qint64 cap = limits.outputCapBytes;
    QObject::connect(raw, &QProcess::readyReadStandardOutput, raw,
                     [raw, output, cap] { output->take(raw->readAllStandardOutput(), cap); });
    QObject::connect(raw, &QProcess::readyReadStandardError, raw,
                     [raw, errors, cap] { errors->take(raw->readAllStandardError(), cap); });

    process->start();
    if (!process->waitForStarted()) {
        outcome.startError = process->errorString();
        co_return outcome;
    }
    // The id is taken now because `QProcess` reports 0 once the process has ended. Declared after
    // `process`, the guard is destroyed first, so the group is stopped before the `QProcess` goes.
    GroupGuard group{process->processId()};
    // Shared with the timer's callback, which thus holds no reference into the coroutine frame.
    auto timedOut = std::make_shared<bool>(false);
    Timer limit = Timer::singleShot(limits.timeLimit, [timedOut, groupId = group.groupId] {
        *timedOut = true;
        stopGroup(groupId);
    });
    ProcessFinished finished(raw);
    co_await finished;
    // Cancelled as soon as the shell ends, so the limit cannot mark a finished run as timed out.
    limit.cancel();

    // Takes what no ready-read signal has delivered yet, under the same cap.
    output->take(raw->readAllStandardOutput(), cap);
    errors->take(raw->readAllStandardError(), cap);
    outcome.standardOutput = std::move(output->bytes);
    outcome.standardError = std::move(errors->bytes);
    outcome.outputCut = output->cut;
    outcome.errorCut = errors->cut;
    outcome.crashed = raw->exitStatus() != QProcess::NormalExit;
    // Meaningful only when `crashed` is false.
    outcome.exitCode = raw->exitCode();
    outcome.timedOut = *timedOut;
    co_return outcome;
}

} // namespace quorl
