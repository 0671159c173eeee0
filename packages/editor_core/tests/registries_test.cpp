/*
 * Checks the two registries kept in the user's folder, the project history and the home sessions,
 * and how that folder is found. Each registry is a JSON file that several windows may change, so a
 * change has to take in what others wrote and not just save its own memory. Several tests build
 * two objects on one file for this, or a fresh one to see what really reached the disk. The clock
 * is moved by hand, because entries are ordered by their times and session ids are made from the
 * time.
 */
#include "editor_core/home_session_store.h"
#include "editor_core/project_history.h"
#include "editor_core/user_folders.h"

#include "base/json.h"
#include "editor_core_test_support.h"
#include "fs/files.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>

namespace quorl {
namespace {

using editor_core_test::EngineTest;

// Keeps the history file and the sessions folder in one temporary folder per test, so tests share
// nothing on disk.
class RegistriesTest : public EngineTest {
protected:
    QString historyFile() const { return folder.filePath(QStringLiteral("projects.json")); }
    QString sessionsRoot() const { return folder.filePath(QStringLiteral("home")); }
    QString sessionsFile() const { return sessionsRoot() + QStringLiteral("/sessions.json"); }

    // A failed ASSERT in here leaves this helper but not the test that called it.
    void write(const QString& path, const QByteArray& bytes)
    {
        ASSERT_TRUE(writeFileAtomically(path, bytes).has_value());
    }

    // An unreadable file fails the test and gives an empty Value. Text that does not parse also
    // gives an empty Value, but without a failure of its own.
    Value readJson(const QString& path) const
    {
        const Result<QString> text = readTextFile(path);
        EXPECT_TRUE(text.has_value());
        return text ? decodeJson(*text).value_or(Value()) : Value();
    }

