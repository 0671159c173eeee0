/*
 * Checks runProgram() with real shells and small system programs: exit codes, start errors, the
 * time limit, input, capped output and the environment. run() turns the asynchronous task into a
 * plain call: collect() stores the result in a local while the event loop spins. The fixture keeps
 * an engine scope open throughout, since the time limit needs a current engine's clock.
 */
#include "async/event_waits.h"
#include "pty/program_run.h"

#include "engine/engine_context.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace quorl {
namespace {

// Real programs on the system clock; the test spins the event loop until the run has ended.
class ProgramRunTest : public ::testing::Test {
protected:
    // Gives up after 15 seconds, well above the default limit of 3, so a hanging run fails the
    // test and yields a default ProgramRun instead of blocking.
    ProgramRun run(ProgramRunOptions options)
    {
        std::optional<ProgramRun> result;
        // Declared after result and so destroyed before it, which matters because the coroutine
        // writes through a pointer to that local.
        auto keeper = collect(runProgram(std::move(options)), &result);
        QDeadlineTimer deadline(15000);
        while (!result && !deadline.hasExpired())
            processEventsOrWait(20);
        EXPECT_TRUE(result.has_value()) << "the run did not end";
        return result.value_or(ProgramRun{});
    }

    static ProgramRunOptions shell(const QString& script)
    {
        ProgramRunOptions options;
        options.program = QStringLiteral("/bin/sh");
        options.arguments = {QStringLiteral("-c"), script};
        return options;
    }

    QString writeScript(const QString& name, const QByteArray& text, bool executable = true)
    {
        const QString path = folder.path() + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        if (executable)
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    EngineContext engine;
    // Follows engine, so the scope ends before the engine it refers to is destroyed.
    EngineContext::Scope scope{engine};
    QTemporaryDir folder;

private:
    static Task<> collect(Task<ProgramRun> task, std::optional<ProgramRun>* out)
    {
        *out = co_await std::move(task);
    }
};

TEST_F(ProgramRunTest, CollectsBothStreamsAndTheExitCode)
{
    const ProgramRun result = run(shell(QStringLiteral("echo out; echo err >&2; exit 4")));
    EXPECT_EQ(result.outcome, ProgramRun::Outcome::Exited);
    EXPECT_EQ(result.exitCode, 4);
    EXPECT_EQ(result.standardOutput, "out\n");
    EXPECT_EQ(result.standardError, "err\n");
}

TEST_F(ProgramRunTest, StartFailuresCarryTheSystemsErrorCode)
{
    // Written without the execute bit, so the permission is what stops it. Used as a folder in the
    // last case, the same file gives ENOTDIR rather than ENOENT.
    const QString plain = writeScript(QStringLiteral("plain"), "#!/bin/sh\n", false);
    struct Case {
        const char* name;
        QString program;
        int error;
    } const cases[] = {
        {"missing", folder.path() + QStringLiteral("/missing"), ENOENT},
        {"bare name not on the path", QStringLiteral("no-such-program-anywhere"), ENOENT},
        {"not executable", plain, EACCES},
        {"file used as folder", plain + QStringLiteral("/x"), ENOTDIR},
    };
    for (const Case& c : cases) {
        ProgramRunOptions options;
        options.program = c.program;
        const ProgramRun result = run(options);
        EXPECT_EQ(result.outcome, ProgramRun::Outcome::FailedToStart) << c.name;
        EXPECT_EQ(result.startError, c.error) << c.name;
    }
}

TEST_F(ProgramRunTest, AProgramPastItsLimitIsKilledWithWhatItStarted)
{
    // An ignored signal stays ignored in children, so neither the shell nor the sleep would end on
    // SIGTERM. The final wait keeps the shell alive past the limit.
    ProgramRunOptions options =
        shell(QStringLiteral("trap '' TERM; sleep 30 & echo child:$!; wait"));
    options.timeLimit = Duration::fromMilliseconds(300);
    const ProgramRun result = run(options);
    EXPECT_EQ(result.outcome, ProgramRun::Outcome::TimedOut);
    const QByteArray out = result.standardOutput;
    // "child:1234" gives 1234. Without a colon indexOf() answers -1, the whole text is converted,
    // and the resulting 0 fails the assertion.
    const pid_t child = pid_t(out.mid(out.indexOf(':') + 1).trimmed().toInt());
    ASSERT_GT(child, 0) << out.toStdString();
    QDeadlineTimer deadline(5000);
    bool gone = false;
    while (!gone && !deadline.hasExpired()) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(child));
        // The orphaned sleep is reaped by its new parent in its own time, so a zombie counts as
        // gone too.
        gone = !stat.open(QIODevice::ReadOnly) || stat.readAll().contains(") Z ");
        processEventsOrWait(20);
    }
    EXPECT_TRUE(gone);
}

TEST_F(ProgramRunTest, GivenInputIsReadToItsEnd)
{
    // More than a pipe holds: the program reads it at its own pace.
    ProgramRunOptions options = shell(QStringLiteral("cat; echo end"));
    // The "end" after the bytes shows that cat saw its input close. With no input given, wc counts
    // 0 instead of waiting.
    options.input = QByteArray(300000, 'x');
    const ProgramRun result = run(options);
    EXPECT_EQ(result.outcome, ProgramRun::Outcome::Exited);
    EXPECT_EQ(result.standardOutput, QByteArray(300000, 'x') + "end\n");
    EXPECT_EQ(run(shell(QStringLiteral("wc -c"))).standardOutput.trimmed(), "0");
}

TEST_F(ProgramRunTest, OutputPastTheLimitIsDroppedWhileTheProgramRunsOn)
{
    ProgramRunOptions options = shell(QStringLiteral("head -c 300000 /dev/zero; echo done >&2"));
    options.outputLimit = 1000;
    const ProgramRun result = run(options);
    EXPECT_EQ(result.outcome, ProgramRun::Outcome::Exited);
    EXPECT_EQ(result.standardOutput.size(), 1000);
    // The shell gets to this echo only if the 299000 bytes past the limit were read as well; left
    // in the pipe, they would block head.
    EXPECT_EQ(result.standardError, "done\n");
}

TEST_F(ProgramRunTest, GivenEnvironmentIsTheWholeEnvironment)
{
    ProgramRunOptions options;
    // A full path, so the start does not lean on a PATH that the given environment lacks.
    options.program = QStringLiteral("/usr/bin/env");
    options.environment = QStringList{QStringLiteral("ONLY=1")};
    const ProgramRun result = run(options);
    EXPECT_EQ(result.standardOutput, "ONLY=1\n");
}

} // namespace
} // namespace quorl
