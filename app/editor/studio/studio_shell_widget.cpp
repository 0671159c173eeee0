/*
 * Builds the studio window, a header over a row of resizable panes (file tree, chat, preview,
 * right panel), and owns the open project's editor. StudioShellState opens a CodeEditorModel when
 * the project path changes and retires it asynchronously, so pending edits are still written.
 * panes() runs during layout and records what is on the screen for the focus ring and the preview.
 * Header buttons, keys and quick open end in the same few methods that switch the mode, tab, pane
 * or file. Callbacks that can outlive the widget check a state anchor or a weak pointer first.
 */
#include "studio_shell_widget.h"
#include "analyzer/refactoring/component_extractor.h"

#include "code_with_problems.h"
#include "editor_shell_controller.h"
#include "file_tree_widget.h"
#include "issue_opening.h"
#include "pane_focus_ring.h"
#include "pane_layout.h"
#include "quick_open_overlay.h"
#include "studio_header_actions.h"
#include "studio_hooks.h"
#include "studio_right_panel.h"
#include "studio_views.h"

#include "async/subscription.h"
#include "code_editor/analyzer_language_services.h"
#include "code_editor/code_editor_model.h"
#include "code_editor/code_editor_widget.h"
#include "code_editor/diagnostics_hub.h"
#include "code_editor/document_watch_hub.h"
#include "code_editor/editor_measurer.h"
#include "code_editor/editor_state_controller.h"
#include "design_tokens/quorl_editor_theme.h"
#include "diagnostics/diagnostic_catalogue.h"
#include "editing/edit_selection_controller.h"
#include "editing/edit_session_controller.h"
#include "editing/guest_inspector_bus.h"
#include "editing/toolkit_input_target.h"
#include "editor_builders/design_system_actions.h"
#include "editor_builders/panel_elements.h"
#include "editor_builders/services/git_session.h"
#include "editor_core/design_system_controller.h"
#include "editor_builders/services/edit_selection_scope.h"
#include "editor_builders/services/editor_scopes.h"
#include "editor_core/editor_project_state.h"
#include "editor_ui/l10n/editor_localizations.h"
#include "engine/timer.h"
#include "panels_plugins/panel_layout.h"
#include "shell/key_value_storage.h"

#include "toolkit/gestures/mouse_cursor.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/widgets/animated_switcher.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/focus_views.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/layout_builder.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/overlay.h"
#include "toolkit/widgets/pointer_views.h"
#include "toolkit/widgets/stack_views.h"

#include <QDebug>
#include <QFileInfo>

#include <algorithm>

namespace quorl {

namespace {

using tk::make;
using tk::ViewPtr;

// The native header and the header document both get this height, so the panes below stay where
// they are when one replaces the other.
constexpr double kHeaderHeight = 44;
constexpr Duration kToastTime = Duration::fromMilliseconds(4000);
// Marks a quick open command meant for the code editor: codeEditorQuickOpenCommands puts it in
// front of the id and runCommand strips it again. An action without it goes to runKeyAction.
const QString kEditorCommandPrefix = QStringLiteral("editor:");

// The studio's keys, by key-map id, that the shell runs itself.
// The stops of the pane focus ring that are not panes of the layout.
const QString kHeaderStop = u"header"_qs;
// A stop's name is used twice, when a subtree is tied to m_paneFocus through wrap or nodeFor and
// when movePaneFocus lists the stops. Both sides have to use the same constant, or the ring cannot
// find the subtree.
const QString kProblemsStop = u"problems"_qs;
const QString kRightTabsStop = u"right-tabs"_qs;
const QString kPreviewToolbarStop = u"preview-toolbar"_qs;

// shortcuts() looks up each id with activatorFor, and an id without an activator gets no binding.
// An id added here also needs a branch in runKeyAction; without one it falls through to the
// services' runKeymapAction.
const QStringList kShellKeys = {u"search"_qs,   u"toggleMode"_qs, u"toggleInspector"_qs,
                                u"closeTab"_qs, u"openFolder"_qs, u"toggleChat"_qs};

// The lines between panes are wider than they look, so they are easy to catch.
constexpr double kDividerWidth = 5;

// The window preferences of the dragged pane widths.
const std::pair<StudioPane, QString> kPaneWidthKeys[] = {
    {StudioPane::Tree, QStringLiteral("studioTreeWidth")},
    {StudioPane::Chat, QStringLiteral("studioChatWidth")},
    {StudioPane::Right, QStringLiteral("studioRightWidth")},
};

// The header's two-segment mode switch.
ViewPtr modeSwitch(const QString& mode, const QuorlColors& colors, const EditorLocalizations& texts,
                   const std::function<void(const QString&)>& onAction)
{
    // The value gives both the action and the key of a segment. The button's callback copies
    // onAction, which is a reference parameter here, because the button outlives this call.
    const auto segment = [&](const QString& label, const QString& value) {
        const bool on = mode == value;
        return studioButton(
            label, on ? colors.onPrimary : colors.textSecondary,
            on ? colors.primary : tk::Color(0x00000000),
            [onAction, value] { onAction(u"mode:"_qs + value); },
            tk::valueKey(Value(u"studio:mode-"_qs + value)));
    };
    return make<tk::Container>(
        {.padding = tk::EdgeInsets::all(2),
         .decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
             .color = colors.backgroundSurface, .borderRadius = tk::BorderRadius::circular(8)}),
         .child = make<tk::Row>(
             {.mainAxisSize = tk::MainAxisSize::min,
              .children = {segment(texts.text(u"studioDesigner"), EditorShellController::kDesignerMode),
                           segment(texts.text(u"studioDeveloper"),
                                   EditorShellController::kDeveloperMode)}})});
}

// The text table's key of the save state's label; empty for none.
QString saveStateLabelKey(const QString& state)
{
    if (state == u"dirty")
        return u"studioUnsaved"_qs;
    if (state == u"saved")
        return u"studioSaved"_qs;
    if (state == u"error")
        return u"studioNotSaved"_qs;
    // A state other than these three gives an empty key, and the header then leaves out the label
    // together with the gap before it.
    return QString();
}

// The header follows the save state on its own, so a keystroke rebuilds it and not the panes.
class StudioHeader final : public tk::StatefulView {
public:
    struct Props {
        std::shared_ptr<const StudioShellServices> services{};
        QString mode{};
        std::function<void(const QString& action)> onAction{};
    };
    TK_VIEW_CLASS(StudioHeader)
    explicit StudioHeader(Props props)
        : tk::StatefulView(nullptr)
        , m_props(std::move(props))
    {}
    [[nodiscard]] const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// Compares label keys and not notifications: typing in a file that is already "dirty" gives
// "studioUnsaved" again, so the header is not rebuilt.
class StudioHeaderState final : public tk::State<StudioHeader> {
public:
    void initState() override
    {
        // Without a notifier the label is still read in a build, but a change of the save state
        // does not bring one about.
        if (ChangeNotifier* status = view().props().services->saveStatus)
            m_saveChanges = status->addListener([this] {
                if (currentSaveLabel() != m_shownSave)
                    setState();
            });
    }
    void dispose() override { m_saveChanges.cancel(); }

