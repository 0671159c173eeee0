/*
 * Shows a scrolling list as items on a turning cylinder. The state holds one offset in unrolled
 * pixels, where item i is centred at i times the item extent, and drags, flings, steps and
 * controller calls all end in setOffset, which rebuilds and reports a changed selection. At layout
 * time the state picks the items that can show, reuses those already built, and passes them with
 * the offset to a render box that places each by a 3D transform. Timed moves run through one
 * ticker and one simulation, so starting a move replaces the last.
 */
#include "toolkit/widgets/list_wheel_scroll_view.h"

#include "toolkit/animation/curves.h"
#include "toolkit/animation/interval.h"
#include "toolkit/animation/simulation.h"
#include "toolkit/foundation/issues.h"
#include "toolkit/foundation/keys.h"
#include "toolkit/gestures/gesture_binding.h"
#include "toolkit/rendering/container_box.h"
#include "toolkit/rendering/painting_context.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/widgets/animated_switcher.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/focus_views.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/layout_builder.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/pointer_views.h"
#include "toolkit/widgets/render_object_view.h"
#include "toolkit/widgets/stack_views.h"
#include "toolkit/widgets/ticker_provider.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

namespace tk {

namespace {

// The fraction of a fling's velocity left after one second (as in scroll physics).
constexpr double kWheelFlingDrag = 0.135;
// In pixels per second. A release slower than this goes to the nearest item by spring, without
// working out how far a fling would carry.
constexpr double kWheelMinFlingVelocity = 50;
// The cap on release speed in either direction, which bounds how far one fling can travel.
constexpr double kWheelMaxFlingVelocity = 8000;
// Items shown where the height is unbounded.
constexpr int kUnboundedItemCount = 7;
// How many items a page key moves the wheel.
constexpr int kPageStep = 5;
constexpr quorl::Duration kStepDuration = quorl::Duration::fromMilliseconds(150);

// Where the wheel's geometry comes from; one value per layout.
struct WheelGeometry {
    double itemExtent = 0;
    // The cylinder's diameter divided by the viewport's height; 2 with a height of 200 gives a
    // radius of 200.
    double diameterRatio = 2;
    double perspective = 0.003;
    // Divides the angle between items, so values above 1 pack more of them onto the visible face.
    double squeeze = 1;

    // Lets configure() tell a change of shape, which needs layout, from a mere turn.
    friend bool operator==(const WheelGeometry&, const WheelGeometry&) = default;
};

// Falls back for zero, negative, infinite and NaN input, so that later divisions by the value are
// well defined.
double sanitizedPositive(double value, double fallback)
{
    return std::isfinite(value) && value > 0 ? value : fallback;
}

// The largest angle at which an item still shows: the cylinder's silhouette meets the
// viewport's edge (or, for a cylinder smaller than the viewport, a quarter turn).
double maxVisibleAngle(double diameterRatio)
{
    // A ratio of 2 gives asin(0.5), or 30 degrees. Below 1 the argument would pass 1 and asin
    // would return NaN, hence the separate case; at exactly 1 both branches give a quarter turn.
    return diameterRatio < 1 ? std::numbers::pi / 2 : std::asin(1 / diameterRatio);
}

// How far from the middle line (in unrolled pixels) an item's centre may lie and still show.
double visibleHalfSpan(const WheelGeometry& g, double height)
{
    // The inverse of the angle formula in transformAt, solved for a quarter turn, so the two must
    // change together. With height 200, ratio 2 and squeeze 1 it gives 100 * 90 / 30 = 300 pixels.
    return height / 2 * g.squeeze * (std::numbers::pi / 2) / maxVisibleAngle(g.diameterRatio);
}

// The wheel's own box: children are the items with indices firstIndex, firstIndex + 1, ...,
// each laid out at the item extent and drawn turned onto the cylinder by its distance from the
// scroll offset.
class RenderListWheelViewport final : public ContainerRenderBox {
public:
    // Splits updates by cost: a new shape lays the children out again, while a new offset or first
    // index just repaints, since position comes from the transform and not from layout. This keeps
    // the frames of a scroll cheap.
    void configure(const WheelGeometry& geometry, int firstIndex, double offset)
    {
        if (geometry != m_geometry) {
            m_geometry = geometry;
            markNeedsLayout();
        }
        if (firstIndex != m_firstIndex || offset != m_offset) {
            m_firstIndex = firstIndex;
            m_offset = offset;
            markNeedsPaint();
        }
    }
    QString typeName() const override { return QStringLiteral("RenderListWheelViewport"); }
    bool isRepaintBoundary() const override { return true; }

