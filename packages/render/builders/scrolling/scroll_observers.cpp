/*
 * Reports scroll facts into output variables through two stateful views. InView measures which
 * share of its child lies inside the nearest scroll view or the window; ScrollData publishes the
 * offset and progress of a scroll position. Both states attach after the first frame and again
 * when their dependencies change, and follow one position at a time through PositionWatch, which
 * they stop in dispose(). Results go out through quorlWriteFrameSafe(), and measurements that
 * cannot be made yet leave the outputs as they were.
 */
#include "render/builders/scrolling/scroll_observers.h"

#include "render/builders/builder_reads.h"
#include "render/builders/element_outputs.h"
#include "render/quorl_params.h"

#include "async/subscription.h"

#include "toolkit/rendering/render_box.h"
#include "toolkit/rendering/render_view.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/media_query.h"
#include "toolkit/widgets/scroll_controller.h"
#include "toolkit/widgets/scroll_position.h"
#include "toolkit/widgets/scrollable.h"

#include <algorithm>

namespace quorl {

using namespace builderReads;

namespace {

using Output = std::shared_ptr<QuorlSubscribeVariable>;

// What both observers do with a scroll position: watch one at a time.
class PositionWatch {
public:
    tk::ScrollPosition* watched() const { return m_position; }
    // Watches `position` (none: nothing); true when it differs from the one watched before.
    bool watch(tk::ScrollPosition* position, std::function<void()> onChange)
    {
        // The same position keeps its existing listener and the new callback is dropped, so
        // attaching repeatedly does not pile up listeners.
        if (position == m_position)
            return false;
        // Assigning replaces the former subscription; for a null position that is an empty one, so
        // nothing is watched.
        m_subscription = position ? position->addListener(std::move(onChange)) : Subscription();
        m_position = position;
        return true;
    }
    void stop()
    {
        m_subscription = Subscription();
        m_position = nullptr;
    }

private:
    tk::ScrollPosition* m_position = nullptr;
    Subscription m_subscription;
};

// ---- InView

class QuorlInViewWidget final : public tk::StatefulView {
public:
    // `once` keeps the outputs from falling back after the child has been seen; `threshold` is the
    // share of its area, from 0 to 1, that must be exceeded.
    struct Props {
        tk::KeyPtr key{};
        tk::ViewPtr child{};
        Output visible{};
        Output amount{};
        bool once = false;
        double threshold = 0.01;
    };
    TK_VIEW_CLASS(QuorlInViewWidget)
    explicit QuorlInViewWidget(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

double areaOf(const tk::Rect& rect)
{
    return rect.width() * rect.height();
}

class InViewState final : public tk::State<QuorlInViewWidget> {
public:
    void initState() override
    {
        // The child has no size before its first layout, so the first measurement waits for the
        // end of the frame.
        postFrame([this] { attach(); });
    }
    void didChangeDependencies() override
    {
        // A new window size measures again.
        (void)tk::MediaQuery::maybeOf(context(), tk::MediaQueryAspect::size);
        attach();
    }
    void dispose() override { m_watch.stop(); }
    tk::ViewPtr build(tk::BuildContext&) override { return view().props().child; }

private:
    void attach()
    {
        // The call may come from a callback after the frame, when the view may already be gone.
        if (!mounted())
            return;
        // The position is looked up anew each time, so a child that has moved to another scroll
        // view follows that one. Without a scroll view nothing is watched, but the child is still
        // measured against the window.
        m_watch.watch(tk::Scrollable::positionOf(context()), [this] { measureAfterLayout(); });
        measure();
    }

    // A scroll moves the child only at the next layout, so the box is measured after the frame
    // (once, however often the position moved in it).
    void measureAfterLayout()
    {
        // Three scroll notifications in one frame lead to a single measurement.
        if (m_measurePending)
            return;
        m_measurePending = true;
        postFrame([this] {
            // Cleared before measuring, so a scroll that arrives from then on can schedule another
            // measurement.
            m_measurePending = false;
            measure();
        });
    }

    void measure()
    {
        if (!mounted())
            return;
        auto* box = dynamic_cast<tk::RenderBox*>(context().findRenderObject());
        // An empty or unlaid box is not reported as invisible; the outputs keep their last values.
        // This also keeps the divisions below from dividing by zero.
        if (!box || !box->hasSize() || box->size().width <= 0 || box->size().height <= 0)
            return;
        // Child and viewport are both brought into root coordinates, which makes them comparable.
        const tk::Rect rect =
            box->transformToRoot().transformRect(tk::Rect::fromOffsetAndSize({}, box->size()));
        const std::optional<tk::Rect> viewport = viewportRect();
        if (!viewport || areaOf(rect) <= 0)
            return;
        const tk::Rect seen = rect.intersect(*viewport);
        // Both sides are tested before the area is taken, since two negative sides would multiply
        // to a positive one. A 200x100 child with 50 of its height in view gives 10000 / 20000 =
        // 0.5.
        const double amount = seen.width() > 0 && seen.height() > 0
                                  ? std::clamp(areaOf(seen) / areaOf(rect), 0.0, 1.0)
                                  : 0.0;
        // The second number is 90 percent of the largest share that can be seen at once. For a
        // 400x2400 child in a 400x600 viewport that share is 0.25 and the cap 0.225.
        publish(amount, areaOf(*viewport) / areaOf(rect) * 0.9);
    }

    // The enclosing scroll view's box once laid out, else the window.
    std::optional<tk::Rect> viewportRect() const
    {
        if (auto* scrollable = context().findAncestorState<tk::ScrollableState>()) {
            auto* box = dynamic_cast<tk::RenderBox*>(scrollable->context().findRenderObject());
            if (box && box->hasSize()) {
                return box->transformToRoot().transformRect(
                    tk::Rect::fromOffsetAndSize({}, box->size()));
            }
        }
        const tk::ViewConfiguration& window = tk::Binding::current().viewConfiguration();
        if (window.logicalSize.width <= 0 || window.logicalSize.height <= 0)
            return std::nullopt;
        return tk::Rect::fromOffsetAndSize({}, window.logicalSize);
    }

    void publish(double amount, double cap)
    {
        const auto& props = view().props();
        // The cap lets a child larger than the viewport count as visible: with threshold 0.5 and
        // cap 0.225, a share of 0.25 is enough. The comparison is strict, so a share of 0 is not
        // visible even at threshold 0.
        const bool visible = amount > std::min(props.threshold, cap);
        // After the first sighting an invisible result writes neither output, so `amount` keeps
        // its last visible value. Visible results still update it.
        if (props.once && m_latched && !visible)
            return;
        if (visible)
            m_latched = true;
        quorlWriteFrameSafe(props.visible, Value(visible), anchor());
        quorlWriteFrameSafe(props.amount, Value(amount), anchor());
    }

    bool m_latched = false;
    bool m_measurePending = false;
    PositionWatch m_watch;
};

std::unique_ptr<tk::StateBase> QuorlInViewWidget::createState() const
{
    return std::make_unique<InViewState>();
}

// ---- ScrollData

class QuorlScrollDataWidget final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        tk::ViewPtr child{};
        Output progress{};
        Output offset{};
    };
    TK_VIEW_CLASS(QuorlScrollDataWidget)
    explicit QuorlScrollDataWidget(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

class ScrollDataState final : public tk::State<QuorlScrollDataWidget> {
public:
    void initState() override
    {
        // Waiting for the end of the frame gives a scroll view below time to attach to the
        // controller that build() provides.
        postFrame([this] { attach(); });
    }
    void didChangeDependencies() override { attach(); }
    void dispose() override { m_watch.stop(); }
    tk::ViewPtr build(tk::BuildContext&) override
    {
        // Offers the state's own controller to the child, so a scroll view inside that takes the
        // primary controller can be observed from here.
        return tk::make<tk::PrimaryScrollController>(
            {.controller = &m_controller, .child = view().props().child});
    }

private:
    void attach()
    {
        if (!mounted())
            return;
        tk::ScrollPosition* position = tk::Scrollable::positionOf(context());
        // An enclosing scroll view takes precedence; only without one is the position attached to
        // the state's own controller used.
        if (!position)
            position = m_controller.position();
        // The watched view publishes at once when it is new, and also while nothing has been
        // published yet (a position without dimensions at the first attachment), so that the
        // outputs do not wait for the first scroll.
        if (m_watch.watch(position, [this] { publish(); }) || !m_published)
            publish();
    }

    void publish()
    {
        tk::ScrollPosition* position = m_watch.watched();
        // Without extents or an offset there is nothing to compute; m_published then stays false,
        // and the next attach() tries again.
        if (!mounted() || !position || !position->hasPixels() || !position->hasContentDimensions())
            return;
        const double range = position->maxScrollExtent() - position->minScrollExtent();
        // With extents from -100 to 300 and an offset of 0, progress is 100 / 400 = 0.25. Content
        // that cannot scroll has a range of 0 and reports 0 instead of dividing by it.
        const double progress =
            range > 0
                ? std::clamp((position->pixels() - position->minScrollExtent()) / range, 0.0, 1.0)
                : 0.0;
        quorlWriteFrameSafe(view().props().progress, Value(progress), anchor());
        // The offset goes out unclamped: overscrolled to -30 from a minimum of 0, it reads -30
        // while progress stays 0.
        quorlWriteFrameSafe(view().props().offset, Value(position->pixels()), anchor());
        m_published = true;
    }

    // Declared before the watch, so that the watch lets go of the position first.
    tk::ScrollController m_controller;
    PositionWatch m_watch;
    bool m_published = false;
};

std::unique_ptr<tk::StateBase> QuorlScrollDataWidget::createState() const
{
    return std::make_unique<ScrollDataState>();
}

} // namespace

tk::ViewPtr QuorlInViewBuilder::build(const QuorlParamsRef& params, const tk::ViewPtr& child) const
{
    return tk::make<QuorlInViewWidget>(
        {.key = params->getWidgetKey(),
         .child = childOrEmptyBox(child),
         .visible = quorlRequiredOutputVariable(*params, u"visible"_qs),
         .amount = quorlRequiredOutputVariable(*params, u"amount"_qs),
         .once = params->getValue<bool>(Value(u"once"_qs), false),
         .threshold = params->getValue<double>(Value(u"threshold"_qs), 0.01)});
}

tk::ViewPtr QuorlScrollDataBuilder::build(const QuorlParamsRef& params,
                                          const tk::ViewPtr& child) const
{
    return tk::make<QuorlScrollDataWidget>(
        {.key = params->getWidgetKey(),
         .child = childOrEmptyBox(child),
         .progress = quorlRequiredOutputVariable(*params, u"progress"_qs),
         .offset = quorlRequiredOutputVariable(*params, u"offset"_qs)});
}

// Gives a new builder for either observer name, and null for any other.
QuorlElementBuilderRef makeScrollObserverBuilder(const QString& name)
{
    if (name == u"InView")
        return std::make_shared<QuorlInViewBuilder>();
    if (name == u"ScrollData")
        return std::make_shared<QuorlScrollDataBuilder>();
    return nullptr;
}

} // namespace quorl