    ViewPtr build(tk::BuildContext& context) override
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        const StudioShellServices& services = *view().props().services;
        // Kept at the start of the build, because the listener compares later states with the
        // label that is on the screen.
        m_shownSave = currentSaveLabel();
        const QString title = services.projectTitle ? services.projectTitle() : QString();
        const QString kind = services.projectKind ? services.projectKind() : QString();
        std::vector<ViewPtr> row{
            studioText(u"◆ Quorl"_qs, colors.primary, 14, true),
            make<tk::SizedBox>({.width = 16}),
        };
        // The title is the flexible part of this row, so a long project name gives way before the
        // kind and the save label do.
        std::vector<ViewPtr> titled{
            make<tk::Flexible>({.child = studioText(title, colors.textPrimary, 13, true)})};
        if (!kind.isEmpty()) {
            titled.push_back(make<tk::SizedBox>({.width = 8}));
            titled.push_back(studioText(kind, colors.textMuted, 12));
        }
        if (!m_shownSave.isEmpty()) {
            titled.push_back(make<tk::SizedBox>({.width = 12}));
            titled.push_back(
                studioText(EditorLocalizations::of(context).text(m_shownSave), colors.textMuted, 12));
        }
        // The name and its notes take the room the switch leaves; the switch stays at the end.
        row.push_back(
            make<tk::Expanded>({.child = make<tk::Row>({.children = std::move(titled)})}));
        if (services.platformToolbar) {
            row.push_back(services.platformToolbar());
            row.push_back(make<tk::SizedBox>({.width = 12}));
        }
        row.push_back(modeSwitch(view().props().mode, colors, EditorLocalizations::of(context),
                                 view().props().onAction));
        return make<tk::Container>({.padding = tk::EdgeInsets::symmetric(14, 0),
                                    .color = colors.backgroundSurface,
                                    .height = kHeaderHeight,
                                    .child = make<tk::Row>({.children = std::move(row)})});
    }

private:
    // Gives a key of the text table and not the text, so the comparison in the listener needs no
    // localizations; the build looks the text up.
    QString currentSaveLabel() const
    {
        const StudioShellServices& services = *view().props().services;
        return saveStateLabelKey(services.saveState ? services.saveState() : QString());
    }

    Subscription m_saveChanges;
    // The key shown by the last build, empty while there is no label.
    QString m_shownSave;
};

std::unique_ptr<tk::StateBase> StudioHeader::createState() const
{
    return std::make_unique<StudioHeaderState>();
}

// Writes a retired editor's edits, then lets its watch go.
Task<> retireEditor(std::shared_ptr<CodeEditorModel> model, std::unique_ptr<DocumentWatchHub> hub)
{
    // The model was given a raw pointer to the hub, so the hub has to outlive the writing. Both
    // arrive by value and live in the coroutine's frame: the shell may open the next project, or
    // go away, while this waits.
    if (model) {
        auto writing = model->dispose();
        co_await std::move(writing);
    }
    // The explicit resets fix the order, so that the model lets go before the hub it points to.
    model.reset();
    hub.reset();
}

// The selection and the edit session live as long as this state, while the editor model, its watch
// hub and the project facts subscription are replaced when the project changes. The panes are
// worked out during layout and not in build(), so m_shownPanes and m_placedPanes describe the last
// layout and are empty before the first.
class StudioShellState final : public tk::State<StudioShellWidget> {
public:
    // The order counts. The session controller is built on the frame scheduler, and openProject
    // hands the model a weak pointer to m_shell, so both have to exist before the project is
    // opened.
    void initState() override
    {
        const StudioShellServices& s = services();
        m_frames = std::make_unique<ToolkitFrameScheduler>(tk::Binding::current());
        m_session = std::make_unique<EditSessionController>(*m_frames);
        m_shell = std::make_shared<EditorShellController>(*s.prefs, *s.projectState);
        // The controller is also given the file's text on edits, through setFileContent. Comparing
        // its mode with the one last built keeps other notifications from rebuilding the whole
        // window.
        m_shellChanges = m_shell->addListener([this] {
            if (m_shell->studioMode() != m_shownMode)
                setState();
        });
        // openProject runs inside setState, so the next build sees the new root together with its
        // new model, or with none.
        m_projectChanges = s.projectState->projectPath().addListener(
            [this] { setState([this] { openProject(); }); });
        if (s.previewEditing)
            m_previewEditingChanges = s.previewEditing->addListener([this] { setState(); });
        // Copies the analysis from this state's own controller into the notifier of the services,
        // for listeners that are not below the EditorStateProvider.
        if (s.analysis)
            m_analysisChanges = m_controller.analysis().addListener(
                [this] { services().analysis->setValue(m_controller.analysis().value()); });
        openProject();
        installHooks();
        // The window's keys reach the studio's shortcuts from the first frame on, before the
        // person clicks anywhere: the shell takes the focus from the screens around it, unless a
        // pane inside it has just asked for it (the code of a project reopened with its tabs).
        m_frames->addPostFrameCallback([this, alive = anchor()] {
            if (alive.mounted() && !m_focus->hasFocus() && !m_focus->awaitsFocus())
                m_focus->requestFocus();
        });
    }

    // Hooks and listeners go first, so that disposing the shell controller and closing the project
    // cannot call back into this state through them. closeProject starts the retirement of the
    // editor without waiting for it; edits may still be on their way to disk when this returns.
    void dispose() override
    {
        releaseHooks();
        m_shellChanges.cancel();
        m_projectChanges.cancel();
        m_analysisChanges.cancel();
        m_previewEditingChanges.cancel();
        m_toastTimer.cancel();
        // The busy flag belongs to a notifier outside this state. Let go here, a layout change
        // just before the end does not leave it set.
        m_layoutBusy.release();
        m_shell->dispose();
        closeProject();
    }

    ViewPtr build(tk::BuildContext& context) override
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        // Taken over before the header and the scopes below read it. The shell listener compares
        // with this field too, so a mode already on the screen asks for no second build.
        if (m_shell->studioMode() != m_shownMode) {
            m_shownMode = m_shell->studioMode();
            qInfo().noquote() << "[studio] mode" << m_shownMode;
        }
        const auto onAction = [this](const QString& action) { (void)headerAction(action); };
        std::vector<ViewPtr> stack{make<tk::Column>(
            {.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
             .children = {
                 m_paneFocus.wrap(kHeaderStop, header(onAction)),
                 make<tk::SizedBox>(
                     {.height = 1, .child = make<tk::ColoredBox>({.color = colors.border})}),
                 make<tk::Expanded>({.child = make<tk::LayoutBuilder>(
                                         {.builder = [this, colors](tk::BuildContext&,
                                                                    const tk::BoxConstraints& c) {
                                             // The panes are made during layout, when the width is
                                             // known. That is after build() has returned, so the
                                             // colours are captured as a copy.
                                             return panes(c.maxWidth, colors);
                                         }})})}})};
        if (!m_toast.isEmpty())
            stack.push_back(make<tk::Positioned>(
                {.left = 0,
                 .right = 0,
                 .bottom = 24,
                 .child = make<tk::Center>(
                     {.child = make<tk::Container>(
                          {.padding = tk::EdgeInsets::symmetric(14, 8),
                           .decoration =
                               std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
                                   .color = colors.backgroundElevated,
                                   .borderRadius = tk::BorderRadius::circular(8)}),
                           .child = studioText(m_toast, colors.textPrimary, 12)})})}));
        auto body = make<tk::ColoredBox>(
            {.color = colors.backgroundPage,
             .child =
                 make<tk::Stack>({.fit = tk::StackFit::expand, .children = std::move(stack)})});
        auto focused =
            make<tk::Focus>({.child = std::move(body), .focusNode = m_focus, .autofocus = true});
        // The shortcuts sit above the focus node, so a key the focused control does not take can
        // travel up to them, from a pane as well as from m_focus itself.
        auto keyed =
            make<tk::CallbackShortcuts>({.bindings = shortcuts(), .child = std::move(focused)});
        // The scopes wrap the whole window, header and toast included, so a panel finds the same
        // controllers wherever the pane order puts it.
        auto withState =
            make<EditorStateProvider>({.controller = &m_controller, .child = std::move(keyed)});
        // The one selection and edit session of the window, for the preview and the panels.
        auto withSession =
            make<EditSessionScope>({.controller = m_session.get(), .child = std::move(withState)});
        auto withSelection =
            make<EditSelectionScope>({.controller = m_selection, .child = std::move(withSession)});
        return make<StudioScope>({.mode = m_shownMode, .child = std::move(withSelection)});
    }

