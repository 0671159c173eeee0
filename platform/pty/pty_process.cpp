/*
 * Starts a program on a new pseudo-terminal and carries bytes between the two until the program
 * ends. start() gives the slave end to the child and keeps the master, which the notifiers in
 * State serve: readOutput() passes output to the handler, flushInput() drains queued input, and a
 * readable pidfd leads to reap(). State is shared by all of this, and its exitCode, empty until
 * the child has been reaped, decides whether writing, signalling and destruction still deal with a
 * running program. Handlers must be set before the event loop runs again after start(), because a
 * chunk read without a handler is dropped.
 */
#include "pty/pty_process.h"

#include "base/value_map.h"
#include "engine_host/child_processes.h"
#include "pty/child_start.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace quorl {

namespace {

// What one readable notification of the terminal reads at most before it returns to the event
// loop, so a program printing without pause cannot starve the loop.
constexpr qsizetype maxReadPerWakeup = 1 << 20;
// Input waiting for the program to read it; a program that stops reading cannot make us hoard.
constexpr qsizetype maxPendingInput = 16 << 20;

// The number goes into the data map only when it is not zero, so a refused terminal size, which
// has no system error behind it, carries no "errno".
Error startError(const QString& reason, int error = 0)
{
    Value data = Value::map();
    if (error != 0)
        data.toMap()->insert(QStringLiteral("errno"), Value(error));
    return Error(QStringLiteral("pty.start"), QStringLiteral("Failed to create PTY: ") + reason,
                 std::move(data));
}

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Answers -1 with errno set on failure. The descriptor turns readable when the process terminates,
// which is what lets a socket notifier watch for the exit.
int pidfdOpen(pid_t pid)
{
    return int(::syscall(SYS_pidfd_open, pid, 0));
}

} // namespace

// Must stay at one address for its whole life, because the notifier lambdas made in start() hold a
// raw pointer to it. Moving the owning unique_ptr is fine.
struct PtyProcess::State {
    pid_t pid = 0;
    int master = -1;
    int pidfd = -1;
    // Set once, in reap(), after the remaining output has been handed out.
    std::optional<int> exitCode;
    // Bytes that write() accepted and the terminal has not taken yet, oldest first.
    QByteArray pendingInput;
    std::unique_ptr<QSocketNotifier> readable;
    // Enabled only while pendingInput holds something. An idle terminal is nearly always writable
    // and would wake the loop without end.
    std::unique_ptr<QSocketNotifier> writable;
    std::unique_ptr<QSocketNotifier> exited;
    std::function<void(const QByteArray&)> onOutput;
    std::function<void(int)> onExit;
    // Cleared when the process object goes away, so a handler that destroys it ends the loop
    // that called it.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    // Hands out what the terminal holds. Answers false when the object was destroyed by a
    // handler.
    bool readOutput(qsizetype budget)
    {
        if (master < 0)
            return true;
        char buffer[65536];
        qsizetype total = 0;
        // The budget is checked between reads, so the last read may go past it by up to one
        // buffer. What is left keeps the descriptor readable and the notifier fires again.
        while (total < budget) {
            const ssize_t count = ::read(master, buffer, sizeof buffer);
            if (count > 0) {
                total += count;
                if (onOutput) {
                    // State holds the only lasting reference to the flag, so an expired watch
                    // means the handler destroyed this object. After that no member may be
                    // touched, not even to test the loop's condition.
                    std::weak_ptr<bool> watch = alive;
                    onOutput(QByteArray(buffer, count));
                    if (watch.expired())
                        return false;
                }
                continue;
            }
            if (count < 0 && errno == EINTR)
                continue;
            // Empty for now. True tells the caller that the object still lives, not that something
            // was read.
            if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return true;
            // EIO or end of file: every holder of the terminal's other side has closed it.
            if (readable)
                readable->setEnabled(false);
            return true;
        }
        return true;
    }

    void flushInput()
    {
        while (!pendingInput.isEmpty() && master >= 0) {
            const ssize_t count = ::write(master, pendingInput.constData(), pendingInput.size());
            if (count > 0) {
                // The terminal may take only a part: of 200000 waiting bytes a write of 4095
                // leaves 195905 for the next round.
                pendingInput.remove(0, count);
                continue;
            }
            if (count < 0 && errno == EINTR)
                continue;
            // The input queue is full. The rest stays pending, and the notifier enabled below
            // resumes here once there is room.
            if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
            pendingInput.clear();
        }
        if (writable)
            writable->setEnabled(!pendingInput.isEmpty());
    }

