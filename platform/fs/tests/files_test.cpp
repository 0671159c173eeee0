/*
 * Exercises the file reads, writes and copies against real files in temporary folders. The tests
 * plant links, pipes, leftovers or competing threads, make the call, then look at both the result
 * and what is on disk, since a refusal that still changed something would be a failure.
 * Containment is tried with the folder given by name, resolved beforehand, and through
 * OpenFolders, and these ways must agree. The fixture supplies a project folder with a file beside
 * it whose text must survive.
 */
#include "fs/files.h"

#include "fs/open_folders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <thread>
#include <vector>
#include <time.h>
#include <unistd.h>

namespace quorl {
namespace {

// Neither "a" nor "b" exists, so the first write has to create both. The second meets an existing
// file, and its non-ASCII text must come back unchanged.
TEST(Files, AtomicWriteCreatesFoldersReplacesAndLeavesNoTemporary)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a/b/state.json"));
    ASSERT_TRUE(writeTextFileAtomically(path, QStringLiteral("first")).has_value());
    ASSERT_TRUE(writeTextFileAtomically(path, QStringLiteral("второй")).has_value());
    const Result<QString> text = readTextFile(path);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, QStringLiteral("второй"));
    // Hidden entries are listed too, so a leftover whose name starts with a dot would also show
    // up.
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("a/b"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("state.json")})
        << "no temporary file is left behind";
}

// A folder with a project inside and a file of the user outside it.
class PlantedLinks : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The temporary folder may itself be reached through a link. Starting from its canonical
        // path means that the links below base are those a test plants.
        base = QDir(temp.path()).canonicalPath();
        root = base + QStringLiteral("/project");
        secret = base + QStringLiteral("/secret.txt");
        // A fatal failure here makes the test framework skip the test body, so no test runs on a
        // half-built tree.
        ASSERT_TRUE(QDir().mkpath(root));
        ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("/elsewhere")));
        ASSERT_TRUE(writeTextFileAtomically(secret, QStringLiteral("keep me")).has_value());
    }

    // A missing or unreadable file gives "<gone>", which differs from "keep me", so the comparison
    // fails instead of the test crashing.
    QString readSecret() const { return readTextFile(secret).value_or(QStringLiteral("<gone>")); }

    // Deletes the whole tree on destruction. The framework builds a new fixture for each test, so
    // links planted by one are not seen by the next.
    QTemporaryDir temp;
    QString base;
    QString root;
    QString secret;
};

TEST_F(PlantedLinks, AWriteNeverGoesThroughALinkPlantedAsItsTemporaryFile)
{
    // This is the name a writer would use if it just appended ".tmp". Opening it for writing would
    // follow the link and overwrite the secret.
    ASSERT_TRUE(QFile::link(secret, root + QStringLiteral("/project.json.tmp")));
    ASSERT_TRUE(
        writeTextFileAtomicallyInside(root, QStringLiteral("project.json"), QStringLiteral("{}"))
            .has_value());
    EXPECT_EQ(readSecret(), QStringLiteral("keep me"));
    EXPECT_EQ(readTextFile(root + QStringLiteral("/project.json")).value_or(QString()),
              QStringLiteral("{}"));
    // The link must also survive the clearing of leftovers: its name lacks the 12 digits, so it
    // does not count as a temporary.
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/project.json.tmp")).isSymLink());
}

