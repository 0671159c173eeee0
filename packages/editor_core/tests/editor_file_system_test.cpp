/*
 * Runs the local and the in-memory file system through the same expectations, so that tests on the
 * in-memory one say something about real folders. One list of paths is laid out on disk and in
 * memory, and both listings are flattened to text and compared with the same expected lines. The
 * operations return tasks, which finish() drives on the fixture's clock, while failures come back
 * as results whose `kind` the tests compare. The later tests cover reading, writing, size limits,
 * links and the project boundary.
 */
#include "editor_core/in_memory_editor_file_system.h"
#include "editor_core/local_editor_file_system.h"

#include "editor_core_test_support.h"
#include "fs/files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace quorl {
namespace {

using editor_core_test::EngineTest;
using editor_core_test::finish;

// Flattens the tree depth first, so a folder's children follow directly below it, two spaces
// deeper per level. The text then shows order and nesting in one comparison.
QStringList describe(const std::vector<FileEntry>& entries, const QString& indent = {})
{
    QStringList lines;
    for (const FileEntry& entry : entries) {
        lines << indent + entry.toString();
        lines << describe(entry.children, indent + QStringLiteral("  "));
    }
    return lines;
}

// The tests that lay this out take an entry with a dot anywhere in its path for a file and the
// others for folders: `data` becomes a folder, `.git/HEAD` a file. A folder with a dot in its name
// can therefore appear here only as the parent of a file.
const QStringList kTree{QStringLiteral("data"),
                        QStringLiteral("quorl"),
                        QStringLiteral("zeta/empty.txt"),
                        QStringLiteral("Zeta.quorl"),
                        QStringLiteral("a.quorl"),
                        QStringLiteral("quorl/main.quorl"),
                        QStringLiteral("data/items.json"),
                        QStringLiteral(".git/HEAD"),
                        QStringLiteral(".quorl/state.json"),
                        QStringLiteral(".vscode/settings.json"),
                        QStringLiteral(".DS_Store"),
                        QStringLiteral(".env")};

// Folders come before files, and each group is in character code order: `.env`, then `Zeta.quorl`,
// then `a.quorl`, since capitals sort before small letters. A leading dot alone hides nothing, as
// `.env` stays while `.git`, `.quorl`, `.vscode` and `.DS_Store` are left out.
const QStringList kListing{
    QStringLiteral("FileEntry(data, isDir=true)"),
    QStringLiteral("  FileEntry(items.json, isDir=false)"),
    QStringLiteral("FileEntry(quorl, isDir=true)"),
    QStringLiteral("  FileEntry(main.quorl, isDir=false)"),
    QStringLiteral("FileEntry(zeta, isDir=true)"),
    QStringLiteral("  FileEntry(empty.txt, isDir=false)"),
    QStringLiteral("FileEntry(.env, isDir=false)"),
    QStringLiteral("FileEntry(Zeta.quorl, isDir=false)"),
    QStringLiteral("FileEntry(a.quorl, isDir=false)"),
};

// `data` and `zeta` disappear because the filter leaves nothing inside them. The folder `quorl`
// stays for the sake of `main.quorl`, although its own name would not pass the filter.
const QStringList kQuorlOnly{
    QStringLiteral("FileEntry(quorl, isDir=true)"),
    QStringLiteral("  FileEntry(main.quorl, isDir=false)"),
    QStringLiteral("FileEntry(Zeta.quorl, isDir=false)"),
    QStringLiteral("FileEntry(a.quorl, isDir=false)"),
};

FileEntryFilter quorlOnly()
{
    return [](const FileEntry& file) { return file.name.endsWith(u".quorl"); };
}

TEST_F(EngineTest, LocalListingSkipsToolFoldersAndOrdersFoldersFirst)
{
    QTemporaryDir dir;
    // `zeta/empty.txt` has no entry for its folder, so this layout relies on the atomic write
    // creating missing parents.
    for (const QString& path : kTree) {
        if (path.contains(u'.'))
            ASSERT_TRUE(
                writeTextFileAtomically(dir.filePath(path), QStringLiteral("x")).has_value());
        else
            ASSERT_TRUE(QDir(dir.path()).mkpath(path));
    }
    QTemporaryDir outside;
    // The link points back to the folder being listed, so a listing that followed it would descend
    // without end. It has to show up as a folder without children.
    ASSERT_TRUE(QFile::link(dir.path(), dir.filePath(QStringLiteral("quorl/loop"))));
    LocalEditorFileSystem files;
    const Result<std::vector<FileEntry>> all = finish(*clock, files.listDirectory(dir.path(), {}));
    ASSERT_TRUE(all.has_value());
    QStringList expected = kListing;
    // Position 3 is right after `data`, `items.json` and `quorl`, which puts the link before
    // `main.quorl` because folders go first at this level too.
    expected.insert(3, QStringLiteral("  FileEntry(loop, isDir=true)"));
    EXPECT_EQ(describe(*all), expected);
    EXPECT_EQ((*all)[0].path, dir.filePath(QStringLiteral("data")));
    EXPECT_FALSE((*all)[0].isExpanded);
    // The link is missing from the filtered listing, as it has no matching file to show.
    EXPECT_EQ(describe(finish(*clock, files.listDirectory(dir.path(), quorlOnly())).value()),
              kQuorlOnly);
    // A folder that does not exist is an error, which callers can tell apart from an empty folder.
    EXPECT_FALSE(
        finish(*clock, files.listDirectory(dir.filePath(QStringLiteral("none")), {})).has_value());
}

TEST_F(EngineTest, InMemoryListingFollowsTheSameRules)
{
    InMemoryEditorFileSystem files;
    for (const QString& path : kTree) {
        if (path.contains(u'.'))
            files.putFile(QStringLiteral("/p/") + path, QStringLiteral("x"));
        else
            files.putFolder(QStringLiteral("/p/") + path);
    }
    EXPECT_EQ(describe(finish(*clock, files.listDirectory(QStringLiteral("/p"), {})).value()),
              kListing);
    // The slash at the end of the root must make no difference to the result.
    EXPECT_EQ(
        describe(finish(*clock, files.listDirectory(QStringLiteral("/p/"), quorlOnly())).value()),
        kQuorlOnly);
}

TEST_F(EngineTest, LocalFilesReadStrictlyAndWriteWholeFilesAtomically)
{
    QTemporaryDir dir;
    LocalEditorFileSystem files;
    const QString path = dir.filePath(QStringLiteral("deep/er/state.json"));
    // The absolute path lies in folders that do not exist yet, so the write has to create them.
    // The next write names the same file relative to the root and replaces its text.
    ASSERT_TRUE(
        finish(*clock, files.writeFile(dir.path(), path, QStringLiteral("первый"))).has_value());
    ASSERT_TRUE(finish(*clock, files.writeFile(dir.path(), QStringLiteral("deep/er/state.json"),
                                               QStringLiteral("second")))
                    .has_value());
    EXPECT_EQ(finish(*clock, files.readFile(path)).value_or(QString()), QStringLiteral("second"));
    // Hidden files are listed too, so a temporary file left behind by an atomic write would show
    // up here.
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("deep/er"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("state.json")});

