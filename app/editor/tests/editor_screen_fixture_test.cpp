// A screen that binds all 25 of the editor's elements, rendered headless on a fresh engine with
// live fake services in scope: every element builds, its outputs carry the services' state, and
// changing a service reaches the screen.

#include "editor/editor_builders.h"

#include "render/document_render.h"
#include "render/element_register.h"
#include "render/quorl_actions.h"

#include "code_editor/diagnostics_hub.h"
#include "code_editor/editor_state_controller.h"
#include "design_tokens/quorl_editor_theme.h"
#include "editing/edit_selection_controller.h"
#include "editing/guest_inspector_bus.h"
#include "editor_builders/services/chat_panel.h"
#include "editor_builders/services/edit_selection_scope.h"
#include "editor_builders/services/editor_scopes.h"
#include "editor_builders/services/project_source.h"
#include "editor_builders/services/search_panel.h"
#include "editor_core/design_system_controller.h"
#include "editor_core/export_controller.h"
#include "editor_core/project_builds_session.h"
#include "editor_core/version_history_session.h"
#include "editor_ui/l10n/editor_localizations.h"
#include "project/project_manifest.h"

#include "base/value_text.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element.h"
#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"

#include "toolkit/testing/finder.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/app_root.h"
#include "toolkit/widgets/element.h"
#include "toolkit/widgets/text_views.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

class FixtureProject final : public EditorProjectSource {
public:
    const ProjectManifest* manifest() const override { return &current; }
    const BuildConfiguration* selectedConfiguration() const override
    {
        return current.configurations.empty() ? nullptr : &current.configurations.front();
    }
    std::optional<QString> projectName() const override { return name; }
    ChangeNotifier& manifestChanges() override { return changes; }
    ChangeNotifier& selectionChanges() override { return selection; }

    ProjectManifest current;
    QString name = u"shop"_qs;
    ChangeNotifier changes;
    ChangeNotifier selection;
};

class FixtureChat final : public ChatPanelController {
public:
    QString draft() const override { return draftText; }
    void setDraft(const QString& text) override
    {
        draftText = text;
        notifyListeners();
    }
    const std::vector<QueuedChatMessage>& queued() const override { return m_queued; }
    QString sendState() const override { return phaseText ? u"cancel"_qs : u"send"_qs; }
    std::optional<AgentBillingIssue> billingIssue() const override { return std::nullopt; }
    QStringList models() const override { return {u"default"_qs}; }
    QString selectedModel() const override { return u"default"_qs; }
    QString respondingModel() const override { return {}; }
    QStringList permissionModes() const override { return {}; }
    std::optional<QString> permissionMode() const override { return std::nullopt; }
    QStringList slashCommands() const override { return {u"clear"_qs}; }
    QStringList mentionFiles() const override { return {}; }
    ListRef contextChips() const override { return m_empty; }
    ListRef attachments() const override { return m_empty; }
    bool canAttach() const override { return false; }
    bool hasTerminal() const override { return false; }
    bool showsTerminal() const override { return false; }
    bool spendsCredits() const override { return false; }
    bool showsConversation() const override { return true; }
    std::optional<QString> phase() const override { return phaseText; }
    AgentModelStatus modelStatus() const override { return AgentModelStatus::ready; }
    const std::vector<AgentPermissionRequest>& permissionRequests() const override
    {
        return m_requests;
    }
    std::optional<AgentLimitsSnapshot> limits() const override { return std::nullopt; }
    bool handleAction(const QString& action) override { return action.startsWith(u"chat:"); }

    QString draftText;
    std::optional<QString> phaseText;

private:
    std::vector<QueuedChatMessage> m_queued;
    std::vector<AgentPermissionRequest> m_requests;
    ListRef m_empty = std::make_shared<ValueList>();
};

class FixtureSearch final : public SearchPanelController {
public:
    void search(const QString& query) override
    {
        m_rows.clear();
        if (query.startsWith(u':'))
            m_rows.push_back({u"line"_qs, query.mid(1), u""_qs});
        notifyListeners();
    }
    const std::vector<SearchPanelRow>& rows() const override { return m_rows; }
    bool offersCommands() const override { return true; }

private:
    std::vector<SearchPanelRow> m_rows;
};

