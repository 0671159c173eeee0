/*
 * Exercises an on-disk store of content revisions, checking both the state it reports and the
 * folders and files it leaves behind. A revision is staged with begin or extend, filled with files
 * and a manifest, and becomes current through commit, which moves the old current to previous and
 * prunes what is older. Counted starts can roll the store back to the previous revision, and other
 * calls empty it or reject what it held. The tests run in temporary directories with a clock they
 * set themselves, so time rules and written timestamps are repeatable.
 */
#include "shell/revision_store.h"

#include "shell/content_crypto.h"

#include "base/value_map.h"
#include "fs/files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

namespace quorl {
namespace {

const ContentTime kStoreNow = *parseContentTime(u"2026-05-01T12:00:00Z");

class RevisionStoreTest : public ::testing::Test {
protected:
    // Opens the store over the fixture's directory; repeated calls give separate objects over the
    // same files. The clock reads m_now at the time of each call, so changing m_now also moves the
    // time of a store that is already open. It captures the fixture, which must outlive the store.
    RevisionStore openStore()
    {
        return *RevisionStore::open(QStringLiteral("editor"), m_support.path(),
                                    {[this] { return m_now; }});
    }

    // Stages and commits a revision of the given files.
    RevisionRef install(RevisionStore& store, const QString& id, std::int64_t revision,
                        const QHash<QString, QByteArray>& files)
    {
        auto staging = store.begin(id);
        EXPECT_TRUE(staging);
        for (auto it = files.begin(); it != files.end(); ++it)
            EXPECT_TRUE(staging->write(it.key(), it.value()));
        // The manifest is joined by hand, giving {"revisionId":"A"} for id A. The id is not
        // escaped, so it must hold no quotes or backslashes.
        EXPECT_TRUE(staging->writeManifest(QByteArray(R"({"revisionId":")") + id.toUtf8() + "\"}"));
        auto ref = staging->commit(revision, {QStringLiteral("full")});
        EXPECT_TRUE(ref);
        return *ref;
    }

