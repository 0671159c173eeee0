#pragma once

// A program running in a pseudo-terminal of its own: the terminal is its controlling terminal and
// its standard input, output and error, and the program leads a new session and process group.
//
// start() runs the program directly (an argument list, never a shell) with exactly the
// environment given. What the program prints arrives as raw byte chunks, as the terminal hands
// them over; what is written goes to its input as if typed. The exit is noticed through a pidfd,
// so no signal handler is involved and nobody else's child is reaped.
//
// Owned by whoever started it and used on the thread that started it (the master side sits
// under a QSocketNotifier of that thread's event loop). Destroying a PtyProcess whose program
// still runs kills its whole process group and reaps it.

#include "base/result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <sys/types.h>

namespace quorl {

struct PtyStartOptions {
    // An absolute or relative path of the executable; a bare name is looked up on the editor's
    // own search path.
    QString program;
    QStringList arguments;
    // Empty: the current folder of this process.
    QString workingDirectory;
    // The child's whole environment, "NAME=value" entries.
    QStringList environment;
    int rows = 50;
    int columns = 400;
};

class PtyProcess {
public:
    // The code exit() reports for a program ended by a signal: 128 plus the signal number, as
    // shells report it.
    static constexpr int signalExitBase = 128;

    // Creates the terminal and starts the program in it. Fails with kind "pty.start" and a
    // message beginning "Failed to create PTY: " when the terminal cannot be made, the folder
    // cannot be entered or the program cannot be executed; data "errno" holds the system's
    // error code of a failed exec (2 for a missing file, 13 for no permission).
    [[nodiscard]] static Result<std::unique_ptr<PtyProcess>> start(const PtyStartOptions& options);

    ~PtyProcess();
    PtyProcess(const PtyProcess&) = delete;
    PtyProcess& operator=(const PtyProcess&) = delete;

    pid_t pid() const;

    // Called with every chunk the program prints, on the starting thread, never inside a call
    // of this class. A chunk is never empty.
    void setOutputHandler(std::function<void(const QByteArray&)> handler);
    // Called once when the program has ended, after the output it left in the terminal has been
    // handed out; no output follows.
    void setExitHandler(std::function<void(int exitCode)> handler);

    // Writes to the program's input. Fails once the program has ended.
    [[nodiscard]] Result<void> write(const QByteArray& bytes);
    // Sets the terminal's size; the program gets SIGWINCH.
    [[nodiscard]] Result<void> resize(int rows, int columns);

    bool hasExited() const;
    // The exit code once the program has ended: its own code, or signalExitBase plus the signal.
    std::optional<int> exitCode() const;

    // Sends SIGTERM to the program's process group (the program and what it started in its
    // terminal, unless they left the group).
    void terminate();
    // Sends SIGKILL to the program's process group.
    void kill();

private:
    struct State;
    explicit PtyProcess(std::unique_ptr<State> state);

    std::unique_ptr<State> m_state;
};

} // namespace quorl