    void paint(PaintingContext& context, Offset offset) override
    {
        // Clips to the box because turned items can reach beyond its edges. Inside the clip, each
        // shown child is painted under its own transform, in index order.
        context.pushClipRect(offset, Rect::fromLTWH(0, 0, size().width, size().height),
                             Clip::hardEdge, [this](PaintingContext& inner, Offset o) {
                                 forEachShownChild([&](RenderBox& child, const Matrix4& m) {
                                     inner.pushTransform(o, m,
                                                         [&child](PaintingContext& c, Offset at) {
                                                             c.paintChild(child, at);
                                                         });
                                 });
                             });
    }

protected:
    void performLayout() override
    {
        const BoxConstraints& c = constraints();
        const double extent = m_geometry.itemExtent;
        // The height is tight at the item extent, since the angles assume evenly spaced rows. The
        // width may be anything up to the available one, and itemTransform centres narrower items.
        const BoxConstraints childConstraints{0, c.maxWidth, extent, extent};
        double widest = 0;
        for (RenderBox* child : children()) {
            child->layout(childConstraints, ParentUsesSize::Yes);
            widest = std::max(widest, child->size().width);
            // Offsets stay at zero because the transform alone places a child; an offset here
            // would shift it a second time.
            setChildOffset(*child, {});
        }
        // Fills bounded sides. An unbounded width takes the widest child and an unbounded height
        // takes seven rows, so an extent of 40 gives 280.
        setSize(
            c.constrain({std::isfinite(c.maxWidth) ? c.maxWidth : widest,
                         std::isfinite(c.maxHeight) ? c.maxHeight : extent * kUnboundedItemCount}));
    }
    // Uses the height rule of performLayout without touching the children. As no child is
    // measured, an unbounded width starts from 0 before the constraints apply.
    Size computeDryLayout(const BoxConstraints& c) override
    {
        return c.constrain({std::isfinite(c.maxWidth) ? c.maxWidth : 0,
                            std::isfinite(c.maxHeight)
                                ? c.maxHeight
                                : m_geometry.itemExtent * kUnboundedItemCount});
    }
    bool hitTestChildren(BoxHitTestResult& result, Offset position) override
    {
        bool hit = false;
        // Tests with the transforms used for painting, so hits match what is drawn. The visitor
        // cannot stop early, so the flag makes it skip the remaining children after the first hit.
        forEachShownChild([&](RenderBox& child, const Matrix4& m) {
            if (!hit)
                hit = result.addWithPaintTransform(
                    m, position,
                    [&child](BoxHitTestResult& r, Offset p) { return child.hitTest(r, p); });
        });
        return hit;
    }
    // Makes the gaps between and beside items count as part of the wheel.
    bool hitTestSelf(Offset) override { return true; }
    // Recovers the unrolled index from the child's place in the list, which works because children
    // are consecutive from m_firstIndex. A child that is not found, or is turned away, gets an
    // all-zero scale that collapses it to a point.
    void applyPaintTransform(const RenderBox& child, Matrix4& transform) const override
    {
        const auto& items = children();
        const auto found = std::find(items.begin(), items.end(), &child);
        const std::optional<Matrix4> m =
            found == items.end()
                ? std::nullopt
                : transformAt(m_firstIndex + int(found - items.begin()), child.size());
        // An item facing away has no place on the screen.
        transform.multiply(m ? *m : Matrix4::diagonal3(0, 0, 0));
    }

private:
    // Calls `fn` with each child that faces the viewer and its transform from the child's
    // box onto the viewport.
    void forEachShownChild(const std::function<void(RenderBox&, const Matrix4&)>& fn) const
    {
        // The index advances for hidden children too, because it has to stay in step with the
        // child's place in the list.
        int index = m_firstIndex;
        for (RenderBox* child : children()) {
            if (const std::optional<Matrix4> m = transformAt(index++, child->size()))
                fn(*child, *m);
        }
    }

