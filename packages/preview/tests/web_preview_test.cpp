/*
 * Checks the texts shown for web warnings and browser protocol errors, then runs the preview
 * launcher against a shell script that stands in for the browser. The script appends its arguments
 * to a file, and the fixture reads that file and lists the profile folders to see what a launch
 * did. Starting a process, its writing and its end happen outside the test, so the tests wait
 * against a deadline before they compare. The launcher cases cover one browser at a time, a fresh
 * profile for each start, and the two ways a start can go wrong.
 */
#include "async/event_waits.h"
#include "base/number_text.h"
#include "preview/web_preview_launcher.h"
#include "preview/web_preview_texts.h"

#include <QCoroTask>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// The code of a warning, not its message, puts it in the skipped or the other group. The messages
// are numbered only to make them differ.
std::vector<CompileWarning> warningsOf(int skipped, int others)
{
    std::vector<CompileWarning> warnings;
    for (int i = 0; i < skipped; ++i)
        warnings.emplace_back(u"web_unsupported_element"_qs, u"skipped "_qs + QString::number(i));
    for (int i = 0; i < others; ++i)
        warnings.emplace_back(u"web_other"_qs, u"other "_qs + QString::number(i));
    return warnings;
}

// Each case is built from two counts. For {2, 10} the list holds 12 warnings, and the headline
// must name the 2 skipped elements first and then the 10 that remain, not all 12.
TEST(WebWarningsHeadlineTest, CountsInTheFormForTheNumberInEitherLanguage)
{
    const struct {
        int skipped;
        int others;
        const char16_t* english;
        const char16_t* russian;
    } cases[] = {
        {0, 1, u"Web renderer: 1 warning — the whole page was built",
         u"Web-рендерер: 1 замечание — страница собрана целиком"},
        {0, 2, u"Web renderer: 2 warnings — the whole page was built",
         u"Web-рендерер: 2 замечания — страница собрана целиком"},
        {3, 0, u"Web renderer skipped 3 elements — the page may be empty",
         u"Web-рендерер пропустил 3 элемента — страница может быть пустой"},
        {1, 1, u"Web renderer skipped 1 element — the page may be empty; 1 more warning",
         u"Web-рендерер пропустил 1 элемент — страница может быть пустой; ещё 1 замечание"},
        {2, 10, u"Web renderer skipped 2 elements — the page may be empty; 10 more warnings",
         u"Web-рендерер пропустил 2 элемента — страница может быть пустой; ещё 10 замечаний"}};
    for (const auto& c : cases) {
        EXPECT_EQ(webWarningsHeadline(warningsOf(c.skipped, c.others), false),
                  QString::fromUtf16(c.english));
        EXPECT_EQ(webWarningsHeadline(warningsOf(c.skipped, c.others), true),
                  QString::fromUtf16(c.russian));
    }
    // QString compares null and empty as equal, so this asks only that no warnings give no text.
    EXPECT_EQ(webWarningsHeadline({}, false), QString());
    EXPECT_EQ(webWarningsHeadline({}, true), QString());

    // The last two digits are decisive before the last one: 21 and 101 take the form for one, but
    // 11 and 111 the form for many, and 212 follows 12, not 22. Zero takes the form for many too.
    const struct {
        int count;
        const char16_t* word;
    } forms[] = {{1, u"замечание"},   {2, u"замечания"},  {5, u"замечаний"}, {11, u"замечаний"},
                 {12, u"замечаний"},  {14, u"замечаний"}, {21, u"замечание"}, {22, u"замечания"},
                 {101, u"замечание"}, {111, u"замечаний"}, {212, u"замечаний"}, {0, u"замечаний"}};
    for (const auto& form : forms)
        EXPECT_EQ(russianCount(form.count, u"замечание"_qs, u"замечания"_qs, u"замечаний"_qs),
                  QString::number(form.count) + u' ' + QString::fromUtf16(form.word))
            << form.count;
}

TEST(CdpErrorTest, NamesTheMethod)
{
    // The inner parentheses keep the comma between the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((CdpError{u"Page.navigate"_qs, u"timeout"_qs}).text(),
              u"CDP Page.navigate failed: timeout"_qs);
}

