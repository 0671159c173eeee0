#pragma once

// The dotted ground under an editable preview and under the edit board: the whole space filled
// with the background colour, dots on a grid whose pitch follows `scale` (see
// DottedCanvasPainter). The preview gives the device's fit scale, so the dots shrink with the
// device; the board gives 1 and lays the view inside its own zoom, so the dots zoom with it.
// Repaints only when a colour or the scale changes. Engine thread only.

#include "toolkit/foundation/color.h"
#include "toolkit/widgets/render_object_view.h"

namespace quorl {

class DottedCanvasView final : public tk::LeafRenderObjectView {
public:
    struct Props {
        tk::KeyPtr key{};
        tk::Color background{};
        tk::Color dot{};
        double scale = 1;
    };
    TK_VIEW_CLASS(DottedCanvasView)
    TK_VIEW_FACTORY(DottedCanvasView)
    explicit DottedCanvasView(Props props)
        : tk::LeafRenderObjectView(props.key)
        , m_props(props)
    {}
    std::unique_ptr<tk::RenderObject> createRenderObject(tk::BuildContext& context) const override;
    void updateRenderObject(tk::BuildContext& context, tk::RenderObject& object) const override;

private:
    Props m_props;
};

} // namespace quorl
