/*
 * Lays out panes with draggable separators, animates changes to them and stores the outcome of
 * drags. resolveSplitExtents turns panes and room into pixel extents, and both the controller's
 * drag arithmetic and the view's layout start from it. Control runs in a loop: a separator reports
 * a drag to the controller together with the room measured by the last layout, the controller
 * rewrites its panes and notifies, and SplitViewState rebuilds. It shows a drag at once and
 * animates other changes from the extents it last laid out.
 */
#include "toolkit/widgets/split_view.h"

#include "toolkit/animation/animation_controller.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/layout_builder.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/pointer_views.h"
#include "toolkit/widgets/ticker_provider.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace tk {

namespace {

// Below this many pixels an auto-hide pane without a minimum hides.
constexpr double kAutoHideExtent = 24;
// A mid grey at about a third: visible on light and dark grounds alike.
constexpr Color kSeparatorLine{0x59808080};

// NaN, infinite and negative values become 0, so one bad size cannot spoil the sums made from it.
double finiteOrZero(double v)
{
    return std::isfinite(v) && v > 0 ? v : 0;
}

// A limit that is absent or not finite gives the fallback: 0 for a minimum, infinity for a
// maximum. A fraction is taken of `available`, so 0.25 of 800 is 200, and a negative limit becomes
// 0.
double pixelsOf(const std::optional<SplitSize>& limit, double available, double fallback)
{
    if (!limit || !std::isfinite(limit->value))
        return fallback;
    return std::max(0.0, limit->pixels ? limit->value : limit->value * available);
}

double minimumOf(const SplitPane& pane, double available)
{
    return pixelsOf(pane.minimum, available, 0);
}

double maximumOf(const SplitPane& pane, double available)
{
    // The minimum wins over a smaller maximum: limits of 200 and 100 give a maximum of 200.
    // std::clamp needs this, as its result is undefined when the lower bound exceeds the upper.
    return std::max(minimumOf(pane, available),
                    pixelsOf(pane.maximum, available, std::numeric_limits<double>::infinity()));
}

double clampToLimits(const SplitPane& pane, double extent, double available)
{
    return std::clamp(extent, minimumOf(pane, available), maximumOf(pane, available));
}

// The visible panes after `index`, or the end.
std::size_t nextVisible(const std::vector<SplitPane>& panes, std::size_t index)
{
    for (std::size_t i = index + 1; i < panes.size(); ++i) {
        if (panes[i].visible)
            return i;
    }
    // The size of the list means there is no further visible pane; callers have to test for it
    // before indexing.
    return panes.size();
}

} // namespace

// The result has one entry per pane at the same index, and hidden panes stay at 0. Pixel panes are
// served first, fraction panes share the rest, and the last visible pane evens out the difference.
// With 1000 available, a pixel pane of 200 and weights 1 and 3, the extents are 200, 200 and 600.
std::vector<double> resolveSplitExtents(const std::vector<SplitPane>& panes, double available)
{
    available = finiteOrZero(available);
    std::vector<double> extents(panes.size(), 0);
    std::vector<std::size_t> shares;
    double left = available;
    std::size_t lastVisible = panes.size();
    for (std::size_t i = 0; i < panes.size(); ++i) {
        if (!panes[i].visible)
            continue;
        lastVisible = i;
        if (panes[i].size.pixels) {
            // Clamped against the whole extent, not against what is left, so several pixel panes
            // together can ask for more than there is and drive `left` below 0.
            extents[i] = clampToLimits(panes[i], finiteOrZero(panes[i].size.value), available);
            left -= extents[i];
        } else {
            shares.push_back(i);
        }
    }
    // Fraction panes share what is left by weight; a pane its limits stop is fixed there and
    // the others share again, until none is stopped.
    left = std::max(0.0, left);
    bool settled = false;
    // With 600 left, three equal weights and a maximum of 100 on the first pane, each share is 200
    // and the first is fixed at 100. The next round splits the remaining 500 into 250 and 250, and
    // nothing is stopped any more. Each round that does not settle takes at least one pane out of
    // `shares`, so the loop ends.
    while (!shares.empty() && !settled) {
        double weights = 0;
        for (std::size_t i : shares)
            weights += finiteOrZero(panes[i].size.value);
        settled = true;
        std::vector<std::size_t> free;
        double fixed = 0;
        for (std::size_t i : shares) {
            const double weight = finiteOrZero(panes[i].size.value);
            // When all weights are 0 the panes share equally, which also avoids dividing by zero.
            const double share =
                weights > 0 ? left * weight / weights : left / double(shares.size());
            const double kept = clampToLimits(panes[i], share, available);
            extents[i] = kept;
            // Exact comparison is enough here: clamping returns a share within the limits
            // unchanged.
            if (kept != share) {
                settled = false;
                fixed += kept;
            } else {
                free.push_back(i);
            }
        }
        if (!settled) {
            left = std::max(0.0, left - fixed);
            if (free.size() == shares.size())
                break;
            shares = std::move(free);
        }
    }
    // Room no limit lets anyone take, or limits that do not fit, end at the last pane.
    if (lastVisible < panes.size()) {
        double used = 0;
        for (double e : extents)
            used += e;
        // Works in both directions and may take this pane past its own limits. Pixel panes of 100
        // and 200 in 500 end as 100 and 400; panes of 400 and 300 in 500 end as 400 and 100. If
        // the other panes alone exceed the room, this one stops at 0.
        extents[lastVisible] = std::max(0.0, extents[lastVisible] + available - used);
    }
    return extents;
}

