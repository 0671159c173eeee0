/*
 * Checks the list of recently used files that is kept for each project, first as a plain
 * conversion from and to JSON, then through the editor state. Opening a project folder loads the
 * list from its store, and recording or forgetting a file changes the list and writes it back. The
 * tests run on an in-memory file system and flush the clock before they look at the stored text.
 * Paths are absolute in memory and relative to the project root in the store.
 */
#include "editor_core/recent_files.h"

#include "base/json.h"
#include "editor_core/editor_project_state.h"
#include "editor_core/in_memory_editor_file_system.h"
#include "editor_core/project_history.h"
#include "editor_core_test_support.h"

#include <QTemporaryDir>

namespace quorl {
namespace {

using editor_core_test::EngineTest;
using editor_core_test::finish;

// Takes the value without a check, so it is meant for text that must parse. Broken store texts are
// tested through the file system instead.
Value json(QStringView text)
{
    return decodeJson(text).value();
}

TEST(RecentFilesFormatTest, ReadingKeepsTextsInsideTheProjectOnceEachAndAtMostTen)
{
    const QString root = QStringLiteral("/work/site");
    struct Case {
        const char* name;
        QString json;
        QStringList expected;
    };
    // Eleven entries are one more than the list may hold. They carry JSON quotes because they are
    // joined into an array below, while the expected ten are absolute paths.
    QStringList eleven;
    QStringList firstTen;
    for (int i = 0; i < 11; ++i) {
        eleven << u"\"f%1.quorl\""_qs.arg(i);
        if (i < 10)
            firstTen << root + u"/f%1.quorl"_qs.arg(i);
    }
    // Paths are resolved before they are compared: "./a.quorl" repeats "a.quorl", "." is the root
    // itself, and "quorl/../../x" climbs out of the project. "/work/site2/a" begins with the same
    // letters as the root but lies in another folder, so a plain text prefix is not enough. An
    // absolute path inside the root is accepted.
    const Case cases[] = {
        {"not an object", u"[\"a.quorl\"]"_qs, {}},
        {"no list", u"{\"files\": \"a.quorl\"}"_qs, {}},
        {"relative paths made absolute, newest first",
         u"{\"files\": [\"quorl/b.quorl\", \"a.quorl\"]}"_qs,
         {root + u"/quorl/b.quorl"_qs, root + u"/a.quorl"_qs}},
        {"no texts, repeats and the root itself dropped",
         u"{\"files\": [1, null, \"a.quorl\", \"./a.quorl\", \"\", \".\", {\"p\": 1}]}"_qs,
         {root + u"/a.quorl"_qs}},
        {"paths out of the project dropped",
         u"{\"files\": [\"../x\", \"quorl/../../x\", \"/etc/passwd\", \"/work/site2/a\", "
         u"\"/work/site/in.quorl\"]}"_qs,
         {root + u"/in.quorl"_qs}},
        {"a path longer than the bound dropped",
         u"{\"files\": [\""_qs + QString(RecentFiles::kMaxPathLength + 1, u'a') +
             u"\", \"b\"]}"_qs,
         {root + u"/b"_qs}},
        {"at most ten", u"{\"files\": ["_qs + eleven.join(u", ") + u"]}"_qs, firstTen},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RecentFiles::fromJson(json(c.json), root), c.expected) << c.name;

    // Writing turns a path inside the root into a relative one and drops a path outside it, so the
    // stored list does not depend on where the project lies.
    EXPECT_EQ(encodeJson(RecentFiles::toJson({root + u"/quorl/b.quorl"_qs, u"/elsewhere/x"_qs},
                                             root))
                  .value(),
              u"{\"files\":[\"quorl/b.quorl\"]}"_qs);
}

// Holds an editor state on an in-memory file system. The state is built from files and history, so
// both must stay declared before it: members are made in that order and destroyed in reverse.
class RecentFilesTest : public EngineTest {
protected:
    QString at(const QString& relative) const { return root + QLatin1Char('/') + relative; }
    QString storeText() const
    {
        return files.fileText(RecentFiles::storePath(root)).value_or(QString());
    }
    // Makes the folder exist first, then runs the change of project to its end and flushes the
    // clock, so that the list is loaded when a test goes on.
    void open(const QString& folder)
    {
        files.putFolder(folder);
        ASSERT_TRUE(finish(*clock, state.setProjectRoot(folder, RememberProject::No)));
        clock->flush();
    }
    QStringList recent() const { return state.recentFiles().files().value(); }

