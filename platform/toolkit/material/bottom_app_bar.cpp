#include "toolkit/material/bottom_app_bar.h"

#include "toolkit/foundation/issues.h"
#include "toolkit/material/elevation.h"
#include "toolkit/material/material.h"
#include "toolkit/material/material_metrics.h"
#include "toolkit/material/scaffold.h"
#include "toolkit/material/theme.h"
#include "toolkit/painting/canvas.h"
#include "toolkit/painting/decoration.h"
#include "toolkit/rendering/painting_context.h"
#include "toolkit/rendering/single_child_box.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/media_query.h"
#include "toolkit/widgets/render_object_view.h"

#include <cmath>
#include <numbers>

namespace tk {

QPainterPath CircularNotchedRectangle::outerPath(const Rect& host, std::optional<Rect> guest) const
{
    QPainterPath path;
    const auto plain = [&] {
        path.addRect(host.left, host.top, host.width(), host.height());
        return path;
    };
    if (!guest || !(guest->width() > 0))
        return plain();
    const double r = guest->width() / 2;
    const Offset c = guest->center();
    // How far the host's top edge lies below the circle's centre.
    const double d = host.top - c.dy;
    if (std::abs(d) >= r)
        return plain();
    const double dx = std::sqrt(r * r - d * d);
    const auto degrees = [](double radians) { return radians * 180 / std::numbers::pi; };
    // Qt measures angles counter-clockwise with y pointing up; the notch runs from the left
    // crossing through the circle's bottom to the right one.
    const double startAngle = degrees(std::atan2(d, -dx));
    double sweep = degrees(std::atan2(d, dx)) - startAngle;
    if (sweep < 0)
        sweep += 360;
    path.moveTo(host.left, host.top);
    path.lineTo(c.dx - dx, host.top);
    path.arcTo(QRectF(c.dx - r, c.dy - r, 2 * r, 2 * r), startAngle, sweep);
    path.lineTo(host.right, host.top);
    path.lineTo(host.right, host.bottom);
    path.lineTo(host.left, host.bottom);
    path.closeSubpath();
    return path;
}

namespace {

struct NotchedBarLook {
    Color color{};
    std::vector<BoxShadow> shadows{};
    std::shared_ptr<const NotchedShape> shape{};
    double notchMargin = 0;
    Clip clip = Clip::none;
    friend bool operator==(const NotchedBarLook&, const NotchedBarLook&) = default;
};

// Paints the bar's surface with the notch its page's floating button asks for.
class RenderNotchedBar final : public RenderProxyBox {
public:
    void setLook(NotchedBarLook look)
    {
        if (look == m_look)
            return;
        m_look = std::move(look);
        markNeedsPaint();
    }

    void setGeometry(std::shared_ptr<ScaffoldGeometryNotifier> geometry)
    {
        if (geometry == m_geometry)
            return;
        m_subscription = {};
        m_geometry = std::move(geometry);
        if (m_geometry)
            m_subscription = m_geometry->addListener([this] { markNeedsPaint(); });
        markNeedsPaint();
    }

    QString typeName() const override { return QStringLiteral("RenderNotchedBar"); }
    RenderKind kind() const override { return RenderKind::effect; }

    // The bar's outline in its own coordinates.
    QPainterPath outline() const
    {
        const Rect host = Rect::fromOffsetAndSize({}, size());
        if (!m_look.shape)
            return CircularNotchedRectangle().outerPath(host, std::nullopt);
        std::optional<Rect> guest;
        if (m_geometry) {
            const ScaffoldGeometry& g = m_geometry->value();
            if (g.floatingActionButtonArea && g.bottomNavigationBarTop)
                guest = g.floatingActionButtonArea->shift({0, -*g.bottomNavigationBarTop})
                            .inflate(m_look.notchMargin);
        }
        return m_look.shape->outerPath(host, guest);
    }

