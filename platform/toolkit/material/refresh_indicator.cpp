/*
 * Turns a downward drag at the top of a scroll view into a refresh, with a spinner stacked over
 * the child. Scroll notifications drive a small state machine: a drag begun at the top enters
 * drag, enough pull makes it armed, and the end of the scroll either starts the refresh or returns
 * to idle. build() derives the spinner's place and arc from the mode and the pulled share. While
 * refreshing, notifications are ignored, and the completion function given to onRefresh is the way
 * back to idle.
 */
#include "toolkit/material/refresh_indicator.h"

#include "toolkit/foundation/safe_clamp.h"
#include "toolkit/material/progress_indicator.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/scroll_position.h"
#include "toolkit/widgets/stack_views.h"

namespace tk {

namespace {

// The share of the view's extent a pull must reach to refresh.
constexpr double kArmedFraction = 0.25;
constexpr double kSpinnerSize = 40;

class RefreshIndicatorStateImpl final : public RefreshIndicatorState {
public:
    Mode mode() const override { return m_mode; }

    ViewPtr build(BuildContext&) override
    {
        const RefreshIndicator::Props& p = view().props();
        std::vector<ViewPtr> layers{p.child ? p.child
                                            : make<SizedBox>({.width = 0.0, .height = 0.0})};
        if (m_mode != Mode::idle) {
            // m_pulled may pass 1 on a long pull, so it is limited here; a running refresh holds
            // the spinner at its full displacement.
            const double pulled = m_mode == Mode::refreshing ? 1.0 : safeClamp(m_pulled, 0, 1);
            // With displacement 40 and edgeOffset 0, a pull of 0.5 puts the spinner at 20 and
            // shows an arc of 0.375. An armed one sits at 40 with three quarters of the ring, and
            // once refreshing the absent value makes it spin.
            const double top = p.edgeOffset + pulled * p.displacement;
            layers.push_back(make<Positioned>(
                {.left = 0.0,
                 .top = top,
                 .right = 0.0,
                 .child =
                     make<Center>({.child = make<Container>(
                                       {.padding = EdgeInsets::all(8),
                                        .decoration = BoxDecoration::make(
                                            {.color = p.backgroundColor.value_or(Color(0xFFFFFFFF)),
                                             .shape = BoxShape::circle}),
                                        .width = kSpinnerSize,
                                        .height = kSpinnerSize,
                                        .child = make<CircularProgressIndicator>(
                                            {.value = m_mode == Mode::refreshing
                                                          ? std::optional<double>()
                                                          : std::optional<double>(pulled * 0.75),
                                             .color = p.color,
                                             .strokeWidth = p.strokeWidth})})})}));
        }
        return make<NotificationListener>(
            {.onNotification = [this](const Notification& n) { return onNotification(n); },
             .child = make<Stack>({.children = std::move(layers)})});
    }

private:
    const RefreshIndicator& view() const
    {
        // The base class is not typed by its view, so the cast is made here. It holds because
        // RefreshIndicator::createState() is what creates this state.
        return static_cast<const RefreshIndicator&>(viewBase());
    }

    bool onNotification(const Notification& n)
    {
        const auto* s = dynamic_cast<const ScrollNotification*>(&n);
        // Only the direct scroll view, and only a vertical one that scrolls from the top.
        if (!s || s->depth != 0 || m_mode == Mode::refreshing ||
            s->metrics.axisDirection != AxisDirection::down)
            return false;
        const ScrollMetrics& m = s->metrics;
        switch (s->kind) {
        case ScrollNotification::Kind::start:
            // A drag begun further down the content stays idle even if it reaches the top later,
            // since updates are ignored outside drag and armed.
            if (s->dragging && m.pixels <= m.minScrollExtent) {
                m_pulledPixels = 0;
                setMode(Mode::drag);
            }
            break;
        case ScrollNotification::Kind::overscroll:
        case ScrollNotification::Kind::update: {
            if (m_mode != Mode::drag && m_mode != Mode::armed)
                break;
            // Movement without a finger on it drops the pull, even an armed one; a refresh needs
            // the end notification to arrive while the mode is still armed.
            if (!s->dragging) {
                setMode(Mode::idle);
                break;
            }
            // Pulling down past the top is refused by the physics (an overscroll) or taken
            // (bouncing, negative pixels); scrolling the content up cancels.
            if (s->kind == ScrollNotification::Kind::overscroll)
                m_pulledPixels -= s->overscroll;
            else if (m.pixels < m.minScrollExtent)
                m_pulledPixels = m.minScrollExtent - m.pixels;
            else if (s->scrollDelta > 0 && m_pulledPixels <= 0) {
                setMode(Mode::idle);
                break;
            } else
                m_pulledPixels = std::max(0.0, m_pulledPixels - s->scrollDelta);
            // A 600 high viewport needs 150 pixels. Three overscrolls of -50 reach 150 and arm it;
            // scrolling back by 30 leaves 120, a share of 0.8, and returns to drag. The minimum of
            // 1 keeps the division defined for a viewport without height.
            const double needed = std::max(1.0, m.viewportDimension * kArmedFraction);
            // Set through setState even when the mode stays the same, because the spinner has to
            // follow each movement.
            setState([&] { m_pulled = m_pulledPixels / needed; });
            setMode(m_pulled >= 1 ? Mode::armed : Mode::drag);
            break;
        }
        case ScrollNotification::Kind::end:
            if (m_mode == Mode::armed)
                startRefresh();
            else if (m_mode == Mode::drag)
                setMode(Mode::idle);
            break;
        }
        return false;
    }

    void setMode(Mode mode)
    {
        // An unchanged mode causes no rebuild.
        if (m_mode == mode)
            return;
        setState([&] { m_mode = mode; });
    }

    void startRefresh()
    {
        // Must come before the callback: onRefresh may call done at once, and setting the mode
        // afterwards would leave the spinner turning with nobody to end it.
        setMode(Mode::refreshing);
        const RefreshIndicator::RefreshCallback& refresh = view().props().onRefresh;
        // Copies of done share this flag, so the first effective call ends the refresh and a
        // repeated one cannot end a later refresh.
        auto token = std::make_shared<bool>(false);
        std::function<void()> done = [this, token, anchor = anchor()] {
            if (*token || !anchor.mounted())
                return;
            *token = true;
            // No setState of its own is needed: the mode is still refreshing here, so setMode()
            // below rebuilds.
            m_pulled = 0;
            setMode(Mode::idle);
        };
        if (!refresh) {
            done();
            return;
        }
        refresh(done);
    }

    Mode m_mode = Mode::idle;
    double m_pulledPixels = 0;
    double m_pulled = 0;
};

} // namespace

std::unique_ptr<StateBase> RefreshIndicator::createState() const
{
    return std::make_unique<RefreshIndicatorStateImpl>();
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::RefreshIndicator)
