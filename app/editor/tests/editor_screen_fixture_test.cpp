// A screen that binds all 25 of the editor's elements, rendered headless on a fresh engine with
// live fake services in scope: every element builds, its outputs carry the services' state, and
// changing a service reaches the screen.

#include "editor/editor_builders.h"

#include "ai_ui/chrome/chrome_surface.h"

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
#include "editor_builders/services/git_session.h"
#include "editor_builders/services/local_models.h"
#include "editor_builders/services/project_source.h"
#include "editor_builders/services/search_panel.h"
#include "editor_core/design_system_controller.h"
#include "editor_core/export_controller.h"
#include "editor_core/file_entry.h"
#include "editor_core/platform_builds_controller.h"
#include "editor_core/project_builds_session.h"
#include "editor_core/version_history_session.h"
#include "editor_ui/l10n/editor_localizations.h"
#include "git_session/git_session.h"
#include "git_session/testing/no_git_access.h"
#include "plugin_manager/quorl_content_provider.h"
#include "project/project_manifest.h"
#include "render/host_hooks.h"
#include "render/host_interfaces.h"
#include "render/theme_controller.h"

#include "base/value_text.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element.h"
#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"

#include "toolkit/material/ink_well.h"
#include "toolkit/testing/finder.h"
#include "toolkit/testing/golden/image_golden.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/app_root.h"
#include "toolkit/widgets/element.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/text_views.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

namespace quorl::testing {
namespace {

// Renders the editor's elements and its chrome documents over fake services and compares the
// texts, sizes, actions and one image that come out. The fixture's constructor fills a service
// table with shared fake and real objects and registers the element builders made from it. A test
// sets state on those objects, pumps a view, lets a few frames pass and then reads the texts on
// screen or the variables of the parsed document. The fakes keep their state in plain fields, so a
// test that changes a field has to fire the matching notifier itself before the screen can follow.
// The chrome documents are shown with a plain "native" text as the fallback, which gives away a
// document that did not load.
class FixtureProject final : public EditorProjectSource {
public:
    const ProjectManifest* manifest() const override { return &current; }
    const BuildConfiguration* selectedConfiguration() const override
    {
        // The first configuration counts as the selected one, and an empty list gives null. The
        // pointer leads into the vector, so adding a configuration may make an earlier one stale.
        return current.configurations.empty() ? nullptr : &current.configurations.front();
    }
    std::optional<QString> projectName() const override { return name; }
    ChangeNotifier& manifestChanges() override { return changes; }
    ChangeNotifier& selectionChanges() override { return selection; }

    // Assigning to these fields tells nobody; call notifyListeners on the matching notifier
    // afterwards.
    ProjectManifest current;
    QString name = u"shop"_qs;
    ChangeNotifier changes;
    ChangeNotifier selection;
};

// A chat whose visible state hangs on two public fields, the draft and the phase. Its lists are
// empty or fixed, so that the composer and status elements have a complete controller to read.
class FixtureChat final : public ChatPanelController {
public:
    QString draft() const override { return draftText; }
    void setDraft(const QString& text) override
    {
        draftText = text;
        notifyListeners();
    }
    const std::vector<QueuedChatMessage>& queued() const override { return m_queued; }
    // Follows the phase: with no phase the button is "send", and once phaseText is set, for
    // example to "Editing", it is "cancel".
    QString sendState() const override { return phaseText ? u"cancel"_qs : u"send"_qs; }
    std::optional<AgentBillingIssue> billingIssue() const override { return std::nullopt; }
    QStringList models() const override { return {u"default"_qs}; }
    QString selectedModel() const override { return u"default"_qs; }
    QString respondingModel() const override { return {}; }
    QStringList permissionModes() const override { return {}; }
    std::optional<QString> permissionMode() const override { return std::nullopt; }
    QStringList slashCommands() const override { return {u"clear"_qs}; }
    QStringList mentionFiles() const override { return {}; }
    // Context chips and attachments hand out the same shared list, so nothing may be added through
    // either of them.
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
    // Claims every action that starts with "chat:" and does nothing with it.
    bool handleAction(const QString& action) override { return action.startsWith(u"chat:"); }

    QString draftText;
    // Set while the agent is at work. The screen then shows "composer cancel" and "status true";
    // without it, "composer send" and "status false".
    std::optional<QString> phaseText;

private:
    std::vector<QueuedChatMessage> m_queued;
    std::vector<AgentPermissionRequest> m_requests;
    ListRef m_empty = std::make_shared<ValueList>();
};

class FixtureSearch final : public SearchPanelController {
public:
    // Knows just the line form: ":12" gives one row for line "12", any other query gives none.
    // Listeners are told in both cases, so a query that finds nothing clears the old rows from the
    // screen.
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

// A repository with one branch, no commits and no changes. The other git object in the fixture,
// gitWindow, is a real session.
class FixtureGit final : public GitSessionView {
public:
    bool isRepository() const override { return true; }
    std::optional<QString> branch() const override { return branchName; }
    QStringList branches() const override { return {branchName}; }
    const std::vector<GitChange>& changes() const override { return changeList; }
    const std::vector<GitHistoryCommit>& commits() const override { return m_commits; }
    int ahead() const override { return 0; }
    int behind() const override { return 0; }
    bool loading() const override { return false; }
    bool busy() const override { return false; }
    QString error() const override { return {}; }

