#pragma once

// The studio of a project window: the header (logo, the project's name, the save state and the
// Designer/Developer switch) over the panes in the order the pane order text gives: the file
// tree, the chat pane, the preview pane and the right panel with the code editor and the
// problems strip under it. Designer mode hides the tree; a narrow window hides the chat, then
// the tree; the inspector key hides the right panel. The chat and preview panes say what will
// appear in them until their panels are in this build.
//
// The shell owns its shell controller and the code editor of the open project (made again when
// the window's project changes; the old one writes its edits first), and runs the key map's
// studio keys: quick open, the mode, the right panel, closing a tab, opening a folder and the
// chat pane.
//
// Engine thread only.

#include "quick_open_search.h"
#include "studio_views.h"

#include "async/notifier.h"
#include "async/task.h"
#include "base/result.h"
#include "diagnostics/quorl_issue.h"

#include "toolkit/widgets/component.h"
#include "toolkit/widgets/focus_manager.h"
#include "toolkit/widgets/shortcuts.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorl {

class AnalysisResult;
class BuilderRegistry;
class ChangeNotifier;
class CodeEditorModel;
class DiagnosticsHub;
class EditSelectionController;
class EditSessionController;
class EditorFileSystem;
class EditorProjectState;
class EditorToolSlots;
class FolderWatcher;
class GuestInspectorBus;
class GitSessionView;
class DesignSystemController;
class KeyValueStorage;
class ProjectService;
class QuorlAssetCatalog;
class QuorlFontCatalog;
class QuorlThemeCatalog;
template <class T> class ValueNotifier;

// What the shell hands its live preview: the window's selection, which the preview's picks and
// edit overlays publish to, and whether the right panel shows, so that the preview keeps reading
// the guest's element tree for its panels outside edit mode too.
struct StudioPreviewContext {
    std::shared_ptr<EditSelectionController> selection{};
    // The inspector's edit session, which the preview lends its reader and edit runner.
    EditSessionController* session = nullptr;
    bool keepInspecting = false;
    // The node the preview's toolbar sits under: a stop of the window's pane ring of its own.
    tk::FocusNodePtr toolbarFocus{};
    // The toolbar's problem counts open the problems strip under the code.
    std::function<void()> showProblems{};
};

