// The guest's project environment: folders, storage, data candidates, imports and data folders,
// with real files and links.

#include "preview/preview_environment.h"

#include "editor_ui/l10n/editor_localizations.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "engine/microtask_queue.h"
#include "fs/files.h"

#include "toolkit/testing/finder.h"
#include "toolkit/testing/view_tester.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace quorl {
namespace {

// Gives a test its own temporary project folder with a manifest in it, and its own engine on a
// fake clock. Microtasks wait until a test drains them, so a test can look at the disk both before
// and after a deferred write.
class GuestEnvironmentTest : public ::testing::Test {
protected:
    GuestEnvironmentTest()
        : m_engine(EngineContext::Options{std::make_shared<FakeClock>(), u"environment"_qs})
        , m_scope(m_engine)
    {
        // The manifest marks this folder as the project root that findPreviewProjectRoot climbs
        // to. It can be written here because m_project is already constructed when the body runs.
        write(u"project.json"_qs, u"{}"_qs);
    }
    QString path(const QString& relative) const { return m_project.path() + u'/' + relative; }
    QString write(const QString& relative, const QString& text) const
    {
        // EXPECT rather than ASSERT, since a fatal assertion returns without a value and this
        // function returns a QString. Callers pass nested paths such as a/b/c/d/e/f/main.quorl
        // without making the folders first, so they rely on the write to create them.
        EXPECT_TRUE(writeTextFileAtomically(path(relative), text).has_value());
        return path(relative);
    }
    // Opens P/quorl/main.quorl as the guest does.
    std::shared_ptr<FileViewFactory> openDocument() const
    {
        // The folder is only named here, not created, so a test that needs files under quorl
        // writes them itself. Several tests drop the returned factory, because the paths they
        // check come from the GuestFolders values set below, which outlive it.
        auto views = std::make_shared<FileViewFactory>();
        views->setDocumentFolder(path(u"quorl"_qs));
        GuestFolders::current().projectRoot = findPreviewProjectRoot(path(u"quorl"_qs));
        GuestFolders::current().ambientRoot = m_project.path();
        return views;
    }
    // Runs a task to its end with one drain of the microtask queue and no event loop, so it suits
    // only work that needs neither timers nor the network. T must be default constructible, as an
    // unfinished task fails the expectation and yields T().
    template <class T> static T await(Task<T> task)
    {
        std::optional<T> result;
        // The callback writes through a reference to the local result, so result is declared first
        // and outlives the chained task, which is held in done until after the drain.
        auto done = std::move(task).then([&](T value) { result = std::move(value); });
        EngineContext::require().microtasks().drain();
        EXPECT_TRUE(result.has_value());
        return result ? std::move(*result) : T();
    }

    // The order of the members matters: the scope refers to the engine, so it is built after it
    // and destroyed before it, and the folder goes last, once nothing can write to it.
    QTemporaryDir m_project;
    EngineContext m_engine;
    EngineContext::Scope m_scope;
};

TEST_F(GuestEnvironmentTest, FoldersFollowTheDocument)
{
    // No document is open at this point, so the storage path below has to be the fallback one.
    // Calling openDocument earlier would make the next checks meaningless.
    ASSERT_TRUE(GuestFolders::current().ambientRoot.isEmpty());
    const QString fallback = previewStoragePath();
    EXPECT_TRUE(fallback.endsWith(u"/quorl/quorl_preview_storage.json"_qs))
        << fallback.toStdString();
    // The word struct is needed because the function stat hides the type of the same name.
    struct stat info {};
    // The folder has to exist as soon as its path has been asked for, before anything is stored in
    // it.
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(fallback).path()).constData(), &info), 0);
    // The mask drops the file type bits from st_mode, so 0700 compares permissions alone:
    // everything for the owner, nothing for group or others.
    EXPECT_EQ(info.st_mode & 0777, 0700u) << "the fallback folder is this user's alone";

    openDocument();
    EXPECT_EQ(GuestFolders::current().projectRoot, QDir::cleanPath(m_project.path()));
    EXPECT_EQ(previewStoragePath(), path(u".quorl/preview_storage.json"_qs));
    EXPECT_EQ(previewRecordsDir(), path(u".quorl/records"_qs));

    // Shows how far the climb to the manifest goes. The folder a/b/c/d/e is five levels below
    // project.json and finds it; a/b/c/d/e/f is six levels below, so the search gives up and
    // answers with the folder it started from.
    write(u"a/b/c/d/e/f/main.quorl"_qs, u"Text 'x'"_qs);
    EXPECT_EQ(findPreviewProjectRoot(path(u"a/b/c/d/e"_qs)), QDir::cleanPath(m_project.path()));
    EXPECT_EQ(findPreviewProjectRoot(path(u"a/b/c/d/e/f"_qs)), path(u"a/b/c/d/e/f"_qs))
        << "six folders below the manifest is too far";
}