    // Where the item with unrolled index `index` is drawn; none while it faces away.
    std::optional<Matrix4> transformAt(int index, Size child) const
    {
        const WheelGeometry& g = m_geometry;
        const double height = size().height;
        // Written as negated comparisons so that NaN is rejected along with zero and negative
        // values. Before the first layout, or with no height, nothing is drawn.
        if (!(g.itemExtent > 0) || !(height > 0))
            return std::nullopt;
        // Positive below the middle line. Index 3 with extent 40 and offset 80 lies 40 pixels
        // below it; with height 200, ratio 2 and squeeze 1 the angle is 40 / 100 * 30 = 12
        // degrees.
        const double fromMiddle = index * g.itemExtent - m_offset;
        const double angle =
            fromMiddle / (height / 2) * maxVisibleAngle(g.diameterRatio) / g.squeeze;
        // From a quarter turn on, the item is edge-on or on the far side of the cylinder.
        if (std::abs(angle) >= std::numbers::pi / 2)
            return std::nullopt;
        return itemTransform(angle, g.diameterRatio * height / 2, size().width, height, child);
    }

    Matrix4 itemTransform(double angle, double radius, double width, double height,
                          Size child) const
    {
        // From the back: centre the item on the origin, put it on the cylinder's face, turn
        // the cylinder, look at it in perspective, and move the middle to the viewport's.
        Matrix4 perspective = Matrix4::identity();
        // Makes the divisor w = 1 - perspective * z, so points further back shrink. At angle 0 the
        // two moves along z cancel and the selected item keeps its true size. With radius 200 and
        // perspective 0.003, an item at 60 degrees lies at z = -100 and is divided by 1.3.
        perspective.setEntry(3, 2, -m_geometry.perspective);
        return Matrix4::translation(width / 2, height / 2) * perspective *
               Matrix4::translation(0, 0, -radius) * Matrix4::rotationX(-angle) *
               Matrix4::translation(0, 0, radius) *
               Matrix4::translation(-child.width / 2, -child.height / 2);
    }

    WheelGeometry m_geometry;
    int m_firstIndex = 0;
    double m_offset = 0;
};

class ListWheelViewport final : public MultiChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        WheelGeometry geometry{};
        // The unrolled index of children[0]; the others follow it without gaps. A mismatch would
        // draw the items on the wrong rows.
        int firstIndex = 0;
        double offset = 0;
        std::vector<ViewPtr> children{};
    };
    TK_MULTI_CHILD_VIEW(ListWheelViewport)
};

TK_DEFINE_VIEW_FACTORY(ListWheelViewport)

std::unique_ptr<RenderObject> ListWheelViewport::createRenderObject(BuildContext& context) const
{
    return createConfigured<RenderListWheelViewport>(*this, context);
}

void ListWheelViewport::updateRenderObject(BuildContext&, RenderObject& renderObject) const
{
    renderObjectAs<RenderListWheelViewport>(renderObject)
        .configure(m_props.geometry, m_props.firstIndex, m_props.offset);
}

// Moves from one offset to another along a curve over a duration.
class CurvedMoveSimulation final : public Simulation {
public:
    // The curve must not be null, as x() uses it unchecked. The duration is raised to at least a
    // microsecond so that x() does not divide by zero.
    CurvedMoveSimulation(double from, double to, double seconds, CurvePtr curve)
        : m_from(from)
        , m_to(to)
        , m_seconds(std::max(seconds, 1e-6))
        , m_curve(std::move(curve))
    {}
    double x(double t) const override
    {
        // Holds progress within 0 to 1, so the position stays at the end value for times past the
        // duration.
        const double f = std::min(1.0, std::max(0.0, t / m_seconds));
        return m_from + (m_to - m_from) * m_curve->transform(f);
    }
    // Estimates the speed from two nearby positions, since a curve offers no derivative here.
    double dx(double t) const override
    {
        constexpr double h = 1e-4;
        return (x(t + h) - x(t)) / h;
    }
    bool isDone(double t) const override { return t >= m_seconds; }

private:
    double m_from, m_to, m_seconds;
    CurvePtr m_curve;
};