TEST_F(PlantedLinks, WritesInsideAProjectRefuseLinksThatLeadOut)
{
    // Three kinds of link: one to a folder, one to an existing file, and one whose target does not
    // exist. The last would let a write create "not-yet" outside if it were judged harmless for
    // pointing at nothing.
    ASSERT_TRUE(QFile::link(base + QStringLiteral("/elsewhere"), root + QStringLiteral("/.quorl")));
    ASSERT_TRUE(QFile::link(secret, root + QStringLiteral("/README.md")));
    ASSERT_TRUE(QFile::link(base + QStringLiteral("/elsewhere/not-yet"),
                            root + QStringLiteral("/dangling")));
    // The link is met midway in ".quorl/state.json", at the end in "README.md", and with a missing
    // target in both "dangling" paths. "../secret.txt" leaves without any link.
    const char* refused[] = {".quorl/state.json", "README.md", "dangling", "dangling/inner.txt",
                             "../secret.txt"};
    // The folder named for each write, and resolved once for many writes.
    const Result<ResolvedFolder> folder = resolveFolder(root);
    ASSERT_TRUE(folder.has_value());
    // The refusal must not depend on the durability asked for, so the whole list is repeated for
    // each of the three.
    for (const WriteDurability durability :
         {WriteDurability::durable, WriteDurability::rebuildable, WriteDurability::staged}) {
        for (const char* path : refused) {
            const QString text = QStringLiteral("overwritten");
            // Through folders kept open as well, whether the build's folder is new or not.
            OpenFolders kept(*folder);
            OpenFolders keptNew(*folder, /*createsInNew=*/true);
            // The braced list is evaluated in full, left to right, before the loop body first
            // runs. So "kept" gets its second write after the first was refused, and a refusal
            // must not leave it in a state that lets the same path through.
            for (const Result<void>& written :
                 {writeTextFileAtomicallyInside(root, QString::fromUtf8(path), text, durability),
                  writeTextFileAtomicallyInside(*folder, QString::fromUtf8(path), text,
                                                durability),
                  writeTextFileAtomicallyInside(kept, QString::fromUtf8(path), text, durability),
                  writeTextFileAtomicallyInside(kept, QString::fromUtf8(path), text, durability),
                  writeTextFileAtomicallyInside(keptNew, QString::fromUtf8(path), text,
                                                durability)}) {
                ASSERT_FALSE(written.has_value()) << path;
                // The kind matters: a write to "dangling/inner.txt" could also fail simply because
                // a folder is missing, which would not show that containment was checked.
                EXPECT_EQ(written.error().kind, QStringLiteral("fs.outside")) << path;
            }
        }
    }
    EXPECT_EQ(readSecret(), QStringLiteral("keep me"));
    // Empty means that neither "state.json" through ".quorl" nor "not-yet" through "dangling" was
    // created.
    EXPECT_TRUE(QDir(base + QStringLiteral("/elsewhere")).isEmpty());
}

TEST_F(PlantedLinks, RebuildableOutputIsReplacedWholeWithoutATemporaryLeft)
{
    for (const WriteDurability durability :
         {WriteDurability::rebuildable, WriteDurability::staged}) {
        // Each durability gets its own folder, so both start without the page: the first text
        // creates it, the second replaces it.
        const QString page = durability == WriteDurability::staged
                                 ? QStringLiteral("staged/blog/index.html")
                                 : QStringLiteral("site/blog/index.html");
        for (const QString& text : {QStringLiteral("<p>one</p>"), QStringLiteral("<p>два</p>")}) {
            ASSERT_TRUE(writeTextFileAtomicallyInside(root, page, text, durability).has_value());
            EXPECT_EQ(readTextFile(root + u'/' + page).value_or(QString()), text);
        }
        // Two writes went to this folder, so a temporary left by either would be a second entry.
        EXPECT_EQ(QDir(QFileInfo(root + u'/' + page).path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("index.html")});
    }
    // A staged file planted as a link to a file outside is replaced, never written through.
    const QString planted = QStringLiteral("staged/blog/planted.html");
    // Planting the link relies on "staged/blog", which exists because the loop above wrote a page
    // there.
    ASSERT_TRUE(QFile::link(secret, root + u'/' + planted));
    const Result<void> written = writeTextFileAtomicallyInside(root, planted, QStringLiteral("x"),
                                                               WriteDurability::staged);
    EXPECT_FALSE(written.has_value());
    EXPECT_EQ(readSecret(), QStringLiteral("keep me"));
}

