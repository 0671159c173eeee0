/*
 * Runs the inotify watcher against a real temporary folder and checks which changes it reports for
 * writes, removals, renames and moved folders. A typical test prepares the tree, calls startWatch,
 * changes the disk and then spins the event loop until the expected change is in the received
 * list. Changes gather in that list until a test clears it, so a check sees everything since the
 * last clear. Where a path must stay silent, settle first waits for a later marker file, because
 * silence alone would not show that the events had been read.
 */
#include "async/event_waits.h"
#include "watch/inotify_folder_watch.h"

#include "engine/engine_context.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace quorl {
namespace {

// Runs on real time and a real folder: the engine uses the system clock, and the test spins the
// event loop until the worker's reports have arrived.
class InotifyFolderWatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no test works with an empty
        // root.
        ASSERT_TRUE(dir.isValid());
        root = dir.path();
    }

    QString path(const QString& relative) const { return root + QLatin1Char('/') + relative; }

    void writeFile(const QString& relative, const QByteArray& bytes = "x")
    {
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << relative.toStdString();
        file.write(bytes);
    }

    // Checks the condition before the deadline, so one that already holds succeeds without
    // waiting. Running out of time returns false instead of failing here, which leaves the
    // assertion to the caller.
    static bool spinUntil(const std::function<bool()>& done, int timeoutMs = 5000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            processEventsOrWait(20);
        }
        return true;
    }

    // Starts the watch and waits until it watches the whole tree.
    void startWatch()
    {
        Result<std::unique_ptr<FolderWatch>> started = watcher.watch(root);
        ASSERT_TRUE(started.has_value()) << started.error().message.toStdString();
        watch = std::move(*started);
        // Listens before waiting for ready, so that changes or an error delivered while the tree
        // is still being walked are kept.
        subscription = watch->changes().listen(
            [this](const FolderChanges& batch) {
                received.insert(received.end(), batch.begin(), batch.end());
            },
            [this](const Error& error) { failure = error; });
        ASSERT_TRUE(spinUntil([this] { return watch->ready().value(); }));
    }

    bool sawChange(FolderChangeKind kind, const QString& relative) const
    {
        for (const FolderChange& change : received) {
            if (change.kind == kind && change.path == path(relative))
                return true;
        }
        return false;
    }

    // Compares plain string prefixes, not path parts: a prefix ending in ".git" would also match
    // ".gitignore", and a trailing slash leaves out the entry itself.
    bool sawAnythingUnder(const QString& prefix) const
    {
        for (const FolderChange& change : received) {
            if (change.path.startsWith(prefix))
                return true;
        }
        return false;
    }

    // Waits for a marker file written last, so that everything before it has been read too.
    void settle()
    {
        // Static, so the number keeps rising across calls and tests: a second settle waits for
        // "marker-2" and cannot be satisfied by the change already received for "marker-1".
        static int markers = 0;
        const QString marker = QStringLiteral("marker-%1").arg(++markers);
        writeFile(marker);
        ASSERT_TRUE(spinUntil([&] { return sawChange(FolderChangeKind::Modified, marker); }));
    }

    EngineContext engine;
    EngineContext::Scope scope{engine};
    // Declared before the watch and the subscription, which are therefore destroyed first:
    // watching ends before the temporary folder is deleted.
    QTemporaryDir dir;
    QString root;
    InotifyFolderWatcher watcher;
    std::unique_ptr<FolderWatch> watch;
    Subscription subscription;
    FolderChanges received;
    std::optional<Error> failure;
};

TEST_F(InotifyFolderWatchTest, ReportsWritesInTheRootAndInExistingSubFolders)
{
    // Made before the watch starts, so the write two levels down depends on the first walk of the
    // tree and not on noticing new folders.
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("quorl/screens")));
    startWatch();
    writeFile(QStringLiteral("project.json"));
    writeFile(QStringLiteral("quorl/screens/home.quorl"));
    ASSERT_TRUE(spinUntil([&] {
        return sawChange(FolderChangeKind::Modified, QStringLiteral("project.json")) &&
               sawChange(FolderChangeKind::Modified, QStringLiteral("quorl/screens/home.quorl"));
    }));
    // Needs no wait of its own: the file's creation comes before its write in the event queue, and
    // the write has already been seen.
    EXPECT_TRUE(sawChange(FolderChangeKind::Created, QStringLiteral("project.json")));
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("project.json"))));
    ASSERT_TRUE(spinUntil(
        [&] { return sawChange(FolderChangeKind::Removed, QStringLiteral("project.json")); }));
    EXPECT_FALSE(failure.has_value());
}

TEST_F(InotifyFolderWatchTest, FilesInAFolderCreatedAtOnceAreReported)
{
    startWatch();
    // No pause between creating the folders and writing: the file may exist before the new
    // folder's watch does.
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("a/b/c")));
    writeFile(QStringLiteral("a/b/c/deep.quorl"));
    writeFile(QStringLiteral("a/top.quorl"));
    // Waits for Created only, since a file found by listing its folder may have been written
    // before any watch could see the write.
    ASSERT_TRUE(spinUntil([&] {
        return sawChange(FolderChangeKind::Created, QStringLiteral("a/b/c/deep.quorl")) &&
               sawChange(FolderChangeKind::Created, QStringLiteral("a/top.quorl"));
    }));
    // And the new folders are watched from now on.
    writeFile(QStringLiteral("a/b/c/later.quorl"));
    // Modified is the proof here: listing reports files as created, so this change has to come
    // from a watch on "a/b/c" itself.
    ASSERT_TRUE(spinUntil([&] {
        return sawChange(FolderChangeKind::Modified, QStringLiteral("a/b/c/later.quorl"));
    }));
}