SplitViewController::SplitViewController(std::vector<SplitPane> panes)
    : m_panes(std::move(panes))
{}

void SplitViewController::setPanes(std::vector<SplitPane> panes)
{
    // Equal panes wake no listener and leave lastChangeWasDrag as it was.
    if (panes == m_panes)
        return;
    m_panes = std::move(panes);
    // Has to be set before notifying, because the view's listener reads it to choose between
    // animating and showing the change at once.
    m_lastChangeWasDrag = false;
    notifyListeners();
}

void SplitViewController::setVisible(const QString& id, bool visible)
{
    bool changed = false;
    // Every pane with this id is changed, and an unknown id changes nothing and notifies nobody.
    for (SplitPane& pane : m_panes) {
        if (pane.id == id && pane.visible != visible) {
            pane.visible = visible;
            changed = true;
        }
    }
    if (!changed)
        return;
    m_lastChangeWasDrag = false;
    notifyListeners();
}

void SplitViewController::dragSeparator(std::size_t before, double delta, double available)
{
    const std::size_t after = nextVisible(m_panes, before);
    if (before >= m_panes.size() || !m_panes[before].visible || after >= m_panes.size() ||
        !std::isfinite(delta) || delta == 0)
        return;
    // The drag starts from the resolved extents, not from what a running animation currently
    // shows.
    std::vector<double> extents = resolveSplitExtents(m_panes, available);
    const SplitPane& a = m_panes[before];
    const SplitPane& b = m_panes[after];
    const double wantedA = extents[before] + delta;
    const double wantedB = extents[after] - delta;
    // Tests the extent the pointer asks for, before any clamping. With a minimum of 100, a pane at
    // 120 dragged by -20 stays, while -30 asks for 90 and hides it.
    const auto hides = [&](const SplitPane& pane, double wanted) {
        const double below = pane.minimum ? minimumOf(pane, available) : kAutoHideExtent;
        return pane.autoHide && wanted < below;
    };
    // Only one pane is hidden per drag, the one before the separator if both qualify. Its size is
    // not touched, so it returns with the same pixels or weight when made visible again.
    if (hides(a, wantedA) || hides(b, wantedB)) {
        (hides(a, wantedA) ? m_panes[before] : m_panes[after]).visible = false;
        m_lastChangeWasDrag = true;
        notifyListeners();
        return;
    }
    const double pair = extents[before] + extents[after];
    // The range for the first pane also carries the limits of the second: b's maximum sets a lower
    // bound and b's minimum an upper one. For a pair of 500 with minimums of 100 and 150 and no
    // maximums, the range is 100 to 350, so a wish for 400 ends at 350 and 150.
    const double low = std::max(minimumOf(a, available), pair - maximumOf(b, available));
    const double high = std::min(maximumOf(a, available), pair - minimumOf(b, available));
    // If the limits cannot both hold, low lies above high: a pair of 200 with two minimums of 150
    // gives 150 and 50. Ordering the bounds keeps the clamp defined.
    const double newA = std::clamp(wantedA, std::min(low, high), std::max(low, high));
    if (newA == extents[before])
        return;
    extents[before] = newA;
    // The sum of the pair stays the same, so a drag leaves the other panes where they are.
    extents[after] = pair - newA;
    // Written back in each pane's own kind, so a resize of the whole keeps the drag's result.
    double fractionExtent = 0;
    for (std::size_t i = 0; i < m_panes.size(); ++i) {
        if (m_panes[i].visible && !m_panes[i].size.pixels)
            fractionExtent += extents[i];
    }
    // All visible panes are rewritten, not just the two dragged, because new weights must share
    // one scale: fraction panes at 300 and 500 become 0.375 and 0.625. Hidden panes keep their old
    // weight, and if the fraction panes have no extent at all their weights stay too.
    for (std::size_t i = 0; i < m_panes.size(); ++i) {
        SplitPane& pane = m_panes[i];
        if (!pane.visible)
            continue;
        if (pane.size.pixels)
            pane.size.value = extents[i];
        else if (fractionExtent > 0)
            pane.size.value = extents[i] / fractionExtent;
    }
    m_lastChangeWasDrag = true;
    notifyListeners();
}