TEST_F(PlantedLinks, WritesInsideAProjectFollowLinksThatStayInside)
{
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/quorl")));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/quorl"), root + QStringLiteral("/alias")));
    // "alias" is a link and "new" does not exist yet. The missing folder has to be created below
    // the link's target, which is why the page is read back from "quorl/new".
    ASSERT_TRUE(writeTextFileAtomicallyInside(root, QStringLiteral("alias/new/page.quorl"),
                                              QStringLiteral("Text"))
                    .has_value());
    EXPECT_EQ(readTextFile(root + QStringLiteral("/quorl/new/page.quorl")).value_or(QString()),
              QStringLiteral("Text"));

    // A link as the file itself: the file it names is written and the link stays, whether the
    // folder is named for the write or resolved before it.
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/quorl/new/page.quorl"),
                            root + QStringLiteral("/page-alias.quorl")));
    const Result<ResolvedFolder> folder = resolveFolder(root);
    ASSERT_TRUE(folder.has_value());
    // The text also selects the overload: "Column" is written with the folder named, "Row" with it
    // resolved. As the texts differ, the second check cannot pass on what the first write left.
    for (const QString& text : {QStringLiteral("Column"), QStringLiteral("Row")}) {
        const Result<void> written =
            text == QStringLiteral("Column") ? writeTextFileAtomicallyInside(root, QStringLiteral("page-alias.quorl"), text)
                              : writeTextFileAtomicallyInside(*folder, QStringLiteral("page-alias.quorl"), text);
        ASSERT_TRUE(written.has_value()) << written.error().message.toStdString();
        // Renaming a new file over the alias would turn it into a regular file and leave
        // "page.quorl" with its old text. This check and the next rule out both.
        EXPECT_TRUE(QFileInfo(root + QStringLiteral("/page-alias.quorl")).isSymLink());
        EXPECT_EQ(readTextFile(root + QStringLiteral("/quorl/new/page.quorl")).value_or(QString()),
                  text);
    }
}

// Reads inside a resolved folder: plain paths, links that stay inside (followed), links that lead
// out (refused), and the errors of the file itself.
TEST_F(PlantedLinks, ReadsInsideAFolderFollowOnlyTheLinksThatStayInside)
{
    // Writing the file also creates "data/posts", which the links below point into.
    ASSERT_TRUE(writeTextFileAtomically(root + QStringLiteral("/data/posts/a.md"), QStringLiteral("# A"))
                    .has_value());
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/data/posts"), root + QStringLiteral("/alias")));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/data/posts/a.md"),
                            root + QStringLiteral("/data/b.md")));
    ASSERT_TRUE(QFile::link(secret, root + QStringLiteral("/data/out.md")));
    ASSERT_TRUE(QFile::link(base + QStringLiteral("/elsewhere"),
                            root + QStringLiteral("/data/away")));
    const Result<ResolvedFolder> folder = resolveFolder(root);
    ASSERT_TRUE(folder.has_value());
    // Being inside is decided before existence: "data/away/x.md" names nothing that exists, yet
    // the answer is "fs.outside", while "missing.md" in a folder inside gives "fs.read". Paths
    // need not be plain to be accepted: "./data//posts/a.md" and an absolute path below the root
    // both work.
    const struct {
        QString path;
        const char* kind; // nullptr: read "# A"
    } cases[] = {
        {QStringLiteral("data/posts/a.md"), nullptr},
        {QStringLiteral("alias/a.md"), nullptr},
        {QStringLiteral("data/b.md"), nullptr},
        {QStringLiteral("./data//posts/a.md"), nullptr},
        {root + QStringLiteral("/data/posts/a.md"), nullptr},
        {QStringLiteral("data/out.md"), "fs.outside"},
        {QStringLiteral("data/away/x.md"), "fs.outside"},
        {QStringLiteral("../secret.txt"), "fs.outside"},
        {secret, "fs.outside"},
        {QStringLiteral("data/posts"), "fs.not_file"},
        {QStringLiteral("data/posts/missing.md"), "fs.read"},
    };
    // Shared by all cases, so good and refused paths follow each other through the same object and
    // must not influence one another.
    OpenFolders kept(*folder);
    // Each path twice through the kept folders: the second read finds its folder kept.
    for (const auto& c : cases) {
        for (const Result<QByteArray>& bytes :
             {readFileBytesInside(*folder, c.path), readFileBytesInside(kept, c.path),
              readFileBytesInside(kept, c.path)}) {
        if (!c.kind) {
            ASSERT_TRUE(bytes.has_value()) << c.path.toStdString() << ": "
                                           << bytes.error().message.toStdString();
            EXPECT_EQ(*bytes, QByteArray("# A")) << c.path.toStdString();
        } else {
            ASSERT_FALSE(bytes.has_value()) << c.path.toStdString();
            EXPECT_EQ(bytes.error().kind, QString::fromUtf8(c.kind)) << c.path.toStdString();
        }
        }
    }
    // The file holds three bytes, "# A", so a limit of 2 is exceeded by one.
    const Result<QByteArray> large = readFileBytesInside(*folder, QStringLiteral("data/posts/a.md"), 2);
    ASSERT_FALSE(large.has_value());
    EXPECT_EQ(large.error().kind, QStringLiteral("fs.too_large"));
    // The request was relative, but the message has to give the full path.
    EXPECT_TRUE(large.error().message.contains(root + QStringLiteral("/data/posts/a.md")));
}