// A stand-in browser: it writes its arguments, one a line, then stays or ends at once.
class WebPreviewLauncherTest : public ::testing::Test {
protected:
    QString browser(bool stays)
    {
        const QString path = folder.filePath(stays ? u"staying-browser"_qs : u"quick-browser"_qs);
        QFile script(path);
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        // printf repeats its format for each argument, which gives one line apiece, and >> keeps
        // the lines of earlier launches. With exec, sleep takes over the shell's process, so
        // ending the process that was started leaves no sleep behind.
        script.write(QByteArray("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '") +
                     QFile::encodeName(argumentsFile()) + "'\n" +
                     (stays ? "exec sleep 600\n" : "exit 0\n"));
        // Closing writes out the buffer and must come before the launch: Linux refuses to execute
        // a file that is still open for writing.
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                              QFileDevice::ExeOwner);
        return path;
    }
    QString argumentsFile() const { return folder.filePath(u"arguments.txt"_qs); }
    // A file that does not exist yet reads as no arguments, so a wait can begin before the script
    // has run. Skipping empty parts drops the piece after the last newline.
    QStringList argumentsSeen() const
    {
        QFile file(argumentsFile());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    QStringList profiles() const
    {
        return QDir(profilesFolder.path())
            .entryList({WebPreviewLauncher::kProfilePrefix.toString() + u"*"_qs}, QDir::Dirs);
    }
    // Runs the event loop until the coroutine has finished, so the tests can call the launcher as
    // a plain function.
    WebPreviewLaunchResult launch(WebPreviewLauncher& launcher, const QString& uri)
    {
        return QCoro::waitFor(launcher.launch(uri));
    }
    // Waits, against a deadline, for the browser to end and the launcher to hear of it.
    static bool ended(const WebPreviewLauncher& launcher)
    {
        QDeadlineTimer deadline(20000);
        while (launcher.running() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        // Asked again after the loop, so an end noticed right at the deadline still counts.
        return !launcher.running();
    }
    // Waits for the stand-in to have written its arguments.
    bool argumentsWritten(qsizetype lines) const
    {
        // The count covers all launches so far in the test: four lines for each, so two launches
        // need 8.
        QDeadlineTimer deadline(20000);
        while (argumentsSeen().size() < lines && !deadline.hasExpired())
            processEventsOrWait(20);
        return argumentsSeen().size() >= lines;
    }

    QTemporaryDir folder;
    // Kept apart from the script and its output, so that the launcher's own folders are looked for
    // in a place nothing else writes to.
    QTemporaryDir profilesFolder;
};

TEST_F(WebPreviewLauncherTest, StartsTheBrowserOnAPrivateProfileOnceAtATime)
{
    // The browser has to stay alive here, or the second launch could find none running.
    const QString program = browser(true);
    WebPreviewLauncher launcher({.findBrowser = [program] { return std::optional(program); },
                                 .temporaryFolder = profilesFolder.path()});
    ASSERT_EQ(launch(launcher, u"http://127.0.0.1:9000/t/once"_qs),
              WebPreviewLaunchResult::launched);
    ASSERT_TRUE(launcher.profileFolder());
    const QString profile = *launcher.profileFolder();
    EXPECT_EQ(QFileInfo(profile).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions())
        << "the profile is private";
    // A launch may return before the script has written anything; comparing at once would race
    // with it.
    ASSERT_TRUE(argumentsWritten(4));
    EXPECT_EQ(argumentsSeen(),
              (QStringList{u"--app=http://127.0.0.1:9000/t/once"_qs,
                           u"--user-data-dir="_qs + profile, u"--no-first-run"_qs,
                           u"--no-default-browser-check"_qs}));

    EXPECT_EQ(launch(launcher, u"http://127.0.0.1:9000/t/again"_qs),
              WebPreviewLaunchResult::alreadyRunning);
    EXPECT_EQ(argumentsSeen().size(), 4) << "nothing else was started";

    // No events are processed between this call and the checks, so stop() must have ended the
    // browser and removed the profile by the time it returns.
    launcher.stop();
    EXPECT_FALSE(launcher.running());
    EXPECT_FALSE(QFileInfo::exists(profile)) << "the profile goes with the browser";
    EXPECT_TRUE(profiles().isEmpty());
}

TEST_F(WebPreviewLauncherTest, ABrowserThatEndsTakesItsProfileAndANewLaunchMakesANewOne)
{
    const QString program = browser(false);
    WebPreviewLauncher launcher({.findBrowser = [program] { return std::optional(program); },
                                 .temporaryFolder = profilesFolder.path()});
    ASSERT_EQ(launch(launcher, u"http://127.0.0.1:9000/a"_qs), WebPreviewLaunchResult::launched);
    // The quick browser may already be gone, and its profile with it. The empty path used then
    // does not exist either, so the check below holds in both cases.
    const QString first = launcher.profileFolder().value_or(QString());
    ASSERT_TRUE(ended(launcher));
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_FALSE(launcher.profileFolder());

    ASSERT_EQ(launch(launcher, u"http://127.0.0.1:9000/b"_qs), WebPreviewLaunchResult::launched);
    ASSERT_TRUE(ended(launcher));
    ASSERT_TRUE(argumentsWritten(8));
    const QStringList seen = argumentsSeen();
    // Four arguments a launch put the profile argument at index 1 for the first and at 4 + 1 = 5
    // for the second.
    EXPECT_NE(seen[1], seen[5]) << "each launch has a profile of its own";
    EXPECT_TRUE(profiles().isEmpty());
}

TEST_F(WebPreviewLauncherTest, NoBrowserOnThePathIsReportedAndNothingIsMade)
{
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", "");
    EXPECT_EQ(findChrome(), std::nullopt);
    // No findBrowser is given, so the launcher falls back on its own search, which the empty PATH
    // leaves without a result.
    WebPreviewLauncher launcher({.temporaryFolder = profilesFolder.path()});
    EXPECT_EQ(launch(launcher, u"http://127.0.0.1:9000/"_qs),
              WebPreviewLaunchResult::chromeNotFound);
    // The environment belongs to the whole process, and the staying script needs PATH to find
    // sleep.
    qputenv("PATH", path);
    EXPECT_TRUE(profiles().isEmpty());

    // A browser that cannot be run fails.
    WebPreviewLauncher broken({.findBrowser = [] { return std::optional(u"/nonexistent/chromium"_qs); },
                               .temporaryFolder = profilesFolder.path()});
    // Here the search does give a path and only the start goes wrong, which is a different result
    // from finding no browser.
    EXPECT_EQ(launch(broken, u"http://127.0.0.1:9000/"_qs), WebPreviewLaunchResult::failed);
    EXPECT_FALSE(broken.running());
}

} // namespace
} // namespace quorl
