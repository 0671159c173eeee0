/*
 * Drives PtyProcess with real shells: terminal size, session, input, environment, start errors,
 * signals, destruction and large transfers. startShell() starts a script and installs handlers
 * that append to output and count exits; the wait helpers then spin the event loop, without which
 * no output or exit would arrive. Since the exit handler runs after the last chunk, a test that
 * has waited for the exit can check output as complete.
 */
#include "async/event_waits.h"
#include "pty/pty_process.h"

#include "base/value_map.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

namespace quorl {
namespace {

// Real programs in real terminals: each test spins the event loop until the program's output or
// exit has arrived.
class PtyProcessTest : public ::testing::Test {
protected:
    // Tests the condition before the deadline, so one that already holds succeeds even with no
    // time left.
    static bool spinUntil(const std::function<bool()>& done, int timeoutMs = 10000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            processEventsOrWait(20);
        }
        return true;
    }

    // The child gets nothing beyond these entries, so PATH has to be here for scripts to find
    // stty, ps or head.
    static QStringList plainEnvironment()
    {
        return {QStringLiteral("PATH=/usr/bin:/bin"), QStringLiteral("TERM=xterm-256color")};
    }

    // Starts `/bin/sh -c script` and collects what it prints.
    void startShell(const QString& script, PtyStartOptions options = {})
    {
        // Program and arguments are overwritten; folder, size and a non-empty environment from the
        // caller stay.
        options.program = QStringLiteral("/bin/sh");
        options.arguments = {QStringLiteral("-c"), script};
        if (options.environment.isEmpty())
            options.environment = plainEnvironment();
        Result<std::unique_ptr<PtyProcess>> started = PtyProcess::start(options);
        ASSERT_TRUE(started.has_value()) << started.error().message.toStdString();
        process = std::move(*started);
        // Set before the loop spins for the first time, so no early chunk is lost.
        process->setOutputHandler([this](const QByteArray& chunk) { output += chunk; });
        process->setExitHandler([this](int code) {
            exitCode = code;
            ++exits;
        });
    }

    // Searches all output so far, so a text split over two chunks is still found.
    bool waitForOutput(const QByteArray& text)
    {
        return spinUntil([&] { return output.contains(text); });
    }
    bool waitForExit()
    {
        return spinUntil([&] { return exits > 0; });
    }

    static bool processGone(pid_t pid)
    {
        // Signal 0 delivers nothing and only asks whether the process exists. Failures other than
        // ESRCH, such as a lack of permission, mean that it does.
        if (::kill(pid, 0) != 0)
            return errno == ESRCH;
        // A zombie waiting for its new parent to reap it has died all the same.
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return true;
        const QByteArray line = stat.readAll();
        // The command name stands in parentheses and may contain ')' itself, hence the last one.
        // In "1234 (sh) Z 1" it is at 8 and the state letter at 10.
        const qsizetype close = line.lastIndexOf(')');
        return close >= 0 && line.mid(close + 2, 1) == "Z";
    }