    QTemporaryDir folder;
};

// --- Project history

TEST_F(RegistriesTest, AChangeNeverWritesWithoutTheLock)
{
    ProjectHistory history({historyFile()});
    history.open(QStringLiteral("/work/a"));
    const QByteArray before = readFileBytes(historyFile()).value_or(QByteArray());
    // Another window holds the lock and keeps it past the wait.
    QLockFile other(historyFile() + QStringLiteral(".lock"));
    // A wait of 0 takes the lock now or not at all. The lock's name is the history file's with
    // ".lock" added, the same one ProjectHistory uses.
    ASSERT_TRUE(other.tryLock(0));
    history.open(QStringLiteral("/work/b"));
    EXPECT_EQ(readFileBytes(historyFile()).value_or(QByteArray()), before)
        << "the file is left to the window that holds the lock";
    EXPECT_EQ(history.paths(), (QStringList{QStringLiteral("/work/b"), QStringLiteral("/work/a")}))
        << "this window still shows its change";
    // The one failed save logs one line, which names the file so that a user can find what is
    // locked.
    ASSERT_EQ(loggedMessages().size(), 1);
    EXPECT_TRUE(loggedMessages()[0].startsWith(
        QStringLiteral("[ProjectHistory] Project history not saved: ") + historyFile() +
        QStringLiteral(" stayed locked")))
        << loggedMessages()[0].toStdString();
    // With the lock free the next change is saved without trouble, so the count of messages stays
    // at one.
    other.unlock();
    history.open(QStringLiteral("/work/c"));
    EXPECT_EQ(loggedMessages().size(), 1);
}

TEST_F(RegistriesTest, ALockThatNamesNoHolderIsStaleAtOnce)
{
    // A window killed while it made the lock leaves it empty (or cut short); the next change
    // takes it over instead of waiting for it to age.
    for (const QByteArray& left : {QByteArray(), QByteArray("12"), QByteArray("\xff\xfe\n")}) {
        SCOPED_TRACE(left.toStdString());
        QFile lock(historyFile() + QStringLiteral(".lock"));
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
        lock.write(left);
        // Closing flushes the bytes and lets go of the file, so the history meets a leftover lock
        // and not one still being written.
        lock.close();
        ProjectHistory history({historyFile()});
        // The hex form makes plain path text of any bytes: "12" gives /work/a3132, and the empty
        // lock gives just /work/a.
        history.open(QStringLiteral("/work/a") + QString::fromLatin1(left.toHex()));
        EXPECT_TRUE(readFileBytes(historyFile()).value_or(QByteArray()).contains("/work/a"));
        // No message means that the change did not give up on the lock as it does when a live
        // window holds it. The lock file is gone afterwards because the change released it.
        EXPECT_TRUE(loggedMessages().isEmpty()) << loggedMessages().join(u'\n').toStdString();
        EXPECT_FALSE(QFile::exists(historyFile() + QStringLiteral(".lock")));
    }
}

TEST_F(RegistriesTest, OpeningAgainMovesAProjectToTheFrontOnce)
{
    ProjectHistory history({historyFile()});
    history.open(QStringLiteral("/work/a"));
    // Without a step of the clock both projects would have the same time, and the order would not
    // show which was opened last.
    clock->advanceMillis(5);
    history.open(QStringLiteral("/work/b"));
    clock->advanceMillis(5);
    history.open(QStringLiteral("/work/a"));
    // An empty path is ignored: it adds no entry and does not disturb the order.
    history.open(QString());
    EXPECT_EQ(history.paths(), (QStringList{QStringLiteral("/work/a"), QStringLiteral("/work/b")}));
    EXPECT_EQ(history.entries()[0].openedAt, clock->wallClockMillis());

    const Result<QString> text = readTextFile(historyFile());
    ASSERT_TRUE(text.has_value());
    // Compares the whole text, so key order and the lack of white space are part of the format.
    // /work/a carries the time of its second opening, and /work/b was opened 5 ms before that.
    EXPECT_EQ(*text,
              QStringLiteral("{\"version\":1,\"projects\":[{\"path\":\"/work/a\",\"openedAt\":") +
                  QString::number(clock->wallClockMillis()) +
                  QStringLiteral("},{\"path\":\"/work/b\",\"openedAt\":") +
                  QString::number(clock->wallClockMillis() - 5) + QStringLiteral("}]}"));
}

TEST_F(RegistriesTest, ReadingSortsAndSkipsOnlyTheEntriesItCannotUse)
{
    write(historyFile(), R"({"projects": [
        {"path": "/old", "openedAt": 100},
        {"path": "/text-time", "openedAt": "yesterday"},
        {"path": "/new", "openedAt": 300},
        {"path": "", "openedAt": 400},
        {"openedAt": 500},
        "not an entry",
        {"path": "/far-future", "openedAt": 9000000000000000},
        {"path": "/double-time", "openedAt": 250.5},
        {"path": "/same-as-old", "openedAt": 100}]})");
    ProjectHistory history({historyFile()});
    history.load();
    // Entries with an empty or absent path, the bare string and the time far out of range are
    // dropped. A time that is text or a fraction costs just the time: such an entry stays and
    // sorts last. Equal times keep the order of the file, so /old comes before /same-as-old.
    EXPECT_EQ(
        history.paths(),
        (QStringList{QStringLiteral("/new"), QStringLiteral("/old"), QStringLiteral("/same-as-old"),
                     QStringLiteral("/text-time"), QStringLiteral("/double-time")}));
}

TEST_F(RegistriesTest, AnUnreadableHistoryIsEmptyAndTheNextChangeRepairsIt)
{
    // Three ways to be unusable: no JSON at all, an array at the top, and a "projects" that is an
    // object instead of a list.
    for (const QByteArray& bad :
         {QByteArray("not json"), QByteArray("[1]"), QByteArray(R"({"projects": {}})")}) {
        SCOPED_TRACE(bad.toStdString());
        write(historyFile(), bad);
        ProjectHistory history({historyFile()});
        EXPECT_TRUE(history.load().empty());
        history.open(QStringLiteral("/work/a"));
        // A new object has nothing in memory, so the one entry it finds must come from the
        // repaired file.
        EXPECT_EQ(ProjectHistory({historyFile()}).load().size(), 1u);
    }
}