    // C3 opens a two-byte UTF-8 sequence, but 28 cannot continue one. A strict read reports this
    // instead of putting in a replacement character.
    ASSERT_TRUE(writeFileAtomically(dir.filePath(QStringLiteral("bad.txt")), QByteArray("\xC3\x28"))
                    .has_value());
    const Result<QString> bad =
        finish(*clock, files.readFile(dir.filePath(QStringLiteral("bad.txt"))));
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(bad.error().kind, QStringLiteral("fs.encoding"));
    const Result<QString> missing =
        finish(*clock, files.readFile(dir.filePath(QStringLiteral("none"))));
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().kind, QStringLiteral("fs.read"));
}

TEST_F(EngineTest, ReadsUpToALimitKeepTheByteOrderMarkInBothFileSystems)
{
    QTemporaryDir dir;
    LocalEditorFileSystem local;
    InMemoryEditorFileSystem memory;
    // EF BB BF is U+FEFF in UTF-8. With the four letters the file has 7 bytes, well within the
    // limit of 100 used below.
    const QByteArray marked("\xEF\xBB\xBFtext");
    const QString markedPath = dir.filePath(QStringLiteral("marked.txt"));
    const QString bigPath = dir.filePath(QStringLiteral("big.txt"));
    ASSERT_TRUE(writeFileAtomically(markedPath, marked).has_value());
    ASSERT_TRUE(writeFileAtomically(bigPath, QByteArray(100, 'x')).has_value());
    memory.putBytes(markedPath, marked);
    memory.putBytes(bigPath, QByteArray(100, 'x'));
    for (EditorFileSystem* files : std::initializer_list<EditorFileSystem*>{&local, &memory}) {
        // The limited read hands the mark on as a character, while the plain read below strips it.
        // Code that swaps one call for the other gets a different text.
        EXPECT_EQ(finish(*clock, files->readFileUpTo(markedPath, 100)).value_or(QString()),
                  QChar(0xFEFF) + QStringLiteral("text"));
        EXPECT_EQ(finish(*clock, files->readFile(markedPath)).value_or(QString()),
                  QStringLiteral("text"));
        // The limit is inclusive: 100 bytes are refused at 99 and accepted at 100. Too large a
        // file gives an error, not a shortened text.
        const Result<QString> big = finish(*clock, files->readFileUpTo(bigPath, 99));
        ASSERT_FALSE(big.has_value());
        EXPECT_EQ(big.error().kind, QStringLiteral("fs.too_large"));
        EXPECT_TRUE(finish(*clock, files->readFileUpTo(bigPath, 100)).has_value());
    }
}

