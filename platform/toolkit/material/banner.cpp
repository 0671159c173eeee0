#include "toolkit/material/banner.h"

#include "toolkit/material/material_metrics.h"
#include "toolkit/painting/canvas.h"
#include "toolkit/painting/decoration.h"
#include "toolkit/rendering/painting_context.h"
#include "toolkit/rendering/single_child_box.h"
#include "toolkit/text/paragraph.h"
#include "toolkit/widgets/default_text_style.h"
#include "toolkit/widgets/directionality.h"
#include "toolkit/widgets/render_object_view.h"

#include <cmath>
#include <numbers>

namespace tk {

namespace {

// The corner the ribbon crosses, with start and end resolved.
enum class Corner { topLeft, topRight, bottomLeft, bottomRight };

Corner cornerOf(BannerLocation location, TextDirection direction)
{
    const bool rtl = direction == TextDirection::rtl;
    switch (location) {
    case BannerLocation::topStart:
        return rtl ? Corner::topRight : Corner::topLeft;
    case BannerLocation::topEnd:
        return rtl ? Corner::topLeft : Corner::topRight;
    case BannerLocation::bottomStart:
        return rtl ? Corner::bottomRight : Corner::bottomLeft;
    case BannerLocation::bottomEnd:
        return rtl ? Corner::bottomLeft : Corner::bottomRight;
    }
    return Corner::topRight;
}

struct RibbonPaint {
    QString message;
    Corner corner = Corner::topRight;
    Color color;
    TextStyle style;
    TextDirection direction = TextDirection::ltr;
    friend bool operator==(const RibbonPaint&, const RibbonPaint&) = default;
};

class RenderBanner final : public RenderProxyBox {
public:
    void setRibbon(RibbonPaint ribbon)
    {
        if (ribbon == m_ribbon)
            return;
        m_ribbon = std::move(ribbon);
        m_paragraph.reset();
        markNeedsPaint();
    }
    QString typeName() const override { return QStringLiteral("RenderBanner"); }
    RenderKind kind() const override { return RenderKind::effect; }

    void paint(PaintingContext& context, Offset offset) override
    {
        RenderProxyBox::paint(context, offset);
        Canvas& canvas = context.canvas();
        const Size s = size();
        constexpr double o = m3::kBannerOffset;
        // The ribbon's centre line runs at 45 degrees through these points on the two edges.
        Offset centre;
        double angle = std::numbers::pi / 4;
        switch (m_ribbon.corner) {
        case Corner::topLeft:
            centre = {o / 2, o / 2};
            angle = -angle;
            break;
        case Corner::topRight:
            centre = {s.width - o / 2, o / 2};
            break;
        case Corner::bottomLeft:
            centre = {o / 2, s.height - o / 2};
            break;
        case Corner::bottomRight:
            centre = {s.width - o / 2, s.height - o / 2};
            angle = -angle;
            break;
        }
        const double length = o * std::numbers::sqrt2 + 2 * m3::kBannerHeight;
        const Rect ribbon =
            Rect::fromLTWH(-length / 2, -m3::kBannerHeight / 2, length, m3::kBannerHeight);
        canvas.save();
        canvas.clipRect(Rect::fromOffsetAndSize(offset, s));
        canvas.translate(offset.dx + centre.dx, offset.dy + centre.dy);
        canvas.transform(Matrix4::rotationZ(angle));
        const BoxShadow shadow{.color = m3::kBannerShadowColor,
                               .blurRadius = m3::kBannerShadowBlur};
        canvas.drawRect(ribbon, shadow.toPaint());
        canvas.drawRect(ribbon, Paint::fill(m_ribbon.color));
        if (!m_ribbon.message.isEmpty()) {
            Paragraph& text = paragraph();
            text.layout(length, length);
            text.paint(canvas, {ribbon.left, -text.height() / 2});
        }
        canvas.restore();
    }

private:
    Paragraph& paragraph()
    {
        if (!m_paragraph) {
            m_paragraph = std::make_unique<Paragraph>(
                TextSpan{.text = m_ribbon.message, .style = m_ribbon.style},
                ParagraphStyle{.textAlign = TextAlign::center,
                               .textDirection = m_ribbon.direction,
                               .maxLines = 1},
                DefaultTextStyle::fallbackStyle());
        }
        return *m_paragraph;
    }

    RibbonPaint m_ribbon;
    std::unique_ptr<Paragraph> m_paragraph;
};

class BannerBox final : public SingleChildRenderObjectView {
public:
    struct Props {
        RibbonPaint ribbon{};
        ViewPtr child{};
    };
    TK_VIEW_CLASS(BannerBox)
    explicit BannerBox(Props props)
        : SingleChildRenderObjectView(nullptr)
        , m_props(std::move(props))
    {}
    const ViewPtr& child() const override { return m_props.child; }
    std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override
    {
        return createConfigured<RenderBanner>(*this, context);
    }
    void updateRenderObject(BuildContext&, RenderObject& object) const override
    {
        renderObjectAs<RenderBanner>(object).setRibbon(m_props.ribbon);
    }

private:
    Props m_props;
};

} // namespace

TextStyle Banner::defaultTextStyle()
{
    return TextStyle{.color = Color(0xFFFFFFFF),
                     .fontSize = m3::kBannerFontSize,
                     .fontWeight = m3::kBannerFontWeight,
                     .height = m3::kBannerLineHeight};
}

ViewPtr Banner::build(BuildContext& context) const
{
    const TextDirection direction = m_props.textDirection.value_or(Directionality::of(context));
    RibbonPaint ribbon;
    ribbon.message = m_props.message;
    ribbon.corner = cornerOf(m_props.location, direction);
    ribbon.color = m_props.color.value_or(m3::kBannerColor);
    ribbon.style =
        m_props.textStyle ? m_props.textStyle->mergedOver(defaultTextStyle()) : defaultTextStyle();
    ribbon.direction = direction;
    return make<BannerBox>({.ribbon = std::move(ribbon), .child = m_props.child});
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::Banner)
