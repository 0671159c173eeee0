#pragma once

// The window's live previews: the studio's preview pane over its code editor, and the panel that
// an editor screen's "PreviewPanel" element places. Both run the open project in a guest process
// of their own with the window's project, diagnostics, inspector and code editor services.
//
// Engine thread only; the views live as long as their panes show them.

#include "editor_builders/services/workspace_views.h"

#include "toolkit/widgets/view.h"

#include <functional>
#include <memory>

namespace quorl {

class CodeEditorModel;
class QuorlEditorPlugin;
struct EditorBuilderServices;

[[nodiscard]] std::function<tk::ViewPtr(std::shared_ptr<CodeEditorModel> model)>
makeStudioPreviewPanel(QuorlEditorPlugin& plugin, const EditorBuilderServices& builders);

[[nodiscard]] PreviewPanelViewFactory makePreviewPanelView(QuorlEditorPlugin& plugin,
                                                           const EditorBuilderServices& builders);

} // namespace quorl