    QTemporaryDir userFolder;
    ProjectHistory history{{userFolder.filePath(QStringLiteral("projects.json"))}};
    InMemoryEditorFileSystem files;
    EditorProjectState state{files, history};
    const QString root = QStringLiteral("/work/site");
};

TEST_F(RecentFilesTest, RecordingPutsAFileFirstKeepsTenAndWritesTheListAtOnce)
{
    open(root);
    RecentFiles& store = state.recentFiles();
    // f0 to f11 are twelve files for ten places, so f0 and f1 drop off the end.
    for (int i = 0; i < 12; ++i)
        store.record(at(u"f%1.quorl"_qs.arg(i)));
    // f5 is still in the list, so recording it again moves it to the front and pushes nothing out.
    store.record(at(u"f5.quorl"_qs));
    store.record(u"/elsewhere/x.quorl"_qs);
    store.record(root);
    // The list in memory is current at once, but the stored text is compared below, so pending
    // work has to run first.
    clock->flush();

    QStringList expected{at(u"f5.quorl"_qs)};
    // Counts down from the newest and leaves out f5, which is already in front: f5, f11, f10, f9,
    // f8, f7, f6, f4, f3, f2.
    for (int i = 11; expected.size() < RecentFiles::kMaxFiles; --i)
        if (i != 5)
            expected << at(u"f%1.quorl"_qs.arg(i));
    EXPECT_EQ(recent(), expected) << "a file outside and the root itself are not recorded";
    EXPECT_EQ(RecentFiles::fromJson(json(storeText()), root), expected);

    // Forgetting leaves nine entries. Files that dropped off earlier do not come back to fill the
    // place.
    store.forget(at(u"f11.quorl"_qs));
    clock->flush();
    expected.removeAll(at(u"f11.quorl"_qs));
    EXPECT_EQ(RecentFiles::fromJson(json(storeText()), root), expected);
}

TEST_F(RecentFilesTest, EachProjectHasItsOwnListAndABrokenStoreStartsEmpty)
{
    const QString other = QStringLiteral("/work/other");
    // The store must be in place before the project is opened, because its list is read at that
    // point.
    files.putFile(RecentFiles::storePath(other), uR"({"files": ["quorl/main.quorl"]})"_qs);
    open(root);
    state.recentFiles().record(at(u"a.quorl"_qs));
    open(other);
    EXPECT_EQ(recent(), QStringList{other + u"/quorl/main.quorl"_qs});
    // Coming back shows the root's own list again, so neither project's list has leaked into the
    // other's.
    open(root);
    EXPECT_EQ(recent(), QStringList{at(u"a.quorl"_qs)});

    // The large text is well-formed JSON. Its one path alone has as many characters as the store
    // may have bytes, so the wrapping around it pushes the whole over the limit.
    const struct {
        const char* name;
        QString text;
        const char* logged;
    } broken[] = {
        {"not JSON", u"{\"files\": ["_qs, "recent_files.json is not read"},
        {"no object", u"[]"_qs, "it holds no object"},
        {"too large", u"{\"files\": [\""_qs + QString(RecentFiles::kMaxStoreBytes, u'a') + u"\"]}"_qs,
         "recent_files.json is not read"},
    };
    for (const auto& c : broken) {
        files.putFile(RecentFiles::storePath(other), c.text);
        // Two cases expect the same message, so lines left from an earlier case must not count for
        // a later one.
        logLines.clear();
        // After the first pass the other project is still open. Going through the root makes the
        // next open a change of project again, which reads the new text.
        open(root);
        open(other);
        EXPECT_TRUE(recent().isEmpty()) << c.name;
        EXPECT_TRUE(logLines.join(u'\n').contains(QString::fromUtf8(c.logged)))
            << c.name << ": " << logLines.join(u'\n').toStdString();
    }
}

TEST_F(RecentFilesTest, AProjectFolderThatIsGoneKeepsItsListInMemory)
{
    const QString gone = QStringLiteral("/work/gone");
    // Does not use open(), which would create the folder. The project is set although its folder
    // does not exist.
    ASSERT_TRUE(finish(*clock, state.setProjectRoot(gone, RememberProject::No)));
    state.recentFiles().record(gone + u"/a.quorl"_qs);
    clock->flush();
    EXPECT_EQ(recent(), QStringList{gone + u"/a.quorl"_qs});
    EXPECT_FALSE(files.fileText(RecentFiles::storePath(gone)).has_value())
        << "the folder is not brought back";
}

} // namespace
} // namespace quorl