TEST_F(InotifyFolderWatchTest, AnAtomicReplaceIsReportedAsTheTargetAppearing)
{
    // The target exists before the watch starts, so a Created change for it can only come from the
    // rename.
    writeFile(QStringLiteral("state.json"), "{}");
    startWatch();
    writeFile(QStringLiteral("state.json.tmp"), "{\"a\":1}");
    // Uses the system call because it replaces an existing target in one step, whereas
    // QFile::rename refuses to overwrite.
    ASSERT_EQ(::rename(QFile::encodeName(path(QStringLiteral("state.json.tmp"))).constData(),
                       QFile::encodeName(path(QStringLiteral("state.json"))).constData()),
              0);
    ASSERT_TRUE(spinUntil(
        [&] { return sawChange(FolderChangeKind::Created, QStringLiteral("state.json")); }));
}

TEST_F(InotifyFolderWatchTest, GitFoldersAndLinkedFoldersAreNotWatched)
{
    QTemporaryDir outside;
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral(".git/objects")));
    ASSERT_TRUE(QFile::link(outside.path(), path(QStringLiteral("linked"))));
    startWatch();

    writeFile(QStringLiteral(".git/index"));
    writeFile(QStringLiteral(".git/objects/ab"));
    QFile outsideFile(outside.filePath(QStringLiteral("elsewhere.quorl")));
    ASSERT_TRUE(outsideFile.open(QIODevice::WriteOnly));
    outsideFile.write("x");
    outsideFile.close();
    settle();

    EXPECT_FALSE(sawAnythingUnder(path(QStringLiteral(".git"))));
    // The slash limits the check to paths reached through the link, not the link's own entry.
    EXPECT_FALSE(sawAnythingUnder(path(QStringLiteral("linked/"))));
    EXPECT_FALSE(sawAnythingUnder(outside.path()));
}

TEST_F(InotifyFolderWatchTest, AFolderMovedOutIsForgottenAndOneMovedInIsListed)
{
    QTemporaryDir outside;
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("leaving/inner")));
    ASSERT_TRUE(QDir(outside.path()).mkpath(QStringLiteral("arriving/inner")));
    {
        QFile file(outside.filePath(QStringLiteral("arriving/inner/brought.quorl")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    startWatch();

    const QString movedAway = outside.filePath(QStringLiteral("left"));
    // An inotify watch stays with the folder and not with its path, so the kernel would go on
    // reporting writes in "left/inner" unless the watches of the whole moved subtree are dropped.
    ASSERT_TRUE(QDir().rename(path(QStringLiteral("leaving")), movedAway));
    // The move raises an event for the top folder only, so "brought.quorl", written earlier, can
    // be found only by listing down through "arrived/inner".
    ASSERT_TRUE(QDir().rename(outside.filePath(QStringLiteral("arriving")),
                              path(QStringLiteral("arrived"))));
    // Seeing the removal first means that the watcher has handled the departure before the stray
    // file is written.
    ASSERT_TRUE(spinUntil([&] {
        return sawChange(FolderChangeKind::Removed, QStringLiteral("leaving")) &&
               sawChange(FolderChangeKind::Created, QStringLiteral("arrived/inner/brought.quorl"));
    }));

    // Writes in the folder that left must not come back as paths below the root.
    received.clear();
    QFile stray(movedAway + QStringLiteral("/inner/stray.quorl"));
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.write("x");
    stray.close();
    writeFile(QStringLiteral("arrived/inner/new.quorl"));
    ASSERT_TRUE(spinUntil([&] {
        return sawChange(FolderChangeKind::Modified, QStringLiteral("arrived/inner/new.quorl"));
    }));
    settle();
    EXPECT_FALSE(sawAnythingUnder(path(QStringLiteral("leaving"))));
}

TEST_F(InotifyFolderWatchTest, ARootThatIsNotAFolderFailsToStart)
{
    writeFile(QStringLiteral("plain-file"));
    for (const QString& bad :
         {path(QStringLiteral("missing")), path(QStringLiteral("plain-file"))}) {
        // The error comes back from the call itself, so the event loop need not run.
        Result<std::unique_ptr<FolderWatch>> started = watcher.watch(bad);
        ASSERT_FALSE(started.has_value()) << bad.toStdString();
        EXPECT_EQ(started.error().kind, QString::fromUtf16(kWatchFailedError));
    }
}

TEST_F(InotifyFolderWatchTest, NothingArrivesAfterTheWatchIsDestroyed)
{
    startWatch();
    writeFile(QStringLiteral("before.quorl"));
    // The loop has not run since the write above, so reports about "before.quorl" may still be on
    // their way when the watch goes.
    watch.reset();
    received.clear();
    writeFile(QStringLiteral("after.quorl"));
    // There is no change left to wait for, and settle needs a live watch, so a fixed time is given
    // for late batches to turn up.
    processEventsOrWait(100);
    EXPECT_TRUE(received.empty());
}

} // namespace
} // namespace quorl
