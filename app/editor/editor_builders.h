#pragma once

// The editor's element builders: the 25 elements the editor's own screens bind to, added to the
// renderer's builder table in one batch and in this order. Each element's row names the factory
// that makes its builder from the plug-in's services; where a row has none yet, a placeholder of
// the element's kind stands in (it shows "not built yet: <name>").
//
// Also the small rules of what the editor hands the builders: the theme colours by name, and the
// parts of a transfer id.

#include "editor_builders/editor_update_data.h"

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

class DesignSystemController;
class ExportController;
class GuestInspectorBus;
class ProjectBuildsSession;
class VersionHistorySession;

// How an element renders: a view of its own, nothing of its own, or published data with one of
// its child slots.
enum class EditorElementKind { view, nonVisual, data };

class AnalysisResult;
class DiagnosticsHub;
class EditorFileSystem;
class EditorProjectSource;
class EditorProjectState;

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
};

// Makes one element's builder from the services.
using EditorBuilderFactory = QuorlElementBuilderRef (*)(const EditorBuilderServices& services);

struct EditorElement {
    QStringView name;
    EditorElementKind kind;
    // Null while the element is not built yet.
    EditorBuilderFactory make = nullptr;
};

// The 25 elements, in registration order.
[[nodiscard]] const std::vector<EditorElement>& editorElements();

// One builder per element, named, in order.
[[nodiscard]] std::vector<QuorlElementBuilderRef>
makeEditorElementBuilders(const EditorBuilderServices& services);

// The colour tokens ("colors.primary") by their name without the prefix; other tokens left out.
[[nodiscard]] QHash<QString, QString>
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