    // Asks for this one pid and does not block, so children of other owners stay theirs to
    // collect.
    void reap()
    {
        int status = 0;
        pid_t reaped = 0;
        do {
            reaped = ::waitpid(pid, &status, WNOHANG);
        } while (reaped < 0 && errno == EINTR);
        if (reaped != pid)
            return;
        // The terminal still holds what the program printed last. It is drained without a budget
        // because the notifiers close below and no later wakeup would fetch the rest.
        if (!readOutput(std::numeric_limits<qsizetype>::max()))
            return;
        // Stored before the exit handler runs, so hasExited() and write() already give the final
        // answer inside it.
        exitCode = child_start::exitCodeOf(status);
        ChildProcesses::forget(pid);
        // A pidfd stays readable after the exit, so an open notifier would fire again and again.
        closeNotifiers();
        // Comes last because a handler that destroys the process takes this State with it.
        if (onExit)
            onExit(*exitCode);
    }

    void closeNotifiers()
    {
        readable.reset();
        writable.reset();
        exited.reset();
    }

    // A negative pid addresses the whole group. Once the exit code is known the number may belong
    // to someone else, so nothing is sent, and a pid of 0 would hit the editor's own group.
    void signalGroup(int signal) const
    {
        if (!exitCode && pid > 0)
            ::kill(-pid, signal);
    }
};

// From posix_openpt() until State takes the master over, each failing path has to close it by
// hand.
Result<std::unique_ptr<PtyProcess>> PtyProcess::start(const PtyStartOptions& options)
{
    const QString program = child_start::resolveProgram(options.program);
    {
        // An empty answer is reported as ENOENT, so a bare name that is not found looks like a
        // missing file to the caller.
        if (program.isEmpty())
            return tl::unexpected(
                startError(options.program + QStringLiteral(": ") + systemReason(ENOENT), ENOENT));
    }
    // The kernel's size fields are unsigned short: without this check 65536 columns would be cast
    // to 0.
    if (options.rows <= 0 || options.columns <= 0 || options.rows > 0xffff ||
        options.columns > 0xffff)
        return tl::unexpected(startError(QStringLiteral("invalid terminal size")));

    // O_NOCTTY keeps the terminal from becoming the editor's own controlling terminal, and
    // O_CLOEXEC keeps the master out of started programs.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0)
        return tl::unexpected(startError(systemReason(errno), errno));
    auto closeMaster = [master] { ::close(master); };
    char slaveName[256];
    if (::grantpt(master) != 0 || ::unlockpt(master) != 0 ||
        ::ptsname_r(master, slaveName, sizeof slaveName) != 0) {
        // Saved first, because close() may overwrite errno.
        const int error = errno;
        closeMaster();
        return tl::unexpected(startError(systemReason(error), error));
    }
    const int slave = ::open(slaveName, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) {
        const int error = errno;
        closeMaster();
        return tl::unexpected(startError(systemReason(error), error));
    }
    struct termios modes {};
    if (::tcgetattr(slave, &modes) == 0) {
        // Lets the kernel's line editing erase a whole UTF-8 character instead of a single byte.
        modes.c_iflag |= IUTF8;
        ::tcsetattr(slave, TCSANOW, &modes);
    }
    // Set before the program starts, so its first query already sees the right size.
    struct winsize size {};
    size.ws_row = static_cast<unsigned short>(options.rows);
    size.ws_col = static_cast<unsigned short>(options.columns);
    ::ioctl(master, TIOCSWINSZ, &size);

    child_start::Spec spec;
    spec.program = program;
    spec.arguments = options.arguments;
    spec.environment = options.environment;
    spec.folder = options.workingDirectory;
    spec.input = spec.output = spec.error = slave;
    spec.controllingTerminal = true;
    // The parent's slave descriptor is closed right after this. Left open, it would keep the
    // master from ever reporting that the other side is gone.
    const child_start::Started started = child_start::start(spec);
    ::close(slave);
    if (!started.ok()) {
        closeMaster();
        QString reason = systemReason(started.error);
        // A missing folder and a missing program both give ENOENT; the path put in front tells
        // them apart.
        if (started.failedStage == child_start::Stage::Exec)
            reason = options.program + QStringLiteral(": ") + reason;
        else if (started.failedStage == child_start::Stage::Folder)
            reason = options.workingDirectory + QStringLiteral(": ") + reason;
        return tl::unexpected(startError(reason, started.error));
    }
    const pid_t pid = started.pid;

    auto state = std::make_unique<State>();
    state->pid = pid;
    state->master = master;
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    state->pidfd = pidfdOpen(pid);
    (void)ChildProcesses::trackForCurrentEngine(pid);

    // The lambdas live in connections of notifiers that State itself owns, so they cannot outlive
    // the pointer.
    State* raw = state.get();
    state->readable = std::make_unique<QSocketNotifier>(master, QSocketNotifier::Read);
    QObject::connect(state->readable.get(), &QSocketNotifier::activated,
                     [raw] { raw->readOutput(maxReadPerWakeup); });
    state->writable = std::make_unique<QSocketNotifier>(master, QSocketNotifier::Write);
    state->writable->setEnabled(false);
    QObject::connect(state->writable.get(), &QSocketNotifier::activated,
                     [raw] { raw->flushInput(); });
    if (state->pidfd >= 0) {
        state->exited = std::make_unique<QSocketNotifier>(state->pidfd, QSocketNotifier::Read);
        QObject::connect(state->exited.get(), &QSocketNotifier::activated, [raw] { raw->reap(); });
    }
    return std::unique_ptr<PtyProcess>(new PtyProcess(std::move(state)));
}