namespace {

class SplitViewState final : public AnimatedState<SplitView> {
public:
    void initState() override
    {
        m_animation = std::make_shared<AnimationController>(
            *this, AnimationController::Options{.duration = view().props().animationDuration});
        m_tick = m_animation->addListener([this] { setState(); });
        listen();
    }

    void didUpdateView(const View& oldView) override
    {
        if (static_cast<const SplitView&>(oldView).props().controller != view().props().controller)
            listen();
    }

    void dispose() override
    {
        // The subscriptions call back into this state, so they are cancelled before the animation
        // they depend on is released.
        m_controllerChange.cancel();
        m_tick.cancel();
        m_animation.reset();
    }

    ViewPtr build(BuildContext&) override
    {
        // The room along the axis is known only from the constraints, so the extents are worked
        // out inside the layout builder and not in build itself.
        return make<LayoutBuilder>({.builder = [this](BuildContext&, const BoxConstraints& c) {
            const bool horizontal = view().props().axis == Axis::horizontal;
            return lineOfPanes(horizontal ? c.maxWidth : c.maxHeight);
        }});
    }

private:
    void listen()
    {
        // Cancelled even when the new controller is null, so the old one can no longer call this
        // state.
        m_controllerChange.cancel();
        if (const auto& controller = view().props().controller)
            m_controllerChange = controller->addListener([this] { controllerChanged(); });
    }

    void controllerChanged()
    {
        if (view().props().controller->lastChangeWasDrag()) {
            // With the animation stopped and no starting extents, the next layout uses the target
            // sizes directly and the panes keep up with the pointer.
            m_animation->stop();
            m_from.clear();
            setState();
            return;
        }
        // m_shown may come from the middle of an earlier animation: a pane at 150 on its way from
        // 100 to 200 starts again from 150, without a jump. Before the first layout it is empty,
        // and then nothing animates.
        m_from = m_shown;
        m_animation->forward(0);
        setState();
    }

    // m_from keeps its contents after an animation ends, so it counts only while the animation
    // runs.
    bool animating() const { return m_animation->isAnimating() && !m_from.empty(); }

    ViewPtr lineOfPanes(double extent)
    {
        const SplitView::Props& p = view().props();
        const std::vector<SplitPane> panes =
            p.controller ? p.controller->panes() : std::vector<SplitPane>{};
        // While animating, a pane on its way out still shows until it reaches nothing.
        std::vector<std::size_t> shown;
        for (std::size_t i = 0; i < panes.size(); ++i) {
            const auto from = m_from.find(panes[i].id);
            if (panes[i].visible || (animating() && from != m_from.end() && from->second > 0))
                shown.push_back(i);
        }
        // A pane on its way out still has its separator. The empty case is split off because
        // subtracting 1 from an unsigned 0 would wrap around.
        const double separators = shown.empty() ? 0 : double(shown.size() - 1);
        // Three shown panes with separators of 6 in an extent of 812 leave 800. An unbounded
        // extent counts as 0. The value is stored because the drag handlers need it between
        // layouts.
        m_available =
            std::max(0.0, (std::isfinite(extent) ? extent : 0) - separators * p.separatorThickness);
        const std::vector<double> target = resolveSplitExtents(panes, m_available);
        const double t = animating() ? p.curve->transform(m_animation->value()) : 1;
        std::map<QString, double> laidOut;
        std::vector<ViewPtr> children;
        for (std::size_t k = 0; k < shown.size(); ++k) {
            const SplitPane& pane = panes[shown[k]];
            const auto from = m_from.find(pane.id);
            const double start = from != m_from.end() ? from->second : 0;
            // A pane going from 100 to 300 is 150 wide at t = 0.25. One missing from m_from grows
            // from 0, and a hidden one shrinks because its target is 0. At the end the target is
            // taken as it is, free of rounding.
            const double size = t >= 1 ? target[shown[k]] : start + (target[shown[k]] - start) * t;
            laidOut[pane.id] = size;
            if (k > 0)
                children.push_back(separator(shown[k - 1], panes));
            children.push_back(paneBox(pane.id, size));
        }
        // Only the panes drawn this time are recorded, so one that has gone starts from 0 when it
        // comes back.
        m_shown = std::move(laidOut);
        return make<Flex>({.direction = p.axis,
                           .crossAxisAlignment = CrossAxisAlignment::stretch,
                           .clipBehavior = Clip::hardEdge,
                           .children = std::move(children)});
    }

