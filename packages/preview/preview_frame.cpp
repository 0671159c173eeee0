#include "preview/preview_frame.h"

#include "preview/device_size_selector.h"

#include "design_tokens/quorl_editor_theme.h"

#include "toolkit/painting/canvas.h"
#include "toolkit/painting/paint.h"
#include "toolkit/rendering/painting_context.h"
#include "toolkit/rendering/render_box.h"
#include "toolkit/widgets/render_object_view.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/layout_builder.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/stack_views.h"
#include "toolkit/widgets/text_views.h"

#include <algorithm>
#include <cmath>

namespace quorl {

using tk::make;
using tk::ViewPtr;

namespace {

// Past this many dots a side the grid would cost more than it shows.
constexpr int kMaxDotsPerSide = 1000;

class RenderDottedCanvas final : public tk::RenderBox {
public:
    QString typeName() const override { return QStringLiteral("RenderDottedCanvas"); }

    void setLook(tk::Color color, double scale)
    {
        if (color == m_color && scale == m_scale)
            return;
        m_color = color;
        m_scale = scale;
        markNeedsPaint();
    }

    void paint(tk::PaintingContext& context, tk::Offset offset) override
    {
        const double spacing =
            std::max(4.0, DottedCanvas::kSpacing * (std::isfinite(m_scale) ? m_scale : 1.0));
        const tk::Size area = size();
        const int columns = std::min(kMaxDotsPerSide, int(area.width / spacing) + 1);
        const int rows = std::min(kMaxDotsPerSide, int(area.height / spacing) + 1);
        tk::Canvas& canvas = context.canvas();
        const tk::Paint dot{.color = m_color};
        const double side = 1.5;
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column)
                canvas.drawRect(tk::Rect::fromLTWH(offset.dx + column * spacing,
                                                   offset.dy + row * spacing, side, side),
                                dot);
    }

protected:
    tk::Size computeDryLayout(const tk::BoxConstraints& c) override { return c.biggest(); }
    void performLayout() override { setSize(computeDryLayout(constraints())); }

private:
    tk::Color m_color{};
    double m_scale = 1;
};

class DottedCanvasPaint final : public tk::LeafRenderObjectView {
public:
    struct Props {
        tk::KeyPtr key{};
        tk::Color color{};
        double scale = 1;
    };
    TK_VIEW_CLASS(DottedCanvasPaint)
    explicit DottedCanvasPaint(Props props)
        : tk::LeafRenderObjectView(props.key)
        , m_props(props)
    {}
    std::unique_ptr<tk::RenderObject> createRenderObject(tk::BuildContext& context) const override
    {
        return tk::createConfigured<RenderDottedCanvas>(*this, context);
    }
    void updateRenderObject(tk::BuildContext&, tk::RenderObject& object) const override
    {
        tk::renderObjectAs<RenderDottedCanvas>(object).setLook(m_props.color, m_props.scale);
    }

private:
    Props m_props;
};

QString wholeSide(double value)
{
    return QString::number(std::isfinite(value) ? std::int64_t(std::trunc(value)) : 0);
}

} // namespace

QString deviceCaption(PreviewSize device)
{
    return wholeSide(device.width) + u" × "_qs + wholeSide(device.height);
}

ViewPtr DottedCanvas::build(tk::BuildContext&) const
{
    return make<DottedCanvasPaint>({.color = m_props.color, .scale = m_props.scale});
}

ViewPtr DeviceFrame::build(tk::BuildContext&) const
{
    const Props props = m_props;
    return make<tk::LayoutBuilder>(
        {.builder = [props](tk::BuildContext& context, const tk::BoxConstraints& constraints) {
            const QuorlEditorTheme& theme = QuorlEditorTheme::of(context);
            const QuorlColors& colors = theme.colors();
            const PreviewSize available{std::max(0.0, constraints.maxWidth - 2 * kMargin),
                                        std::max(0.0, constraints.maxHeight - 2 * kMargin)};
            const double scale = fitDeviceScale(props.device, available);
            const PreviewSize shown{props.device.width * scale, props.device.height * scale};
            ViewPtr content = props.content ? props.content(shown) : make<tk::SizedBox>({});
            ViewPtr device;
            if (props.editable) {
                const auto radius = tk::BorderRadius::circular(12);
                // The border lies over the content's edge: the content keeps the shown size.
                device = make<tk::Container>(
                    {.decoration = tk::BoxDecoration::make(
                         {.color = colors.backgroundSurface,
                          .borderRadius = radius,
                          .boxShadow = theme.shadows().lift}),
                     .foregroundDecoration = tk::BoxDecoration::make(
                         {.border = tk::Border::all(tk::BorderSide{.color = colors.border}),
                          .borderRadius = radius}),
                     .width = shown.width,
                     .height = shown.height,
                     .child = make<tk::ClipRRect>(
                         {.borderRadius = radius, .child = std::move(content)})});
            } else {
                device = make<tk::Container>(
                    {.color = colors.backgroundSurface,
                     .foregroundDecoration = tk::BoxDecoration::make(
                         {.border = tk::Border::all(tk::BorderSide{.color = colors.border})}),
                     .width = shown.width,
                     .height = shown.height,
                     .child = make<tk::ClipRect>({.child = std::move(content)})});
            }
            ViewPtr framed = make<tk::Center>(
                {.child = make<tk::Column>(
                     {.mainAxisSize = tk::MainAxisSize::min,
                      .spacing = 6,
                      .children = {std::move(device),
                                   make<tk::Text>({.data = deviceCaption(props.device),
                                                   .style = tk::TextStyle{.color = colors.textMuted,
                                                                          .fontSize = 11}})}})});
            if (!props.editable)
                return framed;
            return make<tk::Stack>(
                {.children = {tk::Positioned::fill(
                                  make<DottedCanvas>({.color = colors.border, .scale = scale})),
                              tk::Positioned::fill(std::move(framed))}});
        }});
}

TK_DEFINE_VIEW_FACTORY(quorl::DottedCanvas)
TK_DEFINE_VIEW_FACTORY(quorl::DeviceFrame)

} // namespace quorl
