/*
 * Runs the swipe of one item through two animations. Drag events set the value of m_move directly,
 * as a fraction of the item's extent, with the side kept apart in m_sign; the release either
 * reverses it or sets m_dismissing and runs it to 1. Completion then starts m_resize, which
 * replaces the content with an empty shrinking box and at its end calls onDismissed. Without a
 * resizeDuration the second animation is skipped. Extent and reading direction are measured when a
 * drag starts, so dragStart() has to come before the updates.
 */
#include "toolkit/widgets/dismissible.h"

#include "toolkit/animation/animation_controller.h"
#include "toolkit/rendering/render_box.h"
#include "toolkit/widgets/directionality.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/stack_views.h"
#include "toolkit/widgets/ticker_provider.h"
#include "toolkit/widgets/transitions.h"

#include <cmath>

namespace tk {

namespace {

constexpr double kDefaultDismissThreshold = 0.4;
// A fling at least this fast (logical pixels a second) dismisses whatever the distance.
constexpr double kMinFlingVelocity = 700;

bool isHorizontal(DismissDirection d)
{
    return d == DismissDirection::horizontal || d == DismissDirection::endToStart ||
           d == DismissDirection::startToEnd;
}

class DismissibleState final : public AnimatedState<Dismissible> {
public:
    void initState() override
    {
        m_move = std::make_shared<AnimationController>(
            *this, AnimationController::Options{.duration = view().props().movementDuration});
        // A drag can bring the value to 1 before the release, so completion counts only once
        // m_dismissing is set.
        m_moveStatus = m_move->addStatusListener([this](AnimationStatus status) {
            if (status == AnimationStatus::completed && m_dismissing)
                startResize();
        });
        m_moveTick = m_move->addListener([this] { setState(); });
    }

    ViewPtr build(BuildContext&) override
    {
        const Dismissible::Props& p = view().props();
        if (m_resize)
            return resizing();
        const bool horizontal = isHorizontal(p.direction);
        // The controller runs from 0 to 1 whichever way the item goes, and m_sign gives the side.
        // At value 0.3 and sign -1 a horizontal item stands 0.3 of its width to the left.
        const double fraction = m_sign * m_move->value();
        const double cross = p.crossAxisEndOffset * m_move->value();
        ViewPtr moved = make<FractionalTranslation>(
            {.translation = horizontal ? Offset{fraction, cross} : Offset{cross, fraction},
             .child = p.child});
        std::vector<ViewPtr> layers;
        if (fraction != 0) {
            // The side of the movement picks the background, and a missing secondaryBackground
            // falls back to background. At rest neither is built, so nothing shows through a
            // partly transparent child.
            const ViewPtr& behind =
                fraction < 0 && p.secondaryBackground ? p.secondaryBackground : p.background;
            if (behind)
                layers.push_back(Positioned::fill(make<ClipRect>({.child = behind})));
        }
        layers.push_back(std::move(moved));
        ViewPtr content = make<Stack>({.children = std::move(layers)});
        // Once dismissing, the gesture detector is gone, so a new drag cannot stop the slide or
        // change its side.
        if (p.direction == DismissDirection::none || m_dismissing)
            return content;
        // The whole item answers drags, also where its child paints nothing.
        GestureDetector::Props g{.child = std::move(content), .behavior = HitTestBehavior::opaque};
        const auto update = [this](const DragUpdateDetails& d) { dragUpdate(d); };
        const auto end = [this](const DragEndDetails& d) { dragEnd(d); };
        const auto start = [this](const DragStartDetails&) { dragStart(this->context()); };
        if (horizontal) {
            g.onHorizontalDragStart = start;
            g.onHorizontalDragUpdate = update;
            g.onHorizontalDragEnd = end;
        } else {
            g.onVerticalDragStart = start;
            g.onVerticalDragUpdate = update;
            g.onVerticalDragEnd = end;
        }
        return make<GestureDetector>(std::move(g));
    }

private:
    // The direction a signed movement stands for, in the reading direction.
    DismissDirection directionOf(double sign) const
    {
        const Dismissible::Props& p = view().props();
        if (!isHorizontal(p.direction))
            return sign < 0 ? DismissDirection::up : DismissDirection::down;
        const bool rtl = m_textDirection == TextDirection::rtl;
        // In left-to-right text a movement to the right is startToEnd. In right-to-left both
        // operands are true, the comparison fails and the same movement is endToStart.
        return (sign > 0) != rtl ? DismissDirection::startToEnd : DismissDirection::endToStart;
    }

    bool allows(double sign) const
    {
        // The two-way directions take either sign, the others just the sign that directionOf()
        // maps to them. Zero is refused throughout.
        const DismissDirection d = view().props().direction;
        if (d == DismissDirection::horizontal || d == DismissDirection::vertical)
            return sign != 0;
        return sign != 0 && directionOf(sign) == d;
    }