TEST_F(GuestEnvironmentTest, StorageWritesOnceAFewChangesAndReadsBadFilesAsEmpty)
{
    openDocument();
    write(u".quorl/preview_storage.json"_qs, u"[1, 2]"_qs);
    // The storage takes a function rather than a path, so where the file lies is decided by the
    // folders that are current when the function is called.
    ProjectFileStorage storage([] { return previewStoragePath(); });
    EXPECT_TRUE(storage.getValue(u"a"_qs).isNull()) << "a list reads as empty";
    // Three changes in a row without a drain: the file still holds the list afterwards, and one
    // drain then writes them together, replacing the list.
    storage.setValue(u"a"_qs, Value(1));
    storage.setValue(u"b"_qs, Value(u"two"_qs));
    storage.setValue(u"c"_qs, Value(true));
    EXPECT_EQ(readTextFile(previewStoragePath()).value_or(QString()), u"[1, 2]"_qs)
        << "nothing is written before the microtask";
    EngineContext::require().microtasks().drain();
    EXPECT_EQ(readTextFile(previewStoragePath()).value_or(QString()),
              u"{\"a\":1,\"b\":\"two\",\"c\":true}"_qs);
    // Storing null removes the key from the file instead of writing "a":null.
    storage.setValue(u"a"_qs, Value());
    EngineContext::require().microtasks().drain();
    EXPECT_EQ(readTextFile(previewStoragePath()).value_or(QString()),
              u"{\"b\":\"two\",\"c\":true}"_qs);
}

TEST_F(GuestEnvironmentTest, StorageDoesNotWriteThroughALinkedProjectFolder)
{
    openDocument();
    QTemporaryDir outside;
    // The link must be made before the storage is used, since .quorl must not exist yet for the
    // link to take its name. The first argument is the target, the second the name of the link.
    ASSERT_TRUE(QFile::link(outside.path(), path(u".quorl"_qs)));
    ProjectFileStorage storage([] { return previewStoragePath(); });
    storage.setValue(u"a"_qs, Value(1));
    EngineContext::require().microtasks().drain();
    EXPECT_TRUE(QDir(outside.path()).entryList(QDir::Files).isEmpty())
        << "nothing lands outside the project";
    // The refused write does not lose the value: reads go on answering from memory.
    EXPECT_EQ(storage.getValue(u"a"_qs), Value(1));
}

TEST_F(GuestEnvironmentTest, AnOversizedStorageFileIsLeftAlone)
{
    openDocument();
    const QString file = previewStoragePath();
    // One byte over the limit, the smallest size that counts as oversized. Comparing sizes is
    // enough to notice a rewrite, because {"a":1} would leave a file of 7 bytes.
    ASSERT_TRUE(writeFileAtomically(file, QByteArray(kMaxStorageFileBytes + 1, ' ')).has_value());
    ProjectFileStorage storage([] { return previewStoragePath(); });
    storage.setValue(u"a"_qs, Value(1));
    EngineContext::require().microtasks().drain();
    EXPECT_EQ(QFileInfo(file).size(), kMaxStorageFileBytes + 1) << "what the file held is kept";
    EXPECT_EQ(storage.getValue(u"a"_qs), Value(1)) << "the change lives in memory";
}