TEST_F(RegistriesTest, TwoWindowsWritingTheHistoryKeepEachOthersProjects)
{
    ProjectHistory first({historyFile()});
    ProjectHistory second({historyFile()});
    // Both windows start from the same empty history, so whatever one later knows of the other has
    // come through the file.
    first.load();
    second.load();
    first.open(QStringLiteral("/work/a"));
    clock->advanceMillis(1);
    second.open(QStringLiteral("/work/b"));
    clock->advanceMillis(1);
    first.open(QStringLiteral("/work/c"));
    // The second window has never been told of /work/c, yet its list has it afterwards: a change
    // starts from the entries on disk, then applies itself.
    second.forget(QStringLiteral("/work/a"));

    const QStringList expected{QStringLiteral("/work/c"), QStringLiteral("/work/b")};
    EXPECT_EQ(second.paths(), expected);
    EXPECT_EQ(ProjectHistory({historyFile()}).load().size(), 2u);
    // The first window still holds /work/a in memory from its own last change and learns that it
    // was forgotten when it loads again.
    EXPECT_EQ(first.load().size(), 2u);
    EXPECT_EQ(first.paths(), expected);
}

TEST_F(RegistriesTest, ListenersHearEveryChange)
{
    ProjectHistory history({historyFile()});
    int heard = 0;
    // The subscription is kept in a local for as long as the changes below should be heard.
    Subscription listening = history.addListener([&] { ++heard; });
    history.open(QStringLiteral("/work/a"));
    // Forgetting an unknown path still tells the listeners, which is why two calls are expected.
    history.forget(QStringLiteral("/work/unknown"));
    EXPECT_EQ(heard, 2);
}

TEST(UserFolders, FallBackFromHomeToTheProfileToTheCurrentFolder)
{
    const QByteArray home = qgetenv("HOME");
    const QByteArray profile = qgetenv("USERPROFILE");
    // With both variables unset the folder falls back to one under the current folder. They are
    // then set from the weakest to the strongest, so USERPROFILE is still there when HOME wins
    // over it.
    qunsetenv("HOME");
    qunsetenv("USERPROFILE");
    EXPECT_EQ(userQuorlFolder(), QDir(QStringLiteral(".")).filePath(QStringLiteral(".quorl")));
    qputenv("USERPROFILE", "/profiles/me");
    EXPECT_EQ(userQuorlFolder(), QStringLiteral("/profiles/me/.quorl"));
    qputenv("HOME", "/home/me");
    EXPECT_EQ(userQuorlFolder(), QStringLiteral("/home/me/.quorl"));
    qputenv("HOME", home);
    // qgetenv gives a null array for a variable that is not set. Putting that back as a value
    // would leave it set but empty, so it is unset instead.
    if (profile.isNull())
        qunsetenv("USERPROFILE");
    else
        qputenv("USERPROFILE", profile);
}

// --- Home sessions

TEST_F(RegistriesTest, ASessionTakesOverTheDraftFolderAndGetsAnIdOfItsTime)
{
    HomeSessionStore store({sessionsRoot()});
    // The draft folder is filled before there is a session, as when files are prepared while the
    // prompt is still being written.
    ASSERT_TRUE(QDir().mkpath(store.draftDir()));
    write(store.draftDir() + QStringLiteral("/brief.md"), "prepared");

    const QString id = store.create(QStringLiteral("claude"), QStringLiteral("Build a shop"));
    // The id is "h_" and the wall clock in milliseconds times 1000, in base 36. A clock at 1 ms
    // would give 1000, which is "rs", so "h_rs".
    EXPECT_EQ(id, QStringLiteral("h_") + QString::number(clock->wallClockMillis() * 1000, 36));
    EXPECT_TRUE(QFile::exists(store.dirOf(id) + QStringLiteral("/brief.md")));
    EXPECT_FALSE(QFile::exists(store.draftDir()));

    // A second session in the same tick gets its own id and folder.
    const QString next = store.create(QStringLiteral("claude"), QStringLiteral("Another"));
    EXPECT_NE(next, id);
    // The first session has used up the draft folder, so this one gets a new folder of its own.
    EXPECT_TRUE(QFileInfo(store.dirOf(next)).isDir());
    EXPECT_TRUE(HomeSessionStore::isSessionId(next));

    const std::optional<HomeSessionEntry> entry = store.entry(id);
    ASSERT_TRUE(entry.has_value());
    // A new session starts as "planning", and while it has no project its working folder is its
    // own session folder.
    EXPECT_EQ(entry->state, QStringLiteral("planning"));
    EXPECT_EQ(entry->backendId, QStringLiteral("claude"));
    EXPECT_EQ(store.workingDirOf(id), store.dirOf(id));
}