// What the window hands its studio; everything outlives the shell.
struct StudioShellServices {
    EditorFileSystem* fileSystem = nullptr;
    ProjectService* projectService = nullptr;
    EditorProjectState* projectState = nullptr;
    // The window's preferences (the problems strip's height).
    KeyValueStorage* prefs = nullptr;
    FolderWatcher* folderWatcher = nullptr;
    DiagnosticsHub* diagnostics = nullptr;
    // The Problems panel's Fix and Fix all; none: the buttons stay away.
    std::function<Task<Result<void>>(QuorlIssue)> fixIssue{};
    std::function<Task<Result<void>>(std::vector<QuorlIssue>)> fixAllIssues{};
    // Set to the active document's latest analysis; none: kept to the shell.
    std::shared_ptr<ValueNotifier<std::shared_ptr<const AnalysisResult>>> analysis{};
    std::function<std::shared_ptr<const BuilderRegistry>()> vocabulary{};
    // The project's title ("Harbor shop") and kind ("app", "site"); empty when unknown.
    std::function<QString()> projectTitle{};
    std::function<QString()> projectKind{};
    // The open document's save state ("idle", "dirty", "saved", "error") and its notifier.
    std::function<QString()> saveState{};
    ChangeNotifier* saveStatus = nullptr;
    // The code editor's report of the active document's save state.
    std::function<void(bool hasError, bool hasPath, bool isDirty)> onSaveStatus{};
    // The key map: the current combination of an action, and its label.
    std::function<std::optional<tk::SingleActivator>(const QString& id)> activatorFor{};
    std::function<QString(const QString& id)> keyLabel{};
    // The key map's actions quick open offers under "/" (their ids as actions) and runs
    // through `runKeymapAction` unless the shell runs them itself.
    std::vector<QuickOpenCommand> keymapCommands{};
    std::function<void(const QString& id)> runKeymapAction{};
    // Lets the person pick another project folder.
    std::function<void()> pickFolder{};
    // The window-wide action hook the header's actions reach last; none when not installed.
    std::function<bool(tk::BuildContext& context, const QString& action)> studioActionHook{};
    // The editor's chrome documents by key; the code pane's welcome page is one.
    std::function<Task<std::optional<QString>>(QString key)> loadChromeMarkup{};
    // The studio's chrome documents ("chrome/studio_header", "chrome/studio_mode" and
    // "chrome/components/search_panel"); none: the native header, switch and panel.
    StudioChromeFactory chromeDocument{};
    // Shows a short message to the person; none: the shell shows it itself.
    std::function<void(const QString& message)> showToast{};
    // The preview's inspector bus, whose saved data the problems strip's Data reads again; none
    // while no preview reports.
    std::function<std::shared_ptr<GuestInspectorBus>()> inspectorBus{};
    // The project's design tokens, which the design system tab edits; none: its edits do nothing.
    std::function<std::shared_ptr<DesignSystemController>()> designSystem{};
    // The window's git session; none: the git window is never offered.
    std::function<std::shared_ptr<GitSessionView>()> gitSession{};
    // Shows the git window over `context`, on the changes when asked; `openFile` opens a
    // project-relative path at a line (0: none). None: the hook slot, else a toast.
    std::function<void(tk::BuildContext& context, bool selectChanges,
                       std::function<void(const QString& path, int line)> openFile)>
        showGitWindow{};
    // Shows the builds window over `context`; none: the header offers no builds button.
    std::function<void(tk::BuildContext& context)> showBuildsWindow{};
    // The cloud section of the native header (build, sync and its status, the account menu);
    // none: the native header has none.
    std::function<tk::ViewPtr()> platformToolbar{};
    // The header's "git:" actions; answers whether it took the action. `openWindow` opens the
    // git window (on the changes when true). None: the header has no git actions.
    std::function<bool(const QString& action, std::function<void(bool selectChanges)> openWindow,
                       std::function<void(const QString& path, int line)> openFile)>
        gitHeaderAction{};
    // Opens the header's project windows over `context` ("studio:history", "studio:export");
    // answers whether it took the action. None: a toast says the window is not in this build.
    std::function<bool(tk::BuildContext& context, const QString& action)> projectWindowAction{};
    // The agent chat under the chat pane's mode strip; none: a note says where it will be.
    std::function<tk::ViewPtr()> chatPanel{};
    // The live preview of the code editor's active tab; none: a note says where it will be.
    std::function<tk::ViewPtr(std::shared_ptr<CodeEditorModel> model, StudioPreviewContext context)>
        previewPanel{};
    // Whether that preview is in edit mode; none: never.
    std::shared_ptr<ValueNotifier<bool>> previewEditing{};
    // The agents' tool server's slots for the code editor; none while no server runs.
    EditorToolSlots* toolSlots = nullptr;
    // The project's theme catalogue for the code editor's completion and hover; none: only the
    // vocabulary's words.
    std::function<std::shared_ptr<const QuorlThemeCatalog>()> themeCatalog{};
    // The project's font and asset catalogues the analysis checks against; none: not checked.
    std::function<std::shared_ptr<const QuorlFontCatalog>()> fontCatalog{};
    std::function<std::shared_ptr<const QuorlAssetCatalog>()> assetCatalog{};
    // Notifies when the project's catalogues or vocabulary changed: the open documents are
    // analysed again. None: they are analysed when they change.
    ChangeNotifier* projectFacts = nullptr;
};

class StudioShellWidget final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        std::shared_ptr<const StudioShellServices> services{};
        // The pane order text; none: the first order.
        std::optional<QString> paneOrder{};
    };
    TK_VIEW_CLASS(StudioShellWidget)
    explicit StudioShellWidget(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    [[nodiscard]] const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// The code editor's commands quick open offers under "/", with their keys.
[[nodiscard]] std::vector<QuickOpenCommand> codeEditorQuickOpenCommands();

} // namespace quorl
