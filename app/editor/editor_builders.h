#pragma once

// The editor's element builders: the 25 elements the editor's own screens bind to, added to the
// renderer's builder table in one batch and in this order. Each element's row names the factory
// that makes its builder from the plug-in's services.
//
// Also the small rules of what the editor hands the builders: the theme colours by name, and the
// parts of a transfer id.

#include "editor_builders/agent_backends_data.h"
#include "editor_builders/ai_studio_element.h"
#include "editor_builders/editor_update_data.h"
#include "editor_builders/services/workspace_views.h"

#include "render/builder_kinds.h"
#include "render/default_element_table.h"

#include "async/notifier.h"
#include "async/task.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>

#include <optional>
#include <utility>
#include <vector>

namespace quorl {

class BuilderRegistry;
class DesignSystemController;
class ExportController;
class GitSession;
class GitSessionView;
class GuestInspectorBus;
class LocalModelServices;
class OpenDocuments;
class QuorlContentProvider;
class QuorlAssetCatalog;
class QuorlFontCatalog;
class QuorlThemeCatalog;
class ProjectBuildsSession;
class VersionHistorySession;

// How an element renders: a view of its own, or published data with one of its child slots.
enum class EditorElementKind { view, data };

class AnalysisResult;
class DiagnosticsHub;
class EditorToolSlots;
class EditorFileSystem;
class EditorProjectSource;
class EditorProjectState;
class FolderWatcher;

// What the plug-in hands the element builders at registration. Services that change while the
// window lives (the open export window's controller, the builds session) come as getters, which a
// builder calls each time an element is built and never stores as a value. Everything here
// belongs to the window's plug-in and outlives the builders.
struct EditorBuilderServices {
    std::shared_ptr<EditorProjectSource> project{};
    // The open document's save state by name ("idle", "saved", "dirty", "error") and its
    // notifier.
    std::function<QString()> saveState{};
    ChangeNotifier* saveStatus = nullptr;
    EditorFileSystem* fileSystem = nullptr;
    std::function<EditorProjectState*()> projectState{};
    // The open project's folder; empty without a project.
    std::function<QString()> projectRoot{};
    // The window's one folder watcher, which the code editors watch their project with.
    FolderWatcher* folderWatcher = nullptr;
    std::shared_ptr<DiagnosticsHub> diagnostics{};
    // The active document's latest analysis.
    std::shared_ptr<ValueNotifier<std::shared_ptr<const AnalysisResult>>> analysis{};
    // Makes a folder the window's project root.
    std::function<void(const QString& folder)> setProjectRoot{};
    // The editor's chrome documents by key ("chrome/components/editor_empty").
    std::function<Task<std::optional<QString>>(QString key)> loadChromeMarkup{};
    // ---- The window's own windows and the self-update (editor_window_sessions.h)
    std::function<std::shared_ptr<ExportController>()> exportController{};
    std::function<std::shared_ptr<ProjectBuildsSession>()> buildsSession{};
    std::function<std::shared_ptr<VersionHistorySession>()> versionHistory{};
    std::function<std::shared_ptr<DesignSystemController>()> designSystem{};
    std::function<std::shared_ptr<GuestInspectorBus>()> inspectorBus{};
    EditorBuildServices editorBuild{};
    EditorUpdatesServices editorUpdates{};
    // ---- Services of other parts of the window; each is none where the window has none
    // The window's git session.
    std::function<std::shared_ptr<GitSessionView>()> gitSession{};
    // The same session whole, for the git window's GitData element.
    std::function<std::shared_ptr<GitSession>()> gitWindowSession{};
    // The plug-in's local-model services.
    std::function<std::shared_ptr<LocalModelServices>()> localModels{};
    // The studio's file tree and live preview views, and its whole shell.
    FileTreeViewFactory fileTreeView{};
    PreviewPanelViewFactory previewPanelView{};
    AiStudioHost studioHost{};
    // Makes the provider the embedded MCP service's content provider and gives it back; none,
    // or a null answer, while the service does not run.
    std::function<std::shared_ptr<QuorlContentProvider>(std::shared_ptr<QuorlContentProvider>)>
        setMcpContentProvider{};
    // What the code editor fills for the agents' editor tools; none while there is no service.
    EditorToolSlots* editorToolSlots = nullptr;
    // The git service's hand-over of a code editor's open documents.
    std::function<void(OpenDocuments& documents)> attachGitBuffers{};
    // The open project's vocabulary, else the built-in one; none before either is loaded.
    std::function<std::shared_ptr<const BuilderRegistry>()> builderRegistry{};
    // The open project's catalogues; none: the theme is read from the project's files and fonts
    // and asset paths are not checked.
    std::function<std::shared_ptr<const QuorlThemeCatalog>()> themeCatalog{};
    std::function<std::shared_ptr<const QuorlFontCatalog>()> fontCatalog{};
    std::function<std::shared_ptr<const QuorlAssetCatalog>()> assetCatalog{};
    // The open project's theme tokens in catalogue order (dotted path and value text).
    std::function<std::vector<std::pair<QString, QString>>()> themeTokens{};
    // The platform sync's revision label (empty until one is known) and its notifier.
    std::function<QString()> revisionLabel{};
    ChangeNotifier* syncState = nullptr;
    // The chat back-ends the agent router switches between, for the composer's picker.
    AgentBackendsSource agentBackends{};
};

// Makes one element's builder from the services.
using EditorBuilderFactory = QuorlElementBuilderRef (*)(const EditorBuilderServices& services);

struct EditorElement {
    QStringView name;
    EditorElementKind kind;
    EditorBuilderFactory make = nullptr;
};

// The 25 elements, in registration order.
[[nodiscard]] const std::vector<EditorElement>& editorElements();

// One builder per element, named, in order.
[[nodiscard]] std::vector<QuorlElementBuilderRef>
makeEditorElementBuilders(const EditorBuilderServices& services);

// The open project's theme catalogue, read once per project folder: completion and hover ask at
// every call.
[[nodiscard]] std::function<std::shared_ptr<const QuorlThemeCatalog>()>
themeCatalogOfProject(std::function<QString()> projectRoot);

// The colour tokens ("colors.primary") by their name without the prefix, in the tokens' order;
// other tokens left out.
[[nodiscard]] std::vector<std::pair<QString, QString>>
themeColoursOf(const std::vector<std::pair<QString, QString>>& tokens);

// A transfer id "a/b/c/rest...": the first three parts and the rest joined with "/"; none with
// fewer than four parts.
struct TransferIdParts {
    QString first;
    QString second;
    QString third;
    QString rest;
    friend bool operator==(const TransferIdParts&, const TransferIdParts&) = default;
};
[[nodiscard]] std::optional<TransferIdParts> splitTransferId(const QString& id);

} // namespace quorl