// Each element with one or two outputs bound, and a text that shows one.
const QString kScreen = uR"(@q:''
EditorState
  Column
    EditorHeaderData projectName:@projectName saveState:@saveState
      Text {'header ' + projectName}
    PreviewToolbarData breakpointCount:@breakpoints errorCount:@errors
      Text {'toolbar ' + breakpoints}
    ChatComposerData sendState:@sendState draft:@draft
      Text {'composer ' + sendState}
    ChatStatusData phase:@phase busy:@busy
      Text {'status ' + busy}
    SearchPanelData query:{q} count:@searchCount
      Text {'search ' + searchCount}
    InspectorData element:@picked count:@propertyCount
      Text {'inspector ' + propertyCount}
    LayersData count:@layerCount
      Text {'layers ' + layerCount}
    DesignSystemData count:@tokenCount
      Text {'tokens ' + tokenCount}
    SavedData count:@savedCount
      Text {'saved ' + savedCount}
    ProjectBuildsData listState:@buildsState
      Text {'builds ' + buildsState}
    ExportData phase:@exportPhase
      Text {'export ' + exportPhase}
    VersionHistoryData listState:@historyState count:@revisionCount
      Text {'history ' + historyState}
    EditorBuild channel:@buildChannel
      Text {'build ' + buildChannel}
    EditorUpdates channel:@updatesChannel
      Text {'updates ' + updatesChannel}
    GitData
    GitLanes
    FileTree
    PreviewPanel
    LocalModelsData
    SizedBox width:500 height:120
      SearchResults rootPath:''
    SizedBox width:500 height:120
      FileOutline
    StatusBar line:3 column:1 fileName:'main.quorl'
    AiStudio
    SizedBox width:500 height:160
      CodeEditor readOnly:true
)"_qs;

class EditorScreenFixtureTest : public ::testing::Test {
protected:
    EditorScreenFixtureTest()
    {
        BuildConfiguration app;
        app.name = u"app"_qs;
        app.kind = u"motion"_qs;
        app.target = u"video"_qs;
        project->current.configurations.push_back(app);
        exportController->filmName = u"Teaser"_qs;
        EditorBuilderServices services;
        services.project = project;
        services.saveState = [] { return u"saved"_qs; };
        services.diagnostics = hub;
        services.analysis =
            std::make_shared<ValueNotifier<std::shared_ptr<const AnalysisResult>>>(nullptr);
        services.loadChromeMarkup = [](QString key) -> Task<std::optional<QString>> {
            if (key == u"chrome/components/editor_empty")
                co_return u"Center\n  Text 'Open a folder to start'\n"_qs;
            co_return std::nullopt;
        };
        services.exportController = [this] { return exportController; };
        services.buildsSession = [this] { return builds; };
        services.versionHistory = [this] { return history; };
        services.designSystem = [this] { return designSystem; };
        services.inspectorBus = [this] { return bus; };
        QuorlRegister::instance().addAllBuilders(makeEditorElementBuilders(services));
    }

    void showScreen()
    {
        root = QuorlElementParser::fromString(kScreen);
        tk::ViewPtr screen = quorlDocumentView(root);
        screen = tk::make<SearchPanelScope>({.controller = &search, .child = screen});
        screen = tk::make<ChatPanelScope>({.controller = &chat, .child = screen});
        screen = tk::make<EditSelectionScope>({.controller = selection, .child = screen});
        screen = tk::make<PreviewToolbarScope>(
            {.facts = PreviewToolbarFacts{.sizePresetName = u"iPad"_qs}, .child = screen});
        screen = tk::make<StudioScope>({.mode = u"designer"_qs, .child = screen});
        screen = tk::make<EditorLocalizationsScope>(
            {.texts = &EditorLocalizations::english(), .child = screen});
        screen = EditorThemeScope::wrap(QuorlEditorTheme::dark(), screen);
        tester.pumpView(tk::make<tk::AppRoot>({.child = screen}), tk::Size{900, 1400});
        settle();
    }