// A file where the path needs a folder, or a folder where it names a file, is refused with the
// path in the message, and nothing is written.
TEST_F(PlantedLinks, AWriteRefusesAFileInTheWayOfItsFolderAndAFolderInPlaceOfItsFile)
{
    // The two obstacles: "notes" is a file where "notes/inner.txt" needs a folder, and
    // "posts/index.html" is a folder where a file is to go.
    ASSERT_TRUE(writeTextFileAtomically(root + QStringLiteral("/notes"), QStringLiteral("x")).has_value());
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/posts/index.html")));
    const Result<ResolvedFolder> folder = resolveFolder(root);
    ASSERT_TRUE(folder.has_value());
    OpenFolders kept(*folder, /*createsInNew=*/true);
    for (const QString& path : {QStringLiteral("notes/inner.txt"), QStringLiteral("posts/index.html")}) {
        for (const Result<void>& written :
             {writeTextFileAtomicallyInside(*folder, path, QStringLiteral("y"),
                                            WriteDurability::rebuildable),
              writeTextFileAtomicallyInside(kept, path, QStringLiteral("y"),
                                            WriteDurability::staged)}) {
            ASSERT_FALSE(written.has_value()) << path.toStdString();
            // The error kind is left open here; what is required is that the message contains the
            // path that was asked for.
            EXPECT_TRUE(written.error().message.contains(path))
                << written.error().message.toStdString();
        }
    }
    // The refused writes must leave both obstacles as they were: the file with its text, the
    // folder with nothing in it.
    EXPECT_EQ(readTextFile(root + QStringLiteral("/notes")).value_or(QString()), QStringLiteral("x"));
    EXPECT_TRUE(QDir(root + QStringLiteral("/posts/index.html")).isEmpty());
}