PtyProcess::PtyProcess(std::unique_ptr<State> state)
    : m_state(std::move(state))
{}

PtyProcess::~PtyProcess()
{
    // The flag goes first, so a readOutput() further up the stack sees its watch expired, and the
    // notifiers go before the descriptors they watch are closed.
    State& state = *m_state;
    *state.alive = false;
    state.alive.reset();
    state.closeNotifiers();
    if (!state.exitCode) {
        // SIGKILL cannot be trapped, so the blocking wait below ends even for a program that
        // ignores SIGTERM. The exit handler is not called on this path.
        state.signalGroup(SIGKILL);
        int status = 0;
        while (::waitpid(state.pid, &status, 0) < 0 && errno == EINTR) {
        }
        ChildProcesses::forget(state.pid);
    }
    if (state.pidfd >= 0)
        ::close(state.pidfd);
    if (state.master >= 0)
        ::close(state.master);
}

pid_t PtyProcess::pid() const
{
    return m_state->pid;
}

void PtyProcess::setOutputHandler(std::function<void(const QByteArray&)> handler)
{
    m_state->onOutput = std::move(handler);
}

void PtyProcess::setExitHandler(std::function<void(int)> handler)
{
    m_state->onExit = std::move(handler);
}

Result<void> PtyProcess::write(const QByteArray& bytes)
{
    if (m_state->exitCode)
        return tl::unexpected(Error(QStringLiteral("pty.exited"),
                                    QStringLiteral("The program in the terminal has ended")));
    // Accepts all bytes or none: with 16777000 waiting, 216 more fit and 217 are refused.
    if (m_state->pendingInput.size() + bytes.size() > maxPendingInput)
        return tl::unexpected(Error(QStringLiteral("pty.input_full"),
                                    QStringLiteral("The program in the terminal reads no input")));
    m_state->pendingInput += bytes;
    // Tries at once and, if something is left over, switches the writable notifier on. Success
    // means queued, not read by the program.
    m_state->flushInput();
    return {};
}

Result<void> PtyProcess::resize(int rows, int columns)
{
    if (rows <= 0 || columns <= 0 || rows > 0xffff || columns > 0xffff)
        return tl::unexpected(
            Error(QStringLiteral("pty.size"), QStringLiteral("Invalid terminal size")));
    struct winsize size {};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    if (::ioctl(m_state->master, TIOCSWINSZ, &size) != 0)
        return tl::unexpected(Error(QStringLiteral("pty.size"), systemReason(errno)));
    return {};
}

// Turns true only after the event loop has run reap(), so a program that died a moment ago may
// still count as running.
bool PtyProcess::hasExited() const
{
    return m_state->exitCode.has_value();
}

std::optional<int> PtyProcess::exitCode() const
{
    return m_state->exitCode;
}

void PtyProcess::terminate()
{
    m_state->signalGroup(SIGTERM);
}

void PtyProcess::kill()
{
    m_state->signalGroup(SIGKILL);
}

} // namespace quorl
