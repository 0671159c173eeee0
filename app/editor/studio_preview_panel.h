#pragma once

// The window's live previews: the studio's preview pane over its code editor, and the panel that
// an editor screen's "PreviewPanel" element places. Both run the open project in a guest process
// of their own with the window's project, diagnostics, inspector and code editor services.
//
// Engine thread only; the views live as long as their panes show them.

#include "editor/studio/studio_shell_widget.h"
#include "editor_builders/services/workspace_views.h"

#include "toolkit/widgets/view.h"

#include <functional>
#include <memory>

namespace quorl {

class CodeEditorModel;
class QuorlEditorPlugin;
struct EditorBuilderServices;
struct PreviewPanelServices;

// The window's services every preview panel gets: the project, its diagnostics, the inspector
// bus, the agents' preview tools, the window's dialogs and the person's browser.
[[nodiscard]] std::function<PreviewPanelServices()>
studioPreviewServices(QuorlEditorPlugin& plugin, const EditorBuilderServices& builders);

// The studio's preview publishes its picks and edits to the shell's selection and, while the
// right panel shows, reads the guest's element tree also outside edit mode.
[[nodiscard]] std::function<tk::ViewPtr(std::shared_ptr<CodeEditorModel> model,
                                        StudioPreviewContext context)>
makeStudioPreviewPanel(QuorlEditorPlugin& plugin, const EditorBuilderServices& builders);

[[nodiscard]] PreviewPanelViewFactory makePreviewPanelView(QuorlEditorPlugin& plugin,
                                                           const EditorBuilderServices& builders);

} // namespace quorl
