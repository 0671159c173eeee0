// The tree's rename and delete on a real folder.

#include "editor/studio/file_tree_operations.h"

#include "editor_core/local_editor_file_system.h"
#include "editor_ui/l10n/editor_localizations.h"
#include "fs/files.h"
#include "studio_test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace quorl {
namespace {

using studio_test::EngineTest;
using studio_test::finish;

// Each test starts with home.quorl and about.quorl in the root, a pages folder two levels deep,
// and "out", a link to a folder outside the project. The outside folder holds one file whose
// survival shows that an operation did not reach through the link.
class FileTreeOperationsTest : public EngineTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(projectDir.isValid() && outsideDir.isValid());
        // The temporary path may itself contain a link, so the root is resolved first; paths built
        // from it then compare equal to resolved ones.
        root = QDir(projectDir.path()).canonicalPath();
        write(QStringLiteral("home.quorl"), QStringLiteral("Home"));
        write(QStringLiteral("about.quorl"), QStringLiteral("About"));
        write(QStringLiteral("pages/shop.quorl"), QStringLiteral("Shop"));
        write(QStringLiteral("pages/deep/cart.quorl"), QStringLiteral("Cart"));
        ASSERT_TRUE(writeTextFileAtomically(outsideDir.filePath(QStringLiteral("keep.quorl")),
                                            QStringLiteral("Keep"))
                        .has_value());
        ASSERT_TRUE(QFile::link(outsideDir.path(), at(QStringLiteral("out"))));
    }

    QString at(const QString& relative) const { return root + QLatin1Char('/') + relative; }

    // A failed ASSERT returns from this helper alone, but as SetUp makes the calls, googletest
    // then skips the test body.
    void write(const QString& relative, const QString& text)
    {
        ASSERT_TRUE(writeTextFileAtomically(at(relative), text).has_value());
    }

    // A file that cannot be opened reads as an empty string, the same as an empty file. The
    // fixture's files therefore hold distinct, non-empty texts, so a lost or overwritten file
    // shows up in a comparison.
    static QString read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Takes the entry relative to the root, but the new name as it is, since that is a bare name
    // and not a path.
    Result<QString> rename(const QString& relative, const QString& newName)
    {
        return finish(*clock, renameTreeEntry(files, root, at(relative), newName));
    }

    QTemporaryDir projectDir;
    QTemporaryDir outsideDir;
    QString root;
    LocalEditorFileSystem files;
};

TEST_F(FileTreeOperationsTest, RenameRefusesTakenAndBadNamesAndLosesNothing)
{
    // The kind tells the two refusals apart: a good name that is already in use, and a name that
    // can't be used at all. A folder's name counts as taken for a file too. No pages/home.quorl
    // exists, so the slash itself is what gets that name refused.
    struct Case {
        const char* name;
        QString newName;
        const char* kind;
    };
    const Case cases[] = {
        {"a taken file name", QStringLiteral("about.quorl"), "tree.name_taken"},
        {"a taken folder name", QStringLiteral("pages"), "tree.name_taken"},
        {"a slash", QStringLiteral("pages/home.quorl"), "tree.bad_name"},
        {"up a level", QStringLiteral(".."), "tree.bad_name"},
        {"this folder", QStringLiteral("."), "tree.bad_name"},
        {"a control character", QStringLiteral("ho\nme.quorl"), "tree.bad_name"},
        {"nothing but spaces", QStringLiteral("  "), "tree.bad_name"},
    };
    for (const Case& c : cases) {
        const Result<QString> renamed = rename(QStringLiteral("home.quorl"), c.newName);
        ASSERT_FALSE(renamed.has_value()) << c.name;
        EXPECT_EQ(renamed.error().kind, QLatin1String(c.kind)) << c.name;
        // The message is checked for being present, not for its wording, so texts can change
        // without touching this test.
        EXPECT_FALSE(renamed.error().message.isEmpty()) << c.name;
    }
    // Both files are read back after the whole run: the source must still be in place, and the
    // file whose name was taken must keep its own text.
    EXPECT_EQ(read(at(QStringLiteral("home.quorl"))), QStringLiteral("Home"));
    EXPECT_EQ(read(at(QStringLiteral("about.quorl"))), QStringLiteral("About"));
}

