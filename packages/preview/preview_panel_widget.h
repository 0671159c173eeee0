#pragma once

// The live preview panel's views.
//
// PreviewPanelWidget shows the guest of its PreviewPanelCore at the chosen device size (the
// panel's whole area for "Responsive"), and the status log's newest lines under it. Its inputs
// come from its parent on every build; the services are asked for once, when it starts.
//
// EditorPreviewPanel follows a code editor: the active tab's file and text are its inputs, with
// the editor's 120 ms quiet time, and its open buffers are the renders' overrides.
//
// The services and the model belong to the window and outlive the views. Engine thread only.

#include "preview/preview_panel_core.h"

#include "toolkit/widgets/component.h"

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
        std::function<void(PreviewPanelCore&)> onStarted{};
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