    // Not the "main" in the screen's "git main 0": that word is the view output of GitData, which
    // turns into "connect" once the connect view is opened.
    QString branchName = u"main"_qs;
    std::vector<GitChange> changeList;

private:
    std::vector<GitHistoryCommit> m_commits;
};

// The git window's session, without a repository.
using git_testing::NoProjectAccess;
using git_testing::NoSshAccess;

class FixtureModels final : public LocalModelServices {
public:
    const std::vector<LocalModel>& models() const override { return m_models; }
    QString storeRoot() const override { return u"/models"_qs; }
    LocalModelsConsent consent() const override { return answer; }
    std::optional<QString> loadedModel() const override { return std::nullopt; }
    void answerConsent(bool granted) override
    {
        // The consent starts as unasked, and an answer moves it to one of two values; nothing here
        // leads back to unasked.
        answer = granted ? LocalModelsConsent::granted : LocalModelsConsent::refused;
        notifyListeners();
    }
    // The store actions are left empty, so the list of models stays as it was built.
    void download(const QString&) override {}
    void cancelDownload(const QString&) override {}
    void remove(const QString&) override {}
    void unloadEngine() override {}
    void chooseStoreRoot() override {}

    LocalModelsConsent answer = LocalModelsConsent::unasked;

private:
    // One model, which gives "models 1 unasked" at first and "models 1 granted" after the consent.
    std::vector<LocalModel> m_models = {{u"small"_qs, u"Small"_qs, 850'000'000}};
};

// Keeps the values in memory for one test. A key that was not set reads as a default-built Value,
// since that is what QHash::value returns.
class FixtureStorage final : public QuorlStorageInterface {
public:
    Value getValue(const QString& key) override { return values.value(key); }
    void setValue(const QString& key, const Value& value) override { values.insert(key, value); }
    QHash<QString, Value> values;
};

// Each element with one or two outputs bound, and a text that shows one.
const QString kScreen = uR"(@q:''
@opened:''
EditorState
  Column
    EditorHeaderData projectName:@projectName saveState:@saveState revision:@revision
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
    GitData view:@gitView changeCount:@changeCount
      Column
        Text {'git ' + gitView + ' ' + changeCount}
        SizedBox width:{(gitView == 'connect' ? 2 : 1) * 12} height:16
          GitLanes key:'lanes' lane:0 columns:{gitView == 'connect' ? 2 : 1}
    FileTree rootPath:'/p' onFileSelected:(path) {opened = path}
    Text {'opened ' + opened}
    PreviewPanel content:{'Text ' + q} debounceMs:120
    LocalModelsData count:@modelCount consent:@consent
      Text {'models ' + modelCount + ' ' + consent}
    SizedBox width:500 height:120
      SearchResults rootPath:''
    SizedBox width:500 height:120
      FileOutline
    StatusBar line:3 column:1 fileName:'main.quorl'
    AiStudio order:'chat,code'
    SizedBox width:500 height:160
      CodeEditor readOnly:true
)"_qs;

// Holds the services of one test. GoogleTest builds a new fixture for each test, so changes to the
// services do not carry over, while the element register and its hooks belong to the whole
// process. Members are initialised before the constructor body, which can therefore already hand
// them to the service table.
class EditorScreenFixtureTest : public ::testing::Test {
protected:
    EditorScreenFixtureTest()
    {
        BuildConfiguration app;
        app.name = u"app"_qs;
        app.kind = u"motion"_qs;
        app.target = u"video"_qs;
        // Must go in before the screen is built, as selectedConfiguration answers with the front
        // of this list.
        project->current.configurations.push_back(app);
        exportController->filmName = u"Teaser"_qs;
        EditorBuilderServices services;
        services.project = project;
        services.saveState = [] { return u"saved"_qs; };
        services.diagnostics = hub;
        // A notifier that holds null: the services are told that there is no analysis yet.
        services.analysis =
            std::make_shared<ValueNotifier<std::shared_ptr<const AnalysisResult>>>(nullptr);
        // Answers one key, the component for an empty editor, and nothing for the rest. Its text,
        // "Open a folder to start", is the first one that the full screen is checked for.
        services.loadChromeMarkup = [](QString key) -> Task<std::optional<QString>> {
            if (key == u"chrome/components/editor_empty")
                co_return u"Center\n  Text 'Open a folder to start'\n"_qs;
            co_return std::nullopt;
        };
        // The service is a function that returns the member, so it is read at the time of the
        // call. The same form is used for the services below.
        services.exportController = [this] { return exportController; };
        services.buildsSession = [this] { return builds; };
        services.versionHistory = [this] { return history; };
        services.designSystem = [this] { return designSystem; };
        services.inspectorBus = [this] { return bus; };
        services.gitSession = [this] { return git; };
        services.gitWindowSession = [this] { return gitWindow; };
        services.localModels = [this] { return models; };
        services.fileTreeView = [this](FileTreeViewConfig config) -> tk::ViewPtr {
            // The configuration is kept because it carries the tree's callbacks; a test calls them
            // to play the part of a person who opens a file. Every build of the tree adds an
            // entry, so the newest is at the back.
            trees.push_back(config);
            return tk::make<tk::Text>({.data = u"tree "_qs + config.rootPath.value_or(u""_qs)});
        };
        services.previewPanelView = [](PreviewPanelViewConfig config) -> tk::ViewPtr {
            // Shows what the element passed on. With q empty the content is "Text " and the result
            // is "preview Text  120" with two spaces, one from the content and one from the join.
            return tk::make<tk::Text>({.data = u"preview "_qs + config.content + u" "_qs +
                                               QString::number(config.debounceMs)});
        };
        services.studioHost = [](const std::optional<QString>& order) -> tk::ViewPtr {
            return tk::make<tk::Text>({.data = u"studio "_qs + order.value_or(u""_qs)});
        };
        // Returns the provider it was given and keeps a reference to it, so that a test can count
        // the registrations and still question the provider after the screen is gone.
        services.setMcpContentProvider = [this](std::shared_ptr<QuorlContentProvider> provider) {
            contentProviders.push_back(provider);
            return provider;
        };
        services.attachGitBuffers = [this](OpenDocuments&) { ++attachedBuffers; };
        services.themeTokens = [] {
            return std::vector<std::pair<QString, QString>>{{u"colors.primary"_qs, u"#336699"_qs}};
        };
        // The label is read from the member on each call. A new value reaches the header after
        // sync has fired, because assigning a string notifies nobody.
        services.revisionLabel = [this] { return revision; };
        services.syncState = &sync;
        // The hooks are shared by the process, so the destructor has to take this storage out
        // again.
        QuorlRegister::hooks().storage = storage;
        // Comes last, since the builders are made from the table as it is filled at this point.
        QuorlRegister::instance().addAllBuilders(makeEditorElementBuilders(services));
    }
    // Ends the real git session and clears the storage hook, so that the next fixture does not
    // meet the storage of this one.
    ~EditorScreenFixtureTest() override
    {
        gitWindow->dispose();
        QuorlRegister::hooks().storage = nullptr;
    }

