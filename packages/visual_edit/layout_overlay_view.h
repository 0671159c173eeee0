#pragma once

// LayoutOverlay: the transparent layer laid over one rendered screen (the live preview, or one
// artboard of the edit board) that shows the overlay's frames and turns the user's pointer and
// keys into selection and edit intents (LayoutOverlayState). On top of the painted layer it
// shows the context toolbar of a selected Text and the in-place text editor.
//
// Built by the preview panel or the edit board with the screen's nodes and the callbacks of
// VisualEditActions; engine thread only.

#include "toolkit/widgets/component.h"
#include "visual_edit/layout_overlay_painter.h"
#include "visual_edit/layout_overlay_state.h"

namespace quorl {

class LayoutOverlay final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        LayoutOverlayConfig config{};
        OverlayPalette palette{};
    };
    TK_VIEW_CLASS(LayoutOverlay)
    TK_VIEW_FACTORY(LayoutOverlay)
    explicit LayoutOverlay(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    [[nodiscard]] const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace quorl