private:
    const StudioShellServices& services() const { return *view().props().services; }

    std::optional<QString> projectRoot() const
    {
        return services().projectState->projectPath().value();
    }

    // The header document, or the native header while it cannot show.
    ViewPtr header(const std::function<void(const QString&)>& onAction)
    {
        // The fallback copies the services, the mode and the callback, since the document may
        // build it later and in a context of its own.
        const auto native = [services = view().props().services, mode = m_shownMode,
                             onAction](tk::BuildContext&) -> ViewPtr {
            return make<StudioHeader>({.services = services, .mode = mode, .onAction = onAction});
        };
        const StudioChromeFactory& chrome = services().chromeDocument;
        if (!chrome)
            return native(context());
        return make<tk::SizedBox>({.height = kHeaderHeight,
                                   .child = chrome({.key = QStringLiteral("chrome/studio_header"),
                                                    .fallback = native,
                                                    .onAction = [this](const QString& action) {
                                                        return headerAction(action);
                                                    }})});
    }

    // The chat pane: the mode strip over what the chat will show.
    ViewPtr chatPane(const QuorlColors& colors)
    {
        // The native strip and the document both end here. The header action handler is made for
        // the one call, and its messages come out as toasts.
        const auto onAction = [this](const QString& action) {
            (void)routeStudioModeStripAction(action, [this](const QString& taken) {
                StudioHeaderActionHandler(
                    *m_shell, [this](const QString& message) { showToast(message); })(taken);
            });
        };
        const QString mode = m_shownMode;
        const auto native = [mode, onAction](tk::BuildContext& at) -> ViewPtr {
            return modeSwitch(mode, QuorlEditorTheme::of(at).colors(), EditorLocalizations::of(at),
                              onAction);
        };
        const StudioChromeFactory& chrome = services().chromeDocument;
        ViewPtr strip = chrome ? chrome({.key = QStringLiteral("chrome/studio_mode"),
                                         .fallback = native,
                                         .onAction =
                                             [onAction](const QString& action) {
                                                 // The answer below goes by the prefix and not by the
                                                 // effect: an action that starts with "mode:" counts
                                                 // as taken even when the mode stays the same.
                                                 onAction(action);
                                                 return action.startsWith(u"mode:");
                                             }})
                               : native(context());
        return make<tk::Column>(
            {.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
             .children = {make<tk::Container>({.color = colors.backgroundSurface,
                                               .height = 40,
                                               .child = make<tk::Center>({.child = strip})}),
                          make<tk::Expanded>(
                              {.child = services().chatPanel
                                            ? services().chatPanel()
                                            : studioPaneNote(
                                                  u"Chat"_qs,
                                                  u"The agent chat appears here once the chat "
                                                  u"panel is part of this build."_qs,
                                                  tk::valueKey(Value(u"studio:chat-note"_qs)))})}});
    }

    // ---- The open project's editor

    void openProject()
    {
        const std::optional<QString> root = projectRoot();
        // Nothing is done when the root is unchanged and its editor stands, or when there was no
        // project and still is none. The same root without a model goes on and builds one.
        if (root == m_editorRoot && (m_model || !root))
            return;
        // The old editor has to be handed to retireEditor before m_watchHub is replaced below,
        // since its model still uses the old hub while it writes.
        closeProject();
        m_editorRoot = root;
        if (!root)
            return;
        const StudioShellServices& s = services();
        // Made before the options, which take a raw pointer to it. From here on hub and model
        // belong together and leave together in closeProject.
        m_watchHub = std::make_unique<DocumentWatchHub>(*s.folderWatcher, *root);
        AnalysisProviders providers;
        providers.registry = s.vocabulary;
        providers.themeCatalog = s.themeCatalog;
        providers.fontCatalog = s.fontCatalog;
        providers.assetCatalog = s.assetCatalog;
        providers.planner = ComponentExtractor::shared();
        // retireEditor can keep the model alive after this state is gone. Its callbacks therefore
        // hold the shell controller weakly, and the one that uses this state checks the anchor.
        const std::weak_ptr<EditorShellController> shell = m_shell;
        const tk::StateAnchor alive = anchor();
        CodeEditorModel::Options options{
            .documents = {.fileSystem = s.fileSystem,
                          .projectRoot = *root,
                          .watchHub = m_watchHub.get(),
                          .providers = providers},
            .measurer = std::make_unique<ParagraphLineMeasurer>(
                editorTextStyle(13, QString::fromUtf16(kQuorlCodeFontFamily))),
            .projectState = s.projectState,
            .diagnosticsHub = s.diagnostics,
            .clipboard = [] { return tk::Binding::current().clipboard(); },
            .fileTree = [this, alive]() -> std::optional<FileEntry> {
                // The tree hands over its reader through onScannerReady; until then the model is
                // told that there is no file tree.
                if (!alive.mounted() || !m_treeReader)
                    return std::nullopt;
                return m_treeReader();
            },
            .onChanged =
                [shell](const QString& text) {
                    if (const auto controller = shell.lock())
                        controller->setFileContent(text);
                },
            .onActiveFileChanged =
                [shell](const QString& path) {
                    qInfo().noquote() << "[studio] open file:" << path;
                    // An empty path stands for no active file and is passed on as no value, not as
                    // a file with an empty name.
                    if (const auto controller = shell.lock())
                        controller->setCurrentFile(path.isEmpty() ? std::nullopt
                                                                  : std::optional<QString>(path));
                },
            .onFileIsText =
                [shell](bool isText) {
                    if (const auto controller = shell.lock())
                        controller->setCurrentFileIsText(isText);
                },
            .onSaveStatus = s.onSaveStatus,
        };
        options.mcpService = s.toolSlots;
        // Works on the options in place, so it has to come before they are moved into the model.
        useAnalyzerLanguageServices(options, s.themeCatalog);
        m_model = std::make_shared<CodeEditorModel>(std::move(options));
        if (s.projectFacts)
            m_projectFacts = s.projectFacts->addListener([model = std::weak_ptr(m_model)] {
                // Held weakly, so this listener does not keep a retired editor alive.
                if (const auto open = model.lock())
                    open->reanalyzeOpenDocuments();
            });
        (void)restoreTabsThenFocusTheText(m_model, anchor());
    }

    // A project opens where it was left: with a file in a tab of the code pane the keys type
    // into it, as after quick open, unless the person has put the focus elsewhere meanwhile.
    Task<> restoreTabsThenFocusTheText(std::shared_ptr<CodeEditorModel> model,
                                       tk::StateAnchor alive)
    {
        auto restoring = model->restoreTabsFromProjectState();
        co_await std::move(restoring);
        // The wait can span a project switch. Comparing m_model with the model this began with
        // stops the restore of the old project from moving the focus in the new one.
        if (!alive.mounted() || m_model != model || model->tabs().isEmpty())
            co_return;
        // The tab's text is on the screen after the next frame.
        postFrame([this, model] {
            // True when the shell's own node has the focus, or when nothing inside the shell has
            // it. With a control in a pane focused, hasFocus() holds and hasPrimaryFocus() does
            // not, so the keys stay with that control.
            const bool keysUnclaimed = m_focus->hasPrimaryFocus() || !m_focus->hasFocus();
            // The model is compared once more because a frame has passed since the check above,
            // time enough for another project or tab.
            if (m_model == model && keysUnclaimed && codePaneShown()) {
                model->executeCommand(u"requestFocus"_qs);
                qInfo().noquote() << "[studio] pane focus:" << studioPaneName(StudioPane::Right);
            }
        });
    }

    // Both parts are needed: m_rightTab keeps its value while the right panel is collapsed, so the
    // tab alone does not tell that the code is visible.
    bool codePaneShown() const
    {
        return m_rightTab == RightPanelTab::code &&
               std::find(m_shownPanes.begin(), m_shownPanes.end(), StudioPane::Right) !=
                   m_shownPanes.end();
    }

    // May be called with nothing open. The facts subscription is cancelled first, so that a change
    // of the project's facts does not start an analysis in an editor on its way out. Model and hub
    // then move to retireEditor together, and the fields are empty before the writing has
    // finished, ready for the next project.
    void closeProject()
    {
        if (!m_model && !m_watchHub)
            return;
        m_projectFacts.cancel();
        (void)retireEditor(std::move(m_model), std::move(m_watchHub));
        m_model.reset();
        m_watchHub.reset();
        m_treeReader = {};
    }

    // The file tree asks for this list. It goes by the open documents and not by the tabs, and
    // passes over a path whose entry or document is missing.
    QStringList unsavedFiles() const
    {
        QStringList unsaved;
        if (!m_model)
            return unsaved;
        OpenDocuments& open = m_model->openDocuments();
        for (const QString& path : open.paths()) {
            const OpenDocuments::Entry entry = open.find(path);
            if (entry && entry->document && entry->document->isDirty())
                unsaved << path;
        }
        return unsaved;
    }

    // The tree, the issues, quick open and the git paths all come through here; a caller without a
    // line gives 0. The opening is not awaited, and the focus is asked for right after it has been
    // started. Without a project the call does nothing.
    void openFileAtLine(const QString& path, int line)
    {
        if (!m_model)
            return;
        (void)m_model->openFileAtLine(path, line);
        m_model->executeCommand(u"requestFocus"_qs);
    }

    // ---- The panes

    ViewPtr panes(double width, const QuorlColors& colors)
    {
        EditorProjectState& state = *services().projectState;
        // While a divider is dragged the widths come from m_dragSizes, so the preferences are
        // written once at the end and not on each move.
        const StudioPaneSizes sizes = m_dragSizes.value_or(storedSizes());
        const std::vector<PlacedPane> placed =
            layoutPanes({.order = parsePaneOrder(view().props().paneOrder.value_or(QString())),
                         .windowWidth = width,
                         .designerMode = m_shownMode == EditorShellController::kDesignerMode,
                         .rightPanelCollapsed = state.view().rightPanelCollapsed,
                         .chatHidden = m_chatHidden,
                         .sizes = sizes});
        // The preview waits behind its still picture while the panes move (a drag, a pane
        // shown or hidden, the window resized) and for a moment after.
        if (!m_placedPanes.empty() && placed != m_placedPanes)
            m_layoutBusy.changed();
        // Stored after the comparison above. The first layout finds the list empty and so does not
        // count as a move.
        m_placedPanes = placed;
        // Refilled before the pane views are made, because paneView looks in it for the right pane
        // to set keepInspecting. movePaneFocus and codePaneShown read it later.
        m_shownPanes.clear();
        for (const PlacedPane& shown : placed)
            m_shownPanes.push_back(shown.pane);
        std::vector<ViewPtr> row;
        for (std::size_t i = 0; i < placed.size(); ++i) {
            // For example, panes placed at 240, 560 and 400 become 240, then 5 + 555, then 5 +
            // 395, so the row still adds up to 1200. A pane narrower than its divider is cut to 0
            // and not below.
            double paneWidth = placed[i].width;
            if (i > 0) {
                row.push_back(paneDivider(placed[i - 1].pane, placed[i].pane, sizes, colors));
                // The divider takes its room from the pane on its right.
                paneWidth = std::max(0.0, paneWidth - kDividerWidth);
            }
            // The key is the pane's name and not its place in the row, so a pane can still be
            // recognised when the order changes or a neighbour is hidden.
            row.push_back(
                make<tk::SizedBox>({.key = tk::valueKey(Value(studioPaneName(placed[i].pane))),
                                    .width = paneWidth,
                                    .child = m_paneFocus.wrap(studioPaneName(placed[i].pane),
                                                              paneView(placed[i].pane, colors))}));
        }
        return make<tk::Row>(
            {.crossAxisAlignment = tk::CrossAxisAlignment::stretch, .children = std::move(row)});
    }

    // The line between two panes, which the person drags to resize the one that has a width of
    // its own (the left one, else the right one; the preview takes what is left).
    ViewPtr paneDivider(StudioPane left, StudioPane right, const StudioPaneSizes& sizes,
                        const QuorlColors& colors)
    {
        // A pane has a width of its own when paneSize gives a value for it. Between tree and
        // preview the drag thus resizes the tree, between preview and right panel the right panel.
        const bool resizesLeft = paneSize(sizes, left).has_value();
        const StudioPane resized = resizesLeft ? left : right;
        // Moving the pointer right widens a pane on the left and narrows one on the right. A delta
        // of -10 at the right panel gives -1 * -10, so it grows by 10.
        const double sign = resizesLeft ? 1 : -1;
        // The drawn line sits in the middle of the divider's room.
        auto line =
            make<tk::Container>({.color = colors.border,
                                 .margin = tk::EdgeInsets::symmetric((kDividerWidth - 1) / 2, 0)});
        // Margins of (5 - 1) / 2 = 2 on both sides leave a drawn line of 1 pixel. The opaque hit
        // test makes the whole 5 pixels answer to the pointer, the empty margins too.
        return make<tk::MouseRegion>(
            {.cursor = tk::MouseCursor::resizeColumn,
             .child = make<tk::GestureDetector>(
                 {.child = make<tk::SizedBox>({.width = kDividerWidth, .child = std::move(line)}),
                  .behavior = tk::HitTestBehavior::opaque,
                  .onHorizontalDragStart =
                      [this](const tk::DragStartDetails&) { m_dragSizes = storedSizes(); },
                  .onHorizontalDragUpdate =
                      [this, resized, sign](const tk::DragUpdateDetails& details) {
                          // An update that comes when no drag is under way, after its end or
                          // cancel, has no widths to work on and is dropped.
                          if (!m_dragSizes)
                              return;
                          const double now = paneSize(*m_dragSizes, resized).value_or(0);
                          setState([&] {
                              m_dragSizes =
                                  withPaneSize(*m_dragSizes, resized,
                                               now + sign * details.primaryDelta.value_or(0));
                          });
                      },
                  .onHorizontalDragEnd = [this](const tk::DragEndDetails&) { keepDraggedSizes(); },
                  .onHorizontalDragCancel = [this] { keepDraggedSizes(); }})});
    }

    // A preference that is missing or is not a number leaves the default that StudioPaneSizes has
    // for that pane. Integers count as well as doubles, so a width stored as 240 is read like
    // 240.0.
    StudioPaneSizes storedSizes() const
    {
        StudioPaneSizes sizes;
        const KeyValueStorage& prefs = *services().prefs;
        for (const auto& [pane, key] : kPaneWidthKeys) {
            const Value stored = prefs.get(key);
            if (stored.isInt() || stored.isDouble())
                sizes = withPaneSize(sizes, pane,
                                     stored.isInt() ? double(stored.toInt()) : stored.toDouble());
        }
        return sizes;
    }

    // End and cancel both come here, so a cancelled drag keeps the width it had reached. The
    // preferences are written before m_dragSizes is cleared, because the rebuild that follows
    // reads the widths from them through storedSizes().
    void keepDraggedSizes()
    {
        if (!m_dragSizes)
            return;
        for (const auto& [pane, key] : kPaneWidthKeys)
            services().prefs->setDouble(key, paneSize(*m_dragSizes, pane).value_or(0));
        setState([this] { m_dragSizes.reset(); });
    }

    ViewPtr paneView(StudioPane pane, const QuorlColors& colors)
    {
        switch (pane) {
        case StudioPane::Tree:
            return treePane();
        case StudioPane::Chat:
            return chatPane(colors);
        case StudioPane::Preview:
            // Needs both a panel factory and an open project; if one is missing, the note below
            // stands in the pane.
            if (services().previewPanel && m_model)
                return withTimeline(services().previewPanel(
                    m_model, {.selection = m_selection,
                              .session = m_session.get(),
                              .keepInspecting = std::find(m_shownPanes.begin(), m_shownPanes.end(),
                                                          StudioPane::Right) != m_shownPanes.end(),
                              .toolbarFocus = m_paneFocus.nodeFor(kPreviewToolbarStop),
                              .showProblems =
                                  [this, alive = anchor()] {
                                      if (alive.mounted())
                                          showProblems();
                                  }}));
            return studioPaneNote(
                u"Live preview"_qs,
                u"The open file renders here once the live preview panel is part of this build."_qs,
                tk::valueKey(Value(u"studio:preview-note"_qs)));
        case StudioPane::Right:
            return rightPanel();
        }
        return tk::SizedBox::shrink();
    }

    ViewPtr treePane()
    {
        const StudioShellServices& s = services();
        const tk::StateAnchor alive = anchor();
        FileTreeViewConfig config{
            .key = tk::valueKey(Value(u"studio:tree"_qs)),
            .rootPath = projectRoot(),
            .endings = {},
            .onFileOpened = [this](const QString& path) { openFileAtLine(path, 0); },
            .onRootPicked = {},
            .onFileDeleted =
                [this](const QString& path) {
                    if (!m_model)
                        return;
                    // A deleted folder closes the tabs of every file in it.
                    for (const QString& open : m_model->openDocuments().paths()) {
                        // The added "/" keeps the match at folder borders: deleting "/p/ui" closes
                        // "/p/ui/home" but leaves "/p/uikit/home" open.
                        if (open == path || open.startsWith(path + u'/'))
                            m_model->fileDeleted(open);
                    }
                },
            .onFileRenamed =
                [this](const QString& from, const QString& to) {
                    if (m_model)
                        m_model->fileRenamed(from, to);
                },
            .onScannerReady =
                [this, alive](std::function<std::optional<FileEntry>()> reader) {
                    // The scanner reports when it is ready, which may be after this state is gone,
                    // so the anchor is checked before the field is written.
                    if (alive.mounted())
                        m_treeReader = std::move(reader);
                },
        };
        return make<FileTreeWidget>({.config = std::move(config),
                                     .fileSystem = s.fileSystem,
                                     .projectService = s.projectService,
                                     .frames = m_frames.get(),
                                     .projectState = s.projectState,
                                     .unsavedFiles = [this] { return unsavedFiles(); },
                                     .pickFolder = s.pickFolder});
    }

    ViewPtr rightPanel()
    {
        const StudioShellServices& s = services();
        const auto vocabulary = s.vocabulary;
        // A pointer to a pointer, so that copies of the provider below share one holder and can
        // change what it holds although their captures are constant. The raw pointer a call
        // returns is kept valid by this holder until the next call replaces it.
        auto registry = std::make_shared<std::shared_ptr<const BuilderRegistry>>();
        return make<StudioRightPanel>(
            {.key = tk::valueKey(Value(u"studio:right"_qs)),
             .tab = m_rightTab,
             .onTab = [this](RightPanelTab tab) { showRightPanelTab(tab); },
             .code = codePane(),
             .selection = m_selection,
             .session = m_session.get(),
             .registry = [vocabulary, registry]() -> const BuilderRegistry* {
                 // Kept alive between the calls the inspector makes.
                 *registry = vocabulary ? vocabulary() : nullptr;
                 return registry->get();
             },
             .chromeDocument = s.chromeDocument,
             .inspectorBus = s.inspectorBus ? s.inspectorBus() : nullptr,
             .previewEditing = s.previewEditing && s.previewEditing->value(),
             .layersAction = [this](const QString& action) { onLayersActionFromMarkup(action); },
             .designSystemAction = [designSystem = s.designSystem,
                                    inspectorBus = s.inspectorBus](const QString& action) {
                 // The targets carry raw pointers, so these two locals keep the owners alive until
                 // the action has been handled. Both are asked for when the action comes and not
                 // when the panel is built, so the action reaches the ones in use at that time.
                 const std::shared_ptr<DesignSystemController> controller =
                     designSystem ? designSystem() : nullptr;
                 const std::shared_ptr<GuestInspectorBus> bus = inspectorBus ? inspectorBus() : nullptr;
                 DesignSystemActionTargets targets;
                 targets.controller = controller.get();
                 targets.inspectorBus = bus.get();
                 return handleDesignSystemAction(action, targets);
             },
             .tabsFocus = m_paneFocus.nodeFor(kRightTabsStop)});
    }

    void showRightPanelTab(RightPanelTab tab)
    {
        // An unchanged tab returns before the log line and the rebuild, so callers such as
        // showProblems need not check it first.
        if (tab == m_rightTab)
            return;
        qInfo().noquote() << "[studio] right panel:" << rightPanelTabName(tab);
        setState([this, tab] { m_rightTab = tab; });
    }

    // The layers screen's "layers:select:<id>" and "layers:open:<id>".
    void onLayersActionFromMarkup(const QString& action)
    {
        runLayersAction(action, *m_selection, [this](const QString& file) { openRepoFile(file, 0); });
    }

    // The problems strip's Data: the design-system tab, and the preview's saved data read again.
    void revealIssue(const QuorlIssue& issue)
    {
        // The diagnostic catalogue decides by the issue's code; an issue whose entry has no reveal
        // leaves panel and tab alone.
        if (!diagnosticSpecFor(issue.code).reveal)
            return;
        showRightPanel();
        showRightPanelTab(RightPanelTab::designSystem);
        if (services().inspectorBus)
            if (const std::shared_ptr<GuestInspectorBus> bus = services().inspectorBus())
                (void)bus->refreshData();
    }

    ViewPtr codePane()
    {
        if (!m_model)
            return studioPaneNote(u"No project"_qs, u"Open a project to edit its files."_qs);
        TranscriptLineActions lines = transcriptLineActions();
        auto editor = make<CodeEditorWidget>(
            {.key = tk::valueKey(Value(u"studio:editor"_qs)),
             .model = m_model,
             .fontFamily = QString::fromUtf16(kQuorlCodeFontFamily),
             .onToggleProblems = [this] { setState([this] { m_problemsOpen = !m_problemsOpen; }); },
             .welcomePage =
                 [loader = services().loadChromeMarkup,
                  model = std::weak_ptr<CodeEditorModel>(m_model)](tk::ViewPtr nativePage) {
                     // Without a markup loader the editor's own page is shown as it came.
                     return loader ? editorWelcomePage(loader, std::move(nativePage), model)
                                   : nativePage;
                 },
             .onSeek = std::move(lines.seek),
             .onRedubLine = std::move(lines.redub),
             .onListenLine = std::move(lines.listen)});
        // The ignore action takes the model weakly, so a copy of it that is still held somewhere
        // does not keep a closed project's editor alive.
        const std::weak_ptr<CodeEditorModel> weakModel = m_model;
        return make<CodeWithProblems>(
            {.key = tk::valueKey(Value(u"studio:code"_qs)),
             .code = std::move(editor),
             .hub = services().diagnostics,
             .problemsOpen = m_problemsOpen,
             .problemsHeight = m_shell->problemsHeight(),
             .onHeightChanged = [this](double height) { m_shell->setProblemsHeight(height); },
             .onOpenIssue = [this](const QuorlIssue& issue) { openIssue(issue); },
             .onRevealData = [this](const QuorlIssue& issue) { revealIssue(issue); },
             .onClose = [this] { setState([this] { m_problemsOpen = false; }); },
             .onIgnore = [weakModel](QuorlIssue issue, QString reason) -> Task<Result<void>> {
                 // The locked pointer lives in the coroutine's frame and keeps the model until the
                 // ignoring has ended, even if the project is closed meanwhile. With the project
                 // already closed there is nothing to ignore, and a default Result is the answer.
                 const std::shared_ptr<CodeEditorModel> model = weakModel.lock();
                 if (!model)
                     co_return Result<void>();
                 auto ignoring = model->ignoreIssue(std::move(issue), std::move(reason));
                 co_return co_await std::move(ignoring);
             },
             .onFix = toastingFailures(services().fixIssue),
             .onFixAll = toastingFailures(services().fixAllIssues),
             .problemsFocus = m_paneFocus.nodeFor(kProblemsStop)});
    }

    void openIssue(const QuorlIssue& issue)
    {
        // The opener is made for this one call. Its way to the code first uncollapses the panel,
        // since choosing the tab alone would leave it hidden.
        const StudioIssueOpener opener(
            *m_shell, {.openFileAtLine = [this](const QString& path,
                                                int line) { openFileAtLine(path, line); },
                       .showCodeTab = [this] {
                           showRightPanel();
                           showRightPanelTab(RightPanelTab::code);
                       }});
        (void)opener.open(projectRoot(), issue);
    }

    // Opens the panel and does not close it, unlike toggleRightPanel. A panel that is already
    // shown returns early, which spares a rebuild and a save of the project state.
    void showRightPanel()
    {
        EditorProjectState& state = *services().projectState;
        if (!state.view().rightPanelCollapsed)
            return;
        setState([&] { state.view().rightPanelCollapsed = false; });
        state.scheduleSave();
    }

    // ---- Hooks toward the windows built elsewhere

    // The scene timeline under the preview, when this build has one; it takes no height while
    // the selected configuration is not a motion one.
    ViewPtr withTimeline(ViewPtr preview)
    {
        // Without a factory, or when the factory gives no view, the preview is returned as it came
        // and is not wrapped in a column.
        const SceneTimelinePanelFactory& factory = StudioHookSlots::current().sceneTimelinePanel;
        if (!factory)
            return preview;
        const tk::StateAnchor alive = anchor();
        SceneTimelineCallbacks callbacks = sceneTimelineCallbacks(
            [this, alive](int line) {
                if (alive.mounted())
                    setState([this, line] { m_timelineLine = line; });
            },
            [alive](const QString& sourceFile, int line, double seconds) {
                // The keyframe hook is looked up when the edit happens, so one installed after
                // this build is used as well. The cancelExport hook below is instead taken as it
                // stands now.
                const auto& edit = StudioHookSlots::current().keyframeEdit;
                if (alive.mounted() && edit)
                    edit(sourceFile, line, seconds);
            },
            StudioHookSlots::current().cancelExport,
            [this, alive] {
                if (alive.mounted())
                    showProblems();
            });
        ViewPtr timeline = factory(m_model, std::move(callbacks), m_timelineLine);
        if (!timeline)
            return preview;
        return make<tk::Column>(
            {.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
             .children = {make<tk::Expanded>({.child = std::move(preview)}),
                          make<tk::KeyedSubtree>({.key = tk::valueKey(Value(u"studio:timeline"_qs)),
                                                  .child = std::move(timeline)})}});
    }

    // Developer mode, the code tab and the problems list.
    void showProblems()
    {
        // The steps belong together: the problems strip is part of the code tab, and a collapsed
        // panel or another tab would hide it.
        m_shell->setStudioMode(EditorShellController::kDeveloperMode);
        showRightPanel();
        showRightPanelTab(RightPanelTab::code);
        setState([this] { m_problemsOpen = true; });
    }

    void installHooks()
    {
        // The numbers start at 1, so that 0 can stand for no owner in the slot. The counter is a
        // plain integer shared by the shells of the process, which therefore have to be created on
        // one thread.
        static std::uint64_t nextOwner = 1;
        m_hookOwner = nextOwner++;
        StudioHookSlots& hooks = StudioHookSlots::current();
        hooks.snapshotOverlayOwner = m_hookOwner;
        // The overlay is looked up from this state's context when it is asked for, not now; once
        // the state is unmounted the answer is null.
        hooks.snapshotOverlayProvider = [this, alive = anchor()]() -> tk::OverlayState* {
            return alive.mounted() ? tk::Overlay::maybeOf(context(), true) : nullptr;
        };
        const StudioShellServices& s = services();
        // The session is asked for once, while the state starts. If there is none at that time,
        // this shell makes no git offer later either.
        if (const std::shared_ptr<GitSessionView> session = s.gitSession ? s.gitSession() : nullptr) {
            m_gitOffer = std::make_unique<StudioGitOffer>(*s.projectState, [this, alive = anchor()] {
                // After the next frame: the offer may arrive while the tree is being built.
                m_frames->addPostFrameCallback([this, alive] {
                    if (alive.mounted())
                        openGitWindow(false);
                });
                // A post-frame callback waits for a frame, and an idle window may not draw one by
                // itself.
                m_frames->scheduleFrame();
            });
            // The session keeps the listener, so a strong pointer inside it would be a cycle that
            // keeps the session alive.
            const std::weak_ptr<GitSessionView> weak = session;
            m_gitChanges = session->addListener([this, weak] {
                if (const std::shared_ptr<GitSessionView> now = weak.lock())
                    m_gitOffer->sessionChanged(*now);
            });
            // The listener hears of changes from now on; this call tells the offer about the state
            // the session is already in.
            m_gitOffer->sessionChanged(*session);
        }
    }

    void releaseHooks()
    {
        m_gitChanges.cancel();
        StudioHookSlots& hooks = StudioHookSlots::current();
        // Another shell may have taken the slot since, for instance when a new window is built
        // before the old one is disposed. Its provider has to stay, so the slot is cleared just by
        // the shell whose number is in it.
        if (hooks.snapshotOverlayOwner == m_hookOwner) {
            hooks.snapshotOverlayOwner = 0;
            hooks.snapshotOverlayProvider = nullptr;
        }
    }

    // Tries the services' window first, then the window of the hook slots, and says in a toast
    // when there is neither. The first way also gets a callback for opening files, which goes
    // through openRepoFile.
    void openGitWindow(bool selectChanges)
    {
        if (const auto& show = services().showGitWindow) {
            show(context(), selectChanges, [this, alive = anchor()](const QString& path, int line) {
                if (alive.mounted())
                    openRepoFile(path, line);
            });
            return;
        }
        const auto& gitWindow = StudioHookSlots::current().gitWindow;
        if (!gitWindow) {
            showToast(QString::fromUtf16(kNoGitWindow));
            return;
        }
        gitWindow(selectChanges);
    }

    // A project-relative path with "/" separators, at a line when above 0.
    void openRepoFile(const QString& relativePath, int line)
    {
        // A path for which projectFileToOpen gives nothing is ignored. A negative line becomes 0,
        // so -1 opens the file without a line.
        if (const std::optional<QString> path = projectFileToOpen(projectRoot(), relativePath))
            openFileAtLine(*path, std::max(line, 0));
    }

    // ---- Keys, actions and quick open

    std::vector<tk::CallbackShortcut> shortcuts()
    {
        std::vector<tk::CallbackShortcut> bindings;
        // Without a lookup for activators the shell binds no keys, F6 included.
        if (!services().activatorFor)
            return bindings;
        for (const QString& id : kShellKeys) {
            if (const std::optional<tk::SingleActivator> activator = services().activatorFor(id))
                bindings.push_back({*activator, [this, id] { runKeyAction(id); }});
        }
        // The panes by keyboard: F6 and Shift+F6, where Tab belongs to the focused pane.
        const std::uint64_t f6 = tk::platformKey(Qt::Key_F6);
        bindings.push_back({tk::SingleActivator(f6), [this] { movePaneFocus(1); }});
        bindings.push_back(
            {tk::SingleActivator(f6, {.shift = true}), [this] { movePaneFocus(-1); }});
        return bindings;
    }

    // Shortcuts come here and so does quick open, through runCommand. It can therefore get ids
    // that are not in kShellKeys; those go to the services' runKeymapAction, or nowhere when there
    // is none.
    void runKeyAction(const QString& id)
    {
        if (id == u"search")
            openQuickOpen();
        else if (id == u"toggleMode")
            m_shell->setStudioMode(m_shell->studioMode() == EditorShellController::kDesignerMode
                                       ? EditorShellController::kDeveloperMode
                                       : EditorShellController::kDesignerMode);
        else if (id == u"toggleInspector")
            toggleRightPanel();
        else if (id == u"closeTab") {
            // An index below 0 stands for no active tab, and the key then does nothing.
            if (m_model && m_model->tabs().activeIndex() >= 0)
                (void)m_model->requestCloseTab(m_model->tabs().activeIndex());
        } else if (id == u"openFolder") {
            if (services().pickFolder)
                services().pickFolder();
        } else if (id == u"toggleChat")
            setState([this] { m_chatHidden = !m_chatHidden; });
        else if (services().runKeymapAction)
            services().runKeymapAction(id);
    }

    // The header, the panes as shown and, below the code, the problems strip while it is open.
    void movePaneFocus(int step)
    {
        // With tree, preview and right panel shown, the code tab chosen and the problems open, the
        // stops run: header, tree, preview toolbar, preview, right tabs, code, problems. The list
        // is made anew at each key press, so a pane that has been hidden drops out by itself.
        std::vector<PaneFocusRing::Stop> stops{{.name = kHeaderStop}};
        for (StudioPane pane : m_shownPanes) {
            PaneFocusRing::Stop stop{.name = studioPaneName(pane)};
            // The right panel's tabs and the preview's toolbar come first, as they stand above
            // their content; the running app under the toolbar keeps Tab, so F6 is the way back.
            if (pane == StudioPane::Right)
                stops.push_back({.name = kRightTabsStop});
            if (pane == StudioPane::Preview)
                stops.push_back({.name = kPreviewToolbarStop});
            // The chat is entered at its message field, below the mode switch and its history.
            if (pane == StudioPane::Chat)
                stop.enter = [this, name = stop.name] { return m_paneFocus.focusFirstTextInput(name); };
            // The code tab alone needs an enter of its own, because its text takes the focus
            // through a command to the model. The right panel's other tabs are left to the ring.
            if (pane == StudioPane::Right && m_rightTab == RightPanelTab::code)
                stop.enter = [this] {
                    // Without a tab the pane shows the welcome page, whose first control the
                    // ring then focuses: the editor's text is not on the screen.
                    if (!m_model || m_model->tabs().isEmpty())
                        return false;
                    m_model->executeCommand(u"requestFocus"_qs);
                    // Tells the ring that the editor has been asked to take the focus, so the ring
                    // need not look for a control in the pane.
                    return true;
                };
            stops.push_back(std::move(stop));
            if (pane == StudioPane::Right && m_rightTab == RightPanelTab::code && m_problemsOpen &&
                m_model)
                stops.push_back({.name = kProblemsStop});
        }
        // The answer is an index into the stops built above, which gives the name for the log;
        // without one nothing is logged.
        if (const std::optional<int> entered = m_paneFocus.move(stops, step))
            qInfo().noquote() << "[studio] pane focus:" << stops[std::size_t(*entered)].name;
    }

    // The collapsed flag lives in the project state and not in a field of this class, so it is
    // kept with the project. setState brings the layout up to date, scheduleSave the stored state.
    void toggleRightPanel()
    {
        EditorProjectState& state = *services().projectState;
        setState([&] { state.view().rightPanelCollapsed = !state.view().rightPanelCollapsed; });
        state.scheduleSave();
    }

    std::function<bool(const QString&)> gitHeaderRoute()
    {
        const auto& git = services().gitHeaderAction;
        // An empty function tells routeStudioHeaderAction that there is no git route to try.
        if (!git)
            return nullptr;
        const tk::StateAnchor alive = anchor();
        // git refers to the function in the services; the capture copies it, so the route does not
        // depend on the props it was read from.
        return [this, alive, git](const QString& action) {
            return git(
                action,
                [this, alive](bool selectChanges) {
                    if (alive.mounted())
                        openGitWindow(selectChanges);
                },
                [this, alive](const QString& path, int line) {
                    if (alive.mounted())
                        openRepoFile(path, line);
                });
        };
    }

    // The answer says whether the action was taken, which the header document wants to know; the
    // native header drops it.
    bool headerAction(const QString& action)
    {
        // Handled before the common routing, and just when the services offer a builds window.
        // Otherwise the action goes through the router like the others.
        if (action == u"builds:open" && services().showBuildsWindow) {
            services().showBuildsWindow(context());
            return true;
        }
        const StudioHeaderActionHandler handler(
            *m_shell, [this](const QString& message) { showToast(message); });
        // A pointer, so that the wrappers below can capture the context by value. They add it to
        // handlers that need it, while the router passes the action alone.
        tk::BuildContext* at = &context();
        const auto& hook = services().studioActionHook;
        const auto& windows = services().projectWindowAction;
        return routeStudioHeaderAction(
            action,
            {.gitWindowActions = gitHeaderRoute(),
             .projectWindowActions =
                 windows ? std::function<bool(const QString&)>(
                               [at, windows](const QString& a) { return windows(*at, a); })
                         : nullptr,
             .headerAction = handler,
             .studioActionHook = hook ? std::function<bool(const QString&)>(
                                            [at, hook](const QString& a) { return hook(*at, a); })
                                      : nullptr});
    }

    // The problems panel only logs a failed action; the person who pressed the button reads it
    // in a toast.
    template <class Argument>
    std::function<Task<Result<void>>(Argument)>
    toastingFailures(std::function<Task<Result<void>>(Argument)> action)
    {
        // An empty action stays empty, so the problems panel is not given a function that has
        // nothing to call.
        if (!action)
            return {};
        const tk::StateAnchor alive = anchor();
        std::function<void(const QString&)> toast = [this, alive](const QString& message) {
            if (alive.mounted())
                showToast(message);
        };
        return [action = std::move(action), toast = std::move(toast)](Argument argument) {
            return toastedOutcome(action(std::move(argument)), toast);
        };
    }

    // A coroutine of its own, not a coroutine lambda: its frame keeps copies of what it uses, so
    // the panel may drop the action while the task runs.
    static Task<Result<void>> toastedOutcome(Task<Result<void>> acting,
                                             std::function<void(const QString&)> toast)
    {
        Result<void> outcome = co_await std::move(acting);
        if (!outcome)
            toast(outcome.error().message);
        // The outcome is passed on unchanged, failure included, so the panel still handles it as
        // it would without the toast.
        co_return outcome;
    }

    void showToast(const QString& message)
    {
        // A toast of the services takes precedence; the one drawn in build() is for a shell that
        // has been given none.
        if (services().showToast) {
            services().showToast(message);
            return;
        }
        setState([&] { m_toast = message; });
        const tk::StateAnchor alive = anchor();
        m_toastTimer = Timer::singleShot(kToastTime, [this, alive] {
            if (alive.mounted())
                setState([this] { m_toast.clear(); });
        });
    }

    void openQuickOpen()
    {
        // A second press while quick open is on the screen does nothing. whenClosed clears the
        // flag.
        if (m_quickOpenShown)
            return;
        m_quickOpenShown = true;
        const tk::StateAnchor alive = anchor();
        // The editor's commands come first, those of the key map after them. The factory captures
        // a copy of the list, since it may run after this method has returned.
        std::vector<QuickOpenCommand> commands = codeEditorQuickOpenCommands();
        for (const QuickOpenCommand& command : services().keymapCommands)
            commands.push_back(command);
        const QuickOpenSearchFactory factory = [this, alive,
                                                commands](std::function<void()> close) {
            QuickOpenSearch::Callbacks callbacks{
                .close = std::move(close),
                .runCommand =
                    [this, alive](const QString& action) {
                        if (alive.mounted())
                            runCommand(action);
                    },
                .openFileAtLine =
                    [this, alive](const QString& path, int line) {
                        if (alive.mounted())
                            openFileAtLine(path, line);
                    },
                .goToLine =
                    [this, alive](int line) {
                        if (alive.mounted() && m_model) {
                            // Quick open had the keys until now; the focus request after the jump
                            // lets typing go on at that line.
                            m_model->goToLine(line);
                            m_model->executeCommand(u"requestFocus"_qs);
                        }
                    },
            };
            return std::make_unique<QuickOpenSearch>(*services().fileSystem, commands,
                                                     std::move(callbacks), projectRoot());
        };
        (void)whenClosed(showQuickOpen(context(), factory, services().chromeDocument), alive);
    }

    Task<> whenClosed(tk::RouteFuture closed, tk::StateAnchor alive)
    {
        // Waiting for the route itself, and not for the close callback, frees the flag however
        // quick open goes away.
        co_await std::move(closed);
        if (alive.mounted())
            m_quickOpenShown = false;
    }

    void runCommand(const QString& action)
    {
        // "editor:save" loses the 7 characters of the prefix and runs "save" in the model. Without
        // a project the command is dropped; the return keeps it from going on to runKeyAction.
        if (action.startsWith(kEditorCommandPrefix)) {
            if (m_model)
                m_model->executeCommand(action.sliced(kEditorCommandPrefix.size()));
            return;
        }
        runKeyAction(action);
    }

    // Declared first and so destroyed last, after the session controller that is built on it.
    std::unique_ptr<ToolkitFrameScheduler> m_frames;
    // Shared, so that the callbacks of a model can hold it weakly and find out that it has gone.
    std::shared_ptr<EditorShellController> m_shell;
    EditorStateController m_controller;
    // Empty while no project is open. The views, the restoring coroutine and retireEditor share
    // it, so clearing this field need not end the model.
    std::shared_ptr<CodeEditorModel> m_model;
    std::unique_ptr<DocumentWatchHub> m_watchHub;
    // Made once and kept over project changes, so the preview, the right panel and the scope can
    // hold the same pointer for the life of the window.
    std::shared_ptr<EditSelectionController> m_selection =
        std::make_shared<EditSelectionController>();
    std::unique_ptr<EditSessionController> m_session;
    // This shell's number in the hook slots, 0 until installHooks has run.
    std::uint64_t m_hookOwner = 0;
    // The line last reported by the timeline, handed back to its factory when the pane is built
    // again.
    std::optional<int> m_timelineLine;
    // Made when there was a git session at the start. The session's listener uses it without a
    // check, so it has to be set before that listener is added.
    std::unique_ptr<StudioGitOffer> m_gitOffer;
    Subscription m_gitChanges;
    RightPanelTab m_rightTab = RightPanelTab::code;
    Subscription m_projectFacts;
    // The root the present editor was opened for; openProject compares it with the project path to
    // see whether there is work.
    std::optional<QString> m_editorRoot;
    // Reads the files from the tree's scanner. Emptied with the project, so that the next model
    // does not see the old project's files.
    std::function<std::optional<FileEntry>()> m_treeReader;
    Subscription m_shellChanges;
    Subscription m_projectChanges;
    Subscription m_analysisChanges;
    Subscription m_previewEditingChanges;
    QString m_shownMode;
    // Kept here and not in the code pane, because the preview's and the timeline's showProblems
    // set it too and movePaneFocus reads it.
    bool m_problemsOpen = false;
    PaneFocusRing m_paneFocus;
    // The panes of the last layout, left to right.
    std::vector<StudioPane> m_shownPanes;
    // Belongs to this window's state alone; unlike the right panel's collapsed flag it is not
    // saved.
    bool m_chatHidden = false;
    // The widths while a divider is dragged; none between drags.
    std::optional<StudioPaneSizes> m_dragSizes;
    // The panes as last laid out, and the flag that tells the preview they are moving.
    std::vector<PlacedPane> m_placedPanes;
    BusyFlagHold m_layoutBusy{&previewLayoutBusyNotifier};
    bool m_quickOpenShown = false;
    // Empty while no toast is up. A new message replaces the one showing.
    QString m_toast;
    Timer m_toastTimer;
    // Holds the keys for the studio's shortcuts when no control has them. Tab never stops on it:
    // it covers the whole window, shows nothing and takes no key of its own.
    tk::FocusNodePtr m_focus = std::make_shared<tk::FocusNode>(
        tk::FocusNode::Options{.debugLabel = u"studio"_qs, .skipTraversal = true});
};

} // namespace