    void paint(PaintingContext& context, Offset offset) override
    {
        Canvas& canvas = context.canvas();
        const QPainterPath path = outline().translated(offset.dx, offset.dy);
        for (const BoxShadow& shadow : m_look.shadows)
            canvas.drawPath(path.translated(shadow.offset.dx, shadow.offset.dy), shadow.toPaint());
        canvas.drawPath(path, Paint::fill(m_look.color));
        if (!child())
            return;
        if (m_look.clip == Clip::none) {
            context.paintChild(*child(), offset);
            return;
        }
        context.pushClipPath(
            offset, Rect::fromOffsetAndSize({}, size()), outline(), m_look.clip,
            [this](PaintingContext& inner, Offset origin) { inner.paintChild(*child(), origin); });
    }

private:
    NotchedBarLook m_look;
    std::shared_ptr<ScaffoldGeometryNotifier> m_geometry;
    quorl::Subscription m_subscription;
};

class NotchedBar final : public SingleChildRenderObjectView {
public:
    struct Props {
        NotchedBarLook look{};
        std::shared_ptr<ScaffoldGeometryNotifier> geometry{};
        ViewPtr child{};
    };
    TK_VIEW_CLASS(NotchedBar)
    explicit NotchedBar(Props props)
        : SingleChildRenderObjectView(nullptr)
        , m_props(std::move(props))
    {}
    const ViewPtr& child() const override { return m_props.child; }
    std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override
    {
        return createConfigured<RenderNotchedBar>(*this, context);
    }
    void updateRenderObject(BuildContext&, RenderObject& renderObject) const override
    {
        auto& bar = renderObjectAs<RenderNotchedBar>(renderObject);
        bar.setLook(m_props.look);
        bar.setGeometry(m_props.geometry);
    }

private:
    Props m_props;
};

double sanitizedNotchMargin(double margin)
{
    if (std::isfinite(margin) && margin >= 0)
        return margin;
    reportIssue(IssueKind::Layout, u"BottomAppBar was given the notch margin "_qs +
                                       QString::number(margin) + u"; 0 is used"_qs);
    return 0;
}

} // namespace

ViewPtr BottomAppBar::build(BuildContext& context) const
{
    const ThemeData theme = Theme::of(context);
    const ColorScheme& scheme = theme.colorScheme;
    const double elevation =
        sanitizedElevation(m_props.elevation.value_or(m3::kBottomAppBarElevation));
    const Color surface = m_props.color.value_or(scheme.surfaceContainer);
    const Color color = surfaceTintedColor(
        surface, m_props.surfaceTintColor.value_or(Color(0x00000000)), elevation);
    const Color shadow = m_props.shadowColor.value_or(Color(0x00000000));
    ScaffoldState* scaffold = ScaffoldState::maybeOf(context);
    std::shared_ptr<ScaffoldGeometryNotifier> geometry = scaffold ? scaffold->geometry() : nullptr;
    const EdgeInsets padding = m_props.padding.value_or(EdgeInsets::symmetric(
        m3::kBottomAppBarPaddingHorizontal, m3::kBottomAppBarPaddingVertical));
    const double bottomInset = MediaQuery::paddingOf(context).bottom;
    ViewPtr content =
        make<SizedBox>({.height = m_props.height.value_or(m3::kBottomAppBarHeight) + bottomInset,
                        .child = make<Padding>(
                            {.padding = EdgeInsets::only(padding.left, padding.top, padding.right,
                                                         padding.bottom + bottomInset),
                             .child = make<Material>(
                                 {.type = MaterialType::transparency, .child = m_props.child})})});
    return make<NotchedBar>({.look = {.color = color,
                                      .shadows = elevationShadows(elevation, shadow),
                                      .shape = m_props.shape,
                                      .notchMargin = sanitizedNotchMargin(m_props.notchMargin),
                                      .clip = m_props.clipBehavior},
                             .geometry = std::move(geometry),
                             .child = std::move(content)});
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::BottomAppBar)