    // Parses the text, wraps the view in the scopes that its elements read from, and shows it in a
    // window of the given size. May be called again within a test: the new document replaces the
    // screen, while the services and the selection keep their state.
    void showScreen(const QString& text = kScreen, tk::Size size = {900, 1400})
    {
        // Kept in the member, because value() and the tests read the document's variables from it
        // after the screen is up.
        root = QuorlElementParser::fromString(text);
        tk::ViewPtr screen = quorlDocumentView(root);
        // Each step wraps the result of the one before, so the last scope added is the outermost.
        // The search and chat controllers are passed as plain pointers to members of the fixture.
        screen = tk::make<SearchPanelScope>({.controller = &search, .child = screen});
        screen = tk::make<ChatPanelScope>({.controller = &chat, .child = screen});
        screen = tk::make<EditSelectionScope>({.controller = selection, .child = screen});
        screen = tk::make<PreviewToolbarScope>(
            {.facts = PreviewToolbarFacts{.sizePresetName = u"iPad"_qs}, .child = screen});
        screen = tk::make<StudioScope>({.mode = u"designer"_qs, .child = screen});
        screen = tk::make<EditorLocalizationsScope>(
            {.texts = &EditorLocalizations::english(), .child = screen});
        // The theme goes around the scopes, and the app root then goes around the theme.
        screen = EditorThemeScope::wrap(QuorlEditorTheme::dark(), screen);
        tester.pumpView(tk::make<tk::AppRoot>({.child = screen}), size);
        settle();
    }

    // The code editor's caret blinks for ever: a few frames instead of settling.
    void settle()
    {
        // Six frames of 16 ms, 96 ms in all. Whatever a test wants to see has to be there by then,
        // including a document that is loaded through a coroutine.
        for (int frame = 0; frame < 6; ++frame)
            tester.pump(Duration::fromMilliseconds(16));
    }

    // Reads a variable of the document shown last, so showScreen has to come first. A name that is
    // not found is recorded as a failure and answered with an empty Value, and the test runs on.
    Value value(const QString& name) const
    {
        std::shared_ptr<QuorlSubscribeVariable> found = findVariable(*root, name);
        EXPECT_TRUE(found) << name.toStdString();
        return found ? found->value() : Value();
    }

    // Searches depth first: an element's own parameters, then its children in order. The first hit
    // wins, so a name used in two places gives the one that comes earlier in the document.
    static std::shared_ptr<QuorlSubscribeVariable> findVariable(const QuorlElement& element,
                                                                const QString& name)
    {
        // A parameter of that name that does not lead to a variable is passed over and the search
        // goes on below.
        if (auto variable = quorlVariableOf(element.params().value(Value(name))))
            return variable;
        for (const QuorlElementRef& child : element.childElements()) {
            if (auto variable = findVariable(*child, name))
                return variable;
        }
        return nullptr;
    }

    // Collects the plain text of every rich text on the screen, without its styling. A caller can
    // look for a whole text in the list, or join the list and look for a part.
    QStringList shownTexts() const
    {
        QStringList texts;
        // The finder selects by type, which is what makes the static_cast on the next line valid.
        for (tk::Element* element : tester.findAll(tk::Finder::byType<tk::RichText>()))
            texts << static_cast<const tk::RichText&>(element->view()).props().text.toPlainText();
        return texts;
    }