TEST_F(EngineTest, LocalExistsSeesAnyEntryAndFoldersAreMadeWithTheirParents)
{
    QTemporaryDir dir;
    LocalEditorFileSystem files;
    const QString folder = dir.filePath(QStringLiteral("a/b/.quorl"));
    ASSERT_TRUE(finish(*clock, files.createDirectory(dir.path(), folder)).has_value());
    ASSERT_TRUE(finish(*clock, files.createDirectory(dir.path(), folder)).has_value())
        << "already there";
    EXPECT_TRUE(finish(*clock, files.exists(folder)));
    // `gone` is never created, so the link has no target. The entry itself still counts as
    // existing, where a check that follows links would say no.
    ASSERT_TRUE(
        QFile::link(dir.filePath(QStringLiteral("gone")), dir.filePath(QStringLiteral("broken"))));
    EXPECT_TRUE(finish(*clock, files.exists(dir.filePath(QStringLiteral("broken")))));
    EXPECT_FALSE(finish(*clock, files.exists(dir.filePath(QStringLiteral("gone")))));

    ASSERT_TRUE(writeTextFileAtomically(dir.filePath(QStringLiteral("file")), QStringLiteral("x"))
                    .has_value());
    // `file` is a regular file and cannot have a folder below it, so creating the parents fails
    // and must be reported.
    const Result<void> blocked =
        finish(*clock, files.createDirectory(dir.path(), dir.filePath(QStringLiteral("file/sub"))));
    ASSERT_FALSE(blocked.has_value());
    EXPECT_EQ(blocked.error().kind, QStringLiteral("fs.write"));
}

// Both file systems keep writes, new folders and resolved paths inside the project; the local one
// also through links a cloned project carries.
TEST_F(EngineTest, ProjectFilesStayInsideTheProject)
{
    QTemporaryDir dir;
    // Resolving links in the temporary folder's own path first leaves `.quorl` as the only link
    // these cases go through.
    const QString base = QDir(dir.path()).canonicalPath();
    const QString root = base + QStringLiteral("/p");
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/quorl")));
    ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("/elsewhere")));
    ASSERT_TRUE(QFile::link(base + QStringLiteral("/elsewhere"), root + QStringLiteral("/.quorl")));
    LocalEditorFileSystem local;
    InMemoryEditorFileSystem memory;
    memory.putFolder(root + QStringLiteral("/quorl"));

    struct Case {
        const char* path;
        bool localInside;
        bool memoryInside;
    };
    // `../p-other/x` ends up in a sibling whose path begins with the same text as the root, `/p`.
    // Comparing bare text prefixes would accept it; the check has to respect the folder boundary.
    const Case cases[] = {
        {"quorl/main.quorl", true, true},
        {".quorl/state.json", false, true}, // the link leads out; memory has no links
        {"../p-other/x", false, false},
        {"/etc/passwd", false, false},
    };
    for (const Case& c : cases) {
        const QString path = QString::fromUtf8(c.path);
        for (EditorFileSystem* files :
             {static_cast<EditorFileSystem*>(&local), static_cast<EditorFileSystem*>(&memory)}) {
            const bool expected = files == &local ? c.localInside : c.memoryInside;
            const Result<QString> resolved = finish(*clock, files->resolveInside(root, path));
            const Result<void> written = finish(*clock, files->writeFile(root, path, {}));
            // The suffix keeps the new folder clear of the file just written at `path` but under
            // the same parent, so `.quorl/state.json_dir` also leads through the link.
            const Result<void> folder =
                finish(*clock, files->createDirectory(root, path + QStringLiteral("_dir")));
            EXPECT_EQ(resolved.has_value(), expected) << c.path;
            EXPECT_EQ(written.has_value(), expected) << c.path;
            EXPECT_EQ(folder.has_value(), expected) << c.path;
            if (!expected) {
                EXPECT_EQ(written.error().kind, QStringLiteral("fs.outside")) << c.path;
                EXPECT_EQ(folder.error().kind, QStringLiteral("fs.outside")) << c.path;
            }
        }
    }
    // An error alone is not enough: nothing may have been created behind the link before the
    // refusal.
    EXPECT_TRUE(QDir(base + QStringLiteral("/elsewhere")).isEmpty());
}

TEST(FileEntry, TextFormsAndDragData)
{
    const FileEntry entry{
        QStringLiteral("main.quorl"), QStringLiteral("/p/main.quorl"), false, {}, false};
    EXPECT_EQ(entry.toString(), QStringLiteral("FileEntry(main.quorl, isDir=false)"));
    // Drag data carries the full path along with the name, while its text form below shows the
    // name only.
    EXPECT_EQ(entry.toDragData(),
              (DragFileData{QStringLiteral("/p/main.quorl"), QStringLiteral("main.quorl")}));
    EXPECT_EQ(entry.toDragData().toString(), QStringLiteral("DragFileData(main.quorl)"));
}

} // namespace
} // namespace quorl