    std::unique_ptr<PtyProcess> process;
    QByteArray output;
    int exitCode = -1;
    // A count rather than a flag, so a second call of the exit handler would show.
    int exits = 0;
};

TEST_F(PtyProcessTest, ChildSeesTheTerminalSizeItWasStartedWith)
{
    startShell(QStringLiteral("stty size"));
    ASSERT_TRUE(waitForExit());
    // Rows come first; both numbers are the defaults of PtyStartOptions.
    EXPECT_TRUE(output.contains("50 400")) << output.toStdString();
    EXPECT_EQ(exitCode, 0);
}

TEST_F(PtyProcessTest, ResizeReachesTheChild)
{
    // The read holds the shell until the resize is done; otherwise stty could print the old size.
    // The "\r" sent below acts as the Enter key, which the terminal turns into the newline that
    // ends the read.
    startShell(QStringLiteral("read line; stty size"));
    ASSERT_TRUE(process->resize(24, 80).has_value());
    ASSERT_TRUE(process->write("go\r").has_value());
    ASSERT_TRUE(waitForExit());
    EXPECT_TRUE(output.contains("24 80")) << output.toStdString();
}

TEST_F(PtyProcessTest, TerminalIsTheControllingTerminalOfANewSession)
{
    // The shell leads its own session (its session id is its pid) and reads from a tty.
    startShell(QStringLiteral("test -t 0 && echo tty:yes; ps -o sid= -p $$; echo pid:$$"));
    ASSERT_TRUE(waitForExit());
    EXPECT_TRUE(output.contains("tty:yes")) << output.toStdString();
    // $$ matches pid() only if the shell was started directly, with no other process in between.
    const QByteArray pidLine = "pid:" + QByteArray::number(process->pid());
    EXPECT_TRUE(output.contains(pidLine)) << output.toStdString();
    EXPECT_TRUE(output.contains(QByteArray(QByteArray::number(process->pid()) + "\r\n")));
}

TEST_F(PtyProcessTest, TypedInputReachesTheProgramAndAllOutputPrecedesTheExit)
{
    startShell(QStringLiteral("read line; echo \"got:$line\"; exit 3"));
    ASSERT_TRUE(process->write("hello world\r").has_value());
    ASSERT_TRUE(waitForExit());
    EXPECT_TRUE(output.contains("got:hello world")) << output.toStdString();
    EXPECT_EQ(exitCode, 3);
    EXPECT_EQ(process->exitCode(), 3);
    EXPECT_EQ(exits, 1);
    // Once the exit code is known, input is refused instead of being queued for nobody.
    EXPECT_FALSE(process->write("late").has_value());
}

TEST_F(PtyProcessTest, ProgramGetsExactlyTheGivenEnvironmentArgumentsAndFolder)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    PtyStartOptions options;
    options.workingDirectory = folder.path();
    options.environment = {QStringLiteral("ONLY=this one"), QStringLiteral("PATH=/usr/bin:/bin")};
    // An argument that a shell would expand stays as it is.
    startShell(QStringLiteral("env | sort; pwd; printf '%s\\n' \"$0\""), options);
    ASSERT_TRUE(waitForExit());
    EXPECT_TRUE(output.contains("ONLY=this one")) << output.toStdString();
    // HOME would show up here if entries of the test's own environment leaked into the child.
    EXPECT_FALSE(output.contains("HOME=")) << output.toStdString();
    EXPECT_TRUE(output.contains(QFile::encodeName(folder.path()))) << output.toStdString();
}

TEST_F(PtyProcessTest, ArgumentsAreNeverParsedByAShell)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // This file would appear if a shell expanded the $(touch ...) argument on its way. The start
    // is done by hand because startShell() runs a shell on purpose.
    const QString marker = folder.path() + QStringLiteral("/ran");
    PtyStartOptions options;
    options.program = QStringLiteral("/bin/echo");
    options.arguments = {QStringLiteral("$(touch ") + marker + QStringLiteral(")"),
                         QStringLiteral("a b")};
    options.environment = plainEnvironment();
    Result<std::unique_ptr<PtyProcess>> started = PtyProcess::start(options);
    ASSERT_TRUE(started.has_value());
    process = std::move(*started);
    process->setOutputHandler([this](const QByteArray& chunk) { output += chunk; });
    process->setExitHandler([this](int) { ++exits; });
    ASSERT_TRUE(waitForExit());
    EXPECT_TRUE(output.contains("$(touch ")) << output.toStdString();
    EXPECT_FALSE(QFile::exists(marker));
}

TEST_F(PtyProcessTest, StartFailuresCarryTheSystemsErrorCode)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString notExecutable = folder.path() + QStringLiteral("/plain.txt");
    QFile file(notExecutable);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A valid script in all but the execute bit, so EACCES can only come from the missing
    // permission.
    file.write("#!/bin/sh\necho hi\n");
    file.close();

    struct Case {
        const char* name;
        QString program;
        QString folder;
        int error;
    };
    // In the last case the program is fine and the folder is missing, so the number comes from
    // entering the folder, not from the exec.
    const Case cases[] = {
        {"missing file", folder.path() + QStringLiteral("/nothing"), {}, ENOENT},
        {"bare name not on the path", QStringLiteral("no-such-program-anywhere"), {}, ENOENT},
        {"no permission", notExecutable, {}, EACCES},
        {"a file used as a folder", notExecutable + QStringLiteral("/x"), {}, ENOTDIR},
        {"missing working folder", QStringLiteral("/bin/sh"),
         folder.path() + QStringLiteral("/gone"), ENOENT},
    };
    for (const Case& c : cases) {
        PtyStartOptions options;
        options.program = c.program;
        options.workingDirectory = c.folder;
        options.environment = plainEnvironment();
        Result<std::unique_ptr<PtyProcess>> started = PtyProcess::start(options);
        ASSERT_FALSE(started.has_value()) << c.name;
        EXPECT_EQ(started.error().kind, QStringLiteral("pty.start")) << c.name;
        EXPECT_TRUE(started.error().message.startsWith(QStringLiteral("Failed to create PTY: ")))
            << c.name;
        EXPECT_EQ(started.error().data.toMap()->value(QStringLiteral("errno")).toInt(), c.error)
            << c.name;
    }
}