// The studio's project search is quick open itself (its "In files" rows): the code pane has no
// find-in-files of its own to offer.
std::vector<QuickOpenCommand> codeEditorQuickOpenCommands()
{
    // The key text is for display in the list and binds nothing here. The id gets the prefix by
    // which runCommand knows that it is for the editor.
    const auto command = [](const char16_t* label, const char16_t* keys, const char16_t* id) {
        return QuickOpenCommand{QString::fromUtf16(label), QString::fromUtf16(keys),
                                kEditorCommandPrefix + QString::fromUtf16(id)};
    };
    return {
        command(u"Save", u"Ctrl+S", u"save"),
        command(u"Find", u"Ctrl+F", u"openSearch"),
        command(u"Replace", u"Ctrl+H", u"openReplace"),
        command(u"Toggle comment", u"Ctrl+/", u"toggleComment"),
        command(u"Duplicate line", u"Ctrl+D", u"duplicateLine"),
        command(u"Delete line", u"Ctrl+Shift+K", u"deleteLine"),
        command(u"Indent lines", u"Tab", u"indentLines"),
        command(u"Outdent lines", u"Shift+Tab", u"dedentLines"),
    };
}

std::unique_ptr<tk::StateBase> StudioShellWidget::createState() const
{
    return std::make_unique<StudioShellState>();
}

} // namespace quorl