    ViewPtr paneBox(const QString& id, double size)
    {
        const SplitView::Props& p = view().props();
        ViewPtr content = p.paneBuilder ? p.paneBuilder(id) : nullptr;
        // The clip cuts content that does not fit while the pane is narrow. A missing builder or a
        // null view gives an empty box.
        ViewPtr clipped = make<ClipRect>({.child = content ? content : SizedBox::shrink()});
        const bool horizontal = p.axis == Axis::horizontal;
        // The key comes from the id, so a pane is matched by identity and not by its place in the
        // row when a neighbour appears or goes.
        return make<SizedBox>({.key = valueKey(quorl::Value(u"pane:"_qs + id)),
                               .width = horizontal ? std::optional<double>(size) : std::nullopt,
                               .height = horizontal ? std::nullopt : std::optional<double>(size),
                               .child = std::move(clipped)});
    }

    // The handle after pane `before`: a line in the middle of a band the pointer can take.
    ViewPtr separator(std::size_t before, const std::vector<SplitPane>& panes)
    {
        const SplitView::Props& p = view().props();
        const bool horizontal = p.axis == Axis::horizontal;
        // The line runs the whole length of the band: a box with no child has no size of its own.
        constexpr double kWhole = std::numeric_limits<double>::infinity();
        ViewPtr line = make<Center>({.child = make<SizedBox>(
                                         {.width = horizontal ? 1 : kWhole,
                                          .height = horizontal ? kWhole : 1,
                                          .child = make<ColoredBox>({.color = kSeparatorLine})})});
        ViewPtr band = make<SizedBox>(
            {.width = horizontal ? std::optional<double>(p.separatorThickness) : std::nullopt,
             .height = horizontal ? std::nullopt : std::optional<double>(p.separatorThickness),
             .child = std::move(line)});
        const QString id = panes[before].id;
        // Captures the id and not the index, since the list may have changed by the time of the
        // drag. The pane is looked up in the current list, and an id no longer there is ignored.
        const auto drag = [this, id](const DragUpdateDetails& d) {
            const auto& controller = view().props().controller;
            if (!controller)
                return;
            const std::vector<SplitPane>& now = controller->panes();
            for (std::size_t i = 0; i < now.size(); ++i) {
                if (now[i].id == id) {
                    controller->dragSeparator(i, d.primaryDelta.value_or(0), m_available);
                    return;
                }
            }
        };
        // Opaque, so the whole band takes the pointer and not just the line of 1 pixel drawn in
        // it.
        GestureDetector::Props g{.child = std::move(band), .behavior = HitTestBehavior::opaque};
        if (horizontal)
            g.onHorizontalDragUpdate = drag;
        else
            g.onVerticalDragUpdate = drag;
        return make<MouseRegion>(
            {.key = valueKey(quorl::Value(u"separator:"_qs + id)),
             .cursor = horizontal ? MouseCursor::resizeColumn : MouseCursor::resizeRow,
             .child = make<GestureDetector>(std::move(g))});
    }

    std::shared_ptr<AnimationController> m_animation;
    quorl::Subscription m_tick;
    quorl::Subscription m_controllerChange;
    // Extents by pane id: as last laid out, and where the running animation started.
    std::map<QString, double> m_shown;
    std::map<QString, double> m_from;
    double m_available = 0;
};

} // namespace

std::unique_ptr<StateBase> SplitView::createState() const
{
    return std::make_unique<SplitViewState>();
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::SplitView)