TEST_F(GuestEnvironmentTest, DataIsLookedForInsideTheProjectInOrder)
{
    std::shared_ptr<FileViewFactory> views = openDocument();
    FileDataLoader loader(views);
    // The project root comes before the document's folder, and both candidates are listed although
    // neither file exists yet.
    EXPECT_EQ(loader.candidates(u"data/items.json"_qs),
              (QStringList{path(u"data/items.json"_qs), path(u"quorl/data/items.json"_qs)}));
    // Two steps up lead out from either starting point: from P they end two levels above it, from
    // P/quorl one level above P. No candidate is left.
    EXPECT_TRUE(loader.candidates(u"../../outside.json"_qs).isEmpty());

    // The files are added from the weakest source to the strongest, and the same loader is asked
    // after each step. A loader that remembered its first answer would fail at the second load.
    write(u"quorl/data/items.json"_qs, u"[\"inner\"]"_qs);
    EXPECT_EQ(await(loader.loadString(u"data/items.json"_qs)), u"[\"inner\"]"_qs);
    write(u"data/items.json"_qs, u"[\"root\"]"_qs);
    EXPECT_EQ(await(loader.loadString(u"data/items.json"_qs)), u"[\"root\"]"_qs);
    // Unsaved text is keyed by the absolute path of the file it stands in for and beats what that
    // file holds.
    views->setOverrides({{path(u"data/items.json"_qs), u"[\"unsaved\"]"_qs}});
    EXPECT_EQ(await(loader.loadString(u"data/items.json"_qs)), u"[\"unsaved\"]"_qs);
    EXPECT_EQ(await(loader.loadBytes(u"data/items.json"_qs)), QByteArray("[\"root\"]"))
        << "bytes come from files only";

    QTemporaryDir outside;
    ASSERT_TRUE(writeTextFileAtomically(outside.path() + u"/secret.json"_qs, u"1"_qs).has_value());
    // The name data/link.json lies inside the project, so a check of the path's text alone would
    // accept it; the link has to be resolved to see that it leads out. A load that did not finish
    // would also give an empty result, but then the expectation inside await fails.
    ASSERT_TRUE(QFile::link(outside.path() + u"/secret.json"_qs, path(u"data/link.json"_qs)));
    EXPECT_FALSE(await(loader.loadString(u"data/link.json"_qs))) << "a link out is not followed";
}

TEST_F(GuestEnvironmentTest, ImportsResolveNextToTheDocumentThenAboveIt)
{
    openDocument();
    const QString folder = path(u"quorl"_qs);
    const auto resolve = [&](const QString& name, const PreviewOverrides& overrides = {}) {
        Result<std::optional<QString>> text =
            resolvePreviewImport(folder, folder + u'/' + name, overrides);
        EXPECT_TRUE(text.has_value());
        return text ? text->value_or(u"<none>"_qs) : QString();
    };
    // The files appear in reverse order of precedence, so each new one must hide those before it.
    // The full order is quorl/card, quorl/card.quorl, card, card.quorl: the nearer folder wins
    // first, then the bare name over the one with the extension.
    EXPECT_EQ(resolve(u"card"_qs), u"<none>"_qs);
    write(u"card.quorl"_qs, u"@Card\n  Text 'above'"_qs);
    EXPECT_EQ(resolve(u"card"_qs), u"@Card\n  Text 'above'"_qs);
    write(u"card"_qs, u"bare above"_qs);
    EXPECT_EQ(resolve(u"card"_qs), u"bare above"_qs) << "the name as written comes first";
    write(u"quorl/card.quorl"_qs, u"beside"_qs);
    EXPECT_EQ(resolve(u"card"_qs), u"beside"_qs);
    write(u"quorl/card"_qs, u"bare beside"_qs);
    EXPECT_EQ(resolve(u"card"_qs), u"bare beside"_qs);
    EXPECT_EQ(resolve(u"card"_qs, {{path(u"quorl/card"_qs), u"unsaved"_qs}}), u"unsaved"_qs);

    // The process's own folder is no place to look: a file there is not found.
    QTemporaryDir elsewhere;
    // The current folder belongs to the whole process, so it is put back for the tests that
    // follow. The assertion that can leave the test comes before the change, and the check in
    // between does not return.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(writeTextFileAtomically(elsewhere.path() + u"/only_here.quorl"_qs, u"x"_qs));
    QDir::setCurrent(elsewhere.path());
    EXPECT_EQ(resolve(u"only_here"_qs), u"<none>"_qs);
    QDir::setCurrent(previous);
    // From P/quorl two steps up reach the folder that holds P, outside the project. The answer is
    // a plain "not found", not an error.
    EXPECT_EQ(resolve(u"../../etc/passwd"_qs), u"<none>"_qs);
}

TEST_F(GuestEnvironmentTest, DataFoldersListTablesByKey)
{
    // Two names give tables and two do not: app_en.arb becomes en and ru.json becomes ru, while
    // notes.txt has another extension and .json has no name before its extension.
    for (const QString& name : {u"app_en.arb"_qs, u"ru.json"_qs, u"notes.txt"_qs, u".json"_qs})
        write(u"data/strings/"_qs + name, u"{}"_qs);
    const NamedEntries<QString> tables = scanPreviewDataDir(m_project.path(), u"data/strings"_qs);
    QStringList keys;
    for (const auto& [key, file] : tables) {
        keys << key;
        // The paths are relative to the project root, not to the scanned folder.
        EXPECT_EQ(file, key == u"en" ? u"data/strings/app_en.arb"_qs : u"data/strings/ru.json"_qs);
    }
    // Sorted first, so the test does not depend on the order in which the folder is listed.
    keys.sort();
    EXPECT_EQ(keys, (QStringList{u"en"_qs, u"ru"_qs}));
    EXPECT_TRUE(scanPreviewDataDir(m_project.path(), u"data/none"_qs).empty());
}