// The C++ remainder keeps the sign of the value, so -1 % 5 is -1; adding the count and reducing
// again gives 4. The count must be above 0, which callers check first.
int positiveModulo(int value, int count)
{
    return ((value % count) + count) % count;
}

} // namespace

class ListWheelScrollViewState final : public TickerProviderState {
public:
    void initState() override
    {
        m_ticker = createTicker([this](quorl::Duration elapsed) { tick(elapsed); });
        // Attaching comes first, so the controller answers from this state from now on. Its
        // initial item is read here alone; a controller swapped in later keeps the wheel where it
        // stands.
        attach(wheel().controller.get());
        const int initial = wheel().controller ? wheel().controller->initialItem() : 0;
        m_offset = clampOffset(initial * extent());
        // Records the starting selection as already reported, so onSelectedItemChanged stays quiet
        // until the selection really moves.
        m_reported = selectedItem();
    }
    void didUpdateView(const View& oldView) override
    {
        const auto& old = static_cast<const ListWheelScrollView&>(oldView).props();
        if (old.controller != wheel().controller) {
            detach(old.controller.get());
            attach(wheel().controller.get());
        }
        // The new view may bring other children or another builder, so items built for the old one
        // cannot be reused.
        m_items.clear();
        // A list that shrank below the offset settles on its last item.
        const double clamped = clampOffset(m_offset);
        if (clamped != m_offset && !m_ticker->isActive())
            setOffset(clamped);
        reportIssues();
    }
    void dispose() override
    {
        // Ends the running move before the controller is released. Detaching clears the
        // controller's pointer to this state, so a controller that lives on does not reach a
        // destroyed object.
        stop();
        detach(wheel().controller.get());
    }

    ViewPtr build(BuildContext&) override
    {
        reportIssues();
        const ListWheelScrollView::Props& p = wheel();
        if (!validExtent())
            return make<SizedBox>({});
        // Which items are needed depends on the height, which is known at layout time, so they are
        // built inside a LayoutBuilder.
        ViewPtr viewport = make<LayoutBuilder>(
            {.builder = [this](BuildContext& context, const BoxConstraints& constraints) {
                return buildViewport(context, constraints);
            }});
        // The band goes under the items, so a translucent band does not dim the selected one.
        std::vector<ViewPtr> layers;
        if (p.selectionOverlay) {
            // The band spans the full width at one row's height in the middle. IgnorePointer lets
            // taps and drags on it go to the wheel.
            layers.push_back(make<IgnorePointer>(
                {.child = make<Center>({.child = make<SizedBox>({.width = kInfinity,
                                                                 .height = extent(),
                                                                 .child = p.selectionOverlay})})}));
        }
        layers.push_back(viewport);
        PointerCallbacks callbacks;
        callbacks.onPointerSignal = [this](const PointerEvent& event) { handleSignal(event); };
        GestureDetector::Props gestures{
            .child = make<Stack>({.fit = StackFit::expand, .children = std::move(layers)}),
            .behavior = HitTestBehavior::opaque};
        // Touching and dragging a moving wheel catches it where it is.
        gestures.onVerticalDragStart = [this](const DragStartDetails&) { stop(); };
        // A finger moving down brings earlier items into view, so the offset falls as the drag
        // delta grows. The release velocity below is negated for the same reason.
        gestures.onVerticalDragUpdate = [this](const DragUpdateDetails& d) {
            setOffset(dragOffset(m_offset - d.primaryDelta.value_or(d.delta.dy)));
        };
        gestures.onVerticalDragEnd = [this](const DragEndDetails& d) {
            settle(-d.primaryVelocity.value_or(d.velocity.dy));
        };
        // A cancelled drag may leave the wheel between items, and a settle without velocity brings
        // it to the nearest one.
        gestures.onVerticalDragCancel = [this] { settle(0); };
        gestures.onTapUp = [this](const TapUpDetails& d) { tapAt(d.localPosition); };
        return make<Focus>(
            {.child = make<Listener>({.callbacks = std::move(callbacks),
                                      .behavior = HitTestBehavior::opaque,
                                      .child = make<GestureDetector>(std::move(gestures))}),
             .focusNode = p.focusNode,
             .autofocus = p.autofocus,
             .onKeyEvent = [this](FocusNode&, const KeyEvent& event) { return handleKey(event); },
             .debugLabel = u"ListWheelScrollView"_qs});
    }

