/*
 * Runs a program while the event loop goes on, and collects its output, exit code or reason for
 * not starting. runProgram opens the pipes and the input, starts the child and hands the read ends
 * to a RunningProgram, whose notifiers call drain as output arrives and reapIfEnded when the
 * process ends. The exit or the time limit, whichever comes first, leads to finish, which sets the
 * one outcome the coroutine waits for.
 */
#include "pty/program_run.h"

#include "async/shared_outcome.h"
#include "engine_host/child_processes.h"
#include "pty/child_start.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorl {

namespace {

// One started program: reads both pipes as they fill and ends the run at the exit or the limit.
class RunningProgram {
public:
    // Takes over both read ends and the duty to reap the child. The pipes are made non-blocking
    // because drain reads until nothing is left, which would otherwise stall the event loop.
    RunningProgram(pid_t pid, int output, int error, qsizetype outputLimit)
        : m_pid(pid)
        , m_limit(outputLimit)
    {
        m_pipes[0].fd = output;
        m_pipes[1].fd = error;
        for (Pipe& pipe : m_pipes) {
            ::fcntl(pipe.fd, F_SETFL, ::fcntl(pipe.fd, F_GETFL) | O_NONBLOCK);
            pipe.notifier = std::make_unique<QSocketNotifier>(pipe.fd, QSocketNotifier::Read);
            QObject::connect(pipe.notifier.get(), &QSocketNotifier::activated,
                             [this, p = &pipe] { drain(*p); });
        }
        // A pidfd becomes readable when its process ends, so the exit arrives through the event
        // loop like the output does.
        m_pidfd = int(::syscall(SYS_pidfd_open, pid, 0));
        if (m_pidfd >= 0) {
            m_exitNotifier = std::make_unique<QSocketNotifier>(m_pidfd, QSocketNotifier::Read);
            QObject::connect(m_exitNotifier.get(), &QSocketNotifier::activated,
                             [this] { reapIfEnded(); });
        }
    }

    ~RunningProgram()
    {
        // Without an outcome the program may still be running; it must not outlive the object that
        // would reap it.
        if (!m_outcome.isSet())
            killAndReap();
        for (Pipe& pipe : m_pipes) {
            // The notifier goes before its descriptor is closed, so it never watches a closed
            // number or one reused for something else.
            pipe.notifier.reset();
            ::close(pipe.fd);
        }
        m_exitNotifier.reset();
        if (m_pidfd >= 0)
            ::close(m_pidfd);
    }

    SharedOutcome<ProgramRun>& outcome() { return m_outcome; }

    void timeOut()
    {
        if (m_outcome.isSet())
            return;
        killAndReap();
        finish(ProgramRun::Outcome::TimedOut, -1);
    }

private:
    struct Pipe {
        int fd = -1;
        QByteArray kept;
        std::unique_ptr<QSocketNotifier> notifier;
    };

    void drain(Pipe& pipe)
    {
        char buffer[16384];
        for (;;) {
            const ssize_t count = ::read(pipe.fd, buffer, sizeof buffer);
            if (count > 0) {
                // Output past the limit is still read but dropped, or the program would block on a
                // full pipe. With a limit of 20000 and 16384 bytes kept, a read of 5000 adds 3616,
                // and later reads add nothing.
                const qsizetype room = m_limit - pipe.kept.size();
                if (room > 0)
                    pipe.kept.append(buffer, std::min<qsizetype>(room, count));
                continue;
            }
            if (count < 0 && errno == EINTR)
                continue;
            // A pipe at its end stays readable, so an enabled notifier would fire without pause.
            if (count == 0 && pipe.notifier)
                pipe.notifier->setEnabled(false);
            return;
        }
    }

    void reapIfEnded()
    {
        int status = 0;
        pid_t reaped = 0;
        do {
            reaped = ::waitpid(m_pid, &status, WNOHANG);
        } while (reaped < 0 && errno == EINTR);
        // WNOHANG gives 0 while the program is still running; the run then simply continues.
        if (reaped != m_pid)
            return;
        // Once reaped, the pid may be given to another process, so this flag keeps killAndReap
        // from signalling it.
        m_reaped = true;
        ChildProcesses::forget(m_pid);
        // What the program wrote before it ended is in the pipes already.
        for (Pipe& pipe : m_pipes)
            drain(pipe);
        finish(ProgramRun::Outcome::Exited, child_start::exitCodeOf(status));
    }