    void dragStart(BuildContext& context)
    {
        m_textDirection = Directionality::of(context);
        if (RenderBox* box = dynamic_cast<RenderBox*>(context.findRenderObject()))
            m_extent =
                isHorizontal(view().props().direction) ? box->size().width : box->size().height;
        // A drag can catch the item on its way back: at value 0.25, sign -1 and extent 200 it goes
        // on from -50 instead of jumping to rest.
        m_drag = m_sign * m_move->value() * m_extent;
        m_move->stop();
    }

    void dragUpdate(const DragUpdateDetails& details)
    {
        // Without a measured extent the division below would be by zero.
        if (m_extent <= 0)
            return;
        const double delta = details.primaryDelta.value_or(0);
        const double next = m_drag + delta;
        // Movement the direction does not allow stays at the rest position.
        m_drag = allows(next > 0 ? 1 : (next < 0 ? -1 : 0)) ? next : 0;
        m_sign = m_drag < 0 ? -1 : 1;
        // Past the full extent the value holds at 1 while m_drag keeps the true distance, so the
        // finger has to come back that far before the item moves again.
        m_move->setValue(std::min(1.0, std::abs(m_drag) / m_extent));
    }

    void dragEnd(const DragEndDetails& details)
    {
        const Dismissible::Props& p = view().props();
        const double velocity = details.primaryVelocity.value_or(0);
        const auto threshold = [&](DismissDirection d) {
            const auto it = p.dismissThresholds.find(d);
            return it != p.dismissThresholds.end() ? it->second : kDefaultDismissThreshold;
        };
        // A fling has to agree with the drag: an item moved 50 to the right and released at -800
        // is not flung, and the distance decides. With no net movement the velocity alone gives
        // the side.
        const bool fling = std::abs(velocity) >= kMinFlingVelocity &&
                           allows(velocity > 0 ? 1 : -1) &&
                           (m_drag == 0 || (velocity > 0) == (m_drag > 0));
        if (fling) {
            m_sign = velocity > 0 ? 1 : -1;
            dismiss();
            return;
        }
        // At extent 200 and the default threshold, a drag of 90 gives 0.45 and dismisses; one of
        // 70 gives 0.35 and slides back.
        if (m_drag != 0 && m_move->value() >= threshold(directionOf(m_sign)))
            dismiss();
        else
            m_move->reverse();
    }

    void dismiss()
    {
        m_dismissing = true;
        m_direction = directionOf(m_sign);
        // An item already dragged all the way out has no slide left, so the resize starts at once.
        if (m_move->value() >= 1.0)
            startResize();
        else
            m_move->forward();
    }

    void startResize()
    {
        const Dismissible::Props& p = view().props();
        if (!p.resizeDuration) {
            finish();
            return;
        }
        // Measured before m_resize exists: from then on build() returns the shrinking box, whose
        // size is no longer the item's.
        m_sizeBefore = {};
        if (RenderBox* box = dynamic_cast<RenderBox*>(context().findRenderObject()))
            m_sizeBefore = box->size();
        m_resize = std::make_shared<AnimationController>(
            *this, AnimationController::Options{.duration = *p.resizeDuration});
        m_resizeTick = m_resize->addListener([this] {
            if (const auto& onResize = view().props().onResize)
                onResize();
            setState();
        });
        m_resizeStatus = m_resize->addStatusListener([this](AnimationStatus status) {
            if (status == AnimationStatus::completed)
                finish();
        });
        m_resize->forward();
        setState();
    }

    void finish()
    {
        if (m_finished)
            return;
        m_finished = true;
        if (const auto& onDismissed = view().props().onDismissed)
            onDismissed(m_direction);
    }

    // The space the dismissed child took, shrinking along the cross axis of the swipe.
    ViewPtr resizing() const
    {
        const bool horizontal = isHorizontal(view().props().direction);
        // An item 60 high at a resize value of 0.25 still takes 45. The side along the swipe is
        // left unset.
        const double left = 1.0 - m_resize->value();
        return make<SizedBox>(
            {.width = horizontal ? std::optional<double>() : m_sizeBefore.width * left,
             .height =
                 horizontal ? std::optional<double>(m_sizeBefore.height * left) : std::nullopt});
    }

    AnimationControllerPtr m_move;
    AnimationControllerPtr m_resize;
    quorl::Subscription m_moveStatus, m_moveTick, m_resizeTick, m_resizeStatus;
    TextDirection m_textDirection = TextDirection::ltr;
    DismissDirection m_direction = DismissDirection::startToEnd;
    Size m_sizeBefore{};
    double m_extent = 0;
    // Signed distance dragged, in the same unit as m_extent; m_move holds its absolute fraction.
    double m_drag = 0;
    double m_sign = 1;
    // Set by the release that dismisses and not cleared again, so one state serves one dismissal.
    bool m_dismissing = false;
    bool m_finished = false;
};

} // namespace

std::unique_ptr<StateBase> Dismissible::createState() const
{
    return std::make_unique<DismissibleState>();
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::Dismissible)