// A build's copies of its project's files: a new staged file is copied whole, one that is there
// is replaced, and the source's own errors (a link out, a folder, a missing or too large file)
// come out as a read's, with nothing written.
TEST_F(PlantedLinks, CopiesBetweenKeptFoldersGiveTheBytesOrTheErrorsOfAReadAndAWrite)
{
    // 12 bytes of heading and 71680 of filler make 71692, more than 64 KiB, so a copy working in
    // pieces of up to that size needs several. Losing the later ones would show in the comparison.
    const QByteArray markdown = QByteArray("# Пост\n\n") + QByteArray(70 * 1024, 'x');
    ASSERT_TRUE(writeFileAtomically(root + QStringLiteral("/data/posts/a.md"), markdown).has_value());
    ASSERT_TRUE(writeFileAtomically(root + QStringLiteral("/data/posts/b.md"), "b").has_value());
    ASSERT_TRUE(QFile::link(secret, root + QStringLiteral("/data/out.md")));
    ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("/site")));
    ASSERT_TRUE(writeFileAtomically(base + QStringLiteral("/site/data/posts/b.md"), "old").has_value());
    const Result<ResolvedFolder> project = resolveFolder(root);
    const Result<ResolvedFolder> site = resolveFolder(base + QStringLiteral("/site"));
    ASSERT_TRUE(project.has_value() && site.has_value());
    OpenFolders from(*project);
    // The site already holds "b.md" although createsInNew is set, so the flag must not get in the
    // way of replacing a file that is there.
    OpenFolders to(*site, /*createsInNew=*/true);
    // Round 0 copies to a place where no file is, round 1 over an existing "old". The removal at
    // the start of each pass sets up the first case and clears the result of the earlier round.
    for (int round = 0; round < 2; ++round) {
        for (const char* path : {"data/posts/a.md", "data/posts/b.md"}) {
            const QString relative = QString::fromUtf8(path);
            (void)QFile::remove(base + QStringLiteral("/site/") + relative);
            // "old" is longer than the source "b": bytes written in place without truncating would
            // leave "bld", which the comparison would catch.
            if (round == 1) {
                ASSERT_TRUE(writeFileAtomically(base + QStringLiteral("/site/") + relative, "old")
                                .has_value());
            }
            const Result<void> copied = copyFileInside(from, to, relative, WriteDurability::staged);
            ASSERT_TRUE(copied.has_value()) << copied.error().message.toStdString();
            // The fallbacks differ on purpose: if both reads failed, "?" and "!" would still be
            // unequal and the check would fail.
            EXPECT_EQ(readFileBytes(base + QStringLiteral("/site/") + relative).value_or("?"),
                      readFileBytes(root + u'/' + relative).value_or("!"))
                << path;
        }
    }
    // The first three fail for what the source is, the last for its size alone: "a.md" was copied
    // above under the default limit and is refused at 1024 bytes.
    const struct {
        const char* path;
        qint64 maxBytes;
        const char* kind;
    } refused[] = {
        {"data/out.md", kDefaultMaxReadBytes, "fs.outside"},
        {"data/posts", kDefaultMaxReadBytes, "fs.not_file"},
        {"data/posts/missing.md", kDefaultMaxReadBytes, "fs.read"},
        {"data/posts/a.md", 1024, "fs.too_large"},
    };
    for (const auto& c : refused) {
        const Result<void> copied =
            copyFileInside(from, to, QString::fromUtf8(c.path), WriteDurability::staged, c.maxBytes);
        ASSERT_FALSE(copied.has_value()) << c.path;
        EXPECT_EQ(copied.error().kind, QString::fromUtf8(c.kind)) << c.path;
    }
    // A refused copy must not leave an empty or partial file under the target's name.
    EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral("/site/data/out.md")));
    EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral("/site/data/posts/missing.md")));
    // Both files are left from round 1. The refused copy of "a.md" must not have removed its
    // earlier copy, and no temporary may remain beside them.
    EXPECT_EQ(QDir(base + QStringLiteral("/site/data/posts")).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("a.md"), QStringLiteral("b.md")}));
    EXPECT_EQ(readSecret(), QStringLiteral("keep me"));
}

