/*
 * Connects the DottedCanvasView description to a render object that outlives it.
 * createRenderObject makes the object with a painter built from the props, and each update hands
 * setPainter a new one.
 */
#include "visual_edit/dotted_canvas_view.h"

#include "visual_edit/layout_overlay_painter.h"

#include "toolkit/painting/canvas.h"
#include "toolkit/rendering/painting_context.h"
#include "toolkit/rendering/render_box.h"

#include <optional>

namespace quorl {

namespace {

class RenderDottedCanvas final : public tk::RenderBox {
public:
    explicit RenderDottedCanvas(DottedCanvasPainter painter)
        : m_painter(painter)
    {}
    QString typeName() const override { return QStringLiteral("RenderDottedCanvas"); }

    void setPainter(DottedCanvasPainter painter)
    {
        // The new painter is asked to compare itself with the held one; when nothing differs, the
        // old one stays and no repaint is requested.
        if (!painter.shouldRepaint(m_painter))
            return;
        m_painter = painter;
        markNeedsPaint();
    }

protected:
    // The size depends on the constraints alone, so a changed painter needs a repaint but no new
    // layout.
    tk::Size computeDryLayout(const tk::BoxConstraints& c) override { return c.biggest(); }
    void performLayout() override { setSize(computeDryLayout(constraints())); }
    void paint(tk::PaintingContext& context, tk::Offset offset) override
    {
        tk::Canvas& canvas = context.canvas();
        canvas.save();
        // The painter is given only a size and draws from the origin, so the canvas is moved there
        // first; restore undoes this for whatever is painted next.
        canvas.translate(offset.dx, offset.dy);
        m_painter.paint(canvas, size());
        canvas.restore();
    }

private:
    DottedCanvasPainter m_painter;
};

} // namespace

std::unique_ptr<tk::RenderObject> DottedCanvasView::createRenderObject(tk::BuildContext&) const
{
    return std::make_unique<RenderDottedCanvas>(
        DottedCanvasPainter(m_props.background, m_props.dot, m_props.scale));
}

void DottedCanvasView::updateRenderObject(tk::BuildContext&, tk::RenderObject& object) const
{
    tk::renderObjectAs<RenderDottedCanvas>(object).setPainter(
        DottedCanvasPainter(m_props.background, m_props.dot, m_props.scale));
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::DottedCanvasView)
