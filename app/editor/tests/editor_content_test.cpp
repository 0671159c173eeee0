/*
 * Exercises what the editor hands to readers of a project: the text of its tabs, its file list,
 * and data files looked up under the project root. The provider and the loader take their state
 * through callbacks that capture test locals by reference, so a test changes a local and the next
 * call sees it. Asynchronous calls run through one helper, which drives the engine's microtasks
 * and the event loop until an answer comes. The first test works on paths that stand in an
 * in-memory tree, the others on temporary folders on disk.
 */
#include "async/event_waits.h"
#include "editor/editor_content_provider.h"
#include "editor/editor_data_loader.h"

#include "editor_core/local_editor_file_system.h"

#include "base/value_map.h"
#include "mcp_tools/project_files.h"
#include "mcp_tools/tool_registry.h"

#include "common/app_logger.h"
#include "engine/engine_context.h"
#include "engine/microtask_queue.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// Blocks for at most ten seconds, alternating a microtask drain with a short wait for events,
// since a task may need both to move on. A timeout fails the expectation but still returns T{}, so
// T must be default constructible. For an optional T that value equals a genuine empty answer, and
// the failed expectation is what tells them apart.
template <class T> T finishContentTask(EngineContext& engine, Task<T> task)
{
    // The outer optional means "finished", even when T is itself optional: a load that answers
    // nullopt still sets result and ends the loop.
    std::optional<T> result;
    auto done = task.then([&](T value) { result = std::move(value); });
    QDeadlineTimer deadline(10000);
    while (!result && !deadline.hasExpired()) {
        engine.microtasks().drain();
        processEventsOrWait(5);
    }
    EXPECT_TRUE(result.has_value());
    return result ? std::move(*result) : T{};
}

TEST(EditorContentProvider, OnlyTheActiveDocumentsUnsavedTextWinsAndOnlyForItsExactPath)
{
    std::optional<ActiveDocumentState> active =
        ActiveDocumentState{u"/p/quorl/home.quorl"_qs, u"Text 'unsaved'"_qs, true};
    std::vector<std::pair<QString, QString>> applied;
    // notes.QUORL is in the tree but not in the list expected below: the ending is matched by
    // case. The expected order is that of the tree, folder contents first, not that of the open
    // tabs.
    FileEntry tree{u"p"_qs,
                   u"/p"_qs,
                   true,
                   {{u"quorl"_qs,
                     u"/p/quorl"_qs,
                     true,
                     {{u"home.quorl"_qs, u"/p/quorl/home.quorl"_qs, false, {}, false},
                      {u"notes.QUORL"_qs, u"/p/quorl/notes.QUORL"_qs, false, {}, false}},
                     false},
                    {u"main.quorl"_qs, u"/p/main.quorl"_qs, false, {}, false}},
                   true};
    EditorContentProvider provider(
        {[&] { return active; },
         [] {
             return QStringList{u"/p/main.quorl"_qs, u"/p/quorl/home.quorl"_qs};
         },
         [&]() -> std::optional<FileEntry> { return tree; },
         [&](QString path, QString text) -> Task<Result<void>> {
             applied.emplace_back(path, text);
             co_return Result<void>();
         }});
    EXPECT_EQ(provider.getFileContent(u"/p/quorl/home.quorl"_qs), u"Text 'unsaved'"_qs);
    // Paths are compared as plain strings: a different case, or the doubled slash on the next
    // check, is already another file.
    EXPECT_EQ(provider.getFileContent(u"/p/quorl/Home.quorl"_qs), std::nullopt);
    EXPECT_EQ(provider.getFileContent(u"/p/quorl//home.quorl"_qs), std::nullopt);
    EXPECT_EQ(provider.getFileContent(u"/p/main.quorl"_qs), std::nullopt)
        << "another open tab is read from disk";
    EXPECT_EQ(provider.projectFiles(),
              (QStringList{u"/p/quorl/home.quorl"_qs, u"/p/main.quorl"_qs}));
    EXPECT_EQ(provider.workspaceRoot(), u"/p"_qs);
    EXPECT_EQ(provider.openFiles().size(), 2);

    // The provider reads active again on each call, so clearing the flag is enough to withdraw the
    // buffer's text.
    active->dirty = false;
    EXPECT_EQ(provider.getFileContent(u"/p/quorl/home.quorl"_qs), std::nullopt) << "saved";
    active->path.reset();
    EXPECT_FALSE(provider.activeFile()) << "a document never saved has no path";

    EngineContext engine;
    EngineContext::Scope scope(engine);
    // The target is not the active document, yet the write goes through the apply callback, whose
    // success comes back as true.
    const Result<bool> written = finishContentTask(
        engine, provider.writeFileContent(u"/p/main.quorl"_qs, u"Text 'agent'"_qs));
    ASSERT_TRUE(written);
    EXPECT_TRUE(*written);
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].first, u"/p/main.quorl");

    // With no callbacks given, the answers have to be empty ones.
    EditorContentProvider empty({});
    EXPECT_TRUE(empty.projectFiles().isEmpty());
    EXPECT_FALSE(empty.workspaceRoot());
}

