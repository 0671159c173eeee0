// The window's view of its open project: opening one project after another moves the
// vocabulary, the catalogues and the token provenance to the new one, a theme file changed on
// disk raises the window's ambient revision once, and the design system writes land in the open
// project's theme layer.

#include "editor/editor_diagnostics.h"
#include "editor/quorl_editor_plugin.h"
#include "editor/window_workspace.h"

#include "agent_chat/chat_image_store.h"
#include "ai_ui/chrome/chrome_assets.h"
#include "analyzer/project_catalogues.h"
#include "code_editor/diagnostics_hub.h"
#include "common/app_logger.h"
#include "editor_core/design_system_controller.h"
#include "editor_core/editor_project_state.h"
#include "editor_core/project_service.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "fs/files.h"
#include "render/data/strings_controller.h"
#include "render/theme_controller.h"
#include "vocabulary/builder_registry.h"
#include "workspace/project_builder_registry.h"
#include "workspace/workspace_catalogues.h"

#include "toolkit/images/image_cache.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

void writeFile(const QString& path, const QString& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

// A project with its own element, theme token and image, each named after the project.
QString makeProject(const QTemporaryDir& parent, const QString& name)
{
    const QString root = parent.filePath(name);
    writeFile(root + u"/project.json"_qs, u"{\"name\": \""_qs + name + u"\"}"_qs);
    writeFile(root + u"/analyzer/own.quorl"_qs, u"Builder \"Only"_qs + name + u"\"\n"_qs);
    writeFile(root + u"/data/theme/light.json"_qs,
              u"{\"colors\": {\"only"_qs + name + u"\": \"#112233\"}}"_qs);
    writeFile(root + u"/images/"_qs + name + u".png"_qs, u"png"_qs);
    return root;
}

class WindowWorkspaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        initializeAppLogger({false, {}});
        qputenv("HOME", m_home.path().toUtf8());
        qputenv("QUORL_TEST_RUN", "1");
    }

    // Runs due work and the thread's events until `done`, moving fake time on by `step` each
    // round (the project service's quiet times).
    void runUntil(const std::function<bool()>& done, Duration step = Duration{0})
    {
        const QDeadlineTimer deadline(10'000);
        while (!done() && !deadline.hasExpired()) {
            m_clock->advance(step);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }

    // Opens the folder in the window as the project-path handler does.
    void open(QuorlEditorPlugin& editor, const QString& root)
    {
        bool switched = false;
        auto switching = [](QuorlEditorPlugin& editor, QString root, bool* done) -> Task<> {
            auto setting = editor.projectState().setProjectRoot(root);
            co_await std::move(setting);
            *done = true;
        }(editor, root, &switched);
        runUntil([&] { return switched; });
        ASSERT_TRUE(switched);
        editor.workspace().projectChanged(editor.projectService());
        WindowWorkspace& workspace = editor.workspace();
        const QString own = u"Only"_qs + QFileInfo(root).fileName();
        runUntil([&] {
            const auto registry = workspace.effectiveRegistry();
            return !workspace.catalogues().filesBusy() && registry &&
                   registry->getBuilder(own) != nullptr &&
                   workspace.themeCatalogSnapshot()->tokens().contains(u"colors.only"_qs +
                                                                       QFileInfo(root).fileName());
        });
    }

    QTemporaryDir m_home;
    QTemporaryDir m_projects;
    std::shared_ptr<FakeClock> m_clock = std::make_shared<FakeClock>();
    EngineContext m_engine{{m_clock, {}}};
    EngineContext::Scope m_scope{m_engine};
};

TEST_F(WindowWorkspaceTest, OpeningAnotherProjectMovesVocabularyCataloguesAndProvenanceToIt)
{
    const QString first = makeProject(m_projects, u"A"_qs);
    const QString second = makeProject(m_projects, u"B"_qs);
    QuorlEditorPlugin& editor = QuorlEditorPlugin::instance();
    auto loading = editor.loadBuiltinVocabulary();
    runUntil([&] { return loading.isReady(); });
    WindowWorkspace& workspace = editor.workspace();
    workspace.ensureControllers();
    ASSERT_TRUE(workspace.themeController());
    EXPECT_EQ(QuorlThemeController::current(), workspace.themeController())
        << "the project's theme controller is the renderer's global one";
    // The catalogue is the effective mode's; these projects theme the light one.
    workspace.themeController()->setMode(u"light"_qs);

    open(editor, first);
    auto registry = workspace.effectiveRegistry();
    ASSERT_TRUE(registry);
    EXPECT_NE(registry->getBuilder(u"OnlyA"_qs), nullptr);
    EXPECT_NE(registry->getBuilder(u"Text"_qs), nullptr) << "the built-in elements stay";
    EXPECT_TRUE(workspace.assetCatalogSnapshot()->has(u"images/A.png"_qs));
    EXPECT_EQ(workspace.themeCatalogSnapshot()->tokens().value(u"colors.onlyA"_qs).origin,
              u"project"_qs);
    EXPECT_EQ(workspace.tokenProvenance(u"light"_qs, {u"colors.onlyA"_qs, u"onlyA"_qs}),
              (QHash<QString, QString>{{u"colors.onlyA"_qs, u"project"_qs},
                                       {u"onlyA"_qs, u"project"_qs}}));

    open(editor, second);
    registry = workspace.effectiveRegistry();
    ASSERT_TRUE(registry);
    EXPECT_NE(registry->getBuilder(u"OnlyB"_qs), nullptr);
    EXPECT_EQ(registry->getBuilder(u"OnlyA"_qs), nullptr);
    EXPECT_TRUE(workspace.assetCatalogSnapshot()->has(u"images/B.png"_qs));
    EXPECT_FALSE(workspace.assetCatalogSnapshot()->has(u"images/A.png"_qs));
    EXPECT_FALSE(workspace.themeCatalogSnapshot()->tokens().contains(u"colors.onlyA"_qs));
    EXPECT_EQ(workspace.tokenProvenance(u"light"_qs, {u"colors.onlyA"_qs, u"colors.onlyB"_qs}),
              (QHash<QString, QString>{{u"colors.onlyA"_qs, u"base"_qs},
                                       {u"colors.onlyB"_qs, u"project"_qs}}));

    // A theme file written by another program: one ambient change, the new token in the
    // catalogue.
    // The opening's own changes come first, past the quiet time.
    for (int round = 0; round < 40; ++round) {
        m_clock->advance(Duration::fromMilliseconds(100));
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    const int revision = editor.ambientRevision.value();
    // The folder watch may still be starting (its changes before that go unreported): the
    // file is written again, past the service's quiet time, until the change is seen.
    // A write counts as seen once the catalogue has its token or the ambient revision moved
    // (the revision follows after the quiet time); each write is given two seconds of the
    // machine's own time, so a slow watcher does not make a second write, and a second change.
    const auto seen = [&] {
        return workspace.themeCatalogSnapshot()->tokens().contains(u"colors.brand"_qs) ||
               editor.ambientRevision.value() != revision;
    };
    int writes = 0;
    for (int attempt = 0; attempt < 10 && !seen(); ++attempt) {
        ++writes;
        // Written as editors write, by a rename: truncating and then writing in place is two
        // changes to the watch, which a loaded machine may deliver a quiet time apart.
        ASSERT_TRUE(writeFileAtomically(second + u"/data/theme/light.json"_qs,
                                        R"({"colors": {"onlyB": "#112233", "brand": "#445566"}})"));
        QDeadlineTimer given(2'000);
        while (!seen() && !given.hasExpired()) {
            m_clock->advance(Duration::fromMilliseconds(50));
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }
    runUntil(
        [&] { return workspace.themeCatalogSnapshot()->tokens().contains(u"colors.brand"_qs); });
    EXPECT_TRUE(workspace.themeCatalogSnapshot()->tokens().contains(u"colors.brand"_qs));
    // Well past the service's quiet time: one change for the write, or for each write when a
    // slow watcher made the test write again, never more.
    for (int round = 0; round < 40; ++round) {
        m_clock->advance(Duration::fromMilliseconds(100));
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    EXPECT_GE(editor.ambientRevision.value(), revision + 1);
    EXPECT_LE(editor.ambientRevision.value(), revision + writes);
}

TEST_F(WindowWorkspaceTest, TheTokensAnswerNamesTheThemeAndTheStrings)
{
    const QString root = makeProject(m_projects, u"D"_qs);
    writeFile(root + u"/data/strings/en.json"_qs, uR"({"title": "Shop", "cart": "Cart"})"_qs);
    QuorlEditorPlugin& editor = QuorlEditorPlugin::instance();
    EXPECT_EQ(editor.workspace().tokens().toMap()->value(Value(u"theme"_qs)), Value())
        << "no theme controller yet";
    auto loading = editor.loadBuiltinVocabulary();
    runUntil([&] { return loading.isReady(); });
    WindowWorkspace& workspace = editor.workspace();
    workspace.ensureControllers();
    workspace.themeController()->setMode(u"light"_qs);
    open(editor, root);
    bool refreshed = false;
    auto refreshing = [](QuorlEditorPlugin& editor, bool* done) -> Task<> {
        auto finding = editor.refreshLocaleSources();
        co_await std::move(finding);
        *done = true;
    }(editor, &refreshed);
    runUntil([&] {
        return refreshed && workspace.stringsController()->variable()->value().isMap() &&
               workspace.stringsController()->variable()->value().toMap()->contains(
                   Value(u"title"_qs));
    });

    const Value answer = workspace.tokens();
    const Value theme = answer.toMap()->value(Value(u"theme"_qs));
    ASSERT_TRUE(theme.isMap());
    EXPECT_EQ(theme.toMap()->value(Value(u"mode"_qs)), Value(u"light"_qs));
    const Value modes = theme.toMap()->value(Value(u"modes"_qs));
    ASSERT_TRUE(modes.isList());
    EXPECT_GE(modes.toList()->size(), 2u);
    const Value tokens = theme.toMap()->value(Value(u"tokens"_qs));
    ASSERT_TRUE(tokens.isMap());
    EXPECT_FALSE(tokens.toMap()->empty());
    for (const auto& [key, value] : *tokens.toMap()) {
        EXPECT_NE(key, Value(u"mode"_qs));
        EXPECT_NE(key, Value(u"brightness"_qs));
        EXPECT_TRUE(value.isString()) << "tokens are texts, groups are left out";
    }
    const Value provenance = theme.toMap()->value(Value(u"provenance"_qs));
    ASSERT_TRUE(provenance.isMap()) << "the project has a theme layer";
    EXPECT_EQ(provenance.toMap()->size(), tokens.toMap()->size());

    const Value strings = answer.toMap()->value(Value(u"strings"_qs));
    ASSERT_TRUE(strings.isMap());
    const Value keys = strings.toMap()->value(Value(u"keys"_qs));
    ASSERT_TRUE(keys.isList());
    QStringList names;
    for (const Value& key : *keys.toList())
        names << key.toString();
    EXPECT_TRUE(names.contains(u"title"_qs));
    EXPECT_TRUE(names.contains(u"cart"_qs));
    EXPECT_FALSE(names.contains(u"locale"_qs));
}

TEST_F(WindowWorkspaceTest, TheEditorsScreensReadTheChatsPicturesThroughTheImageCache)
{
    QuorlEditorPlugin& editor = QuorlEditorPlugin::instance();
    auto loading = editor.loadBuiltinVocabulary();
    runUntil([&] { return loading.isReady(); });
    ASSERT_TRUE(editor.registerQuorlBuilders());
    // An open project, as in a window: its opening lets the platform set-up's requests on the
    // window's channel end before the engine of this test does.
    open(editor, makeProject(m_projects, u"D"_qs));
    // A tool result's picture, as a chat panel registers its messages.
    AgentChatMessage answer(u"a1"_qs, AgentMessageRole::agent, QString());
    answer.blocks = {AgentToolResultBlock{.id = u"shot"_qs,
                                          .content = QString(),
                                          .isError = false,
                                          .imageBase64 = u"iVBORw0KGgo="_qs}};
    const int handle =
        editor.chatImages()->registerMessages([answer] { return AgentMessageList{answer}; });
    const auto& projectBytes = tk::ImageCache::current().services().projectBytes;
    ASSERT_TRUE(projectBytes) << "the studio installs the project image provider";
    bool read = false;
    std::optional<QByteArray> bytes;
    auto reading = [](Task<std::optional<QByteArray>> task, std::optional<QByteArray>* out,
                      bool* done) -> Task<> {
        *out = co_await std::move(task);
        *done = true;
    }(projectBytes(u"chat-image/shot"_qs, QString::fromUtf16(kEditorChromeScope)), &bytes, &read);
    runUntil([&] { return read; });
    editor.chatImages()->unregisterMessages(handle);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, QByteArray::fromBase64("iVBORw0KGgo="));
}

TEST_F(WindowWorkspaceTest, TheDesignSystemWritesTheOpenProjectsLayerAndTheCatalogueFollows)
{
    const QString root = makeProject(m_projects, u"C"_qs);
    QuorlEditorPlugin& editor = QuorlEditorPlugin::instance();
    auto loading = editor.loadBuiltinVocabulary();
    runUntil([&] { return loading.isReady(); });
    ASSERT_TRUE(editor.registerQuorlBuilders());
    editor.workspace().themeController()->setMode(u"light"_qs);
    open(editor, root);
    const std::shared_ptr<DesignSystemController> design = editor.windowSessions.designSystem;
    ASSERT_TRUE(design);

    bool written = false;
    auto writing = [](std::shared_ptr<DesignSystemController> design, bool* done) -> Task<> {
        auto setting = design->write(u"light"_qs, u"colors.brandMark"_qs, u"abcdef"_qs);
        co_await std::move(setting);
        *done = true;
    }(design, &written);
    runUntil([&] {
        return written &&
               editor.workspace().themeCatalogSnapshot()->tokens().contains(u"colors.brandMark"_qs);
    });
    EXPECT_EQ(design->error, QString());
    EXPECT_EQ(
        editor.workspace().themeCatalogSnapshot()->tokens().value(u"colors.brandMark"_qs).value,
        u"#ABCDEF"_qs);
    QFile layer(root + u"/data/theme/light.json"_qs);
    ASSERT_TRUE(layer.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(layer.readAll()),
              u"{\n  \"colors\": {\n    \"onlyC\": \"#112233\",\n    \"brandMark\": \"#ABCDEF\"\n  "
              u"}\n}\n"_qs);
}

// The problems of the whole project are checked against what the code editor checks the open
// text against: the project's own elements and theme tokens are no problems, a token that is not
// there is; and when the theme changes (its other mode here), the list follows without an edit.
TEST_F(WindowWorkspaceTest, TheProjectsProblemsKnowItsVocabularyAndThemeAndFollowTheTheme)
{
    const QString root = makeProject(m_projects, u"D"_qs);
    writeFile(root + u"/quorl/main.quorl"_qs,
              u"Column\n  OnlyD\n  Text 'a'\n    #style color:$theme.colors.onlyD\n"
              u"  Text 'b'\n    #style color:$theme.colors.nowhere\n"_qs);
    QuorlEditorPlugin& editor = QuorlEditorPlugin::instance();
    auto loading = editor.loadBuiltinVocabulary();
    runUntil([&] { return loading.isReady(); });
    editor.workspace().ensureControllers();
    editor.workspace().themeController()->setMode(u"light"_qs);
    open(editor, root);
    EditorDiagnostics& diagnostics = editor.editorDiagnostics();
    diagnostics.followProject(root);
    const auto found = [&] {
        QStringList codes;
        for (const QuorlIssue& issue : diagnostics.hub().forFile(u"quorl/main.quorl"_qs))
            codes << wireCode(issue.code) + u':' + QString::number(issue.range.start.line + 1);
        codes.sort();
        return codes;
    };
    runUntil([&] { return !found().isEmpty(); }, Duration::fromMilliseconds(50));
    EXPECT_EQ(found(), QStringList({u"unknown_theme_token:6"_qs}));

    // The dark mode's theme has no "onlyD".
    editor.workspace().themeController()->setMode(u"dark"_qs);
    runUntil([&] { return found().size() == 2; }, Duration::fromMilliseconds(50));
    EXPECT_EQ(found(), QStringList({u"unknown_theme_token:4"_qs, u"unknown_theme_token:6"_qs}));
    editor.workspace().themeController()->setMode(u"light"_qs);
}

} // namespace
} // namespace quorl