    // Controller operations
    int selectedItem() const
    {
        const int count = itemCount();
        if (count == 0 || !validExtent())
            return 0;
        const int nearest = int(std::lround(m_offset / extent()));
        // The nearest row can lie outside the list. On a looping wheel of 5 items, row -1 means
        // item 4; otherwise an overpulled list reports its first or last item.
        return wheel().looping ? positiveModulo(nearest, count) : std::clamp(nearest, 0, count - 1);
    }
    void jumpToItem(int item)
    {
        // Stops the running move first, or its next tick would overwrite the jump. The settled
        // callback runs even when the wheel was already on the item.
        stop();
        setOffset(clampOffset(virtualIndexOf(item) * extent()));
        settled();
    }
    void animateToItem(int item, quorl::Duration duration, CurvePtr curve)
    {
        const double target = clampOffset(virtualIndexOf(item) * extent());
        if (duration.microseconds <= 0) {
            jumpToItem(item);
            return;
        }
        // A null curve becomes easeOut, which keeps the simulation's requirement of a valid curve.
        // The settled callback comes later, from tick(), when the move is done.
        run(std::make_unique<CurvedMoveSimulation>(m_offset, target, duration.microseconds / 1e6,
                                                   curve ? curve : curveRef(Curves::easeOut)));
    }

private:
    const ListWheelScrollView::Props& wheel() const
    {
        return static_cast<const ListWheelScrollView&>(viewBase()).props();
    }
    int itemCount() const
    {
        return static_cast<const ListWheelScrollView&>(viewBase()).itemCount();
    }
    bool validExtent() const { return std::isfinite(wheel().itemExtent) && wheel().itemExtent > 0; }
    // Returns 1 for an unusable extent, so code that divides by it outside build() stays well
    // defined.
    double extent() const { return validExtent() ? wheel().itemExtent : 1; }

    void attach(FixedExtentScrollController* controller)
    {
        if (controller)
            controller->m_wheel = this;
    }
    // Clears the pointer just when it still refers to this state. If another wheel has since taken
    // over the controller, that link is kept.
    void detach(FixedExtentScrollController* controller)
    {
        if (controller && controller->m_wheel == this)
            controller->m_wheel = nullptr;
    }

    // Reports once for each spell of a bad extent, not on each rebuild. The flag drops when the
    // extent becomes valid, so a later relapse is reported again.
    void reportIssues()
    {
        const bool bad = !validExtent();
        if (bad && !m_reportedExtent)
            reportIssue(IssueKind::Layout,
                        u"A list wheel's item extent must be above 0: it shows nothing"_qs);
        m_reportedExtent = bad;
    }

    // The offset range; a looping wheel has none.
    double minOffset() const { return 0; }
    // The offset that centres the last item: 5 items of 40 give 160. An empty list and a single
    // item both give 0.
    double maxOffset() const { return std::max(0, itemCount() - 1) * extent(); }
    double clampOffset(double offset) const
    {
        if (wheel().looping && itemCount() > 0)
            return offset;
        return std::clamp(offset, minOffset(), maxOffset());
    }
    // A drag may pull a little past the ends of a list that does not loop, with resistance.
    double dragOffset(double wanted) const
    {
        if (wheel().looping)
            return wanted;
        // The pull is limited to half an item. With extent 40, a wanted offset of -40 becomes -40
        // * tanh(1) / 2, about -15.
        const double limit = extent();
        if (wanted < minOffset())
            return minOffset() - limit * std::tanh((minOffset() - wanted) / limit) / 2;
        if (wanted > maxOffset())
            return maxOffset() + limit * std::tanh((wanted - maxOffset()) / limit) / 2;
        return wanted;
    }