    // Two revisions, the older one synced and the newer one waiting to be restored; a film of
    // 375 frames being exported, 7 of them written.
    void revisionsAndAnExportUnderWay()
    {
        history->linked = true;
        history->loadedOnce = true;
        // The newest revision comes first. The file count and the commit time of rev-2 are filled
        // in because the document prints them, the day before the month and neither with a leading
        // zero.
        history->revisions = {RevisionSummary{.revisionId = u"rev-2"_qs,
                                              .revision = 2,
                                              .fileCount = 12,
                                              .committedAt = u"2025-03-05T10:00:00Z"_qs},
                              RevisionSummary{.revisionId = u"rev-1"_qs}};
        // The synced revision is the one marked "Current", while the awaited one brings up the
        // question "Restore revision 2?".
        history->syncedRevisionId = u"rev-1"_qs;
        history->awaiting = u"rev-2"_qs;
        exportController->filmFrame = MotionFrame{1080, 1920};
        exportController->filmFps = 30;
        // 12.5 seconds at 30 frames a second make 375 frames, the total set below. Change one of
        // the three and the others have to follow.
        exportController->duration = 12.5;
        // A running phase makes the dialog show "Frame 7 of 375" and a Stop button.
        exportController->phase = ExportPhase::running;
        exportController->done = 7;
        exportController->total = 375;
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
    std::shared_ptr<FixtureGit> git = std::make_shared<FixtureGit>();
    // A real session with empty callbacks and access objects from the git test helpers, so it can
    // change its view without a project or an SSH setup behind it.
    std::shared_ptr<GitSession> gitWindow = GitSession::create({nullptr,
                                                                {},
                                                                nullptr,
                                                                {},
                                                                std::make_shared<NoProjectAccess>(),
                                                                std::make_shared<NoSshAccess>()});
    std::shared_ptr<FixtureModels> models = std::make_shared<FixtureModels>();
    std::shared_ptr<FixtureStorage> storage = std::make_shared<FixtureStorage>();
    // One entry for each time the file tree was built; use the last one to reach the tree that is
    // on screen.
    std::vector<FileTreeViewConfig> trees;
    std::vector<std::shared_ptr<QuorlContentProvider>> contentProviders;
    // Counts how often the code editor handed over its buffers, so that a second hand-over would
    // show.
    int attachedBuffers = 0;
    QString revision;
    // Belongs to no service object; a test fires it to have the revision label read again.
    ChangeNotifier sync;
    FixtureChat chat;
    FixtureSearch search;
    // The parsed document of the last showScreen call, null before the first.
    std::shared_ptr<QuorlRootElement> root;
};

// Reads a chrome document from the directory that the build defines in EDITOR_CHROME_DIR. If the
// file cannot be opened, the failure is recorded with its name and an empty text comes back, so
// the checks that follow fail as well.
QString chromeDocument(const QString& name)
{
    QFile file(QStringLiteral(EDITOR_CHROME_DIR) + u'/' + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return QString::fromUtf8(file.readAll());
}

// The studio's right panel documents over a selection made through the selection controller:
// the layers list its elements, the breadcrumb the chain, the design system screen the tokens.
TEST_F(EditorScreenFixtureTest, TheRightPanelDocumentsShowTheSelectionAndTheTokens)
{
    // The tree is passed as a flat list in drawing order, parents before children, with the depth
    // telling the level.
    auto nodes = std::make_shared<std::vector<InspectorTreeNode>>();
    // The string literals decay to pointers inside the tuples, which gives all three tuples one
    // type, as the list needs; fromUtf16 turns them back into strings.
    for (const auto& [id, name, depth] :
         {std::tuple{u"page", u"Scaffold", 0}, std::tuple{u"body", u"Column", 1},
          std::tuple{u"title", u"Text", 2}}) {
        InspectorTreeNode node;
        node.id = QString::fromUtf16(id);
        node.name = QString::fromUtf16(name);
        node.depth = depth;
        nodes->push_back(std::move(node));
    }
    std::vector<SelectionChainLink> chain;
    // The chain has four links and the list above three nodes: Center is in the chain alone, so
    // the breadcrumb cannot pass by reading the layers.
    for (const char16_t* name : {u"Scaffold", u"Center", u"Column", u"Text"})
        chain.push_back({.name = QString::fromUtf16(name), .source = {}, .id = std::nullopt});
    // Published before any document is shown, with "body" as the selected id, which is the node
    // named Column.
    selection->publish(u"quorl/main.quorl"_qs, nodes, u"body"_qs, chain);

    showScreen(chromeDocument(u"layers.quorl"_qs));
    QStringList texts = shownTexts();
    // The caption counts the published nodes, here three.
    EXPECT_TRUE(texts.contains(u"Layers · 3"_qs)) << texts.join(u'|').toStdString();
    // Compared by the beginning, so that a row may show more after the element's name.
    for (const QString& layer : {u"Scaffold"_qs, u"Column"_qs, u"Text"_qs})
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                                [&](const QString& t) { return t.startsWith(layer); }))
            << layer.toStdString() << " in " << texts.join(u'|').toStdString();

    // The selection stays in the controller, so the next document shows it without a second
    // publish.
    showScreen(chromeDocument(u"selection_chain.quorl"_qs));
    texts = shownTexts();
    for (const QString& link : {u"Scaffold"_qs, u"Center"_qs, u"Column"_qs, u"Text"_qs})
        EXPECT_TRUE(texts.contains(link))
            << link.toStdString() << " in " << texts.join(u'|').toStdString();

    showScreen(chromeDocument(u"inspector.quorl"_qs));
    texts = shownTexts();
    // Column is the name of the selected node "body".
    EXPECT_TRUE(texts.contains(u"Column"_qs)) << texts.join(u'|').toStdString();