// Threads writing pages into shared folders through one set of kept folders, as a build's
// rendering threads do: every file lands whole where its path says.
TEST(Files, ThreadsWritingThroughKeptFoldersEachWriteTheirFilesWhole)
{
    QTemporaryDir dir;
    const Result<ResolvedFolder> folder = resolveFolder(dir.path());
    ASSERT_TRUE(folder.has_value());
    // One object serves all threads. It is declared before them and they are joined below, so it
    // outlives every use.
    OpenFolders kept(*folder, /*createsInNew=*/true);
    constexpr int kThreads = 4;
    constexpr int kPages = 120;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The counter is captured by value because the loop changes it while threads already run;
        // a reference would give them the wrong starting page.
        threads.emplace_back([&kept, t] {
            // Pages are dealt out in steps of kThreads: thread 1 takes 1, 5, 9 and so on up to
            // 117, 30 pages in all. No two threads write the same file, but they do meet in
            // creating "posts" and "data/posts".
            for (int page = t; page < kPages; page += kThreads) {
                const QString number = QString::number(page);
                const QString path =
                    QStringLiteral("posts/post-") + number + QStringLiteral("/index.html");
                EXPECT_TRUE(writeTextFileAtomicallyInside(kept, path, number,
                                                          WriteDurability::staged)
                                .has_value());
                // The pages above each get a folder of their own, while these 120 files share one,
                // so both many new folders and one busy folder are covered.
                EXPECT_TRUE(writeTextFileAtomicallyInside(
                                kept, QStringLiteral("data/posts/") + number + QStringLiteral(".md"),
                                number, WriteDurability::staged)
                                .has_value());
            }
        });
    }
    // Reading back has to wait until all threads are done; before that a page could rightly be
    // absent.
    for (std::thread& thread : threads)
        thread.join();
    for (int page = 0; page < kPages; ++page) {
        const QString number = QString::number(page);
        // Each file holds its own page number, so text that landed under another page's path would
        // be noticed.
        EXPECT_EQ(readTextFile(dir.filePath(QStringLiteral("posts/post-") + number +
                                            QStringLiteral("/index.html")))
                      .value_or(QString()),
                  number);
        EXPECT_EQ(readTextFile(dir.filePath(QStringLiteral("data/posts/") + number +
                                            QStringLiteral(".md")))
                      .value_or(QString()),
                  number);
    }
    // The default listing includes "." and "..", so 122 entries less 2 give the 120 page folders;
    // a stray temporary at this level would raise the count.
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("posts"))).count() - 2, uint(kPages));
}

TEST(Files, AReplacedFileKeepsItsPermissionBits)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("project.json"));
    ASSERT_TRUE(writeTextFileAtomically(path, QStringLiteral("{}")).has_value());
    // Set after the first write and narrower than what a new file gets under a usual umask, so the
    // bits can hardly match by chance after the replacement.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0600), 0);
    ASSERT_TRUE(writeTextFileAtomicallyInside(dir.path(), QStringLiteral("project.json"),
                                              QStringLiteral("{\"a\": 1}"))
                    .has_value());
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // The mask drops the file type and keeps the permission bits together with set-user-ID,
    // set-group-ID and sticky.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST(Files, ConcurrentWritersNeverLeaveTheFileEmptyOrTruncated)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("projects.json"));
    // Both length and filler differ, so an empty, shortened or mixed file equals neither value.
    const QByteArray first(64 * 1024, 'a');
    const QByteArray second(48 * 1024, 'b');
    // The file has to exist before the reader starts, because a failed read counts as a bad one.
    ASSERT_TRUE(writeFileAtomically(path, first).has_value());
    std::atomic<bool> done{false};
    std::atomic<int> badReads{0};
    std::thread reader([&] {
        while (!done) {
            const Result<QByteArray> bytes = readFileBytes(path);
            // A read error counts as well: the name must lead to a complete file at every moment,
            // also while one version takes the place of another.
            if (!bytes || (*bytes != first && *bytes != second))
                ++badReads;
        }
    });
    // Used by two threads at once, giving 300 replacements of the same path. Every one must
    // succeed, whichever writer comes last.
    auto writer = [&](const QByteArray& bytes) {
        for (int i = 0; i < 150; ++i)
            EXPECT_TRUE(writeFileAtomically(path, bytes).has_value());
    };
    std::thread one(writer, first);
    std::thread two(writer, second);
    one.join();
    two.join();
    // Set after both writers are joined, so the reader keeps going for as long as anything is
    // being written.
    done = true;
    reader.join();
    EXPECT_EQ(badReads.load(), 0);
    // One entry, the file itself: none of the writers' temporaries is left.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// Sets a file's (or a link's own) modification time to `secondsAgo` before now.