TEST_F(RegistriesTest, SessionChangesFollowTheirRules)
{
    HomeSessionStore store({sessionsRoot()});
    const QString withProject = store.create(QStringLiteral("claude"), QStringLiteral("A"));
    clock->advanceMillis(1);
    const QString scratch = store.create(QStringLiteral("deepseek"), QStringLiteral("B"));
    clock->advanceMillis(1);

    // Attaching a project updates the session's time, so it passes the newer one in the order. It
    // also sets the state to "created" and makes the project the working folder.
    store.attachProject(withProject, QStringLiteral("/work/shop"));
    EXPECT_EQ(store.entries().front().id, withProject) << "newest first";
    EXPECT_EQ(store.entry(withProject)->state, QStringLiteral("created"));
    EXPECT_EQ(store.workingDirOf(withProject), QStringLiteral("/work/shop"));

    clock->advanceMillis(1);
    // A touch moves a "planning" session on to "waiting" but leaves "created" as it is, so a
    // session with a project does not fall back.
    store.touch(withProject);
    clock->advanceMillis(1);
    store.touch(scratch);
    EXPECT_EQ(store.entry(withProject)->state, QStringLiteral("created"));
    EXPECT_EQ(store.entry(scratch)->state, QStringLiteral("waiting"));
    EXPECT_EQ(store.entries().front().id, scratch);

    // Changes to an unknown id must neither add an entry nor alter one. Both sides are decoded and
    // encoded again, so the comparison is about content, not layout.
    const Value before = readJson(sessionsFile());
    store.touch(QStringLiteral("h_unknown"));
    store.noteReply(QStringLiteral("h_unknown"), QStringLiteral("hello"));
    store.attachProject(QStringLiteral("h_unknown"), QStringLiteral("/x"));
    EXPECT_EQ(encodeJson(readJson(sessionsFile())).value(), encodeJson(before).value());
}

