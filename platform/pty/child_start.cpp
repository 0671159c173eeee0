/*
 * Starts a program with fork and execve and tells the caller why when that fails. start prepares
 * the strings, forks, and reads a pipe that runChild holds open: the end of the pipe without data
 * means the program is running, and a Failure record names the step that went wrong. The
 * descriptors in the Spec stay the caller's to close.
 */
#include "pty/child_start.h"

#include <QProcessEnvironment>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace quorl::child_start {

namespace {

// Two ints, far below PIPE_BUF, so the pipe delivers the record whole or not at all.
struct Failure {
    int stage = 0;
    int error = 0;
};

// Strings of the child's argv and envp, laid out before the fork.
class CStringList {
public:
    explicit CStringList(const QStringList& texts)
    {
        m_storage.reserve(texts.size());
        for (const QString& text : texts)
            m_storage.push_back(text.toLocal8Bit());
        // Pointers are taken once m_storage is complete; changing it afterwards could leave them
        // dangling.
        for (QByteArray& bytes : m_storage)
            m_pointers.push_back(bytes.data());
        m_pointers.push_back(nullptr);
    }
    char* const* data() { return m_pointers.data(); }

private:
    std::vector<QByteArray> m_storage;
    std::vector<char*> m_pointers;
};

// Uses _exit, which skips the exit handlers and buffered output copied from the parent.
[[noreturn]] void fail(int reportFd, Stage stage)
{
    Failure failure{int(stage), errno};
    ssize_t ignored = ::write(reportFd, &failure, sizeof failure);
    (void)ignored;
    ::_exit(127);
}

// Runs in the forked child: only async-signal-safe calls from here on.
[[noreturn]] void runChild(const Spec& spec, int reportFd, const char* folder, const char* program,
                           char* const* argv, char* const* envp)
{
    // The signal mask and ignored signals survive execve, so both are reset for the new program.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal)
        sigaction(signal, &defaultAction, nullptr);

    // setsid comes first, as only a session leader can acquire a controlling terminal.
    if (spec.controllingTerminal) {
        if (::setsid() < 0 || ::ioctl(spec.input, TIOCSCTTY, 0) < 0)
            fail(reportFd, Stage::Terminal);
    } else if (::setpgid(0, 0) < 0) {
        fail(reportFd, Stage::Terminal);
    }
    const int sources[3] = {spec.input, spec.output, spec.error};
    for (int target = 0; target <= 2; ++target) {
        if (::dup2(sources[target], target) < 0)
            fail(reportFd, Stage::Terminal);
    }
    if (folder && ::chdir(folder) < 0)
        fail(reportFd, Stage::Folder);
    // Nothing else the editor holds open may leak into the program.
    ::syscall(SYS_close_range, 3u, ~0u, 4u /* CLOSE_RANGE_CLOEXEC */);
    ::execve(program, argv, envp);
    // Reached only when execve fails. The report pipe still works, as close_range marked the
    // descriptors instead of closing them.
    fail(reportFd, Stage::Exec);
}

} // namespace

QString resolveProgram(const QString& program)
{
    if (program.contains(QLatin1Char('/')))
        return program;
    return QStandardPaths::findExecutable(program);
}

Started start(const Spec& spec)
{
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return {-1, Stage::Fork, errno};

    QStringList argvTexts{spec.program};
    argvTexts += spec.arguments;
    CStringList argv(argvTexts);
    CStringList envp(spec.environment);
    const QByteArray programBytes = spec.program.toLocal8Bit();
    const QByteArray folderBytes = spec.folder.toLocal8Bit();
    const char* folder = spec.folder.isEmpty() ? nullptr : folderBytes.constData();

    const pid_t pid = ::fork();
    if (pid == 0)
        runChild(spec, report[1], folder, programBytes.constData(), argv.data(), envp.data());
    // Saved before close can change errno. The parent's write end must be closed, or the read
    // below would never see the pipe end.
    const int forkError = errno;
    ::close(report[1]);
    if (pid < 0) {
        ::close(report[0]);
        return {-1, Stage::Fork, forkError};
    }

    // The pipe closes on a successful exec; a failure leaves its reason first.
    Failure failure;
    ssize_t got = 0;
    do {
        got = ::read(report[0], &failure, sizeof failure);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    // For a missing folder the child writes stage 2 and ENOENT, and the caller gets pid -1,
    // Stage::Folder and ENOENT.
    if (got == ssize_t(sizeof failure)) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return {-1, Stage(failure.stage), failure.error};
    }
    return {pid, Stage::None, 0};
}

QStringList currentEnvironment()
{
    return QProcessEnvironment::systemEnvironment().toStringList();
}

// An exit with 3 gives 3, and an end by SIGKILL (9) gives 137. A status that is neither gives -1.
int exitCodeOf(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

} // namespace quorl::child_start