    // The code editor's caret blinks for ever: a few frames instead of settling.
    void settle()
    {
        for (int frame = 0; frame < 6; ++frame)
            tester.pump(Duration::fromMilliseconds(16));
    }

    Value value(const QString& name) const
    {
        std::shared_ptr<QuorlSubscribeVariable> found = findVariable(*root, name);
        EXPECT_TRUE(found) << name.toStdString();
        return found ? found->value() : Value();
    }

    static std::shared_ptr<QuorlSubscribeVariable> findVariable(const QuorlElement& element,
                                                                const QString& name)
    {
        if (auto variable = quorlVariableOf(element.params().value(Value(name))))
            return variable;
        for (const QuorlElementRef& child : element.childElements()) {
            if (auto variable = findVariable(*child, name))
                return variable;
        }
        return nullptr;
    }

    QStringList shownTexts() const
    {
        QStringList texts;
        for (tk::Element* element : tester.findAll(tk::Finder::byType<tk::RichText>()))
            texts << static_cast<const tk::RichText&>(element->view()).props().text.toPlainText();
        return texts;
    }

    tk::ViewTester tester;
    std::shared_ptr<FixtureProject> project = std::make_shared<FixtureProject>();
    std::shared_ptr<DiagnosticsHub> hub = std::make_shared<DiagnosticsHub>();
    std::shared_ptr<ExportController> exportController = std::make_shared<ExportController>();
    std::shared_ptr<ProjectBuildsSession> builds = std::make_shared<ProjectBuildsSession>(
        std::make_shared<PlatformBuildsController>(), std::make_shared<Transfers>());
    std::shared_ptr<VersionHistorySession> history = std::make_shared<VersionHistorySession>();
    std::shared_ptr<DesignSystemController> designSystem =
        std::make_shared<DesignSystemController>();
    std::shared_ptr<GuestInspectorBus> bus = std::make_shared<GuestInspectorBus>();
    std::shared_ptr<EditSelectionController> selection =
        std::make_shared<EditSelectionController>();
    FixtureChat chat;
    FixtureSearch search;
    std::shared_ptr<QuorlRootElement> root;
};

TEST_F(EditorScreenFixtureTest, AllTwentyFiveElementsRenderWithLiveServices)
{
    // Every element of the table has a builder in the register.
    for (const EditorElement& element : editorElements())
        EXPECT_TRUE(QuorlRegister::instance().getBuilder(element.name.toString()))
            << element.name.toString().toStdString();

    showScreen();
    const QStringList texts = shownTexts();
    for (const QString& expected :
         {u"Open a folder to start"_qs, u"header shop"_qs, u"toolbar 12"_qs, u"composer send"_qs,
          u"status false"_qs, u"search 0"_qs, u"inspector 0"_qs, u"layers 0"_qs, u"saved 0"_qs,
          u"export idle"_qs})
        EXPECT_TRUE(texts.contains(expected))
            << expected.toStdString() << " in " << texts.join(u'|').toStdString();
    EXPECT_EQ(value(u"saveState"_qs), Value(u"saved"_qs));

    // Services change; the screen follows.
    project->name = u"film"_qs;
    project->changes.notifyListeners();
    chat.phaseText = u"Editing"_qs;
    chat.notifyListeners();
    exportController->phase = ExportPhase::running;
    exportController->notifyListeners();
    root->params()
        .value(Value(u"q"_qs))
        .hostAs<QuorlSubscribeVariable>()
        ->setValue(Value(u":12"_qs));
    settle();
    const QString after = shownTexts().join(u'|');
    for (const QString& expected : {u"header film"_qs, u"composer cancel"_qs, u"status true"_qs,
                                    u"search 1"_qs, u"export running"_qs})
        EXPECT_TRUE(after.contains(expected))
            << expected.toStdString() << " in " << after.toStdString();
    // The view elements not built yet say so instead of failing the screen.
    EXPECT_TRUE(after.contains(u"not built yet: GitData"_qs)) << after.toStdString();
    EXPECT_TRUE(tester.takeIssues().empty());
}

} // namespace
} // namespace quorl::testing