TEST(GuestFileViews, ARoutedScreenShowsItsFileAndRecoversOnReload)
{
    QTemporaryDir project;
    const QString root = project.path();
    ASSERT_TRUE(writeTextFileAtomically(root + u"/project.json"_qs, u"{}"_qs));
    ASSERT_TRUE(writeTextFileAtomically(root + u"/quorl/screens/home.quorl"_qs,
                                        u"import broken\nText 'Home'\n"_qs));
    // The import exists but is not valid text, as the byte ff cannot occur in UTF-8. It lies in
    // quorl, beside the main document, and not in screens, beside the file that imports it.
    ASSERT_TRUE(
        writeFileAtomically(root + u"/quorl/broken.quorl"_qs, QByteArray::fromHex("fffe00626164")));
    tk::ViewTester tester;
    auto views = std::make_shared<FileViewFactory>();
    tester.pumpView(views->buildView(u"/screens/home"_qs));
    EXPECT_FALSE(tester.findAll(tk::Finder::byText(u"Preview: /screens/home"_qs)).empty())
        << "no document is open yet";

    views->setDocumentFolder(root + u"/quorl"_qs);
    GuestFolders::current().projectRoot = root;
    tester.pumpView(views->buildView(u"/screens/home"_qs));
    tester.pumpAndSettle();
    // Matches a message that names home.quorl, the screen being shown, although the damaged file
    // is broken.quorl.
    const tk::Finder error = tk::Finder::byPredicate(u"the error"_qs, [](const tk::Element& e) {
        const std::optional<QString> text = e.view().shownText();
        return text && text->startsWith(u"Error: "_qs) && text->contains(u"home.quorl\n"_qs);
    });
    EXPECT_FALSE(tester.findAll(error).empty()) << "its import, beside the main document, fails";

    ASSERT_TRUE(
        writeTextFileAtomically(root + u"/quorl/broken.quorl"_qs, u"@Unused\n  Text 'u'"_qs));
    // No view is pumped again after this: the one already on screen has to pick up the repaired
    // import through the reload itself.
    views->reload();
    tester.pumpAndSettle();
    EXPECT_FALSE(tester.findAll(tk::Finder::byText(u"Home"_qs)).empty());
    EXPECT_TRUE(tester.findAll(error).empty());
}

TEST_F(GuestEnvironmentTest, SceneRootsAndSectionTitles)
{
    const EditorLocalizations& english = EditorLocalizations::english();
    // Several roots are fine while no scene is among them, and so is a scene alone; the problem
    // arises when a scene has a neighbour, as JsonData has below.
    EXPECT_FALSE(sceneRootsProblem({u"Text"_qs, u"Column"_qs}, english));
    EXPECT_FALSE(sceneRootsProblem({u"*Scene"_qs}, english));
    for (const auto& [texts, opening] :
         {std::pair{&english, u"The scene has several roots: JsonData, *Scene.\n"_qs},
          std::pair{&EditorLocalizations::russian(),
                    u"У сцены несколько корней: JsonData, *Scene.\n"_qs}}) {
        const std::optional<QString> problem =
            sceneRootsProblem({u"JsonData"_qs, u"*Scene"_qs}, *texts);
        ASSERT_TRUE(problem);
        // Only the opening is compared, as more text may follow the first line.
        EXPECT_TRUE(problem->startsWith(opening)) << problem->toStdString();
    }

    // Three titles are asked for but the markup has two elements of its own, so the third entry
    // stays empty. The text inside @Macro is not counted; if it were, "One" would sit at index 1
    // instead of 0.
    const std::vector<std::optional<QString>> titles = exampleTitles(
        u"import x\n@Macro\n  Text 'm'\n// One\nText 'a'\n\nText 'b'\n// Last\n"_qs, 3);
    ASSERT_EQ(titles.size(), 3u);
    EXPECT_EQ(titles[0], u"One"_qs);
    EXPECT_FALSE(titles[1]);
    EXPECT_FALSE(titles[2]) << "a comment after the last element belongs to none";
}

} // namespace
} // namespace quorl
