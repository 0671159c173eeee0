#pragma once

// The live preview panel's views.
//
// PreviewPanelWidget stacks, on the page background, the preview toolbar, the custom size row
// (while "Custom" is chosen) and the preview area. The area shows what there is: the nothing-to-
// show notice, the start-up notice, the guest framed in the chosen device (fitted into the area,
// never enlarged, with its logical size under it; the whole area for "Responsive"), or, in edit
// mode, the edit board its owner supplies. The status log's newest lines sit under the area.
// Everything under the panel sees the toolbar's facts through PreviewToolbarScope. Its inputs
// come from its parent on every build; the services are asked for once, when it starts.
//
// Slots for the visual-editing views (absent: nothing is drawn for them):
//   liveOverlay  laid over the framed guest in edit mode, at the shown size, rebuilt whenever
//                the panel's core changes (the inspector's tree with it)
//   editBoard    replaces the framed guest in edit mode while it gives a view
//
// EditorPreviewPanel follows a code editor: the active tab's file and text are its inputs, with
// the editor's 120 ms quiet time, and its open buffers are the renders' overrides.
//
// The services and the model belong to the window and outlive the views. Engine thread only.

#include "preview/preview_panel_core.h"

#include "toolkit/widgets/component.h"
#include "toolkit/widgets/focus_manager.h"

#include <functional>
#include <memory>

namespace quorl {

class CodeEditorModel;

class PreviewPanelWidget final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        PreviewPanelInputs inputs{};
        std::function<PreviewPanelServices()> services{};
        // Told the panel's core once it started (tests, and the commands that drive it).
        std::function<void(PreviewPanelCore&)> onStarted{};
        std::function<tk::ViewPtr(PreviewPanelCore&, PreviewSize shown)> liveOverlay{};
        std::function<tk::ViewPtr(PreviewPanelCore&)> editBoard{};
        // The toolbar's controls sit under this node when given: a window's pane ring moves the
        // focus to the toolbar as to a pane of its own, since the running app below it keeps Tab.
        tk::FocusNodePtr toolbarFocus{};
    };
    TK_VIEW_CLASS(PreviewPanelWidget)
    TK_VIEW_FACTORY(PreviewPanelWidget)
    explicit PreviewPanelWidget(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    [[nodiscard]] const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

class EditorPreviewPanel final : public tk::StatefulView {
public:
    // The studio shell's quiet time before a render.
    static constexpr int kDebounceMs = 120;

    struct Props {
        tk::KeyPtr key{};
        std::shared_ptr<CodeEditorModel> model;
        // The window's services; the editor's open buffers are filled in from the model.
        std::function<PreviewPanelServices()> services{};
        bool inspectAlways = false;
        bool editingEnabled = false;
        std::function<void(PreviewPanelCore&)> onStarted{};
        std::function<tk::ViewPtr(PreviewPanelCore&, PreviewSize shown)> liveOverlay{};
        std::function<tk::ViewPtr(PreviewPanelCore&)> editBoard{};
        tk::FocusNodePtr toolbarFocus{};
    };
    TK_VIEW_CLASS(EditorPreviewPanel)
    TK_VIEW_FACTORY(EditorPreviewPanel)
    explicit EditorPreviewPanel(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    [[nodiscard]] const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// The services of a panel over a code editor: its open tabs and their buffers.
void fillEditorBuffers(PreviewPanelServices& services, std::shared_ptr<CodeEditorModel> model);

} // namespace quorl