    // The negative pid signals the whole process group, which the child leads, so helpers it
    // started there end too. SIGKILL cannot be caught or ignored, so the blocking wait is normally
    // short.
    void killAndReap()
    {
        if (m_reaped)
            return;
        ::kill(-m_pid, SIGKILL);
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_reaped = true;
        ChildProcesses::forget(m_pid);
    }

    void finish(ProgramRun::Outcome outcome, int exitCode)
    {
        m_exitNotifier.reset();
        for (Pipe& pipe : m_pipes)
            pipe.notifier.reset();
        ProgramRun run;
        run.outcome = outcome;
        run.exitCode = exitCode;
        run.standardOutput = m_pipes[0].kept;
        run.standardError = m_pipes[1].kept;
        m_outcome.set(std::move(run));
    }

    pid_t m_pid;
    qsizetype m_limit;
    bool m_reaped = false;
    int m_pidfd = -1;
    Pipe m_pipes[2];
    std::unique_ptr<QSocketNotifier> m_exitNotifier;
    SharedOutcome<ProgramRun> m_outcome;
};

// The program's standard input: the given bytes in an anonymous file read from its start (the
// program reads them at its own pace, so no pipe can fill while nobody reads), or /dev/null.
int openInput(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int fd = int(::memfd_create("program-input", MFD_CLOEXEC));
    if (fd < 0)
        return -1;
    // A write may take fewer bytes than asked, so each round continues from what has been written.
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t count =
            ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            // Saved because close may change errno, which runProgram reads as the reason for the
            // failure.
            const int code = errno;
            ::close(fd);
            errno = code;
            return -1;
        }
        written += count;
    }
    ::lseek(fd, 0, SEEK_SET);
    // Rewound before it is returned: the child shares this file offset and would otherwise start
    // at the end and read nothing.
    return fd;
}

ProgramRun startFailure(int error)
{
    ProgramRun run;
    run.outcome = ProgramRun::Outcome::FailedToStart;
    run.startError = error;
    return run;
}

} // namespace

Task<ProgramRun> runProgram(ProgramRunOptions options)
{
    // A bare name that is not found ends the run here with ENOENT, before any descriptor is open.
    const QString program = child_start::resolveProgram(options.program);
    if (program.isEmpty())
        co_return startFailure(ENOENT);

    int output[2];
    int error[2];
    if (::pipe2(output, O_CLOEXEC) != 0)
        co_return startFailure(errno);
    if (::pipe2(error, O_CLOEXEC) != 0) {
        const int code = errno;
        ::close(output[0]);
        ::close(output[1]);
        co_return startFailure(code);
    }
    const int input = openInput(options.input);
    if (input < 0) {
        const int code = errno;
        for (int fd : {output[0], output[1], error[0], error[1]})
            ::close(fd);
        co_return startFailure(code);
    }

    child_start::Spec spec;
    spec.program = program;
    spec.arguments = options.arguments;
    spec.environment =
        options.environment ? *options.environment : child_start::currentEnvironment();
    spec.input = input;
    spec.output = output[1];
    spec.error = error[1];
    // The child has its own copies by now. The parent must close its write ends, or the output
    // pipes would never reach their end.
    const child_start::Started started = child_start::start(spec);
    ::close(input);
    ::close(output[1]);
    ::close(error[1]);
    if (!started.ok()) {
        ::close(output[0]);
        ::close(error[0]);
        co_return startFailure(started.error);
    }
    (void)ChildProcesses::trackForCurrentEngine(started.pid);

    auto running =
        std::make_shared<RunningProgram>(started.pid, output[0], error[0], options.outputLimit);
    // The timer holds only a weak pointer, so a pending limit does not keep the program's object
    // alive.
    std::weak_ptr<RunningProgram> weak = running;
    Timer limit = Timer::singleShot(options.timeLimit, [weak] {
        if (auto program = weak.lock())
            program->timeOut();
    });
    auto finished = running->outcome().wait();
    // The coroutine's frame owns running, so destroying the frame while it waits here kills and
    // reaps the program.
    ProgramRun run = co_await std::move(finished);
    co_return run;
}

} // namespace quorl