    // Hidden entries are included because a staging folder has a name such as .C.part. Sorting by
    // name makes the list comparable.
    QStringList revisionFolders(const RevisionStore& store) const
    {
        return QDir(store.root() + QStringLiteral("/revisions"))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    QTemporaryDir m_support;
    ContentTime m_now = kStoreNow;
};

TEST_F(RevisionStoreTest, CommitsMoveCurrentToPreviousAndPruneTheRest)
{
    RevisionStore store = openStore();
    // A store with nothing installed loads as the default state, not as an error.
    EXPECT_EQ(store.load(), RevisionStoreState());
    install(store, QStringLiteral("A"), 1, {{QStringLiteral("quorl/main.quorl"), "a"}});
    install(store, QStringLiteral("B"), 2, {{QStringLiteral("quorl/main.quorl"), "b"}});
    RevisionStoreState state = store.load();
    EXPECT_EQ(state.current->revisionId, u"B");
    EXPECT_EQ(state.previous->revisionId, u"A");
    // Reading has two layers: the outer Result fails for a refused path, while the inner optional
    // is empty when the file does not exist.
    EXPECT_EQ(*store.read(QStringLiteral("quorl/main.quorl")), std::optional<QByteArray>("b"));
    EXPECT_EQ(store.manifest()->toMap()->value(QStringLiteral("revisionId")),
              Value(QStringLiteral("B")));

    // With C current and B previous, A drops out of the state and its folder is deleted.
    install(store, QStringLiteral("C"), 3, {});
    state = store.load();
    EXPECT_EQ(state.current->revisionId, u"C");
    EXPECT_EQ(state.previous->revisionId, u"B");
    EXPECT_EQ(revisionFolders(store), (QStringList{QStringLiteral("B"), QStringLiteral("C")}));
    // C was committed without files, and the read does not fall back to B, which still has this
    // one.
    EXPECT_EQ(*store.read(QStringLiteral("quorl/main.quorl")), std::optional<QByteArray>());
}

TEST_F(RevisionStoreTest, ExtendingKeepsThePreviousRevisionAndRewritesTheFolderWhole)
{
    RevisionStore store = openStore();
    install(store, QStringLiteral("A"), 1, {});
    install(store, QStringLiteral("B"), 2, {{QStringLiteral("one.txt"), "1"}});
    // Staging starts from what B already holds, so one.txt and the manifest are still there after
    // the commit although neither is written again.
    auto staging = store.extend(QStringLiteral("B"));
    ASSERT_TRUE(staging);
    ASSERT_TRUE(staging->write(QStringLiteral("img/two.png"), "2"));
    // One second in microseconds, so that the download time shows the second commit and not the
    // first.
    m_now.microsSinceEpoch += 1000000;
    ASSERT_TRUE(staging->commit(2, {QStringLiteral("full")}));
    const RevisionStoreState state = store.load();
    EXPECT_EQ(state.current->revisionId, u"B");
    EXPECT_EQ(state.current->downloadedAt, m_now);
    // Committing B over itself must not push B into previous, or the way back to A would be lost.
    EXPECT_EQ(state.previous->revisionId, u"A");
    EXPECT_EQ(*store.read(QStringLiteral("one.txt")), std::optional<QByteArray>("1"));
    EXPECT_EQ(*store.read(QStringLiteral("img/two.png")), std::optional<QByteArray>("2"));
    EXPECT_TRUE(store.manifest());
}

TEST_F(RevisionStoreTest, HeldFilesAreCopiedOnlyWhenTheirHashMatches)
{
    RevisionStore store = openStore();
    install(store, QStringLiteral("A"), 1, {{QStringLiteral("a.txt"), "from A"}});
    install(store, QStringLiteral("B"), 2, {{QStringLiteral("b.txt"), "from B"}});
    auto staging = store.begin(QStringLiteral("C"));
    // True means a file with this path and hash was found in a stored revision and copied to the
    // staging folder. A is the previous revision here and B the current one, so both are searched.
    EXPECT_TRUE(*staging->held(QStringLiteral("a.txt"), sha256Of("from A")));
    EXPECT_TRUE(*staging->held(QStringLiteral("b.txt"), sha256Of("from B")));
    // A wrong hash or a missing file is a successful answer of false, so the caller can get the
    // file elsewhere; a path that leaves the folder is a failed Result.
    EXPECT_FALSE(*staging->held(QStringLiteral("b.txt"), sha256Of("other")));
    EXPECT_FALSE(*staging->held(QStringLiteral("missing.txt"), sha256Of("from B")));
    EXPECT_FALSE(staging->held(QStringLiteral("../B/b.txt"), sha256Of("from B")));
    ASSERT_TRUE(staging->commit(3, {}));
    // The commit of C pruned A, so this content can only come from the copy.
    EXPECT_EQ(*store.read(QStringLiteral("a.txt")), std::optional<QByteArray>("from A"));
}

TEST_F(RevisionStoreTest, ManifestPathsStayInsideTheirRevisionFolder)
{
    RevisionStore store = openStore();
    install(store, QStringLiteral("A"), 1, {{QStringLiteral("x/y.txt"), "y"}});
    auto staging = store.begin(QStringLiteral("B"));
    struct Case {
        const char16_t* path;
        bool allowed;
    };
    const Case cases[] = {
        {u"a/b.txt", true},      {u"../b.txt", false}, {u"a/../../b.txt", false},
        {u"/etc/passwd", false}, {u"a\\b.txt", false}, {u"", false},
        {u"..", false},          {u".", false},
    };
    // Writing and reading have to agree on which paths they take. For a/b.txt the read succeeds
    // with an empty optional, since the file is only staged in B while A is current.
    for (const Case& c : cases) {
        const QString path = QString::fromUtf16(c.path);
        auto written = staging->write(path, "z");
        EXPECT_EQ(bool(written), c.allowed) << path.toStdString();
        if (!written) {
            EXPECT_EQ(written.error().message, u"leaves the revision directory");
            EXPECT_EQ(written.error().data, Value(QStringLiteral("path")));
        }
        EXPECT_EQ(bool(store.read(path)), c.allowed) << path.toStdString();
    }
    // Staging folders lie directly under revisions, so this is where ../b.txt would have landed.
    EXPECT_FALSE(QFile::exists(store.root() + QStringLiteral("/revisions/b.txt")));
    // Reads clean what they are asked for.
    EXPECT_EQ(*store.read(QStringLiteral("x/./y.txt")), std::optional<QByteArray>("y"));
    // A link inside a stored revision that points out of it reads nothing.
    ASSERT_TRUE(QFile::link(m_support.path(),
                            store.revisionDir(QStringLiteral("A")) + QStringLiteral("/out")));
    // The outer Result has to fail here; a file that is merely missing would give a success with
    // an empty optional.
    EXPECT_FALSE(store.read(QStringLiteral("out/apps")));
}

TEST_F(RevisionStoreTest, AFileIsInstalledOnlyUnderItsPlainName)
{
    // An alias would be installed under a name that no read of the manifest's path finds.
    RevisionStore store = openStore();
    auto staging = store.begin(QStringLiteral("A"));
    ASSERT_TRUE(staging);
    for (const char16_t* alias : {u"./x", u"x//y", u"x/", u"a/./b", u"a/../b", u"a/b/.", u"/x"}) {
        const QString path = QString::fromUtf16(alias);
        const auto written = staging->write(path, "z");
        ASSERT_FALSE(written) << path.toStdString();
        EXPECT_EQ(written.error().data, Value(QStringLiteral("path")));
    }
    ASSERT_TRUE(staging->write(QStringLiteral("a/b"), "z"));
    // The refused writes left nothing visible behind: the one entry is the folder made for a/b.
    EXPECT_EQ(QDir(staging->folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("a")});
}

TEST_F(RevisionStoreTest, ALinkAtTheStoresOwnEntriesDamagesItAndNothingIsWrittenThroughIt)
{
    struct Case {
        const char* entry;
        bool folder;
    };
    // Each round uses fresh directories, because the link put in place damages the store for good.
    for (const Case c :
         {Case{"revisions", true}, Case{"state.json", false}, Case{"state.lock", false}}) {
        SCOPED_TRACE(c.entry);
        QTemporaryDir support;
        QTemporaryDir outside;
        ASSERT_TRUE(support.isValid() && outside.isValid());
        RevisionStore store = *RevisionStore::open(QStringLiteral("editor"), support.path(),
                                                   {[this] { return m_now; }});
        // Installing first creates the entries, so that the real one can be removed and a link put
        // in its place.
        install(store, QStringLiteral("A"), 1, {{QStringLiteral("x.txt"), "a"}});
        const QString entry = store.root() + u'/' + QLatin1String(c.entry);
        const QString target = outside.filePath(QStringLiteral("target"));
        // The target is of the same kind as the entry it replaces, so the store has to notice the
        // link itself and not a wrong file type.
        if (c.folder) {
            ASSERT_TRUE(QDir().mkpath(target + QStringLiteral("/keep")));
            ASSERT_TRUE(QDir(entry).removeRecursively());
        } else {
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("{}");
            file.close();
            ASSERT_TRUE(QFile::remove(entry));
        }
        ASSERT_TRUE(QFile::link(target, entry));

        EXPECT_EQ(store.damage(), entry);
        // load has no way to report an error, so a damaged store looks empty; damage names the
        // entry at fault.
        EXPECT_EQ(store.load(), RevisionStoreState());
        // The three calls run while the list is built, before the first check. Each has to be
        // refused, since a state change would write through the link.
        for (const Result<void>& changed :
             {store.noteStart(), store.escapeToSeed(), store.discardForeign()}) {
            ASSERT_FALSE(changed);
            EXPECT_EQ(changed.error().kind, u"content.damaged");
        }
        EXPECT_FALSE(store.begin(QStringLiteral("B")));
        EXPECT_FALSE(store.read(QStringLiteral("x.txt")));
        // What the link leads to is as it was.
        if (c.folder) {
            EXPECT_EQ(
                QDir(target).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                QStringList{QStringLiteral("keep")});
        } else {
            // A target that was deleted reads as an empty array and fails this check too.
            EXPECT_EQ(readFileBytes(target).value_or(QByteArray()), QByteArray("{}"));
        }
    }
}

TEST_F(RevisionStoreTest, IdsThatCannotNameAFolderAreRefused)
{
    EXPECT_FALSE(RevisionStore::open(QStringLiteral("../x"), m_support.path()));
    EXPECT_FALSE(RevisionStore::open(QStringLiteral(".hidden"), m_support.path()));
    RevisionStore store = openStore();
    // Refused are an empty id, a leading dot, a separator, a space and a letter outside ASCII;
    // dots, dashes and underscores inside an id are fine, as the last check shows.
    for (const char16_t* id : {u"", u".A", u"a/b", u"..", u"a b", u"é"})
        EXPECT_FALSE(store.begin(QString::fromUtf16(id))) << QString::fromUtf16(id).toStdString();
    EXPECT_FALSE(store.begin(QString(129, u'a')));
    EXPECT_TRUE(store.begin(QStringLiteral("rev-1.2_x")));
}

TEST_F(RevisionStoreTest, AcceptanceOfRejectedOlderAndReissuedRevisions)
{
    RevisionStore store = openStore();
    // Negative minutes lie in the future: minutesAgo(29) is 11:31 and minutesAgo(-29) is 12:29.
    const auto minutesAgo = [](int minutes) {
        return ContentTime{kStoreNow.microsSinceEpoch - std::int64_t(minutes) * 60 * 1000000};
    };
    // With no current revision there is nothing to compare with, so even a ten hour old one is
    // accepted.
    EXPECT_TRUE(store.accepts(minutesAgo(600), 1, QStringLiteral("A")));
    install(store, QStringLiteral("A"), 5, {});
    // A number above the installed 5 is accepted whatever its age.
    EXPECT_TRUE(store.accepts(minutesAgo(600), 6, QStringLiteral("B")));
    // A number of 5 or lower depends on the time, with a limit between 29 and 31 minutes around
    // 12:00: 11:31 and 12:29 pass, 11:29 and 12:31 do not.
    EXPECT_TRUE(store.accepts(minutesAgo(29), 5, QStringLiteral("B")));
    EXPECT_FALSE(store.accepts(minutesAgo(31), 5, QStringLiteral("B")));
    EXPECT_TRUE(store.accepts(minutesAgo(-29), 4, QStringLiteral("B")));
    EXPECT_FALSE(store.accepts(minutesAgo(-31), 4, QStringLiteral("B")));
    ASSERT_TRUE(store.escapeToSeed());
    // Leaving A rejected it, and a rejected id stays refused even with a higher number and a
    // current time.
    EXPECT_FALSE(store.accepts(minutesAgo(0), 99, QStringLiteral("A")));
}

TEST_F(RevisionStoreTest, TwoFailedStartsRollBackAndRejectTheFailedRevision)
{
    RevisionStore store = openStore();
    install(store, QStringLiteral("A"), 1, {});
    install(store, QStringLiteral("B"), 2, {});
    ASSERT_TRUE(store.noteStart());
    // The call succeeds and answers false: one start without success is not enough. The second one
    // below reaches the limit.
    EXPECT_FALSE(*store.rollBackIfUnhealthy());
    ASSERT_TRUE(store.noteStart());
    EXPECT_TRUE(*store.rollBackIfUnhealthy());
    RevisionStoreState state = store.load();
    EXPECT_EQ(state.current->revisionId, u"A");
    // B is rejected and not kept as previous, so a later rollback cannot return to it.
    EXPECT_FALSE(state.previous);
    EXPECT_EQ(state.rejected, QStringList{QStringLiteral("B")});
    EXPECT_EQ(state.startsWithoutSuccess, 0);
    EXPECT_EQ(revisionFolders(store), QStringList{QStringLiteral("A")});

    // Without a previous revision nothing rolls back; the counter keeps growing.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(store.noteStart());
        EXPECT_FALSE(*store.rollBackIfUnhealthy());
    }
    // The count passes the two that caused the rollback above, since there is no revision to go
    // back to.
    EXPECT_EQ(store.load().startsWithoutSuccess, 3);
    ASSERT_TRUE(store.noteHealthy());
    EXPECT_EQ(store.load().startsWithoutSuccess, 0);
}

TEST_F(RevisionStoreTest, SafeModeAndForeignContentEmptyTheStore)
{
    RevisionStore store = openStore();
    install(store, QStringLiteral("A"), 1, {});
    install(store, QStringLiteral("B"), 2, {});
    // The staging object is gone at the end of this statement, but its folder .C.part stays on
    // disk.
    ASSERT_TRUE(store.begin(QStringLiteral("C")));
    ASSERT_TRUE(store.escapeToSeed());
    RevisionStoreState state = store.load();
    EXPECT_FALSE(state.current);
    // Both stored revisions are rejected, the previous one listed before the current one.
    EXPECT_EQ(state.rejected, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    // A leftover staging folder survives pruning.
    EXPECT_EQ(revisionFolders(store), QStringList{QStringLiteral(".C.part")});

    install(store, QStringLiteral("D"), 3, {});
    ASSERT_TRUE(store.discardForeign());
    // Discarding foreign content also clears the rejected ids, which escapeToSeed keeps and adds
    // to.
    EXPECT_EQ(store.load(), RevisionStoreState());
}

TEST_F(RevisionStoreTest, StateFileFormatAndDamagedFiles)
{
    RevisionStore store = openStore();
    install(store, QStringLiteral("A"), 1, {});
    ASSERT_TRUE(store.noteStart());
    const auto text = readFileBytes(store.root() + QStringLiteral("/state.json"));
    ASSERT_TRUE(text);
    // The bytes are compared exactly, so key order and the lack of spaces are part of the format.
    // A missing previous revision is left out, while an empty rejected list is written.
    EXPECT_EQ(
        *text,
        QByteArray(
            R"({"current":{"revisionId":"A","revision":1,"slices":["full"],"downloadedAt":")") +
            localIsoTime(kStoreNow).toUtf8() + R"("},"rejected":[],"startsWithoutSuccess":1})");
    EXPECT_EQ(RevisionStoreState::fromJsonText(*text), store.load());

