/*
 * Makes the live preview views and the services they run on. studioPreviewServices does the
 * one-time setup and returns a function that builds a fresh PreviewPanelServices at each call, so
 * plug-in state is read when a panel asks and not when the factory is made. Both factories call it
 * once and hand the function to their widgets; the studio's wraps it to add the shell's selection,
 * edit session and problems callback. The bundle carries raw pointers, so its user must keep the
 * function that made it, and the plug-in, alive.
 */
#include "editor/studio_preview_panel.h"

#include "editor/editor_builders.h"
#include "editor/preview_tool_service.h"
#include "editor/quorl_editor_plugin.h"

#include "code_editor/diagnostics_hub.h"
#include "editing/guest_inspector_bus.h"
#include "editor_core/editor_project_state.h"
#include "editor_core/file_picker.h"
#include "editor_ui/l10n/editor_localizations.h"
#include "editor_core/project_service.h"
#include "preview/preview_panel_widget.h"
#include "render/element_register.h"
#include "render/host_hooks.h"
#include "timeline/scene_timeline_session.h"

#include <QDirIterator>
#include <QLocale>

namespace quorl {

namespace {

// The project's markup files, for filing issues under their project paths.
QStringList markupFilesBelow(const std::optional<QString>& root)
{
    QStringList files;
    if (!root)
        return files;
    // Bounded: a huge folder opened as a project must not stall every issue.
    constexpr int kMaxFiles = 5000;
    QDirIterator it(*root + u"/quorl"_qs, {u"*.quorl"_qs}, QDir::Files,
                    QDirIterator::Subdirectories);
    // Files past the limit are left out: with 6000 below the folder, the first 5000 the iterator
    // meets are returned, in its order and not sorted. A project without a quorl folder gives an
    // empty list.
    while (it.hasNext() && files.size() < kMaxFiles)
        files << it.next();
    return files;
}

} // namespace

std::function<PreviewPanelServices()> studioPreviewServices(QuorlEditorPlugin& plugin,
                                                            const EditorBuilderServices& builders)
{
    // Copied out because the returned function can run after builders is gone; the captured copy
    // keeps the diagnostics alive for the raw pointer handed out below.
    auto diagnostics = builders.diagnostics;
    EditorToolSlots* tools = builders.editorToolSlots;
    // Made once per call of this function and shared by every bundle the result yields. The
    // bundles hold only its raw pointer, so the returned function and its copies are what keep it
    // alive.
    auto agentTools = std::make_shared<McpPreviewToolService>(plugin);
    return [&plugin, diagnostics, tools, agentTools] {
        EditorProjectState* state = &plugin.projectState();
        return PreviewPanelServices{
            .fileSystem = plugin.fileSystem.get(),
            .project = &plugin.projectService(),
            .projectState = state,
            .diagnostics = diagnostics.get(),
            .inspectorBus = plugin.windowSessions.inspectorBus.get(),
            .editorTools = tools,
            .projectFiles = [state] { return markupFilesBelow(state->projectRoot()); },
            .systemLocales = QLocale::system().uiLanguages(),
            .choosePngPath =
                [](QString suggestedName) {
                    return pickSaveFile(std::move(suggestedName), u"PNG image"_qs, u"png"_qs);
                },
            // The toolbar's "open in the browser": the served site at a one-time address.
            .openUrl =
                [&plugin](const QString& address) {
                    if (plugin.openExternalAddress)
                        plugin.openExternalAddress(address);
                },
            .loadChromeMarkup = [&plugin](QString key) { return plugin.loadChromeMarkup(key); },
            .russian = resolveEditorLocalizations(QLocale::system().uiLanguages()).isRussian(),
            .sceneClock = &plugin.sceneTimeline().clock(),
            .previewAudio = QuorlRegister::hooks().previewAudio,
            .agentTools = agentTools.get(),
            .onEditModeChanged = [editing = plugin.windowSessions.previewEditing](
                                     bool on) { editing->setValue(on); },
        };
    };
}

std::function<tk::ViewPtr(std::shared_ptr<CodeEditorModel> model, StudioPreviewContext context)>
makeStudioPreviewPanel(QuorlEditorPlugin& plugin, const EditorBuilderServices& builders)
{
    auto windowWide = studioPreviewServices(plugin, builders);
    return [windowWide](std::shared_ptr<CodeEditorModel> model,
                        StudioPreviewContext context) -> tk::ViewPtr {
        // A new editor (another project) gets a panel of its own.
        const auto key =
            tk::valueKey(Value(std::int64_t(reinterpret_cast<std::intptr_t>(model.get()))));
        // The studio's panel offers Live/Edit and the framed device's editing look.
        // The shell's selection is held by the services for as long as the panel asks for them.
        auto services = [windowWide, selection = context.selection, session = context.session,
                         showProblems = context.showProblems] {
            // Each request starts from a new window-wide bundle, so the fields set here never
            // reach the panels of makePreviewPanelView.
            PreviewPanelServices made = windowWide();
            made.selection = selection.get();
            made.editSession = session;
            made.showProblems = showProblems;
            return made;
        };
        // The model is moved away here, so its key had to be computed above: the same model gives
        // the same key, another live one a different key.
        return tk::make<EditorPreviewPanel>({.key = key,
                                             .model = std::move(model),
                                             .services = std::move(services),
                                             .inspectAlways = context.keepInspecting,
                                             .editingEnabled = true,
                                             .toolbarFocus = context.toolbarFocus});
    };
}

PreviewPanelViewFactory makePreviewPanelView(QuorlEditorPlugin& plugin,
                                             const EditorBuilderServices& builders)
{
    // A separate call from the studio's, so these panels get a preview tool service of their own,
    // shared by the panels of this factory.
    auto services = studioPreviewServices(plugin, builders);
    return [services](PreviewPanelViewConfig config) -> tk::ViewPtr {
        // The services function is copied, not moved, since the factory can be called for several
        // panels. No selection, edit session or editingEnabled is set for them.
        return tk::make<PreviewPanelWidget>({.key = config.key,
                                             .inputs = {.sourceText = config.content,
                                                        .filePath = config.filePath,
                                                        .debounceMs = config.debounceMs,
                                                        .inspectAlways = config.pollsInspector},
                                             .services = services});
    };
}

} // namespace quorl