void age(const QString& path, int secondsAgo)
{
    // utimensat takes the access time first and the modification time second; both get the same
    // value here.
    timespec times[2]{};
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= secondsAgo;
    times[1] = times[0];
    // A fatal assertion in a helper leaves just the helper. The calling test is marked failed but
    // runs on.
    ASSERT_EQ(
        ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0)
        << path.toStdString();
}

TEST_F(PlantedLinks, AWriteRemovesTheStaleTemporariesThatKilledWritersOfThatFileLeft)
{
    const QString stale[] = {QStringLiteral("project.json.0123456789ab.tmp"),
                             QStringLiteral("project.json.00000000ffff.tmp")};
    struct Kept {
        const char* why;
        QString name;
        int secondsAgo;
    };
    // Each entry misses the rule in one way: 5 seconds is below the 60 second limit, the others
    // are old enough but have another file's name, capital digits, 11 digits, no digits, or a
    // character in front.
    const Kept kept[] = {
        {"a writer may still be busy with it", QStringLiteral("project.json.aaaaaaaaaaaa.tmp"), 5},
        {"another file's", QStringLiteral("other.json.0123456789ab.tmp"), 600},
        {"not our pattern", QStringLiteral("project.json.0123456789AB.tmp"), 600},
        {"not our pattern", QStringLiteral("project.json.0123456789a.tmp"), 600},
        {"not our pattern", QStringLiteral("project.json.tmp"), 600},
        {"not our pattern", QStringLiteral("xproject.json.0123456789ab.tmp"), 600},
    };
    for (const QString& name : stale) {
        ASSERT_TRUE(writeFileAtomically(root + u'/' + name, QByteArray(4096, 'x')).has_value());
        // The age is set after the write, since writing gives the file a current time. 120 seconds
        // is beyond the limit of 60.
        age(root + u'/' + name, 120);
    }
    for (const Kept& k : kept) {
        ASSERT_TRUE(writeFileAtomically(root + u'/' + k.name, "x").has_value());
        age(root + u'/' + k.name, k.secondsAgo);
    }
    // A link and a folder named like temporaries are not ours to remove, nor to follow.
    const QString link = root + QStringLiteral("/project.json.bbbbbbbbbbbb.tmp");
    const QString folder = root + QStringLiteral("/project.json.cccccccccccc.tmp");
    ASSERT_TRUE(QFile::link(secret, link));
    // Ages the link itself, so it is old enough to go and stays just because it is not a regular
    // file.
    age(link, 600);
    // "inside" is created before the folder is aged, because adding an entry renews the folder's
    // modification time.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/inside")));
    age(folder, 600);

    // The write under test: clearing the leftovers is a side effect of writing "project.json".
    ASSERT_TRUE(
        writeTextFileAtomicallyInside(root, QStringLiteral("project.json"), QStringLiteral("{}"))
            .has_value());

    for (const QString& name : stale)
        EXPECT_FALSE(QFileInfo::exists(root + u'/' + name)) << name.toStdString();
    for (const Kept& k : kept)
        EXPECT_TRUE(QFileInfo::exists(root + u'/' + k.name))
            << k.why << ": " << k.name.toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/inside")));
    EXPECT_EQ(readSecret(), QStringLiteral("keep me"));
    EXPECT_EQ(readTextFile(root + QStringLiteral("/project.json")).value_or(QString()),
              QStringLiteral("{}"));
}