    showScreen(chromeDocument(u"design_system.quorl"_qs));
    texts = shownTexts();
    EXPECT_TRUE(texts.contains(u"Design system"_qs)) << texts.join(u'|').toStdString();
}

// The layers document: 22 px rows indented with a rail per level, the selected row on a faint
// accent ground, a node that draws nothing muted and in italics; its rows select on the surface
// that published them.
TEST_F(EditorScreenFixtureTest, TheLayersDocumentListsTheTreeDensely)
{
    // Six nodes, among them one chain four levels deep and one that draws nothing, so that a
    // single image covers indents, selection and the muted row.
    auto nodes = std::make_shared<std::vector<InspectorTreeNode>>();
    for (const auto& [id, name, depth, nonVisual] :
         {std::tuple{u"page", u"Scaffold", 0, false}, std::tuple{u"body", u"Column", 1, false},
          std::tuple{u"pad", u"Padding", 2, false}, std::tuple{u"title", u"Text 'Hello'", 3, false},
          std::tuple{u"count", u"Variable count", 1, true},
          std::tuple{u"go", u"ElevatedButton", 1, false}}) {
        InspectorTreeNode node;
        node.id = QString::fromUtf16(id);
        node.name = QString::fromUtf16(name);
        node.depth = depth;
        node.nonVisual = nonVisual;
        nodes->push_back(std::move(node));
    }
    // Selects the node "pad", one row above the "title" that is tapped later. No chain is passed,
    // as this document does not need one.
    selection->publish(u"board-home"_qs, nodes, u"pad"_qs);
    // The editor's dark theme, as a window publishes it to its documents.
    ValueMap themes;
    themes.insert(Value(u"dark"_qs), QuorlEditorTheme::dark().toThemeDocument());
    // The controller is not handed to the view below; it is kept for the length of the test and
    // disposed at the end.
    const std::shared_ptr<QuorlThemeController> theme =
        QuorlThemeController::create(u"dark"_qs, nullptr, themes, {});
    QStringList actions;
    const QString document = chromeDocument(u"layers.quorl"_qs);
    tester.pumpView(
        EditorThemeScope::wrap(QuorlEditorTheme::dark(),
                               tk::make<tk::AppRoot>(
                                   {.child = tk::make<EditSelectionScope>(
                                        {.controller = selection,
                                         .child = tk::make<ChromeSurface>(
                                             {.load = [document]() -> Task<std::optional<QString>> {
                                                  // The loader holds its own copy of the text and can
                                                  // give it out as often as the surface asks.
                                                  co_return document;
                                              },
                                              .fallback =
                                                  [](tk::BuildContext&) {
                                                      // Shown in place of the document if that cannot be
                                                      // used, so finding "native" on the screen means that
                                                      // the document failed.
                                                      return tk::make<tk::Text>(
                                                          {.data = u"native"_qs});
                                                  },
                                              .path = u"chrome/layers.quorl"_qs,
                                              .onAction =
                                                  [&](const QString& action) {
                                                      // Records the action and reports it as handled.
                                                      actions << action;
                                                      return true;
                                                  }})})})),
        tk::Size{280, 190});
    settle();
    // An assertion rather than an expectation, because an image of the fallback would make the
    // comparisons below meaningless.
    ASSERT_TRUE(tester.findAll(tk::Finder::byText(u"native"_qs)).empty());
    // Compares the whole picture with the stored one; the checks after it name single distances,
    // so a failure says more than that the images differ.
    const tk::GoldenResult result = tk::matchesGolden(
        tester.captureImage(), QStringLiteral(EDITOR_SCREEN_GOLDEN_DIR), u"chrome_layers_dark"_qs);
    EXPECT_TRUE(result.matches) << qPrintable(result.message);

    // Each name carries a key made of "layers-name:" and the node's id, which finds the row
    // whatever its text is.
    const tk::Rect title = tester.globalRect(tk::Finder::byKey(Value(u"layers-name:title"_qs)));
    const tk::Rect body = tester.globalRect(tk::Finder::byKey(Value(u"layers-name:body"_qs)));
    // "title" is at depth 3 and "body" at depth 1, so two rails of 14 px lie between them: 28 px.
    EXPECT_DOUBLE_EQ(title.left - body.left, 2 * 14) << "a rail per level";
    // "body" is the second row and "title" the fourth, two rows of 22 px apart: 44 px.
    EXPECT_DOUBLE_EQ(title.top - body.top, 2 * 22) << "22 px rows";
    tester.tapAt(title.center());
    // The whole list is compared, so one tap has to give exactly one action, with the id of the
    // tapped node.
    EXPECT_EQ(actions, QStringList{u"layers:select:title"_qs});
    theme->dispose();
}

// Quick open's rows stay inside the panel: a line found in a file that is longer than the panel
// ends in an ellipsis and leaves room for where it was found.
TEST_F(EditorScreenFixtureTest, AQuickOpenRowLongerThanThePanelIsCutAndKeepsItsPlace)
{
    // Offers one fixed row whose text is far longer than the panel is wide, with the place where
    // it was found as the third field. The query is ignored, so the row stays whatever the panel
    // searches for.
    class LongRows final : public SearchPanelController {
    public:
        void search(const QString&) override { notifyListeners(); }
        const std::vector<SearchPanelRow>& rows() const override { return m_rows; }
        bool offersCommands() const override { return false; }

    private:
        std::vector<SearchPanelRow> m_rows{
            {u"content"_qs,
             u"description: How to change a project with the editor's tools, find the place "
             u"first, edit small, and check the diagnostics after every write."_qs,
             u"notes/SKILL.md:3"_qs}};
    };
    // The scope gets a plain pointer to this local, which has to stay until the last look at the
    // screen.
    LongRows rows;
    const QString document = chromeDocument(u"components/search_panel.quorl"_qs);
    tester.pumpView(
        EditorThemeScope::wrap(
            QuorlEditorTheme::dark(),
            tk::make<tk::AppRoot>(
                {.child = tk::make<SearchPanelScope>(
                     {.controller = &rows,
                      .child = tk::make<tk::Align>(
                          {.alignment = tk::Alignment::topLeft(),
                           .child = tk::make<ChromeSurface>(
                               {.load = [document]() -> Task<std::optional<QString>> {
                                    co_return document;
                                },
                                .fallback =
                                    [](tk::BuildContext&) {
                                        return tk::make<tk::Text>({.data = u"native"_qs});
                                    },
                                .path = u"chrome/components/search_panel.quorl"_qs})})})})),
        tk::Size{900, 300});
    settle();
    ASSERT_TRUE(tester.findAll(tk::Finder::byText(u"native"_qs)).empty());
    // Each issue that the tester has collected becomes a failure of its own, with its message.
    for (const tk::Issue& issue : tester.takeIssues())
        ADD_FAILURE() << issue.message.toStdString();
    // Looks for the one Text view that shows the place; the cast leaves out other kinds of view
    // that may show the same string.
    const tk::Rect place = tester.globalRect(
        tk::Finder::byPredicate(u"the row's place"_qs, [](const tk::Element& element) {
            return dynamic_cast<const tk::Text*>(&element.view()) &&
                   element.view().shownText() == u"notes/SKILL.md:3"_qs;
        }));
    // A place squeezed to no width would still pass the check of its right edge, so the width is
    // checked first.
    EXPECT_GT(place.width(), 0);
    // The panel sits at the top left of a window 900 px wide, so the right edge can be compared
    // directly with 620, well inside the window.
    EXPECT_LE(place.right, 620) << "where the line was found shows inside the panel";
}

// Shows the full screen once with the services in their first state, then changes the services one
// after another and looks again, and at the end removes the screen while the content provider is
// still held.
TEST_F(EditorScreenFixtureTest, AllTwentyFiveElementsRenderWithLiveServices)
{
    // Every element of the table has a builder in the register.
    for (const EditorElement& element : editorElements())
        EXPECT_TRUE(QuorlRegister::instance().getBuilder(element.name.toString()))
            << element.name.toString().toStdString();

    showScreen();
    // The list is searched for whole texts here, so the expected ones are exact: "opened " ends in
    // a space because the variable is still empty.
    const QStringList texts = shownTexts();
    for (const QString& expected :
         {u"Open a folder to start"_qs, u"header shop"_qs, u"toolbar 12"_qs, u"composer send"_qs,
          u"status false"_qs, u"search 0"_qs, u"inspector 0"_qs, u"layers 0"_qs, u"saved 0"_qs,
          u"export idle"_qs, u"git main 0"_qs, u"tree /p"_qs, u"opened "_qs,
          u"preview Text  120"_qs, u"models 1 unasked"_qs, u"studio chat,code"_qs})
        EXPECT_TRUE(texts.contains(expected))
            << expected.toStdString() << " in " << texts.join(u'|').toStdString();
    EXPECT_EQ(value(u"saveState"_qs), Value(u"saved"_qs));
    // The revision label starts as an empty string, which is a value of its own and not a missing
    // one.
    EXPECT_EQ(value(u"revision"_qs), Value(u""_qs));
    // The box around the lanes is as wide as the number of columns times 12: one column in the
    // "main" view gives 12.
    EXPECT_EQ(tester.globalRect(tk::Finder::byKey(Value(u"lanes"_qs))).width(), 12);
    // The code editor handed its buffers to git and its content to the MCP service, once.
    EXPECT_EQ(attachedBuffers, 1);
    ASSERT_EQ(contentProviders.size(), 1U);
    // The editor on this screen has been given no file, so the list of open files is empty.
    EXPECT_EQ(contentProviders.front()->openFiles(), QStringList());

    // Services change; the screen follows.
    project->name = u"film"_qs;
    // The name was set without notice; this is what makes the header read it again.
    project->changes.notifyListeners();
    chat.phaseText = u"Editing"_qs;
    chat.notifyListeners();
    exportController->phase = ExportPhase::running;
    exportController->notifyListeners();
    // Writes to the variable q declared at the top of the document. Two elements read it: the
    // search gets ":12" and finds one row, and the preview's content becomes "Text :12".
    root->params()
        .value(Value(u"q"_qs))
        .hostAs<QuorlSubscribeVariable>()
        ->setValue(Value(u":12"_qs));
    // Switches the view output to "connect", which also gives the lanes their second column.
    gitWindow->openConnect();
    // Notifies by itself, unlike the plain fields changed above.
    models->answerConsent(true);
    revision = u"7"_qs;
    // The label was replaced on the line before; firing the notifier makes the header ask for it.
    sync.notifyListeners();
    // Both assertions guard the call that follows: without a tree, or without its callback, there
    // would be nothing to call.
    ASSERT_FALSE(trees.empty());
    ASSERT_TRUE(trees.back().onFileOpened);
    // Runs the document's own onFileSelected handler, which puts the path into the variable that
    // the "opened" text shows.
    trees.back().onFileOpened(u"/p/main.quorl"_qs);
    // The tree hands its scanner to the screen's editor state, where the editor's content
    // provider finds the project.
    ASSERT_TRUE(trees.back().onScannerReady);
    // The scanner gives back a single folder, /p, and its path is what the content provider later
    // reports as the workspace root.
    trees.back().onScannerReady([] {
        FileEntry folder;
        folder.name = u"p"_qs;
        folder.path = u"/p"_qs;
        folder.isDir = true;
        return std::optional<FileEntry>(folder);
    });
    // All the changes above are made before any frame passes, so one wait covers them together.
    settle();
    EXPECT_EQ(contentProviders.front()->workspaceRoot(), std::optional<QString>(u"/p"_qs));
    // Joined into one string, so the checks below look for parts of texts and not for whole ones
    // as before.
    const QString after = shownTexts().join(u'|');
    for (const QString& expected :
         {u"header film"_qs, u"composer cancel"_qs, u"status true"_qs, u"search 1"_qs,
          u"export running"_qs, u"git connect 0"_qs, u"opened /p/main.quorl"_qs,
          u"preview Text :12 120"_qs, u"models 1 granted"_qs})
        EXPECT_TRUE(after.contains(expected))
            << expected.toStdString() << " in " << after.toStdString();
    EXPECT_FALSE(after.contains(u"not built yet"_qs)) << after.toStdString();
    EXPECT_EQ(value(u"revision"_qs), Value(u"7"_qs));
    // Two columns of 12 px in the "connect" view.
    EXPECT_EQ(tester.globalRect(tk::Finder::byKey(Value(u"lanes"_qs))).width(), 24);
    EXPECT_TRUE(tester.takeIssues().empty());

    // Once the screen is gone the editor's content provider answers as an empty editor.
    tester.pumpView(tk::SizedBox::shrink());
    settle();
    EXPECT_EQ(contentProviders.front()->activeFile(), std::nullopt);
    EXPECT_EQ(contentProviders.front()->workspaceRoot(), std::nullopt);
}

// The two project dialogs' documents render over their data elements (no native fallback) and
// show the states the people act on.
TEST_F(EditorScreenFixtureTest, TheRevisionAndExportDocumentsRenderTheirSessions)
{
    // Sets the state before either document is shown, since the dialogs are drawn once and not
    // changed afterwards.
    revisionsAndAnExportUnderWay();
    // Shows one chrome document over the fixture's services and returns its texts, one per line.
    // The line ends matter to the last check on the export dialog.
    const auto render = [this](const QString& name) {
        const QString document = chromeDocument(name);
        tester.pumpView(EditorThemeScope::wrap(
                            QuorlEditorTheme::dark(),
                            tk::make<tk::AppRoot>(
                                {.child = tk::make<ChromeSurface>(
                                     {.key = tk::valueKey(Value(name)),
                                      .load = [document]() -> Task<std::optional<QString>> {
                                          co_return document;
                                      },
                                      .fallback =
                                          [](tk::BuildContext&) {
                                              return tk::make<tk::Text>({.data = u"native"_qs});
                                          },
                                      .path = u"chrome/"_qs + name,
                                      .onAction = [](const QString&) { return true; }})})),
                        tk::Size{680, 560});
        settle();
        return shownTexts().join(u"\n"_qs);
    };
    const QString revisions = render(u"project_revisions.quorl"_qs);
    // No fallback may be seen; the message prints all the texts, which shows what was drawn
    // instead.
    EXPECT_FALSE(revisions.contains(u"native"_qs)) << qPrintable(revisions);
    EXPECT_TRUE(revisions.contains(u"Revision 2"_qs)) << qPrintable(revisions);
    EXPECT_TRUE(revisions.contains(u"5.3.2025 · 12 files"_qs)) << qPrintable(revisions);
    EXPECT_TRUE(revisions.contains(u"Restore revision 2?"_qs)) << qPrintable(revisions);
    // Stands for rev-1, the synced revision.
    EXPECT_TRUE(revisions.contains(u"Current"_qs)) << qPrintable(revisions);
    const QString film = render(u"export.quorl"_qs);
    EXPECT_FALSE(film.contains(u"native"_qs)) << qPrintable(film);
    EXPECT_TRUE(film.contains(u"Frame 7 of 375"_qs)) << qPrintable(film);
    EXPECT_TRUE(film.contains(u"Stop"_qs)) << qPrintable(film);
    // The title and the frame-rate choices show whole numbers whole.
    EXPECT_TRUE(film.contains(u"Export video · 1080×1920, 30 fps, 12.5s"_qs)) << qPrintable(film);
    EXPECT_TRUE(film.contains(u"24 fps"_qs)) << qPrintable(film);
    // Guards against a number drawn with its fraction: a substring check for "24 fps" alone would
    // not notice a second text with "24.0 fps".
    EXPECT_FALSE(film.contains(u"24.0 fps"_qs)) << qPrintable(film);
    // Matches a text that ends in "Export" with another one after it, such as a button. The title
    // goes on with " video" after that word and does not match, so a running export is shown
    // without the button that starts one.
    EXPECT_FALSE(film.contains(u"Export\n"_qs)) << qPrintable(film);
    EXPECT_TRUE(tester.takeIssues().empty());
}

// In a Russian interface the studio's panels and dialogs speak Russian: each document, shown
// through a chrome surface with "language" "ru" over the state a person meets first, draws its
// titles, captions and buttons in Russian and none of their English texts, without falling back.
TEST_F(EditorScreenFixtureTest, ThePanelAndDialogDocumentsSpeakRussian)
{
    // Quick open with one row of each kind, so that every caption shows; the query finds nothing
    // new.
    class OneRowOfEachKind final : public SearchPanelController {
    public:
        // Leaves the rows alone, so the captions stay whatever query the panel sends.
        void search(const QString&) override { notifyListeners(); }
        const std::vector<SearchPanelRow>& rows() const override { return m_rows; }
        bool offersCommands() const override { return true; }

    private:
        std::vector<SearchPanelRow> m_rows{{u"command"_qs, u"Format"_qs, u"Ctrl+Shift+F"_qs},
                                           {u"line"_qs, u"12"_qs, u""_qs},
                                           {u"file"_qs, u"home.quorl"_qs, u"pages/home.quorl"_qs},
                                           {u"content"_qs, u"Text 'Hi'"_qs, u"home.quorl:3"_qs}};
    };
    OneRowOfEachKind quickOpen;
    revisionsAndAnExportUnderWay();
    // Publishes one node with a place in a source file and selects nothing, as the missing last
    // value says. It serves as the preparation step of the second layers case.
    const auto publishOneLayer = [this] {
        InspectorTreeNode node;
        node.id = u"title"_qs;
        node.name = u"Text"_qs;
        node.source = InspectorNodeSource{.file = u"pages/home.quorl"_qs,
                                          .line = 3,
                                          .column = 2,
                                          .endLine = std::nullopt,
                                          .endColumn = std::nullopt};
        selection->publish(
            u"quorl/main.quorl"_qs,
            std::make_shared<std::vector<InspectorTreeNode>>(std::vector<InspectorTreeNode>{node}),
            std::nullopt);
    };
    // One document to show, an optional step to run before it, the texts that all have to appear
    // and those of which none may. An empty function means that no step is needed.
    struct Case {
        QString document;
        std::function<void()> before;
        QStringList russian;
        QStringList english;
    };
    // The order counts, because the cases share one selection controller: the inspector and the
    // first layers case need it empty and expect "0", and the layer published after them stays for
    // the rest.
    const std::vector<Case> cases{
        {u"inspector.quorl"_qs,
         {},
         {u"Инспектор"_qs, u"Выберите элемент в предпросмотре, чтобы увидеть его свойства."_qs},
         {u"Inspector"_qs, u"Select an element"_qs}},
        {u"layers.quorl"_qs,
         {},
         {u"Слои · 0"_qs, u"Выберите элемент в превью"_qs},
         {u"Layers"_qs, u"Select an element"_qs}},
        {u"layers.quorl"_qs,
         publishOneLayer,
         {u"Слои · 1"_qs, u"Открыть"_qs},
         {u"Layers"_qs, u"Open"_qs}},
        {u"design_system.quorl"_qs,
         {},
         {u"Дизайн-система"_qs, u"Токенов: 0"_qs, u"В проекте пока нет токенов темы."_qs},
         {u"Design system"_qs, u"tokens ·"_qs, u"no theme tokens"_qs}},
        {u"components/search_panel.quorl"_qs,
         {},
         {u"Введите имя файла, «/» — команды, «:» и номер строки"_qs, u"Команды"_qs,
          u"Перейти к строке"_qs, u"Файлы"_qs, u"В файлах"_qs},
         {u"Type a file name"_qs, u"Commands"_qs, u"Go to line"_qs, u"Files"_qs, u"In files"_qs}},
        {u"project_revisions.quorl"_qs,
         {},
         {u"История версий · 2"_qs, u"Обновить"_qs, u"Закрыть"_qs, u"Ревизия 2"_qs,
          u"5.3.2025 · 12 файлов"_qs, u"Восстановить ревизию 2?"_qs, u"Отмена"_qs, u"Текущая"_qs},
         {u"Version history"_qs, u"Reload"_qs, u"Close"_qs, u"Revision"_qs, u"files"_qs,
          u"Restore"_qs, u"Cancel"_qs, u"Current"_qs}},
        {u"export.quorl"_qs,
         {},
         {u"Экспорт видео · 1080×1920, 30 кадров/с, 12.5 с"_qs, u"Развернуть"_qs, u"Кодек"_qs,
          u"Качество"_qs, u"Обычное"_qs, u"Частота кадров"_qs, u"Кадр 7 из 375"_qs,
          u"Остановить"_qs},
         {u"Export video"_qs, u"Maximise"_qs, u"Codec"_qs, u"Quality"_qs, u"Normal"_qs,
          u"Frame rate"_qs, u"Frame 7"_qs, u"Stop"_qs}},
    };
    for (std::size_t index = 0; index < cases.size(); ++index) {
        const Case& shown = cases[index];
        // Adds the document's name to each failure inside the loop, which would otherwise not tell
        // the cases apart.
        SCOPED_TRACE(shown.document.toStdString());
        if (shown.before)
            shown.before();
        // Read anew for each case, also for the layers document that comes up twice.
        const QString document = chromeDocument(shown.document);
        tester.pumpView(
            EditorThemeScope::wrap(
                QuorlEditorTheme::dark(),
                tk::make<tk::AppRoot>(
                    {.child = tk::make<EditSelectionScope>(
                         {.controller = selection,
                          .child = tk::make<SearchPanelScope>(
                              {.controller = &quickOpen,
                               .child = tk::make<ChromeSurface>(
                                   {.key = tk::valueKey(Value(double(index))),
                                    .load = [document]() -> Task<std::optional<QString>> {
                                        // The text is the same file for both languages; the
                                        // language reaches the document through the variable set
                                        // below.
                                        co_return document;
                                    },
                                    .fallback =
                                        [](tk::BuildContext&) {
                                            return tk::make<tk::Text>({.data = u"native"_qs});
                                        },
                                    .path = u"chrome/"_qs + shown.document,
                                    .variables = {{u"language"_qs, Value(u"ru"_qs)}},
                                    .onAction = [](const QString&) { return true; }})})})})),
            tk::Size{680, 560});
        settle();
        // Joined so that an expected text may be part of a longer one, such as a caption with a
        // count.
        const QString texts = shownTexts().join(u"\n"_qs);
        EXPECT_FALSE(texts.contains(u"native"_qs)) << qPrintable(texts);
        for (const QString& russian : shown.russian)
            EXPECT_TRUE(texts.contains(russian))
                << russian.toStdString() << " in " << texts.toStdString();
        // These are searched as parts too, so a word may be listed only if neither the Russian
        // texts nor the sample rows contain it, with upper and lower case told apart.
        for (const QString& english : shown.english)
            EXPECT_FALSE(texts.contains(english))
                << english.toStdString() << " in " << texts.toStdString();
        // Taken inside the loop, so that an issue is reported under the name of the document that
        // caused it.
        for (const tk::Issue& issue : tester.takeIssues())
            ADD_FAILURE() << issue.message.toStdString();
    }
}

} // namespace
} // namespace quorl::testing