TEST_F(PtyProcessTest, KillEndsAProgramThatIgnoresTerminationAndItsGrandchild)
{
    // The shell and the grandchild it starts both ignore SIGTERM and SIGHUP.
    startShell(QStringLiteral("trap '' TERM HUP; sh -c \"trap '' TERM HUP; echo grandchild:\\$\\$; "
                              "while :; do sleep 0.05; done\" & "
                              "while :; do sleep 0.05; done"));
    ASSERT_TRUE(waitForOutput("grandchild:"));
    // Waits for the line's end, since a chunk may stop in the middle of the number and
    // "grandchild:12" could be the start of 1234.
    ASSERT_TRUE(
        spinUntil([&] { return output.indexOf("\r\n", output.indexOf("grandchild:")) > 0; }));
    // 11 is the length of "grandchild:", so at points to the first digit.
    const qsizetype at = output.indexOf("grandchild:") + 11;
    const pid_t grandchild = pid_t(output.mid(at, output.indexOf("\r\n", at) - at).toInt());
    ASSERT_GT(grandchild, 0) << output.toStdString();

    process->terminate();
    // Here the wait is meant to run out: both processes ignore SIGTERM and are still there after
    // 300 ms.
    EXPECT_FALSE(spinUntil([&] { return exits > 0; }, 300));
    EXPECT_FALSE(processGone(grandchild));

    process->kill();
    ASSERT_TRUE(waitForExit());
    // 128 plus 9 gives 137.
    EXPECT_EQ(exitCode, PtyProcess::signalExitBase + SIGKILL);
    // The grandchild is not ours to reap, so its end is polled for. It dies because the signal
    // goes to the whole group.
    EXPECT_TRUE(spinUntil([&] { return processGone(grandchild); }));
}

TEST_F(PtyProcessTest, TerminateEndsAnOrdinaryProgramWithTheSignalsCode)
{
    // exec puts sleep in the shell's place, so the signal ends the very process whose status is
    // reported: 128 plus 15 gives 143.
    startShell(QStringLiteral("echo up; exec sleep 30"));
    ASSERT_TRUE(waitForOutput("up"));
    process->terminate();
    ASSERT_TRUE(waitForExit());
    EXPECT_EQ(exitCode, PtyProcess::signalExitBase + SIGTERM);
}

TEST_F(PtyProcessTest, DestroyingARunningProcessKillsIt)
{
    startShell(QStringLiteral("trap '' TERM HUP; echo up; while :; do sleep 0.05; done"));
    ASSERT_TRUE(waitForOutput("up"));
    const pid_t pid = process->pid();
    process.reset();
    // Needs no waiting, because the destructor returns only after it has reaped the program. The
    // exit handler stays silent, so exits is still 0.
    EXPECT_TRUE(processGone(pid));
    EXPECT_EQ(exits, 0);
}

TEST_F(PtyProcessTest, AHandlerMayDestroyTheProcess)
{
    // The sleep keeps the program running, so the handler's reset() takes the destructor's kill
    // path while readOutput() is still on the stack.
    startShell(QStringLiteral("echo first; echo second; sleep 30"));
    process->setOutputHandler([this](const QByteArray& chunk) {
        output += chunk;
        process.reset();
    });
    ASSERT_TRUE(spinUntil([&] { return process == nullptr; }));
    EXPECT_FALSE(output.isEmpty());
}

TEST_F(PtyProcessTest, LargeOutputArrivesWhole)
{
    // 4 MB through the terminal, with the loop staying responsive in between.
    startShell(QStringLiteral("head -c 4194304 /dev/zero | tr '\\0' 'x'; echo; echo END"));
    ASSERT_TRUE(waitForExit());
    // 4194304 is four times the amount one wakeup may read, so the data has to survive being split
    // over several turns of the loop.
    EXPECT_EQ(output.count('x'), 4194304);
    EXPECT_TRUE(output.contains("END"));
}

TEST_F(PtyProcessTest, LargeInputIsWrittenAsTheProgramReadsIt)
{
    // More than the terminal's input queue holds at once; the program reads raw input.
    startShell(QStringLiteral("stty raw -echo; echo ready; head -c 200000 | wc -c"));
    ASSERT_TRUE(waitForOutput("ready"));
    ASSERT_TRUE(process->write(QByteArray(200000, 'y')).has_value());
    ASSERT_TRUE(waitForExit());
    EXPECT_TRUE(output.contains("200000")) << output.right(200).toStdString();
}

} // namespace
} // namespace quorl