// The agents' source tools see what the editor shows: the active document's unsaved text, and for
// every other tab the disk.
TEST(EditorContentProvider, TheSourceToolsReadTheActiveUnsavedBufferAndTheDiskForOtherTabs)
{
    QTemporaryDir folder;
    // The temporary folder may be reached through a symbolic link. Tree, active document and reads
    // must spell the root alike, because the provider compares paths exactly.
    const QString root = QDir(folder.path()).canonicalPath();
    QDir().mkpath(root + u"/pages");
    for (const auto& [name, text] :
         {std::pair{u"pages/home.quorl"_qs, QByteArray("Text 'saved'")},
          std::pair{u"pages/card.quorl"_qs, QByteArray("Text 'disk'")}}) {
        // The file is closed, and so flushed, when it leaves scope at the end of each turn, before
        // anything reads it.
        QFile file(root + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    const FileEntry tree{u"p"_qs,
                         root,
                         true,
                         {{u"pages"_qs,
                           root + u"/pages",
                           true,
                           {{u"card.quorl"_qs, root + u"/pages/card.quorl", false, {}, false},
                            {u"home.quorl"_qs, root + u"/pages/home.quorl", false, {}, false}},
                           false}},
                         true};
    // The buffer says 'typed here' where the disk says 'saved', so the text returned shows which
    // of the two was read.
    std::optional<ActiveDocumentState> active =
        ActiveDocumentState{root + u"/pages/home.quorl", u"Text 'typed here'"_qs, true};
    auto provider = std::make_shared<EditorContentProvider>(EditorContentProvider::Collaborators{
        [&] { return active; },
        [&] {
            return QStringList{root + u"/pages/home.quorl", root + u"/pages/card.quorl"};
        },
        [&]() -> std::optional<FileEntry> { return tree; },
        [](QString, QString) -> Task<Result<void>> { co_return Result<void>(); }});

    const ProjectFiles project(QString(), provider);
    EXPECT_EQ(project.read(root + u"/pages/home.quorl"), u"Text 'typed here'"_qs);
    EXPECT_EQ(project.read(root + u"/pages/card.quorl"), u"Text 'disk'"_qs);

    EngineContext engine;
    EngineContext::Scope scope(engine);
    // This folder holds none of the test's files, so the relative reads below succeed through the
    // provider's root.
    ToolRegistry registry(u"/nowhere"_qs);
    registry.setContentProvider(provider);
    // Unwraps content[0].text from the tool's answer. An answer without a content list becomes an
    // empty string, which fails the comparison instead of the unwrapping.
    const auto readText = [&](const char* path) {
        Value args = Value::map();
        args.toMap()->insert(Value(u"path"), Value(QString::fromUtf8(path)));
        const std::optional<Value> result =
            finishContentTask(engine, registry.call(u"quorl_read_file"_qs, args));
        const Value content = result ? result->toMap()->value(Value(u"content")) : Value();
        return content.isList()
                   ? content.toList()->front().toMap()->value(Value(u"text")).toString()
                   : QString();
    };
    EXPECT_EQ(readText("pages/home.quorl"), u"```quorl\nText 'typed here'\n```");
    // A bare name is enough: "card" is resolved to pages/card.quorl.
    EXPECT_EQ(readText("card"), u"```quorl\nText 'disk'\n```");
    active = ActiveDocumentState{root + u"/pages/card.quorl", u"Text 'disk'"_qs, false};
    EXPECT_EQ(readText("home"), u"```quorl\nText 'saved'\n```")
        << "an unsaved tab that is not the active one is read from disk";
}

class EditorDataTest : public ::testing::Test {
protected:
    void SetUp() override { initializeAppLogger({false, {}}); }

    // Creates missing parent folders first. A failed assertion here leaves this helper, not the
    // test that called it.
    void put(const QString& path, const QByteArray& bytes)
    {
        const QString file = m_project.filePath(path);
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }

    EngineContext m_engine;
    // Must stay below m_engine: it is built from it and has to be destroyed before it.
    EngineContext::Scope m_scope{m_engine};
    QTemporaryDir m_project;
    std::shared_ptr<LocalEditorFileSystem> m_files = std::make_shared<LocalEditorFileSystem>();
};

TEST_F(EditorDataTest, ReadsRelativePathsAgainstTheProjectOnlyAndAbsoluteOnesOnlyInsideIt)
{
    put(u"data/theme.json"_qs, "{}");
    QTemporaryDir outside;
    QFile secret(outside.filePath(u"secret.json"_qs));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("secret");
    // Closed by hand because the object lives to the end of the test, while its bytes must be on
    // disk before the reads.
    secret.close();
    // The link gives the outside folder a path that looks as if it lay inside the project.
    ASSERT_TRUE(QFile::link(outside.path(), m_project.filePath(u"out"_qs)));

    std::optional<QString> root = m_project.path();
    EditorDataLoader loader([&] { return root; }, m_files);
    EXPECT_EQ(finishContentTask(m_engine, loader.loadString(u"data/theme.json"_qs)), u"{}"_qs);
    EXPECT_EQ(
        finishContentTask(m_engine, loader.loadString(m_project.filePath(u"data/theme.json"_qs))),
        u"{}"_qs);
    EXPECT_EQ(finishContentTask(m_engine, loader.loadBytes(u"data/theme.json"_qs)),
              QByteArray("{}"));
    // A refused path and a missing file give the same empty answer, so the caller cannot tell them
    // apart.
    for (const QString& path : {outside.filePath(u"secret.json"_qs), u"../secret.json"_qs,
                                u"out/secret.json"_qs, u"missing.json"_qs})
        EXPECT_EQ(finishContentTask(m_engine, loader.loadString(path)), std::nullopt)
            << path.toStdString();
    root.reset();
    EXPECT_EQ(finishContentTask(m_engine, loader.loadString(u"data/theme.json"_qs)), std::nullopt)
        << "without a project nothing is read, not even from the working folder";
}

TEST_F(EditorDataTest, StringFilesAreKeyedByTheirLastNamePart)
{
    // The key is what follows the last underscore of the base name, so app_pt_BR.json gives BR,
    // and en.json, without one, gives en. Left out are another file type, a file with no base
    // name, and a file in a subfolder.
    for (const QString& name : {u"en.json"_qs, u"app_ru.arb"_qs, u"notes.txt"_qs, u".json"_qs,
                                u"app_pt_BR.json"_qs, u"sub/de.json"_qs})
        put(u"data/strings/"_qs + name, "{}");
    const NamedEntries<QString> found =
        finishContentTask(m_engine, scanDataFolder(m_files, m_project.path(), u"data/strings"_qs));
    // The entries stand in the order of file names, app_pt_BR, app_ru, en, not in that of the
    // keys.
    const NamedEntries<QString> expected = {{u"BR"_qs, u"data/strings/app_pt_BR.json"_qs},
                                            {u"ru"_qs, u"data/strings/app_ru.arb"_qs},
                                            {u"en"_qs, u"data/strings/en.json"_qs}};
    EXPECT_EQ(found, expected);
    EXPECT_TRUE(
        finishContentTask(m_engine, scanDataFolder(m_files, std::nullopt, u"data/strings"_qs))
            .empty());
}

} // namespace
} // namespace quorl