    // The unrolled index (any integer on a looping wheel) of `item` nearest the offset.
    int virtualIndexOf(int item) const
    {
        const int count = itemCount();
        if (count == 0)
            return 0;
        if (!wheel().looping)
            return std::clamp(item, 0, count - 1);
        const int nearest = int(std::lround(m_offset / extent()));
        // Takes the shorter way round. With 10 items and row 21 nearest, which shows item 1,
        // asking for item 9 gives a delta of 8; that is over half the count, so it becomes -2 and
        // the result is row 19.
        int delta =
            positiveModulo(positiveModulo(item, count) - positiveModulo(nearest, count), count);
        if (delta > count / 2)
            delta -= count;
        return nearest + delta;
    }

    void setOffset(double offset)
    {
        // Skips the rebuild when nothing changes and keeps a NaN or infinite offset from ever
        // being stored.
        if (!std::isfinite(offset) || offset == m_offset)
            return;
        setState([&] { m_offset = offset; });
        const int selected = selectedItem();
        if (selected != m_reported) {
            // Stored before the callback runs, so a callback that moves the wheel is compared with
            // the new selection and does not cause the same report again.
            m_reported = selected;
            if (const auto& changed = wheel().onSelectedItemChanged)
                guarded(u"a list wheel's onSelectedItemChanged"_qs, [&] { changed(selected); });
        }
    }

    void settled()
    {
        if (const auto& atRest = wheel().onSettled)
            guarded(u"a list wheel's onSettled"_qs, [&] { atRest(selectedItem()); });
    }

    // After a release: a fling runs on with friction and stops on the item nearest where it
    // would have stopped; a slow release springs to the nearest item.
    void settle(double velocity)
    {
        if (itemCount() == 0)
            return;
        velocity = std::clamp(std::isfinite(velocity) ? velocity : 0.0, -kWheelMaxFlingVelocity,
                              kWheelMaxFlingVelocity);
        // Worked example with extent 40, offset 0 and velocity 1000: friction alone would stop
        // near 499, which rounds to row 12, so the target is 480.
        double target = m_offset;
        if (std::abs(velocity) >= kWheelMinFlingVelocity)
            target = FrictionSimulation(kWheelFlingDrag, m_offset, velocity).finalX();
        target = clampOffset(std::round(target / extent()) * extent());
        // Already on the item, so there is nothing to animate, but listeners are still told that
        // the wheel rests.
        if (std::abs(target - m_offset) < 1e-6) {
            setOffset(target);
            settled();
            return;
        }
        // Friction is not used from an overpulled position; the spring brings the wheel back
        // instead.
        const bool insideRange = m_offset >= minOffset() && m_offset <= maxOffset();
        if (std::abs(velocity) >= kWheelMinFlingVelocity && (wheel().looping || insideRange)) {
            // The friction that ends exactly on the target.
            const double through = (m_offset - target) * std::log(kWheelFlingDrag);
            // Rounding can put the target behind the release. With extent 100, offset 10 and
            // velocity 60 the fling would end near 40, which rounds to 0; friction cannot turn
            // round, so the spring takes over.
            if (through * velocity > 0) {
                run(std::make_unique<FrictionSimulation>(
                        kWheelFlingDrag, m_offset, through,
                        Tolerance{.distance = 0.01, .time = 1e-3, .velocity = 2}),
                    target);
                return;
            }
        }
        // Starts from the release velocity, so the motion carries on without a sudden change of
        // speed.
        run(std::make_unique<SpringSimulation>(SpringDescription::withDampingRatio(0.5, 100, 1.1),
                                               m_offset, target, velocity,
                                               Tolerance{.distance = 0.01, .velocity = 1}),
            target);
    }

    void run(std::unique_ptr<Simulation> simulation, std::optional<double> restOn = {})
    {
        // Restarting the ticker makes elapsed time count from zero for the new simulation, which
        // tick() passes on as the simulation's own time.
        m_ticker->stop();
        m_simulation = std::move(simulation);
        m_restOn = restOn;
        m_ticker->start();
    }
    void stop()
    {
        m_ticker->stop();
        m_simulation.reset();
        m_restOn.reset();
    }
    void tick(quorl::Duration elapsed)
    {
        if (!m_simulation)
            return;
        const double t = elapsed.microseconds / 1e6;
        if (m_simulation->isDone(t)) {
            // Read before stop(), which clears both the simulation and the rest offset. The exact
            // rest offset is preferred because a simulation counts as done within a tolerance and
            // may end slightly off the item.
            const double end = m_restOn.value_or(m_simulation->x(t));
            stop();
            // The offset is set before the callback, so onSettled receives the item the wheel
            // finally rests on.
            setOffset(end);
            settled();
            return;
        }
        setOffset(m_simulation->x(t));
    }