TEST_F(RegistriesTest, ReplyNotesAreOneLineOfAtMostTwoHundredUnits)
{
    const QString twoHundred(200, u'a');
    // 198 letters, a space and 51 letters make 250 units. Cutting at 199 leaves the space at the
    // end, which is trimmed before the ellipsis is added.
    const QString long250 = QString(198, u'a') + QStringLiteral(" ") + QString(51, u'b');
    struct Case {
        const char* name;
        QString reply;
        std::optional<QString> note;
    };
    // Lengths count UTF-16 units. A text of 200 stays whole, while a longer one keeps at most 199
    // so that the ellipsis fits. An emoji takes two units, so after 198 letters the cut at 199
    // would split the first one, and its half is dropped too. Fenced code goes with its content,
    // but inline code keeps its words. Nothing left means no note, not an empty one.
    const Case cases[] = {
        {"white space collapses", QStringLiteral("  Done:\n\tthe  page\r\nis ready  "),
         QStringLiteral("Done: the page is ready")},
        {"blank", QStringLiteral(" \n\t "), std::nullopt},
        {"Markdown marks and code go",
         QStringLiteral(
             "Here is a page for **A recipe site**:\n\n```quorl\nColumn\n  Text 'Hi'\n```\n"
             "I read it with `quorl_check`."),
         QStringLiteral("Here is a page for A recipe site: I read it with quorl_check.")},
        {"only code", QStringLiteral("```quorl\nText 'x'\n```"), std::nullopt},
        {"exactly 200", twoHundred, twoHundred},
        {"250 cut to 199", QString(250, u'x'), QString(199, u'x') + QChar(0x2026)},
        {"a cut that ends in white space", long250, QString(198, u'a') + QChar(0x2026)},
        {"a cut through a surrogate pair", QString(198, u'a') + QStringLiteral("😀😀"),
         QString(198, u'a') + QChar(0x2026)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HomeSessionStore::replyNote(c.reply), c.note);
    }

    HomeSessionStore store({sessionsRoot()});
    const QString id = store.create(QStringLiteral("claude"), QStringLiteral("A"));
    store.noteReply(id, QString(250, u'x'));
    // 199 letters and the ellipsis make 200.
    EXPECT_EQ(store.entry(id)->lastReply->size(), 200);
    // A blank reply gives no note, so the last useful one stays.
    store.noteReply(id, QStringLiteral("   "));
    EXPECT_EQ(store.entry(id)->lastReply->size(), 200);
}

TEST_F(RegistriesTest, SessionEntriesReadWithDefaultsAndSkipWhatTheStoreNeverMade)
{
    // The unusable ids would sort first by their time of 1000, so a store that let them in would
    // show it at once.
    write(sessionsFile(), R"({"version": 1, "sessions": [
        {"id": "h_a1", "createdAt": 500},
        {"id": "h_b2", "prompt": "Shop", "createdAt": 100, "updatedAt": 900, "state": "odd",
         "title": "T", "projectPath": "/work/shop", "backendId": "claude", "lastReply": "ok"},
        {"id": "h_c3", "createdAt": 1.5, "prompt": 7},
        {"id": "../../escape", "createdAt": 1000},
        {"id": "", "createdAt": 1000},
        {"id": "h_d4", "updatedAt": -9000000000000000},
        {"prompt": "no id"}]})");
    HomeSessionStore store({sessionsRoot()});
    store.load();
    // The three kept entries sort by update time: 900, then 500 taken from the creation time, then
    // 0. The entry with an update time far out of range is dropped whole, unlike h_c3, whose
    // fraction and numeric prompt just fall back to 0 and an empty text.
    ASSERT_EQ(store.entries().size(), 3u);
    EXPECT_EQ(store.entries()[0].id, QStringLiteral("h_b2"));
    // A state the store does not know is kept as it stands, and the touch below does not change it
    // either.
    EXPECT_EQ(store.entries()[0].state, QStringLiteral("odd"));
    EXPECT_EQ(store.entries()[0].title, QStringLiteral("T"));
    EXPECT_EQ(store.entries()[1].id, QStringLiteral("h_a1"));
    EXPECT_EQ(store.entries()[1].updatedAt, 500) << "sorted by its creation time";
    EXPECT_EQ(store.entries()[1].state, QStringLiteral("planning"));
    EXPECT_EQ(store.entries()[2].id, QStringLiteral("h_c3"));
    EXPECT_EQ(store.entries()[2].prompt, QString());
    EXPECT_EQ(store.entries()[2].createdAt, 0);

    // Written back with the keys in their order, optional ones only when present.
    store.touch(QStringLiteral("h_b2"));
    const Result<QString> text = readTextFile(sessionsFile());
    ASSERT_TRUE(text.has_value());
    EXPECT_TRUE(text->contains(QStringLiteral(
        R"({"id":"h_a1","prompt":"","createdAt":500,"updatedAt":500,"state":"planning"})")));
    EXPECT_TRUE(
        text->contains(QStringLiteral(R"("state":"odd","title":"T","projectPath":)"
                                      R"("/work/shop","backendId":"claude","lastReply":"ok"})")));
}

