// The folder scanner on a real folder, with the project service's watch played by the test.

#include "editor/studio/directory_scanner.h"

#include "editor_core/editor_project_state.h"
#include "editor_core/local_editor_file_system.h"
#include "editor_core/project_history.h"
#include "editor_core/project_service.h"
#include "fs/files.h"
#include "studio_test_support.h"
#include "watch/fake_folder_watch.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

namespace quorl {
namespace {

using studio_test::EngineTest;
using studio_test::finish;
using studio_test::runUntil;

// "name" for files, "name/" and its children indented for folders.
void dump(const FileEntry& entry, int depth, QStringList& lines)
{
    lines << QString(depth * 2, u' ') + entry.name +
                 (entry.isDir ? QStringLiteral("/") : QString());
    for (const FileEntry& child : entry.children)
        dump(child, depth + 1, lines);
}

QString tree(const FileEntry& root)
{
    QStringList lines;
    for (const FileEntry& child : root.children)
        dump(child, 0, lines);
    return lines.join(u'\n');
}

class DirectoryScannerTest : public EngineTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(projectDir.isValid() && outsideDir.isValid());
        root = QDir(projectDir.path()).canonicalPath();
        write(QStringLiteral("home.quorl"));
        write(QStringLiteral("data/items.json"));
        write(QStringLiteral("notes.txt"));
        write(QStringLiteral(".git/config"));
        write(QStringLiteral(".quorl/state.json"));
        ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("empty")));
        ASSERT_TRUE(writeTextFileAtomically(outsideDir.filePath(QStringLiteral("secret.quorl")),
                                            QStringLiteral("Text"))
                        .has_value());
        ASSERT_TRUE(QFile::link(outsideDir.path(), at(QStringLiteral("linked"))));
        ASSERT_TRUE(QFile::link(outsideDir.filePath(QStringLiteral("secret.quorl")),
                                at(QStringLiteral("shared.quorl"))));
        ASSERT_TRUE(finish(*clock, state.setProjectRoot(root, RememberProject::No)));
        clock->flush();
    }

    QString at(const QString& relative) const { return root + QLatin1Char('/') + relative; }

    void write(const QString& relative)
    {
        ASSERT_TRUE(writeTextFileAtomically(at(relative), QStringLiteral("Text")).has_value());
    }

    std::unique_ptr<DirectoryScanner> makeScanner()
    {
        auto made = std::make_unique<DirectoryScanner>(files, service, frames, root,
                                                       QStringLiteral(".quorl,.json"));
        runUntil(*clock, [&] { return made->hasScanned(); });
        return made;
    }

    // Lets the quiet time of the service's source batches pass.
    void settle() { clock->advanceMillis(400); }

    // Runs the frame that a change asked for and waits for the scan it starts.
    void runFrameAndScan(DirectoryScanner& scanner)
    {
        const int before = scanner.scansStarted();
        frames.runFrame();
        ASSERT_EQ(scanner.scansStarted(), before + 1);
        runUntil(*clock, [&] { return !scanner.isScanning(); });
        ASSERT_FALSE(scanner.isScanning());
    }

    QTemporaryDir projectDir;
    QTemporaryDir outsideDir;
    QString root;
    QTemporaryDir userFolder;
    ProjectHistory history{{userFolder.filePath(QStringLiteral("projects.json"))}};
    LocalEditorFileSystem files;
    EditorProjectState state{files, history};
    FakeFolderWatcher watcher;
    ProjectService service{state, files, watcher};
    studio_test::FakeFrames frames;
    int notifications = 0;
};

TEST_F(DirectoryScannerTest, RootEntryListsTheFilteredTreeAndLinksWithoutFollowingThem)
{
    std::unique_ptr<DirectoryScanner> scanner = makeScanner();
    const FileEntry& rootEntry = scanner->rootEntry();
    EXPECT_EQ(rootEntry.path, root);
    EXPECT_EQ(rootEntry.name, QDir(root).dirName());
    EXPECT_TRUE(rootEntry.isDir);
    EXPECT_TRUE(rootEntry.isExpanded);
    EXPECT_EQ(scanner->error(), std::nullopt);
    // Skipped: ".git", ".quorl", a text file, a folder without kept files, and so the link to a
    // folder outside, whose content is never listed. A link to a file is an entry of its own.
    EXPECT_EQ(tree(rootEntry), QStringLiteral("data/\n  items.json\nhome.quorl\nshared.quorl"));
    EXPECT_EQ(scanner->scansStarted(), 1);
}

