// Links and launch commands: claims between windows, the router's dispatch, the runner's table,
// and the plug-in serving open-project links and its launch project with fakes for the window.

#include "editor/deep_link_router.h"
#include "editor/editor_link_claims.h"
#include "editor/editor_link_runner.h"
#include "editor/quorl_editor_plugin.h"
#include "editor/window_project_holders.h"

#include "common/app_logger.h"
#include "editor_core/editor_project_state.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "engine_host/method_call.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace quorl {
namespace {

using namespace std::chrono_literals;

// Makes the claim file of `key` (or a link in its place) look `seconds` old.
void ageLinkClaim(const QString& folder, const QString& key, int seconds)
{
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(linkClaimFileName(key)));
    // From the clock the claims read their age by, to the nanosecond: time() reads a coarser
    // clock that can lag a second behind just after a second begins, which made 9 s look like 10.
    struct timespec then {};
    ::clock_gettime(CLOCK_REALTIME, &then);
    // Only whole seconds are taken off; the nanoseconds stay, so a claim aged by 9 is 9 s old plus
    // the moment the check takes, not up to a second more.
    then.tv_sec -= seconds;
    // The call takes access time and modification time as a pair; both get the same moment.
    const struct timespec times[2] = {then, then};
    // The link itself is aged, not what it points to. One test plants a link whose target does not
    // exist, and following it would make the call fail. A failed ASSERT leaves only this helper,
    // not the test that called it.
    ASSERT_EQ(::utimensat(AT_FDCWD, path.constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// Three calls in a row stand for three windows, since the claim lives in a folder they share and
// not in memory. The folder does not exist before the first call, so the mode check below also
// shows with which rights claiming creates it.
TEST(LinkClaims, OneOfThreeWindowsActsWithinTenSecondsAndOneAgainAfter)
{
    QTemporaryDir runtime;
    const QString folder = runtime.filePath(u"quorl-open-claims"_qs);
    const QString key = u"quorl://new-window"_qs;
    int acting = 0;
    for (int window = 0; window < 3; ++window)
        acting += claimEditorLink(key, kLinkClaimLifetime, folder) ? 1 : 0;
    EXPECT_EQ(acting, 1);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
    // The mask drops the file type bits that stat puts in the same field, leaving the permission
    // bits to compare.
    EXPECT_EQ(info.st_mode & 0777, 0700u) << "the folder is the user's alone";

    // Ageing counts from now and not from the claim's present age: the second call makes the file
    // 11 s old, not 20. The two ages lie on either side of the ten seconds in the test's name.
    ageLinkClaim(folder, key, 9);
    EXPECT_FALSE(claimEditorLink(key, kLinkClaimLifetime, folder)) << "9 s: still held";
    ageLinkClaim(folder, key, 11);
    acting = 0;
    for (int window = 0; window < 3; ++window)
        acting += claimEditorLink(key, kLinkClaimLifetime, folder) ? 1 : 0;
    EXPECT_EQ(acting, 1) << "an expired claim is replaced by the next claimant";
}

TEST(LinkClaims, LinksWrittenWithAndWithoutSlashesShareOneClaim)
{
    // Parses a link to a command and writes the command back as a link, so spelling differences
    // vanish before the text is used as a claim key. The parsed result is dereferenced unchecked,
    // so only texts that are editor commands may be passed.
    const auto canonical = [](const char16_t* text) {
        return editorCommandLink(*editorCommandFromLink(QUrl(QString::fromUtf16(text))))
            .toString(QUrl::FullyEncoded);
    };
    EXPECT_EQ(canonical(u"quorl:new-project"), canonical(u"quorl://new-project"));
    // An encoded space and a plus both mean a space in the path, and a slash may stand plain or
    // encoded: either spelling names /srv/my site.
    EXPECT_EQ(canonical(u"quorl:open?path=/srv/my%20site"),
              canonical(u"quorl://open?path=%2Fsrv%2Fmy+site"));
    QTemporaryDir runtime;
    const QString folder = runtime.filePath(u"claims"_qs);
    // Claims compare keys as plain text, so without the canonical form each spelling would win a
    // claim of its own and one click could act twice.
    EXPECT_TRUE(claimEditorLink(canonical(u"quorl:new-project"), kLinkClaimLifetime, folder));
    EXPECT_FALSE(claimEditorLink(canonical(u"quorl://new-project"), kLinkClaimLifetime, folder));
}

// Pins the file names themselves and not just that they differ: windows find each other's claims
// by name, so a changed hash would let two of them act on the same link.
TEST(LinkClaims, NamesAreTheFnvHashOfTheUtf8KeyWithoutLeadingZeros)
{
    EXPECT_EQ(linkClaimFileName(u""_qs), u"open-811c9dc5");
    EXPECT_EQ(linkClaimFileName(u"a"_qs), u"open-e40c292c");
    EXPECT_EQ(linkClaimFileName(u"я"_qs),
              u"open-" + QString::number(
                             [] {
                                 // Computes the 32-bit FNV-1a hash by hand: xor with the byte
                                 // first, then multiply, wrapping at 32 bits. The start value
                                 // 2166136261 is 811c9dc5 in hexadecimal. The two bytes are the
                                 // UTF-8 form of the letter, so hashing its single UTF-16 unit
                                 // would give another name.
                                 std::uint32_t h = 2166136261u;
                                 for (unsigned char b : {0xD1u, 0x8Fu}) {
                                     h ^= b;
                                     h *= 16777619u;
                                 }
                                 return h;
                             }(),
                             16));
}

// Two rules meet here. A folder that is a link, or that others can enter, gets no claim file, yet
// the caller is told to act: a link handled twice is better than one handled by nobody. In a
// private folder a planted link counts as a claim until it expires.
TEST(LinkClaims, AFolderThatIsALinkOrOpenToOthersIsNotUsedAndTheLinkIsNeverLost)
{
    QTemporaryDir runtime;
    const QString elsewhere = runtime.filePath(u"elsewhere"_qs);
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const QString linked = runtime.filePath(u"linked"_qs);
    ASSERT_TRUE(QFile::link(elsewhere, linked));
    // The same key wins twice in a row, which shows that no claim was recorded the first time.
    EXPECT_TRUE(claimEditorLink(u"k"_qs, kLinkClaimLifetime, linked));
    EXPECT_TRUE(claimEditorLink(u"k"_qs, kLinkClaimLifetime, linked));
    EXPECT_TRUE(QDir(elsewhere).isEmpty()) << "nothing is created through the link";

    const QString shared = runtime.filePath(u"shared"_qs);
    // The mode is set afterwards because a folder's mode at creation is narrowed by the process's
    // umask, while chmod sets exactly the bits given.
    ASSERT_TRUE(QDir().mkpath(shared));
    ::chmod(QFile::encodeName(shared).constData(), 0777);
    EXPECT_TRUE(claimEditorLink(u"k"_qs, kLinkClaimLifetime, shared));
    EXPECT_TRUE(QDir(shared).isEmpty());

    // This folder passes the check, being private and real, so the case turns on the entry inside
    // it.
    const QString planted = runtime.filePath(u"planted"_qs);
    ASSERT_TRUE(QDir().mkpath(planted));
    ::chmod(QFile::encodeName(planted).constData(), 0700);
    const QString target = runtime.filePath(u"target"_qs);
    // The target is never created, so the link dangles. Should a claim open the file through the
    // link, the target would appear, and the check below would see it.
    ASSERT_TRUE(QFile::link(target, QDir(planted).filePath(linkClaimFileName(u"k"_qs))));
    EXPECT_FALSE(claimEditorLink(u"k"_qs, kLinkClaimLifetime, planted)) << "a young link holds";
    // At 60 s the link is well past the lifetime; its own timestamp decides, as there is no target
    // to ask.
    ageLinkClaim(planted, u"k"_qs, 60);
    EXPECT_TRUE(claimEditorLink(u"k"_qs, kLinkClaimLifetime, planted));
    EXPECT_FALSE(QFile::exists(target)) << "the claim replaced the link, never wrote through it";
    EXPECT_FALSE(QFileInfo(QDir(planted).filePath(linkClaimFileName(u"k"_qs))).isSymLink());
}

// The key has the form launch:pid.start:link. Process numbers are reused, so the start time keeps
// a later process with the same number from running into an older claim.
TEST(LinkClaims, TheLaunchKeyNamesThisProcessAndItsStartTime)
{
    const QString key = launchClaimKey(u"quorl://open-project"_qs);
    EXPECT_TRUE(key.startsWith(u"launch:" + QString::number(::getpid()) + u'.'))
        << key.toStdString();
    EXPECT_TRUE(key.endsWith(u":quorl://open-project")) << key.toStdString();
    const QString startTime = key.section(u':', 1, 1).section(u'.', 1);
    EXPECT_GT(startTime.toLongLong(), 0) << key.toStdString();
}

// Every case asks for /p/a. An absent path and an empty one both count as no project. The same
// folder is only focused, whether or not windows can be opened; a different one replaces the
// project here only when there is no way to open a window.
TEST(DecideOpenProject, HereWithoutAProjectFocusForTheSameElseANewWindowWhereWindowsOpen)
{
    struct Case {
        bool canOpenWindows;
        std::optional<QString> current;
        OpenProjectDisposition expected;
    };
    const Case cases[] = {
        {true, std::nullopt, OpenProjectDisposition::here},
        {true, u""_qs, OpenProjectDisposition::here},
        {true, u"/p/a"_qs, OpenProjectDisposition::focusOnly},
        {true, u"/p/b"_qs, OpenProjectDisposition::newWindow},
        {false, u"/p/b"_qs, OpenProjectDisposition::here},
        {false, u"/p/a"_qs, OpenProjectDisposition::focusOnly},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decideOpenProject(c.canOpenWindows, c.current, u"/p/a"_qs), c.expected)
            << c.canOpenWindows << " " << c.current.value_or(u"(none)"_qs).toStdString();
}

// A window manager that records what it was asked.
class RecordingWindowManager final : public ProjectWindowManager {
public:
    // Without a second argument the window reports no folder of its own, as one that was not
    // started for a project.
    explicit RecordingWindowManager(bool canOpen, std::optional<QString> windowPath = {})
        : m_canOpen(canOpen)
        , m_windowPath(std::move(windowPath))
    {}
    std::optional<QString> windowProjectPath() const override { return m_windowPath; }
    bool canOpenWindows() const override { return m_canOpen; }
    Task<Result<void>> openProjectWindow(QString path) override
    {
        return record(u"window " + path);
    }
    Task<Result<void>> openNewWindow() override { return record(u"new window"_qs); }
    Task<Result<void>> raiseCurrentWindow() override { return record(u"raise"_qs); }
    Task<Result<void>> maximizeCurrentWindow() override { return record(u"maximize"_qs); }
    Task<Result<void>> closeCurrentWindow() override { return record(u"close"_qs); }

    QStringList calls;

private:
    // Every window request ends here: the call is noted and answered with success at once, so a
    // test sees the request itself and never waits for a window.
    Task<Result<void>> record(QString call)
    {
        calls << call;
        co_return Result<void>();
    }
    bool m_canOpen;
    std::optional<QString> m_windowPath;
};

// Each case is one command with the state around it, and the expected list holds the callbacks and
// window calls in order. A "link" entry took the path for links from outside, a "product" entry
// the one for the person's own choice in the window.
TEST(EditorLinkRunner, RunsEachCommandByItsSourceAndWhetherTheWindowShowsAProject)
{
    struct Case {
        const char* name;
        EditorLinkCommand command;
        CommandSource source;
        // The project the window shows, or nothing.
        std::optional<QString> current;
        bool canOpenWindows;
        // What the folder picker answers; nothing means the person cancelled, and then no open
        // call may follow the pick.
        std::optional<QString> picked;
        QStringList expected;
    };
    const std::optional<QString> none;
    const QString shop = u"/p/shop"_qs;
    // New project goes home when it comes from the window, when nothing is open, or when windows
    // cannot be opened. Only a system command that meets an open project gets a new window, which
    // leaves that project in place.
    const Case cases[] = {
        {"open",
         OpenProject{u"/p/a"_qs},
         CommandSource::system,
         none,
         true,
         none,
         {u"link /p/a"_qs}},
        {"new window", NewWindow{}, CommandSource::window, shop, true, none, {u"new window"_qs}},
        {"new project from the window",
         NewProject{},
         CommandSource::window,
         shop,
         true,
         none,
         {u"home"_qs}},
        {"new project, nothing open",
         NewProject{},
         CommandSource::system,
         none,
         true,
         none,
         {u"home"_qs}},
        {"new project, a project open",
         NewProject{},
         CommandSource::system,
         shop,
         true,
         none,
         {u"new window"_qs}},
        {"new project, no windows",
         NewProject{},
         CommandSource::system,
         shop,
         false,
         none,
         {u"home"_qs}},
        {"pick cancelled", PickProject{}, CommandSource::system, none, true, none, {u"pick"_qs}},
        {"pick for the system",
         PickProject{},
         CommandSource::system,
         none,
         true,
         u"/p/b"_qs,
         {u"pick"_qs, u"link /p/b"_qs}},
        {"pick from the window",
         PickProject{},
         CommandSource::window,
         none,
         true,
         u"/p/b"_qs,
         {u"pick"_qs, u"product /p/b"_qs}},
    };
    for (const Case& c : cases) {
        QStringList calls;
        auto manager = std::make_shared<RecordingWindowManager>(c.canOpenWindows);
        EditorLinkRunner runner({
            .windowManager = [&] { return manager; },
            .currentProjectPath = [&] { return c.current; },
            .openProjectLink = [&](QString path) -> Task<> {
                calls << u"link " + path;
                co_return;
            },
            .openFromProduct = [&](QString path) { calls << u"product " + path; },
            .pickProjectFolder = [&]() -> Task<std::optional<QString>> {
                calls << u"pick"_qs;
                co_return c.picked;
            },
            .goHome = [&] { calls << u"home"_qs; },
        });
        // The result is read on the next line without running the event loop. That works because
        // none of the fakes suspends, so the whole run is over when the call returns; a fake that
        // waits would need the loop here.
        auto running = runner.run(c.command, c.source);
        // Window calls are appended after the callbacks' own entries, so the order between the two
        // groups is not kept. No case expects entries from both.
        calls << manager->calls;
        EXPECT_EQ(calls, c.expected) << c.name;
    }
}

// Nine calls go in and four of them yield a link. The first handler takes one of these and the
// other three pass through both handlers, which makes 1 + 3 × 2 = 7 entries.
TEST(DeepLinkRouter, AsksHandlersInOrderAndTurnsCommandLinesIntoCanonicalLinksForThisWindow)
{
    EngineContext engine{{std::make_shared<FakeClock>(), {}}};
    EngineContext::Scope scope(engine);
    initializeAppLogger({false, {}});
    DeepLinkRouter router;
    QStringList seen;
    router.addHandler([&](const QUrl& link, LinkDelivery delivery) {
        seen << u"ref " + link.toString(QUrl::FullyEncoded) +
                    (delivery == LinkDelivery::everyWindow ? u" every"_qs : u" this"_qs);
        // Returning true ends the round, so the link with a ref parameter never reaches the second
        // handler; the expected list has no editor entry for it.
        return QUrlQuery(link).hasQueryItem(u"ref"_qs);
    });
    router.addHandler([&](const QUrl& link, LinkDelivery) {
        seen << u"editor " + link.toString(QUrl::FullyEncoded);
        return link.scheme() == u"quorl";
    });

    // The spaces around the address are trimmed before parsing. A deepLink call is taken as sent
    // to every window, a menuLink call as meant for this one.
    router.onCall({u"deepLink"_qs, u"  https://quorl.app/?ref=abcd  "_qs});
    router.onCall({u"menuLink"_qs, u"quorl://new-window"_qs});
    // An argument of the wrong type is dropped without a trace, as are the two texts after it that
    // hold no link.
    router.onCall({u"menuLink"_qs, std::int64_t(3)});
    router.onCall({u"deepLink"_qs, u"not a link"_qs});
    router.onCall({u"deepLink"_qs, u""_qs});
    // The command line comes as one string here, so the quotes must keep the program path with its
    // space together. The link leaves in canonical form, with the slashes it was given without.
    router.onCall(
        {u"launchArgs"_qs, u"\"C:\\Program Files\\quorl.exe\" --link quorl:open-project"_qs});
    // As a list the arguments need no splitting, so the space in the path survives and is
    // percent-encoded in the link made from it.
    router.onCall({u"launchArgs"_qs, Value::list({u"--open"_qs, u"/srv/my site"_qs})});
    router.onCall({u"launchArgs"_qs, Value::list({u"--bogus"_qs})});
    router.onCall({u"other"_qs, u"quorl://new-window"_qs});
    EXPECT_EQ(seen, (QStringList{
                        u"ref https://quorl.app/?ref=abcd every"_qs,
                        u"ref quorl://new-window this"_qs,
                        u"editor quorl://new-window"_qs,
                        u"ref quorl://open-project this"_qs,
                        u"editor quorl://open-project"_qs,
                        u"ref quorl://open?path=%2Fsrv%2Fmy%20site this"_qs,
                        u"editor quorl://open?path=%2Fsrv%2Fmy%20site"_qs,
                    }));
}

// ---- The plug-in with fakes for the window

class EditorLinksTest : public ::testing::Test {
protected:
    // Only shop and blog are created; tests use the name gone for a folder that is not there. HOME
    // points into a temporary folder, so whatever is looked up through it stays away from the real
    // user's files.
    void SetUp() override
    {
        initializeAppLogger({false, {}});
        ASSERT_TRUE(QDir().mkpath(m_projects.filePath(u"shop"_qs)));
        ASSERT_TRUE(QDir().mkpath(m_projects.filePath(u"blog"_qs)));
        qputenv("HOME", m_home.path().toUtf8());
    }

    // Puts the fakes on the plug-in instance and returns it. Call it before any link or launch is
    // served, since the work may begin at once.
    QuorlEditorPlugin& window(std::shared_ptr<RecordingWindowManager> manager)
    {
        QuorlEditorPlugin& editor = QuorlEditorPlugin::instance();
        editor.windowManager = manager;
        // Notes the key and then makes a real claim in the test's own folder. So claims lists
        // every attempt, won or lost, and claims of other runs cannot interfere.
        editor.claimLink = [this](QString key, std::chrono::seconds lifetime) -> Task<bool> {
            claims << key;
            co_return claimEditorLink(key, lifetime, m_claims.path());
        };
        editor.nextFrame = []() -> Task<> { co_return; };
        // The answer is read when the question is put, so a test can change agree between two
        // links.
        editor.confirmLinkedProject = [this](QString path) -> Task<bool> {
            questions << path;
            co_return agree;
        };
        return editor;
    }

    // Runs the engine's work (and the file worker's answers) until `done`.
    template <class Predicate> void runUntil(Predicate done)
    {
        // The limit is in real time, as the fake clock does not move by itself. Running out of it
        // raises no failure here, so the caller has to check its condition afterwards.
        QDeadlineTimer deadline(10000);
        while (!done() && !deadline.hasExpired()) {
            m_clock->flush();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }
    // For tests that expect nothing to happen, and so have no condition to wait for: it always
    // spends the full 200 ms.
    void settle()
    {
        QDeadlineTimer deadline(200);
        while (!deadline.hasExpired()) {
            m_clock->flush();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }
    // What the tests started without waiting ends before the engine does.
    void TearDown() override { settle(); }
    QString project(const char16_t* name) const
    {
        return m_projects.filePath(QString::fromUtf16(name));
    }

    QTemporaryDir m_home;
    QTemporaryDir m_projects;
    QTemporaryDir m_claims;
    QStringList claims;
    QStringList questions;
    bool agree = true;
    // The order of these members matters: the clock exists before the engine that uses it, and the
    // scope goes first on destruction, while the engine is still there.
    std::shared_ptr<FakeClock> m_clock = std::make_shared<FakeClock>();
    EngineContext m_engine{{m_clock, {}}, nullptr, 7001};
    EngineContext::Scope m_scope{m_engine};
};

// Both links for every window ask for a claim and one wins; the menu links do not ask at all,
// which is why only two keys are noted.
TEST_F(EditorLinksTest, ALinkForEveryWindowIsClaimedAndAMenuLinkNever)
{
    auto manager = std::make_shared<RecordingWindowManager>(true);
    QuorlEditorPlugin& editor = window(manager);
    auto first = editor.takeEditorLink(NewWindow{}, LinkDelivery::everyWindow);
    auto again = editor.takeEditorLink(NewWindow{}, LinkDelivery::everyWindow);
    auto menu = editor.takeEditorLink(NewWindow{}, LinkDelivery::thisWindow);
    auto menuAgain = editor.takeEditorLink(NewWindow{}, LinkDelivery::thisWindow);
    settle();
    EXPECT_EQ(claims, (QStringList{u"quorl://new-window"_qs, u"quorl://new-window"_qs}));
    EXPECT_EQ(manager->calls.count(u"new window"_qs), 3) << "one claimed link and two menu links";
}

TEST_F(EditorLinksTest, AnOpenLinkOpensHereAfterThePersonAgreesAndIgnoresTheWindowsOwnFolder)
{
    // The window was started for blog but has not opened it yet. A link to that folder is dropped
    // without a question, since the window is on its way there already.
    auto manager = std::make_shared<RecordingWindowManager>(true, project(u"blog"));
    QuorlEditorPlugin& editor = window(manager);
    auto own = editor.takeEditorLink(OpenProject{project(u"blog"), true}, LinkDelivery::thisWindow);
    settle();
    EXPECT_TRUE(questions.isEmpty());

    auto taking =
        editor.takeEditorLink(OpenProject{project(u"shop"), true}, LinkDelivery::thisWindow);
    runUntil([&] { return editor.projectState().projectPath().value().has_value(); });
    EXPECT_EQ(questions, QStringList{project(u"shop")});
    EXPECT_EQ(editor.projectState().projectPath().value(), project(u"shop"));

    // Another project while one is open goes to a new window (after the question); the same one
    // only comes forward.
    auto other = editor.serveOpenProjectLink(project(u"blog"));
    // By now shop is the open project, so blog goes to a new window although this one was started
    // for it. The exact lists below also show that asking for shop again puts no question and
    // requests no window.
    auto same = editor.serveOpenProjectLink(project(u"shop"));
    settle();
    EXPECT_EQ(manager->calls, QStringList{u"window " + project(u"blog")});
    EXPECT_EQ(questions, (QStringList{project(u"shop"), project(u"blog")}));
    agree = false;
    // The refused link adds the third question and no window. With false as second argument no
    // question is put, so blog opens although agree is false, which brings the window calls to
    // two.
    auto refused = editor.serveOpenProjectLink(project(u"blog"));
    auto picked = editor.serveOpenProjectLink(project(u"blog"), false);
    settle();
    EXPECT_EQ(questions.size(), 3) << "a folder the person picked is not asked about";
    EXPECT_EQ(manager->calls.size(), 2);
}

TEST_F(EditorLinksTest, ARefusalOrAMissingFolderLeavesTheWindowAsItWas)
{
    auto manager = std::make_shared<RecordingWindowManager>(true);
    QuorlEditorPlugin& editor = window(manager);
    agree = false;
    std::optional<OpenProjectAnswer> refused;
    auto asking =
        editor.openProjectControl(project(u"shop"), true).then([&](OpenProjectAnswer answer) {
            refused = answer;
        });
    runUntil([&] { return refused.has_value(); });
    // The answer itself is tested first: if the wait ran out, it is empty and reading its error
    // would be undefined.
    ASSERT_TRUE(refused && refused->error);
    EXPECT_FALSE(editor.projectState().projectRoot());

    std::optional<OpenProjectAnswer> missing;
    // The folder is checked before the person is asked, so the list of questions still holds only
    // shop from the first half.
    auto opening =
        editor.openProjectControl(project(u"gone"), true).then([&](OpenProjectAnswer answer) {
            missing = answer;
        });
    runUntil([&] { return missing.has_value(); });
    ASSERT_TRUE(missing && missing->error);
    EXPECT_EQ(*missing->error, u"no project folder at " + project(u"gone"));
    EXPECT_EQ(questions, QStringList{project(u"shop")}) << "a missing folder asks nothing";
}

TEST_F(EditorLinksTest, AWindowStartedForAFolderAnotherWindowHoldsClosesItself)
{
    // Engine 7002 plays the other window; the fixture's own engine is 7001. The hold is not part
    // of the fixture, so the test has to release it, or a later test in this process could find
    // shop taken.
    WindowProjectHolders::hold(7002, project(u"shop"));
    auto manager = std::make_shared<RecordingWindowManager>(true, project(u"shop"));
    QuorlEditorPlugin& editor = window(manager);
    bool done = false;
    auto launching = editor.openLaunchProject().then([&] { done = true; });
    runUntil([&] { return done; });
    WindowProjectHolders::release(7002);
    EXPECT_EQ(manager->calls, QStringList{u"close"_qs});
    EXPECT_FALSE(editor.projectState().projectRoot());
}

TEST_F(EditorLinksTest, AWindowStartedForAMissingFolderSaysSoInItsNotifications)
{
    auto manager = std::make_shared<RecordingWindowManager>(true, project(u"gone"));
    QuorlEditorPlugin& editor = window(manager);
    bool done = false;
    auto launching = editor.openLaunchProject().then([&] { done = true; });
    runUntil([&] { return done; });
    EXPECT_FALSE(editor.projectState().projectRoot());
    // The size is asserted before the first entry is read, as an empty list has none.
    const std::vector<AppNotification> told = editor.notifications->items();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].title, u"The project did not open"_qs);
    EXPECT_EQ(told[0].body, u"No project folder at " + project(u"gone") + u'.');
    EXPECT_FALSE(told[0].read);

    // A link the person declined is not news to them.
    agree = false;
    // The refusal must leave the count at one, the entry from the failed launch above.
    auto refused = editor.serveOpenProjectLink(project(u"shop"));
    settle();
    EXPECT_EQ(questions, QStringList{project(u"shop")});
    EXPECT_EQ(editor.notifications->items().size(), 1u);
}

// Each round builds a second engine inside the fixture's scope, as a further window of the same
// process. Both make the same launch key, since it holds process and start time, so the second
// finds the claim taken and shows no picker.
TEST_F(EditorLinksTest, APickProjectLaunchCommandRunsInOneWindowOfTheProcess)
{
    int picked = 0;
    QStringList opened;
    for (EngineId id : {EngineId(7011), EngineId(7012)}) {
        EngineContext engine{{m_clock, {}}, nullptr, id};
        EngineContext::Scope scope(engine);
        initializeAppLogger({false, {}});
        QuorlEditorPlugin& editor = window(std::make_shared<RecordingWindowManager>(true));
        editor.launchCommand = PickProject{};
        editor.pickProjectFolder = [&]() -> Task<std::optional<QString>> {
            ++picked;
            co_return std::nullopt;
        };
        auto launching = editor.openLaunchProject();
        // The work has to end inside the round, because the engine is destroyed at the closing
        // brace.
        settle();
    }
    EXPECT_EQ(picked, 1);
    ASSERT_EQ(claims.size(), 2);
    EXPECT_EQ(claims[0], claims[1]);
    EXPECT_TRUE(claims[0].startsWith(u"launch:"));
}

} // namespace
} // namespace quorl