TEST(Files, ReadsTakeRegularFilesWithinTheirLimitOnly)
{
    QTemporaryDir dir;
    const QString small = dir.filePath(QStringLiteral("small.json"));
    const QString fifo = dir.filePath(QStringLiteral("pipe"));
    const QString zeroLink = dir.filePath(QStringLiteral("zero.json"));
    ASSERT_TRUE(writeFileAtomically(small, QByteArray(100, 'x')).has_value());
    // Nothing ever writes to this pipe, so an ordinary blocking open for reading would hang the
    // test instead of failing it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The device never reaches an end, so it has to be refused by its type before anything tries
    // to read it whole.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zeroLink));

    struct Case {
        const char* name;
        QString path;
        qint64 limit;
        const char* kind; // nullptr: read
    };
    // The limit is inclusive: 100 bytes pass at 100 and fail at 99. For a folder, pipe or device
    // the limit is generous, so their refusal comes from the type.
    const Case cases[] = {
        {"at the limit", small, 100, nullptr},
        {"over the limit", small, 99, "fs.too_large"},
        {"a folder", dir.path(), 1000, "fs.not_file"},
        {"a pipe", fifo, 1000, "fs.not_file"},
        {"a link to a device", zeroLink, 1000, "fs.not_file"},
        {"missing", dir.filePath(QStringLiteral("none")), 1000, "fs.read"},
    };
    for (const Case& c : cases) {
        const Result<QByteArray> bytes = readFileBytes(c.path, c.limit);
        if (!c.kind) {
            ASSERT_TRUE(bytes.has_value()) << c.name;
            EXPECT_EQ(bytes->size(), 100) << c.name;
            continue;
        }
        ASSERT_FALSE(bytes.has_value()) << c.name;
        EXPECT_EQ(bytes.error().kind, QString::fromUtf8(c.kind)) << c.name;
        // The message names the path as the caller gave it; for the device that is the link, not
        // its target.
        EXPECT_TRUE(bytes.error().message.contains(c.path)) << c.name;
    }
}

TEST(Files, WriteIntoAFileInsteadOfAFolderFailsCleanly)
{
    QTemporaryDir dir;
    const QString blocker = dir.filePath(QStringLiteral("file"));
    ASSERT_TRUE(writeTextFileAtomically(blocker, QStringLiteral("x")).has_value());
    // "file" is a regular file, so no folder can be created in its place to hold "child". The
    // failure must come back as an error result.
    const Result<void> result = writeTextFileAtomically(blocker + QStringLiteral("/child"), {});
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, QStringLiteral("fs.write"));
}

TEST(Files, ReadingTextIsStrictUtf8AndDropsAByteOrderMark)
{
    QTemporaryDir dir;
    const QString bad = dir.filePath(QStringLiteral("bad.txt"));
    const QString bom = dir.filePath(QStringLiteral("bom.txt"));
    // 0xC3 opens a two-byte sequence, but 0x28 is "(" and no continuation byte, so the text is
    // invalid after "ok ". The length of 5 counts exactly these bytes.
    ASSERT_TRUE(writeFileAtomically(bad, QByteArray("ok \xC3\x28", 5)).has_value());
    // The escape ends before "hi" because "h" is no hexadecimal digit. Of the five bytes, the
    // three of the mark are dropped on reading and two remain.
    ASSERT_TRUE(writeFileAtomically(bom, QByteArray("\xEF\xBB\xBFhi")).has_value());

    const Result<QString> badText = readTextFile(bad);
    ASSERT_FALSE(badText.has_value());
    EXPECT_EQ(badText.error().kind, QStringLiteral("fs.encoding"));
    EXPECT_EQ(readTextFile(bom).value_or(QString()), QStringLiteral("hi"));

    // A file that cannot be opened keeps the error kind of the read and is not reported as an
    // encoding problem.
    const Result<QString> missing = readTextFile(dir.filePath(QStringLiteral("missing")));
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().kind, QStringLiteral("fs.read"));
}

} // namespace
} // namespace quorl
