// The command-line entry point run as a program, on files that are too large, that are no files,
// or that need more memory than the machine gives it.

#include "input_limits.h"

#include "base/sanitizer_build.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

namespace quorl {
namespace {

// Holds the outcome of one run on a file. The crash flag stands apart because Qt gives a
// meaningful exit code only after a normal exit, so tests check both. The -1 is a value no
// normally ended program returns.
struct ProgramRun {
    int exitCode = -1;
    bool crashed = false;
    QString errors;
};

// Inherits the test's own environment and lays the "NAME=value" settings over it. A run past 60
// seconds fails the expectation but still returns, and the QProcess destructor then kills the
// program.
ProgramRun runQuorl(const QString& file, const QStringList& environment = {},
                    std::optional<rlim_t> addressSpace = std::nullopt)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Splits at the first equals sign only, so "QUORL_MAX_JSON_BYTES=1K" gives the name and "1K",
    // and a value may itself hold equals signs.
    for (const QString& setting : environment)
        env.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
    process.setProcessEnvironment(env);
    if (addressSpace) {
        // The modifier runs in the child before the program is loaded, so the cap binds the
        // program and leaves the test process alone. The limit is captured by value and only a
        // plain system call is made there, as little else may run between fork and exec.
        process.setChildProcessModifier([limit = *addressSpace] {
            const rlimit memory{limit, limit};
            ::setrlimit(RLIMIT_AS, &memory);
        });
    }
    process.start(QStringLiteral(QUORL_PROGRAM), {file});
    EXPECT_TRUE(process.waitForFinished(60'000)) << file.toStdString();
    return {process.exitCode(), process.exitStatus() == QProcess::CrashExit,
            QString::fromUtf8(process.readAllStandardError())};
}

// Keeps standard output too, unlike ProgramRun: a site build prints its summary there and its
// warnings to standard error.
struct CommandRun {
    int exitCode = -1;
    QString output;
    QString errors;
};

CommandRun runQuorlCommand(const QStringList& arguments, const QStringList& environment = {})
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& setting : environment)
        env.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
    // Set after the caller's settings, so it wins over them and over the inherited platform; the
    // command then needs no display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(QUORL_PROGRAM), arguments);
    EXPECT_TRUE(process.waitForFinished(60'000)) << arguments.join(u' ').toStdString();
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

class EntryPointTest : public ::testing::Test {
protected:
    // Returns the full path of the file. A parent folder in the name must already exist. The bytes
    // are flushed when the QFile goes out of scope, so a program started afterwards reads the
    // whole file.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // GoogleTest builds a new fixture for each test, so files never carry over from one to
    // another; the folder is deleted with the fixture.
    QTemporaryDir dir;
};

TEST_F(EntryPointTest, FilesThatAreNoFilesOrTooLargeAreRefusedWithAClearMessage)
{
    // 4000 letters and two quotes make the 4002 bytes that the expected message and the last check
    // of this test both name.
    const QString bigJson = write(QStringLiteral("big.json"), '"' + QByteArray(4000, 'a') + '"');
    // Nine bytes a line, a thousand times, make 9000 bytes, just over the 8K (8192 bytes) limit.
    const QString bigMarkup =
        write(QStringLiteral("big.quorl"), QByteArray("Text 'a'\n").repeated(1000));
    const QString zero = dir.filePath(QStringLiteral("zero.json"));
    const QString pipe = dir.filePath(QStringLiteral("pipe.quorl"));
    const QString folder = dir.filePath(QStringLiteral("folder.json"));
    // Reading this device never reaches an end, so the refusal has to come from the file's kind
    // and not from a count of bytes read.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    // Nothing ever writes to the pipe: a plain blocking open for reading would hang until the
    // run's timeout.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(folder));

    struct Case {
        const char* name;
        QString file;
        QStringList environment;
        const char* message;
    };
    const Case cases[] = {
        {"JSON over its limit",
         bigJson,
         {QStringLiteral("QUORL_MAX_JSON_BYTES=1K")},
         "it is 4002 bytes, more than the limit of 1024 bytes (set QUORL_MAX_JSON_BYTES"},
        {"markup over its limit",
         bigMarkup,
         {QStringLiteral("QUORL_MAX_MARKUP_BYTES=8K")},
         "more than the limit of 8192 bytes (set QUORL_MAX_MARKUP_BYTES"},
        {"a link to a device", zero, {}, "it is not a regular file"},
        {"a pipe", pipe, {}, "it is not a regular file"},
        {"a folder", folder, {}, "it is a folder"},
    };
    for (const Case& c : cases) {
        const ProgramRun run = runQuorl(c.file, c.environment);
        EXPECT_FALSE(run.crashed) << c.name;
        EXPECT_EQ(run.exitCode, 1) << c.name;
        EXPECT_TRUE(run.errors.contains(c.file)) << c.name << ": " << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(QString::fromUtf8(c.message)))
            << c.name << ": " << run.errors.toStdString();
    }
    // The limit is inclusive: a file of exactly 4002 bytes passes a limit of 4002.
    const ProgramRun withinLimit = runQuorl(bigJson, {QStringLiteral("QUORL_MAX_JSON_BYTES=4002")});
    EXPECT_EQ(withinLimit.exitCode, 0) << withinLimit.errors.toStdString();
}

TEST_F(EntryPointTest, TheDefaultMarkupLimitKeepsADocumentWithinWhatMemoryHolds)
{
    // A document costs up to about 170 bytes of memory per byte of markup, so one just over
    // 4 MiB is refused unless the setting allows it.
    const QByteArray line("  Text 'a'\n");
    const QByteArray markup = "Column\n" + line.repeated(((qint64(4) << 20) - 7) / line.size() + 1);
    const QString page = write(QStringLiteral("large.quorl"), markup);
    const ProgramRun refused = runQuorl(page);
    EXPECT_FALSE(refused.crashed);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.errors.contains(
        QStringLiteral("more than the limit of 4 MiB (set QUORL_MAX_MARKUP_BYTES")))
        << refused.errors.toStdString().substr(0, 400);
}

TEST_F(EntryPointTest, ASettingThatIsNoByteCountIsReportedAndTheDefaultUsed)
{
    const QString json = write(QStringLiteral("small.json"), "{\"a\": 1}");
    const ProgramRun run = runQuorl(json, {QStringLiteral("QUORL_MAX_JSON_BYTES=lots")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.errors.contains(QStringLiteral(
        "quorl: QUORL_MAX_JSON_BYTES must be a byte count such as 64M, not \"lots\"")))
        << run.errors.toStdString();
}

TEST(InputLimits, ByteCounts)
{
    struct Case {
        const char* text;
        std::optional<qint64> bytes;
    };
    // Suffixes count in powers of 1024, in either case, and outer spaces are ignored. Empty braces
    // mean no value: zero, signs, fractions and unknown suffixes are refused, as is the last
    // entry, whose product of about 1.07e20 overflows 64 bits.
    const Case cases[] = {
        {"4096", 4096},
        {" 64k ", 64 * 1024},
        {"64M", qint64(64) << 20},
        {"2G", qint64(2) << 30},
        {"0", {}},
        {"-5", {}},
        {"+5", {}},
        {"1.5M", {}},
        {"M", {}},
        {"", {}},
        {"5T", {}},
        {"99999999999G", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseByteCount(QString::fromUtf8(c.text)), c.bytes) << c.text;
}

#if defined(QUORL_ADDRESS_SANITIZER)
constexpr bool kAddressSpaceCanBeLimited = false; // the sanitizer reserves terabytes up front
#else
constexpr bool kAddressSpaceCanBeLimited = true;
#endif

TEST_F(EntryPointTest, RunningOutOfMemoryIsReportedNotAnAbort)
{
    if (!kAddressSpaceCanBeLimited)
        GTEST_SKIP() << "the address space cannot be limited under the address sanitizer";
    // A 96 MiB text needs several times its size on the way (the bytes, the decoded text, the
    // printed form): more than the 384 MiB of address space the program is given, which leave
    // the program's own start-up (its code and libraries, FFmpeg's among them, take about
    // 250 MiB) room to spare.
    const QString json = write(QStringLiteral("long.json"), '"' + QByteArray(96 << 20, 'a') + '"');
    // About 134 MiB remain after start-up, so one 96 MiB buffer fits but two at once do not.
    const ProgramRun run = runQuorl(json, {}, rlim_t(384) << 20);
    // An allocation failure nobody catches would end in an abort, which shows up here as a crash.
    EXPECT_FALSE(run.crashed) << run.errors.toStdString();
    EXPECT_EQ(run.exitCode, 1) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(QStringLiteral(": out of memory; the file is too large")))
        << run.errors.toStdString();
}

TEST_F(EntryPointTest, SiteBuildNamesWhereEachWarningIsAndEndsWithASummary)
{
    QDir().mkpath(dir.filePath(QStringLiteral("project/quorl")));
    write(QStringLiteral("project/project.json"), "{}");
    // The unknown element stands on the second line, which is the "2" in the expected warning.
    write(QStringLiteral("project/quorl/main.quorl"), "Column\n  Gizmo\n");
    const QString out = dir.filePath(QStringLiteral("site"));
    const QStringList build = {QStringLiteral("site"), QStringLiteral("build"),
                               dir.filePath(QStringLiteral("project")), QStringLiteral("--out"),
                               out};

    const CommandRun built = runQuorlCommand(build);
    EXPECT_EQ(built.exitCode, 0) << built.errors.toStdString();
    EXPECT_TRUE(built.errors.contains(
        u"quorl/main.quorl:2: web_unsupported_element: unsupported widget: Gizmo\n"))
        << built.errors.toStdString();
    // The path is escaped because characters such as a dot have a meaning in a pattern; the number
    // of files written is left open.
    const QRegularExpression summary(
        u"\\n1 pages, 1 warnings, 0 errors: \\d+ files written to "_qs +
        QRegularExpression::escape(out) + u"\\n$"_qs);
    EXPECT_TRUE(summary.match(built.output).hasMatch()) << built.output.toStdString();

    // A page past the markup budget fails the build and leaves the site as it was.
    const CommandRun refused = runQuorlCommand(build, {QStringLiteral("QUORL_MAX_MARKUP_BYTES=8")});
    // The page's 15 bytes exceed the limit of 8. This run must follow the successful build, as it
    // shares its output folder.
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.errors.contains(u"QUORL_MAX_MARKUP_BYTES")) << refused.errors.toStdString();
    EXPECT_TRUE(
        refused.output.endsWith(u"0 pages, 0 warnings, 1 error: "_qs + out + u" left as it was\n"))
        << refused.output.toStdString();
    // Only the first build wrote this page, so finding it shows the refused one did not clear the
    // folder.
    EXPECT_TRUE(QFile::exists(out + QStringLiteral("/index.html")));
}

} // namespace
} // namespace quorl