TEST_F(DirectoryScannerTest, AFileMadeElsewhereAppearsAfterTheWatchsQuietTimeAndOneFrame)
{
    std::unique_ptr<DirectoryScanner> scanner = makeScanner();
    Subscription listening = scanner->addListener([this] { ++notifications; });

    write(QStringLiteral("pages/about.quorl"));
    watcher.emitChange(root, FolderChangeKind::Created, at(QStringLiteral("pages/about.quorl")));
    clock->advanceMillis(399);
    EXPECT_EQ(frames.pendingCallbacks(), 0u) << "the batch still waits for its quiet time";
    clock->advanceMillis(1);
    ASSERT_EQ(frames.pendingCallbacks(), 1u);
    EXPECT_EQ(frames.frameRequests, 1);

    runFrameAndScan(*scanner);
    EXPECT_EQ(
        tree(scanner->rootEntry()),
        QStringLiteral("data/\n  items.json\npages/\n  about.quorl\nhome.quorl\nshared.quorl"));
}

TEST_F(DirectoryScannerTest, ChangesOfOneFrameGiveOneScanAndChangesDuringAScanOneMore)
{
    std::unique_ptr<DirectoryScanner> scanner = makeScanner();
    Subscription listening = scanner->addListener([this] { ++notifications; });

    write(QStringLiteral("a.quorl"));
    for (int i = 0; i < 3; ++i)
        scanner->requestScan();
    watcher.emitChange(root, FolderChangeKind::Created, at(QStringLiteral("a.quorl")));
    settle();
    EXPECT_EQ(frames.pendingCallbacks(), 1u);
    runFrameAndScan(*scanner);
    EXPECT_EQ(scanner->scansStarted(), 2);

    // A change that lands while the scan runs is scanned once more after it.
    write(QStringLiteral("b.quorl"));
    scanner->requestScan();
    frames.runFrame();
    ASSERT_EQ(scanner->scansStarted(), 3);
    // The file worker may have listed the folder before the scan awaited it (a loaded machine
    // lets it), and then the scan is over already: only a running scan defers.
    const bool running = scanner->isScanning();
    scanner->requestScan();
    scanner->requestScan();
    if (running) {
        EXPECT_EQ(frames.pendingCallbacks(), 0u) << "a running scan defers the request";
    }
    runUntil(*clock, [&] { return frames.pendingCallbacks() == 1u; });
    const int notified = notifications;
    runFrameAndScan(*scanner);
    EXPECT_EQ(scanner->scansStarted(), 4);
    EXPECT_EQ(notifications, notified) << "a scan that finds the same tree notifies nobody";
    EXPECT_TRUE(tree(scanner->rootEntry()).contains(QStringLiteral("b.quorl")));
}

TEST_F(DirectoryScannerTest, AVanishedRootGivesOneErrorAndTheNextChangeAfterItsReturnScansAgain)
{
    std::unique_ptr<DirectoryScanner> scanner = makeScanner();
    Subscription listening = scanner->addListener([this] { ++notifications; });

    const QString moved = root + QStringLiteral("-away");
    ASSERT_TRUE(QDir().rename(root, moved));
    scanner->requestScan();
    runFrameAndScan(*scanner);
    EXPECT_TRUE(scanner->rootEntry().children.empty());
    ASSERT_TRUE(scanner->error().has_value());
    EXPECT_FALSE(scanner->error()->isEmpty());

    ASSERT_TRUE(QDir().rename(moved, root));
    scanner->requestScan();
    runFrameAndScan(*scanner);
    EXPECT_EQ(scanner->error(), std::nullopt);
    EXPECT_TRUE(tree(scanner->rootEntry()).contains(QStringLiteral("home.quorl")));
}

TEST_F(DirectoryScannerTest, ANewRootDropsTheScanOfTheOldOne)
{
    std::unique_ptr<DirectoryScanner> scanner = makeScanner();
    QTemporaryDir otherDir;
    const QString other = QDir(otherDir.path()).canonicalPath();
    ASSERT_TRUE(
        writeTextFileAtomically(other + QStringLiteral("/only.quorl"), QStringLiteral("Text"))
            .has_value());

    scanner->requestScan();
    frames.runFrame();
    scanner->setRoot(other);
    // The file worker runs in order, so the old root's listing has come back by now.
    runUntil(*clock, [&] { return scanner->hasScanned(); });
    EXPECT_EQ(scanner->root(), other);
    EXPECT_EQ(tree(scanner->rootEntry()), QStringLiteral("only.quorl"));
}

} // namespace
} // namespace quorl