    struct Case {
        const char* text;
        bool hasCurrent;
    };
    // Damaged text never makes loading fail. An empty id, cut-off JSON, an empty file or a value
    // of the wrong type gives no current revision, while an unreadable date costs only the date.
    const Case cases[] = {
        {R"({"current":{"revisionId":""},"startsWithoutSuccess":2})", false},
        {R"({"current":{"revisionId":"A","downloadedAt":"soon"}})", true},
        {R"({"current":{"revisionId":"A","revis)", false},
        {"", false},
        {R"({"current":"A","rejected":"B"})", false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(writeFileAtomically(store.root() + QStringLiteral("/state.json"), c.text));
        const RevisionStoreState state = store.load();
        EXPECT_EQ(state.current.has_value(), c.hasCurrent) << c.text;
        if (state.current) {
            EXPECT_FALSE(state.current->downloadedAt);
        }
    }
    // A cut-off file is replaced whole at the next save.
    ASSERT_TRUE(store.noteStart());
    // The last case holds no count, so counting begins at 0 and one start makes 1.
    EXPECT_EQ(store.load().startsWithoutSuccess, 1);
}

TEST_F(RevisionStoreTest, EnginesSharingTheStoreLoseNoStateChange)
{
    constexpr int kStartsPerEngine = 40;
    std::vector<std::thread> engines;
    for (int e = 0; e < 3; ++e) {
        engines.emplace_back([this] {
            // Each thread opens its own store, so the threads meet only in the files. Two that
            // read the same count and both wrote it back plus one would lose a start.
            RevisionStore store = openStore();
            for (int i = 0; i < kStartsPerEngine; ++i)
                EXPECT_TRUE(store.noteStart());
        });
    }
    for (std::thread& engine : engines)
        engine.join();
    // A newly opened store reads the total from disk: 3 threads with 40 starts each make 120.
    EXPECT_EQ(openStore().load().startsWithoutSuccess, 3 * kStartsPerEngine);
}

} // namespace
} // namespace quorl