    void step(int items)
    {
        const int count = itemCount();
        if (count == 0)
            return;
        // From where a running step is headed, so quick presses add up.
        const double from = m_restOn.value_or(m_offset);
        // With extent 40 and a step under way to 80, another step down starts from row 2 and heads
        // for 120, even if the wheel has only reached 55.
        const int current = int(std::lround(from / extent()));
        const double target = clampOffset((current + items) * extent());
        // At rest at the end of the list there is nowhere to go, so no move starts and onSettled
        // is not called.
        if (target == from && !m_ticker->isActive())
            return;
        run(std::make_unique<CurvedMoveSimulation>(
                m_offset, target, kStepDuration.microseconds / 1e6, curveRef(Curves::easeOut)),
            target);
    }

    void tapAt(Offset local)
    {
        const RenderBox* box = dynamic_cast<const RenderBox*>(context().findRenderObject());
        if (!box || !box->hasSize())
            return;
        // Rows above or below the middle band turn the wheel that way by one.
        const double fromMiddle = local.dy - box->size().height / 2;
        // A tap within half a row of the middle does nothing. With height 200 and extent 40, a tap
        // at 150 is 50 below the middle and turns the wheel by one, however many rows away it
        // landed.
        if (std::abs(fromMiddle) > extent() / 2)
            step(fromMiddle > 0 ? 1 : -1);
    }

    void handleSignal(const PointerEvent& event)
    {
        if (event.kind != PointerEventKind::scroll || itemCount() == 0)
            return;
        const double dy = event.scrollDelta.dy;
        if (dy == 0 || !std::isfinite(dy))
            return;
        // Just the direction of the scroll counts; one event moves one item whatever its size.
        const int direction = dy > 0 ? 1 : -1;
        // Hands the step to the signal resolver instead of acting at once. The handler may run
        // after this state has gone, so it captures an anchor and steps only while that is still
        // mounted.
        context().binding().gestures().signalResolver().registerHandler(
            event, [this, direction, anchor = anchor()](const PointerEvent&) {
                if (anchor.mounted())
                    step(direction);
            });
    }

    KeyEventResult handleKey(const KeyEvent& event)
    {
        // Acts on presses and on other kinds that are not releases, so one keystroke does not step
        // twice.
        if (event.kind == KeyEventKind::up || itemCount() == 0)
            return KeyEventResult::ignored;
        const std::uint64_t key = event.logical;
        if (key == LogicalKeyboardKey::arrowDown)
            step(1);
        else if (key == LogicalKeyboardKey::arrowUp)
            step(-1);
        else if (key == LogicalKeyboardKey::pageDown)
            step(kPageStep);
        else if (key == LogicalKeyboardKey::pageUp)
            step(-kPageStep);
        else if (key == LogicalKeyboardKey::home && !wheel().looping)
            step(-selectedItem());
        else if (key == LogicalKeyboardKey::end && !wheel().looping)
            step(itemCount() - 1 - selectedItem());
        else
            return KeyEventResult::ignored;
        return KeyEventResult::handled;
    }