TEST_F(RegistriesTest, TwoWindowsKeepEachOthersSessions)
{
    HomeSessionStore first({sessionsRoot()});
    HomeSessionStore second({sessionsRoot()});
    const QString a = first.create(QStringLiteral("claude"), QStringLiteral("A"));
    clock->advanceMillis(1);
    const QString b = second.create(QStringLiteral("claude"), QStringLiteral("B"));
    // The first window has not seen B when it notes the reply. Its change takes B in from the
    // file, so the save does not erase the other window's session.
    first.noteReply(a, QStringLiteral("working"));
    EXPECT_EQ(first.entries().size(), 2u);
    EXPECT_TRUE(first.entry(b).has_value());
    EXPECT_EQ(HomeSessionStore({sessionsRoot()}).load().size(), 2u);
}

TEST_F(RegistriesTest, DeletingASessionRemovesItsFolderButNeverFollowsLinks)
{
    HomeSessionStore store({sessionsRoot()});
    QTemporaryDir outside;
    write(outside.filePath(QStringLiteral("keep.txt")), "precious");

    const QString plain = store.create(QStringLiteral("claude"), QStringLiteral("A"));
    write(store.dirOf(plain) + QStringLiteral("/work/notes.md"), "x");
    // A link inside the session folder: deleting the folder must remove the link and not walk into
    // its target.
    ASSERT_TRUE(QFile::link(outside.path(), store.dirOf(plain) + QStringLiteral("/linked")));
    clock->advanceMillis(1);
    const QString linked = store.create(QStringLiteral("claude"), QStringLiteral("B"));
    // The harder case puts a link in place of the session folder itself, so the path to delete
    // leads outside from the start.
    ASSERT_TRUE(QDir(store.dirOf(linked)).removeRecursively());
    ASSERT_TRUE(QFile::link(outside.path(), store.dirOf(linked)));

    // The result names the folder that belonged to the session. Making a path absolute needs no
    // existing file, so the expected value can still be built after the deletion.
    EXPECT_EQ(store.remove(plain), QFileInfo(store.dirOf(plain)).absoluteFilePath());
    EXPECT_FALSE(QFileInfo::exists(store.dirOf(plain)));
    // For a linked folder the result is the target with links resolved, although just the link is
    // removed. canonicalFilePath needs the target to exist, which already relies on it being left
    // alone.
    EXPECT_EQ(store.remove(linked), QFileInfo(outside.path()).canonicalFilePath());
    EXPECT_FALSE(QFileInfo(store.dirOf(linked)).isSymLink());
    EXPECT_TRUE(QFile::exists(outside.filePath(QStringLiteral("keep.txt"))));
    EXPECT_TRUE(store.entries().empty());
}

TEST_F(RegistriesTest, DeletingASessionWithoutAFolderStillDropsItsEntry)
{
    HomeSessionStore store({sessionsRoot()});
    const QString id = store.create(QStringLiteral("claude"), QStringLiteral("A"));
    // Removes the folder alone, so the later remove() finds an entry without one.
    store.releaseDir(id);
    EXPECT_FALSE(QFileInfo::exists(store.dirOf(id)));
    EXPECT_TRUE(store.entry(id).has_value()) << "releaseDir keeps the entry";
    // No value tells that there was no folder to delete. The entry goes all the same.
    EXPECT_EQ(store.remove(id), std::nullopt);
    EXPECT_FALSE(store.entry(id).has_value());

    // Ids that are not the store's never reach a folder.
    ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("victim"))));
    // Joined to the sessions folder, "../victim" would lead to the folder just made beside it. An
    // id of the wrong form is turned down before a path is built from it, in remove() and in
    // releaseDir().
    EXPECT_EQ(store.remove(QStringLiteral("../victim")), std::nullopt);
    store.releaseDir(QStringLiteral("../victim"));
    store.releaseDir(QStringLiteral("_draft"));
    EXPECT_TRUE(QFileInfo(folder.filePath(QStringLiteral("victim"))).isDir());
}

} // namespace
} // namespace quorl