TEST_F(FileTreeOperationsTest, RenameMovesWithinTheFolderAndRefusesPathsOutside)
{
    const Result<QString> renamed =
        rename(QStringLiteral("pages/shop.quorl"), QStringLiteral("store.quorl"));
    ASSERT_TRUE(renamed.has_value()) << renamed.error().message.toStdString();
    // The result is the full new path. The folder part stays, so pages/shop.quorl becomes
    // pages/store.quorl and does not move up to the root.
    EXPECT_EQ(*renamed, at(QStringLiteral("pages/store.quorl")));
    EXPECT_EQ(read(*renamed), QStringLiteral("Shop"));
    EXPECT_FALSE(QFile::exists(at(QStringLiteral("pages/shop.quorl"))));

    // Renaming to the current name succeeds instead of reporting a taken name, although an entry
    // with that name exists: it is the entry itself.
    const Result<QString> same = rename(QStringLiteral("home.quorl"), QStringLiteral("home.quorl"));
    ASSERT_TRUE(same.has_value());
    EXPECT_EQ(read(at(QStringLiteral("home.quorl"))), QStringLiteral("Home"));

    // The path starts with the root as text but resolves to the outside folder. The new name is
    // valid and free, so the refusal comes from the path alone.
    const Result<QString> throughLink =
        rename(QStringLiteral("out/keep.quorl"), QStringLiteral("x.quorl"));
    ASSERT_FALSE(throughLink.has_value());
    EXPECT_EQ(throughLink.error().kind, QStringLiteral("fs.outside"));
    EXPECT_EQ(read(outsideDir.filePath(QStringLiteral("keep.quorl"))), QStringLiteral("Keep"));
}

TEST_F(FileTreeOperationsTest, DeleteRemovesAFolderWithItsContentButNeverTheRootOrOutside)
{
    ASSERT_TRUE(
        finish(*clock, deleteTreeEntry(files, root, at(QStringLiteral("pages")))).has_value());
    EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("pages"))));
    EXPECT_TRUE(QFileInfo::exists(at(QStringLiteral("home.quorl"))));

    // The root is refused with a kind of its own, apart from paths that lead outside.
    const Result<void> rootDeleted = finish(*clock, deleteTreeEntry(files, root, root));
    ASSERT_FALSE(rootDeleted.has_value());
    EXPECT_EQ(rootDeleted.error().kind, QStringLiteral("tree.root"));

    const Result<void> outside =
        finish(*clock, deleteTreeEntry(files, root, at(QStringLiteral("out/keep.quorl"))));
    ASSERT_FALSE(outside.has_value());
    EXPECT_TRUE(QFileInfo::exists(outsideDir.filePath(QStringLiteral("keep.quorl"))));
    // A file inside the project is checked again after both refusals, since a root deletion that
    // reported an error but had begun would have removed it.
    EXPECT_TRUE(QFileInfo::exists(at(QStringLiteral("home.quorl"))));
}

TEST_F(FileTreeOperationsTest, DeleteConfirmationNamesUnsavedChanges)
{
    // One unsaved file lies two levels below pages and the other sits in the root, so the cases
    // below can tell which of them a deletion would affect.
    const QStringList unsaved = {at(QStringLiteral("pages/deep/cart.quorl")),
                                 at(QStringLiteral("home.quorl"))};
    const EditorLocalizations& english = EditorLocalizations::english();
    // The flag tells whether the entry is a folder, and the wording follows it: the "pag" case
    // below names a folder that does not exist on disk. about.quorl is not in the unsaved list, so
    // the question stands alone.
    EXPECT_EQ(deleteConfirmationText(at(QStringLiteral("about.quorl")), false, unsaved, english),
              QStringLiteral("Delete “about.quorl”?"));
    EXPECT_EQ(deleteConfirmationText(at(QStringLiteral("home.quorl")), false, unsaved, english),
              QStringLiteral("Delete “home.quorl”? Its unsaved changes will be lost."));
    // The folder's text names the unsaved files inside it, at any depth, by file name without the
    // path. home.quorl is unsaved too but lies outside pages, so it is left out.
    EXPECT_EQ(deleteConfirmationText(at(QStringLiteral("pages")), true, unsaved, english),
              QStringLiteral("Delete the folder “pages” and everything in it? Unsaved changes "
                             "in cart.quorl will be lost."));
    // A sibling whose name starts alike is not inside the folder.
    EXPECT_EQ(deleteConfirmationText(at(QStringLiteral("pag")), true, unsaved, english),
              QStringLiteral("Delete the folder “pag” and everything in it?"));
    // Same input as the English folder case, so the difference comes from the localization passed
    // in.
    EXPECT_EQ(deleteConfirmationText(at(QStringLiteral("pages")), true, unsaved,
                                     EditorLocalizations::russian()),
              QStringLiteral("Удалить папку «pages» со всем содержимым? Несохранённые изменения "
                             "в cart.quorl пропадут."));
}

} // namespace
} // namespace quorl