    // The items that can show at the current offset, built now; the rest are not built.
    ViewPtr buildViewport(BuildContext& context, const BoxConstraints& constraints)
    {
        const ListWheelScrollView::Props& p = wheel();
        // Replaces unusable values before they reach the geometry and limits the perspective to
        // between 0 and 0.01. The fallbacks match the defaults in WheelGeometry.
        const WheelGeometry geometry{
            extent(), sanitizedPositive(p.diameterRatio, 2.0),
            std::clamp(std::isfinite(p.perspective) ? p.perspective : 0.003, 0.0, 0.01),
            sanitizedPositive(p.squeeze, 1.0)};
        // Has to agree with the height performLayout picks when unbounded, or the wrong number of
        // items would be built.
        const double height = std::isfinite(constraints.maxHeight) ? constraints.maxHeight
                                                                   : extent() * kUnboundedItemCount;
        const int count = itemCount();
        std::vector<ViewPtr> children;
        int first = 0;
        if (count > 0) {
            // Adds one row of margin on both sides. With height 200, extent 40, ratio 2, squeeze 1
            // and offset 400 the span is 340, giving rows 1 to 19; a list of 12 items cuts that to
            // 1 to 11.
            const double span = visibleHalfSpan(geometry, height) + extent();
            first = int(std::floor((m_offset - span) / extent()));
            int last = int(std::ceil((m_offset + span) / extent()));
            if (!p.looping) {
                first = std::max(first, 0);
                last = std::min(last, count - 1);
            }
            // Collects the items for the new window, reusing those built before. Replacing m_items
            // with it afterwards drops the ones that left the window, so the cache stays as small
            // as the view.
            std::map<int, ViewPtr> kept;
            for (int index = first; index <= last; ++index) {
                auto found = m_items.find(index);
                ViewPtr item = found != m_items.end() ? found->second : nullptr;
                if (!item) {
                    const int real = p.looping ? positiveModulo(index, count) : index;
                    ViewPtr built = p.itemBuilder ? guardedBuild(context, real) : p.children[real];
                    // Keyed by unrolled index, so an item that appears twice on a short looping
                    // wheel gets two distinct keys. A null result becomes an empty box, because a
                    // missing child would shift the rows after it.
                    item = make<KeyedSubtree>({.key = valueKey(quorl::Value(std::int64_t(index))),
                                               .child = built ? built : make<SizedBox>({})});
                }
                kept.emplace(index, item);
                children.push_back(item);
            }
            m_items = std::move(kept);
        }
        return make<ListWheelViewport>({.geometry = geometry,
                                        .firstIndex = first,
                                        .offset = m_offset,
                                        .children = std::move(children)});
    }
    // Leaves the result null if the builder delivers nothing; buildViewport then puts an empty box
    // in that row.
    ViewPtr guardedBuild(BuildContext& context, int index) const
    {
        ViewPtr built;
        guarded(u"a list wheel's itemBuilder"_qs,
                [&] { built = wheel().itemBuilder(context, index); });
        return built;
    }

    std::unique_ptr<Ticker> m_ticker;
    // Set while a timed move runs; stop() clears it, and tick() does nothing without it.
    std::unique_ptr<Simulation> m_simulation;
    // The exact offset the current move should end on. tick() lands on it and step() counts from
    // it.
    std::optional<double> m_restOn;
    double m_offset = 0;
    // The selection last passed to onSelectedItemChanged, or the starting one.
    int m_reported = 0;
    bool m_reportedExtent = false;
    // The built items by unrolled index, kept while they show so a frame that only turns the
    // wheel builds no item again.
    std::map<int, ViewPtr> m_items;
};

// Answers from the wheel while attached and from the stored item otherwise.
int FixedExtentScrollController::selectedItem() const
{
    return m_wheel ? m_wheel->selectedItem() : m_initialItem;
}

void FixedExtentScrollController::jumpToItem(int item)
{
    if (m_wheel)
        m_wheel->jumpToItem(item);
    else
        m_initialItem = item;
}

// Without a wheel there is nothing to animate, so the duration and curve are dropped and the item
// is stored as the starting one.
void FixedExtentScrollController::animateToItem(int item, quorl::Duration duration, CurvePtr curve)
{
    if (m_wheel)
        m_wheel->animateToItem(item, duration, std::move(curve));
    else
        m_initialItem = item;
}

std::unique_ptr<StateBase> ListWheelScrollView::createState() const
{
    return std::make_unique<ListWheelScrollViewState>();
}

// The render class is local to this source file, so other code needs this function to recognise
// it.
bool isListWheelViewport(const RenderObject& object)
{
    return dynamic_cast<const RenderListWheelViewport*>(&object) != nullptr;
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::ListWheelScrollView)
