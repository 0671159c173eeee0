/*
 * Paints linear and circular progress, either a fixed share or an endless loop. The state resolves
 * properties and theme into one IndicatorPaint, IndicatorBox hands that to
 * RenderProgressIndicator, and the render box picks the bar or the ring from its circular flag. An
 * absent value means indeterminate: the state then keeps a repeating controller running, and an
 * AnimatedBuilder copies the resolved paint on each tick with a new phase. Since a new phase asks
 * for a repaint but no layout, and the state itself is not rebuilt, a running loop stays cheap.
 */
#include "toolkit/material/progress_indicator.h"

#include "toolkit/animation/animation_controller.h"
#include "toolkit/animation/curves.h"
#include "toolkit/animation/interval.h"
#include "toolkit/foundation/safe_clamp.h"
#include "toolkit/material/theme.h"
#include "toolkit/painting/canvas.h"
#include "toolkit/rendering/painting_context.h"
#include "toolkit/rendering/render_box.h"
#include "toolkit/widgets/directionality.h"
#include "toolkit/widgets/render_object_view.h"
#include "toolkit/widgets/ticker_provider.h"
#include "toolkit/widgets/transitions.h"

#include <cmath>
#include <numbers>

namespace tk {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kLinearMinHeight = 4.0;
constexpr double kCircularMinSize = 36.0;
const Duration kLinearPeriod = Duration::fromMilliseconds(1800);
// The ring's loop is long enough never to show its seam: 2222 strokes of 1333 ms, during which
// the ring turns 1333 times (once every 2222 ms).
constexpr double kCircularStrokes = 2222.0;
constexpr double kCircularTurns = 1333.0;
// The product is 2,961,926 ms, a little over 49 minutes, for one run of phase from 0 to 1.
const Duration kCircularPeriod = Duration::fromMilliseconds(1333 * 2222);

double progressValue(std::optional<double> value)
{
    // An absent value gives 0 here, which would read as determinate and empty; both paintFor()
    // methods therefore test for absence first and keep it absent.
    if (!value)
        return 0;
    // NaN is sorted out before the clamp, since comparisons with it are false. Examples: 1.7
    // becomes 1, -0.2 becomes 0. It also keeps NaN out of IndicatorPaint, where it would make two
    // otherwise equal paints differ.
    return std::isnan(*value) ? 0.0 : safeClamp(*value, 0.0, 1.0);
}

// Everything a progress indicator paints from; equal ones paint alike.
struct IndicatorPaint {
    bool circular = false;
    // Absent means indeterminate; the painters read phase in that case alone.
    std::optional<double> value;
    double phase = 0; // of the indeterminate loop, 0..1
    Color color;
    std::optional<Color> track;
    double strokeWidth = 4;
    std::optional<BorderRadius> radius;
    TextDirection direction = TextDirection::ltr;
    // setPaint() relies on this to skip work. Being defaulted, it takes in a newly added field
    // without further change.
    friend bool operator==(const IndicatorPaint&, const IndicatorPaint&) = default;
};

// The four edges of the indeterminate bars over one loop of the linear indicator.
const Interval& line1Head()
{
    // The first bar's leading edge crosses the track in the first 750 ms of the 1800 ms loop and
    // then stays at the far end. The curve is built once, on first use.
    static const Interval curve(0.0, 750.0 / 1800, std::make_shared<Cubic>(0.2, 0.0, 0.8, 1.0));
    return curve;
}
const Interval& line1Tail()
{
    // The trailing edge sets off 333 ms after the head and arrives at 1083 ms, so from 750 ms on
    // the first bar shrinks against the far end.
    static const Interval curve(333.0 / 1800, 1083.0 / 1800,
                                std::make_shared<Cubic>(0.4, 0.0, 1.0, 1.0));
    return curve;
}
const Interval& line2Head()
{
    // The second bar sets off at 1000 ms, while the first is still leaving, so the two overlap in
    // time for 83 ms.
    static const Interval curve(1000.0 / 1800, 1567.0 / 1800,
                                std::make_shared<Cubic>(0.0, 0.0, 0.65, 1.0));
    return curve;
}
const Interval& line2Tail()
{
    // This edge arrives exactly at the end of the loop. Both bars then have no width, just as at
    // phase 0, so the restart does not show.
    static const Interval curve(1267.0 / 1800, 1.0, std::make_shared<Cubic>(0.10, 0.0, 0.45, 1.0));
    return curve;
}

// t repeated `count` times over 0..1.
double sawTooth(double count, double t)
{
    // Example: count 3 and t 0.5 give 1.5, whose fraction 0.5 is the position within the second
    // repeat.
    const double v = t * count;
    return v - std::floor(v);
}

void paintLinear(Canvas& canvas, Size size, const IndicatorPaint& p)
{
    const auto bar = [&](double x, double width, Color color) {
        // Written as a negation so that a NaN width is turned away along with zero and negative
        // ones.
        if (!(width > 0))
            return;
        // x is measured from the start edge, so right-to-left mirrors it: in a 200 wide box, x 20
        // and width 50 give left 130.
        const double left = p.direction == TextDirection::rtl ? size.width - x - width : x;
        const Rect rect = Rect::fromLTRB(left, 0, left + width, size.height);
        if (p.radius)
            canvas.drawRRect(p.radius->toRRect(rect), Paint::fill(color));
        else
            canvas.drawRect(rect, Paint::fill(color));
    };
    // The track goes first, so that the progress is drawn over it.
    if (p.track)
        bar(0, size.width, *p.track);
    if (p.value) {
        bar(0, *p.value * size.width, p.color);
        return;
    }
    // Each bar spans from its tail to its head. At phase 0.5, which is 900 ms, the first head is
    // at the far end and its tail still on the way, while both edges of the second bar are at 0
    // and it is skipped.
    const double x1 = size.width * line1Tail().transform(p.phase);
    bar(x1, size.width * line1Head().transform(p.phase) - x1, p.color);
    const double x2 = size.width * line2Tail().transform(p.phase);
    bar(x2, size.width * line2Head().transform(p.phase) - x2, p.color);
}

void paintCircular(Canvas& canvas, Size size, const IndicatorPaint& p)
{
    // A stroke is centred on its path, so half its width is taken off each side to keep it inside
    // the box: size 36 and stroke 4 put the path between 2 and 34.
    const double inset = p.strokeWidth / 2;
    const Rect ring = Rect::fromLTRB(inset, inset, size.width - inset, size.height - inset);
    Paint stroke = Paint::stroke(p.color, p.strokeWidth);
    if (p.track)
        canvas.drawArc(ring, 0, 2 * kPi, false, Paint::stroke(*p.track, p.strokeWidth));
    // Angles start at the right, so -kPi / 2 is the top. A value of 0.25 sweeps a quarter turn
    // from there; 0 draws no arc at all.
    if (p.value) {
        if (*p.value > 0)
            canvas.drawArc(ring, -kPi / 2, *p.value * 2 * kPi, false, stroke);
        return;
    }
    // A stroke's head runs ahead in its first half, its tail catches up in the second; the
    // whole ring turns meanwhile.
    const double strokeT = sawTooth(kCircularStrokes, p.phase);
    // While strokeT runs from 0 to 0.5 the head goes from 0 to 1 and the tail waits at 0, so the
    // arc grows to 1.5 kPi, or 270 degrees. In the second half the tail follows and the arc
    // shrinks again.
    const double head = Interval(0.0, 0.5, curveRef(Curves::fastOutSlowIn)).transform(strokeT);
    const double tail = Interval(0.5, 1.0, curveRef(Curves::fastOutSlowIn)).transform(strokeT);
    // Over one stroke the tail moves the start by 1.5 kPi and this adds 0.5 kPi, together a full
    // turn, so the jump of strokeT from 1 back to 0 leaves these two terms at the same angle.
    const double offset = strokeT;
    const double rotation = sawTooth(kCircularTurns, p.phase);
    const double start = -kPi / 2 + tail * 1.5 * kPi + rotation * 2 * kPi * 2 + offset * 0.5 * kPi;
    // Head and tail meet at both ends of a stroke; the small minimum keeps an arc there, which the
    // square cap below makes visible.
    const double sweep = std::max(head * 1.5 * kPi - tail * 1.5 * kPi, 0.001);
    stroke.strokeCap = StrokeCap::square;
    canvas.drawArc(ring, start, sweep, false, stroke);
}

class RenderProgressIndicator final : public RenderBox {
public:
    void setPaint(const IndicatorPaint& paint)
    {
        if (paint == m_paint)
            return;
        // Phase, value and colours change what is painted but not the size, so a tick of the loop
        // takes the repaint path.
        const bool resized =
            paint.circular != m_paint.circular || paint.strokeWidth != m_paint.strokeWidth;
        m_paint = paint;
        if (resized)
            markNeedsLayout();
        else
            markNeedsPaint();
    }
    void setMinHeight(double height)
    {
        if (height == m_minHeight)
            return;
        m_minHeight = height;
        markNeedsLayout();
    }
    QString typeName() const override { return QStringLiteral("RenderProgressIndicator"); }
    void paint(PaintingContext& context, Offset offset) override
    {
        Canvas& canvas = context.canvas();
        canvas.save();
        // The painters work from (0, 0) to size(), so the canvas is moved to the box's place, and
        // restored afterwards for whatever is painted next.
        canvas.translate(offset.dx, offset.dy);
        if (m_paint.circular)
            paintCircular(canvas, size(), m_paint);
        else
            paintLinear(canvas, size(), m_paint);
        canvas.restore();
    }

protected:
    // Both layout paths share one computation, so the measured size and the real one cannot drift
    // apart.
    void performLayout() override { setSize(computeDryLayout(constraints())); }
    Size computeDryLayout(const BoxConstraints& c) override
    {
        if (m_paint.circular)
            return c.constrain(Size::square(kCircularMinSize));
        // As wide as allowed, the minimum height tall.
        const double width = std::isfinite(c.maxWidth) ? c.maxWidth : c.minWidth;
        // With no finite maximum the bar falls back to the minimum width, as an infinite width
        // could not be laid out.
        return c.constrain({width, m_minHeight});
    }
    bool hitTestSelf(Offset) override { return true; }

private:
    IndicatorPaint m_paint;
    double m_minHeight = kLinearMinHeight;
};

class IndicatorBox final : public LeafRenderObjectView {
public:
    struct Props {
        IndicatorPaint paint{};
        double minHeight = kLinearMinHeight;
    };
    TK_VIEW_CLASS(IndicatorBox)
    explicit IndicatorBox(Props props)
        : LeafRenderObjectView(nullptr)
        , m_props(props)
    {}
    std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override
    {
        auto box = std::make_unique<RenderProgressIndicator>();
        // A new box is filled through the update path, so there is one place that copies
        // properties into it.
        updateRenderObject(context, *box);
        return box;
    }
    void updateRenderObject(BuildContext&, RenderObject& object) const override
    {
        auto& box = renderObjectAs<RenderProgressIndicator>(object);
        box.setMinHeight(m_props.minHeight);
        box.setPaint(m_props.paint);
    }

private:
    Props m_props;
};

// Runs the indeterminate loop while there is no value.
template <class V> class IndicatorState : public AnimatedState<V> {
protected:
    void initState() override
    {
        m_controller = std::make_shared<AnimationController>(
            *this, AnimationController::Options{.duration = period()});
        // Needs the controller made just above; it starts the loop right away if the first view
        // has no value.
        syncLoop();
    }
    void didUpdateView(const View&) override { syncLoop(); }
    void dispose() override { m_controller->stop(); }

    virtual Duration period() const = 0;
    virtual IndicatorPaint paintFor(BuildContext& context) const = 0;
    virtual double minHeight() const { return kLinearMinHeight; }

    ViewPtr build(BuildContext& context) override
    {
        if (this->view().props().value)
            return make<IndicatorBox>({.paint = paintFor(context), .minHeight = minHeight()});
        // Only the painted box follows the loop, not this state.
        const IndicatorPaint base = paintFor(context);
        const AnimationControllerPtr controller = m_controller;
        const double height = minHeight();
        // The builder runs on later ticks, after this build has returned, so it captures copies of
        // the paint and the height and a shared pointer to the controller.
        return make<AnimatedBuilder>(
            {.animation = controller,
             .builder = [base, controller, height](BuildContext&, const ViewPtr&) {
                 IndicatorPaint paint = base;
                 paint.phase = controller->value();
                 return make<IndicatorBox>({.paint = paint, .minHeight = height});
             }});
    }

private:
    void syncLoop()
    {
        // Checking isAnimating() keeps a rebuild with unchanged mode from restarting the loop,
        // which would make the bars jump.
        const bool indeterminate = !this->view().props().value;
        if (indeterminate && !m_controller->isAnimating())
            m_controller->repeat();
        else if (!indeterminate && m_controller->isAnimating())
            m_controller->stop();
    }

    AnimationControllerPtr m_controller;
};

class LinearProgressIndicatorState final : public IndicatorState<LinearProgressIndicator> {
protected:
    Duration period() const override { return kLinearPeriod; }
    double minHeight() const override
    {
        return view().props().minHeight.value_or(kLinearMinHeight);
    }
    IndicatorPaint paintFor(BuildContext& context) const override
    {
        const auto& p = view().props();
        const ColorScheme scheme = Theme::of(context).colorScheme;
        IndicatorPaint paint;
        // A set value is limited to 0..1, while an absent one stays absent and so keeps the bar
        // indeterminate.
        paint.value = p.value ? std::optional(progressValue(p.value)) : std::nullopt;
        paint.color = p.color.value_or(scheme.primary);
        paint.track = p.backgroundColor.value_or(scheme.secondaryContainer);
        paint.radius = p.borderRadius;
        paint.direction = Directionality::of(context);
        return paint;
    }
};

class CircularProgressIndicatorState final : public IndicatorState<CircularProgressIndicator> {
protected:
    Duration period() const override { return kCircularPeriod; }
    IndicatorPaint paintFor(BuildContext& context) const override
    {
        const auto& p = view().props();
        IndicatorPaint paint;
        paint.circular = true;
        paint.value = p.value ? std::optional(progressValue(p.value)) : std::nullopt;
        paint.color = p.color.value_or(Theme::of(context).colorScheme.primary);
        paint.track = p.backgroundColor;
        // A zero, negative, infinite or NaN width falls back to 4, since the painter derives the
        // ring's inset from it.
        paint.strokeWidth = std::isfinite(p.strokeWidth) && p.strokeWidth > 0 ? p.strokeWidth : 4.0;
        return paint;
    }
};

} // namespace

std::unique_ptr<StateBase> LinearProgressIndicator::createState() const
{
    return std::make_unique<LinearProgressIndicatorState>();
}

std::unique_ptr<StateBase> CircularProgressIndicator::createState() const
{
    return std::make_unique<CircularProgressIndicatorState>();
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::LinearProgressIndicator)
TK_DEFINE_VIEW_FACTORY(tk::CircularProgressIndicator)
