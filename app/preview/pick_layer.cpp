/*
 * Puts a box over the page that takes part in hit testing only while a callback says so; the view
 * hands that callback down when the box is created and on each update.
 */
#include "preview/pick_layer.h"

#include "toolkit/rendering/single_child_box.h"

namespace quorl {

namespace {

class RenderPreviewPickLayer final : public tk::RenderProxyBox {
public:
    void setActive(std::function<bool()> active) { m_active = std::move(active); }
    QString typeName() const override { return QStringLiteral("RenderPreviewPickLayer"); }
    bool hitTest(tk::BoxHitTestResult& result, tk::Offset position) override
    {
        // The order matters: an empty callback is ruled out before the call, and while the mode is
        // off the result stays untouched.
        return m_active && m_active() && tk::RenderProxyBox::hitTest(result, position);
    }

private:
    std::function<bool()> m_active;
};

} // namespace

std::unique_ptr<tk::RenderObject> PreviewPickLayer::createRenderObject(tk::BuildContext& context) const
{
    auto layer = std::make_unique<RenderPreviewPickLayer>();
    // Shares the update path, so a new box has its callback before it is returned.
    updateRenderObject(context, *layer);
    return layer;
}

void PreviewPickLayer::updateRenderObject(tk::BuildContext&, tk::RenderObject& renderObject) const
{
    static_cast<RenderPreviewPickLayer&>(renderObject).setActive(m_props.active);
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::PreviewPickLayer)
