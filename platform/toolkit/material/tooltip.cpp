/*
 * Shows a text label in the overlay beside a child and decides when it appears, where it sits and
 * when it goes. Hover, long press, tap and the owner's calls all lead to show() and hide(), some
 * of them through two timers. show() measures the child, inserts an overlay entry and runs the
 * fade forward; hide() only runs it back, and the controller's dismissed status then removes the
 * entry. tooltipPosition() does the placing, called by the layout delegate once the label's size
 * is known.
 */
#include "toolkit/material/tooltip.h"

#include "toolkit/animation/animation_controller.h"
#include "toolkit/animation/curves.h"
#include "toolkit/animation/interval.h"
#include "toolkit/material/theme.h"
#include "toolkit/rendering/render_box.h"
#include "toolkit/rendering/shifted_boxes.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/overlay.h"
#include "toolkit/widgets/pointer_views.h"
#include "toolkit/widgets/text_views.h"
#include "toolkit/widgets/ticker_provider.h"
#include "toolkit/widgets/transitions.h"

#include "engine/timer.h"

#include <algorithm>

namespace tk {

Offset tooltipPosition(Size size, Size childSize, Offset target, double verticalOffset,
                       bool preferBelow, double margin)
{
    // With a height of 600, a margin of 10, and an offset and label height of 24 each, a target at
    // 100 fits both ways: below ends at 148 and above starts at 52. A target at 580 would end at
    // 628, past 590, so only above fits, with y = 532.
    const bool fitsBelow = target.dy + verticalOffset + childSize.height <= size.height - margin;
    const bool fitsAbove = target.dy - verticalOffset - childSize.height >= margin;
    // If both sides fit, or neither does, the preference decides; otherwise the side that fits
    // wins. The min and max below take effect only when neither fits.
    const bool below = fitsAbove == fitsBelow ? preferBelow : fitsBelow;
    const double y = below ? std::min(target.dy + verticalOffset, size.height - margin)
                           : std::max(target.dy - verticalOffset - childSize.height, margin);
    double x;
    // A label too wide for the margins is centred and may cut into them: 90 wide in an overlay of
    // 100 gives x = 5.
    if (size.width - margin * 2.0 < childSize.width) {
        x = (size.width - childSize.width) / 2.0;
    } else {
        // std::clamp needs its lower bound not to exceed the upper one. The branch above
        // guarantees that, as the width here is at least twice the margin.
        const double targetX = std::clamp(target.dx, margin, size.width - margin);
        // The nearest to either side that the label's centre may come. For a label 100 wide in an
        // overlay of 800 with a margin of 10 it is 60: a target at 30 gives x = 10, one at 400
        // gives 350, and one at 780 gives 690.
        const double edge = margin + childSize.width / 2.0;
        if (targetX < edge)
            x = margin;
        else if (targetX > size.width - edge)
            x = size.width - margin - childSize.width;
        else
            x = targetX - childSize.width / 2.0;
    }
    return {x, y};
}

namespace {

constexpr double kDefaultHeight = 24;
constexpr double kDefaultVerticalOffset = 24;
const Duration kDefaultShowDuration = Duration::fromMilliseconds(1500);
// Time for the pointer to slip out and back: hoverEntered() cancels the pending hide.
const Duration kHoverHideDelay = Duration::fromMilliseconds(100);
const Duration kFadeIn = Duration::fromMilliseconds(150);
const Duration kFadeOut = Duration::fromMilliseconds(75);

class TooltipPositionDelegate final : public SingleChildLayoutDelegate {
public:
    TooltipPositionDelegate(Offset target, double verticalOffset, bool preferBelow)
        : m_target(target)
        , m_verticalOffset(verticalOffset)
        , m_preferBelow(preferBelow)
    {}
    // Drops the minimum size, so the label takes its own size and isn't stretched to the
    // overlay's.
    BoxConstraints getConstraintsForChild(const BoxConstraints& constraints) override
    {
        return constraints.loosen();
    }
    Offset getPositionForChild(Size size, Size childSize) override
    {
        return tooltipPosition(size, childSize, m_target, m_verticalOffset, m_preferBelow);
    }
    // Each build of the label makes a new delegate, so the values are compared to avoid a needless
    // layout. A field added to this class that affects the position must be compared here too.
    bool shouldRelayout(const SingleChildLayoutDelegate& old) const override
    {
        const auto& o = static_cast<const TooltipPositionDelegate&>(old);
        return !(o.m_target == m_target) || o.m_verticalOffset != m_verticalOffset ||
               o.m_preferBelow != m_preferBelow;
    }

private:
    Offset m_target;
    double m_verticalOffset;
    bool m_preferBelow;
};

// m_entry tells whether the label is in the overlay. It stays set through the fade-out, which lets
// show() turn a fading label round without inserting a second one.
class TooltipState final : public TooltipStateBase {
public:
    void initState() override
    {
        m_controller = std::make_shared<AnimationController>(
            *this, AnimationController::Options{.duration = kFadeIn, .reverseDuration = kFadeOut});
        m_opacity =
            std::make_shared<CurvedAnimation>(m_controller, curveRef(Curves::fastOutSlowIn));
        // The dismissed status comes when the reverse run reaches its start, so the entry leaves
        // the overlay only after it has faded out.
        m_status = m_controller->addStatusListener([this](AnimationStatus status) {
            if (status == AnimationStatus::dismissed)
                removeEntry();
        });
    }

    // A tooltip on screen follows its view: a Play button that turns into Pause while the pointer
    // rests on it says "Pause".
    void didUpdateView(const View& old) override
    {
        if (!m_entry || static_cast<const Tooltip&>(old).props().message == view().props().message)
            return;
        // The label lives in the overlay, which may have been built already in this frame.
        postFrame([this] {
            // The entry may have been removed between the request and the end of the frame.
            if (m_entry)
                m_entry->markNeedsBuild();
        });
    }

    void dispose() override
    {
        // The timers, the status listener and the entry's builder all hold `this`, so each is
        // ended here. The listener goes before the controller stops, and the entry is removed at
        // once, without a fade.
        m_showTimer.cancel();
        m_hideTimer.cancel();
        m_status.cancel();
        m_controller->stop();
        removeEntry();
    }

    ViewPtr build(BuildContext& context) override
    {
        const auto& p = view().props();
        if (p.message.isEmpty())
            return p.child;
        (void)context;
        ViewPtr result = p.child ? p.child : SizedBox::shrink();
        // In manual mode the child gets no gesture or mouse handling, so hovering doesn't show the
        // label either.
        if (p.triggerMode != TooltipTriggerMode::manual) {
            GestureDetector::Props gestures{.child = result, .behavior = HitTestBehavior::opaque};
            if (p.triggerMode == TooltipTriggerMode::longPress) {
                // Shown while pressed; the show duration counts from the release.
                gestures.onLongPress = [this] { show(); };
                gestures.onLongPressUp = [this] { hideAfterShowDuration(); };
            } else {
                // The order matters: show() cancels the hide timer, so the new one has to be
                // started after it.
                gestures.onTap = [this] {
                    show();
                    hideAfterShowDuration();
                };
            }
            result = make<GestureDetector>(std::move(gestures));
            result = make<MouseRegion>({.onEnter = [this](const PointerEvent&) { hoverEntered(); },
                                        .onExit = [this](const PointerEvent&) { hoverLeft(); },
                                        .opaque = false,
                                        .child = result});
        }
        return result;
    }

    // Drops a hover wait that is now pointless. No hide timer is started, so the label stays until
    // something else hides it.
    void ensureTooltipVisible() override
    {
        m_showTimer.cancel();
        show();
    }
    // Cancelling the pending show keeps a hover that is still waiting from bringing the label
    // back.
    void hideTooltip() override
    {
        m_showTimer.cancel();
        hide();
    }

private:
    const Tooltip& view() const { return static_cast<const Tooltip&>(viewBase()); }

    void hoverEntered()
    {
        m_hideTimer.cancel();
        m_showTimer = quorl::Timer::singleShot(view().props().waitDuration.value_or(Duration{}),
                                               [this] { show(); });
    }
    // Leaving before the wait is over means the label never shows; the hide that follows then
    // finds no entry and does nothing.
    void hoverLeft()
    {
        m_showTimer.cancel();
        m_hideTimer = quorl::Timer::singleShot(kHoverHideDelay, [this] { hide(); });
    }
    void hideAfterShowDuration()
    {
        m_hideTimer = quorl::Timer::singleShot(
            view().props().showDuration.value_or(kDefaultShowDuration), [this] { hide(); });
    }

    void show()
    {
        // context() is used below, so a show that arrives after the state has left the tree must
        // stop here.
        if (!mounted())
            return;
        m_hideTimer.cancel();
        if (!m_entry) {
            OverlayState* overlay = Overlay::maybeOf(context());
            const std::optional<Offset> target = targetCenterIn(overlay);
            if (!overlay || !target)
                return;
            // The target is fixed when the entry is inserted, while buildTooltip() reads the props
            // afresh. A rebuild therefore changes the text but keeps the anchor.
            m_entry = std::make_shared<OverlayEntry>(OverlayEntry::Options{
                .builder = [this, at = *target](BuildContext& c) { return buildTooltip(c, at); }});
            overlay->insert(m_entry);
        }
        m_controller->forward();
    }

    void removeEntry()
    {
        if (m_entry)
            m_entry->remove();
        m_entry.reset();
    }

    // Without an entry there is nothing to fade, and the controller is left alone.
    void hide()
    {
        if (m_entry)
            m_controller->reverse();
    }

    // The centre of the child in the overlay's coordinates, once both are laid out.
    std::optional<Offset> targetCenterIn(OverlayState* overlay) const
    {
        if (!overlay || !overlay->mounted())
            return std::nullopt;
        auto* target = dynamic_cast<RenderBox*>(context().findRenderObject());
        auto* overlayBox = dynamic_cast<RenderBox*>(overlay->context().findRenderObject());
        if (!target || !overlayBox || !target->hasSize())
            return std::nullopt;
        // A transform that flattens the overlay, such as a scale of zero, has no inverse; no
        // target is given then and show() gives up.
        const std::optional<Matrix4> rootToOverlay = overlayBox->transformToRoot().inverted();
        if (!rootToOverlay)
            return std::nullopt;
        // Goes from the child to the root and then into the overlay. A child of 40 by 20 at (100,
        // 50), under an overlay at (0, 30), has its centre at (120, 60) in the root and (120, 30)
        // in the overlay.
        const Offset center{target->size().width / 2, target->size().height / 2};
        return rootToOverlay->transformPoint(target->transformToRoot().transformPoint(center));
    }

    ViewPtr buildTooltip(BuildContext& context, Offset target)
    {
        const auto& p = view().props();
        const bool dark = Theme::of(context).brightness == Brightness::dark;
        TextStyle style{.color = dark ? Color(0xFF000000) : Color(0xFFFFFFFF), .fontSize = 12.0};
        if (p.textStyle)
            style = p.textStyle->mergedOver(style);
        const DecorationPtr decoration =
            p.decoration
                ? p.decoration
                : BoxDecoration::make({.color = dark ? Color(0xE6FFFFFF) : Color(0xE6616161),
                                       .borderRadius = BorderRadius::circular(4)});
        // A given height is exact, as both the minimum and the maximum. The default is only a
        // minimum, so larger text can make the label taller.
        const double height = p.height.value_or(kDefaultHeight);
        ViewPtr label = make<Container>(
            {.padding = p.padding.value_or(EdgeInsetsGeometry(EdgeInsets::symmetric(8, 0))),
             .decoration = decoration,
             .constraints = p.height ? BoxConstraints{0, kInfinity, height, height}
                                     : BoxConstraints{0, kInfinity, height, kInfinity},
             .margin = p.margin,
             .child = make<Center>({.widthFactor = 1.0,
                                    .heightFactor = 1.0,
                                    .child = make<Text>({.data = p.message, .style = style})})});
        // The label ignores the pointer so that it can't take hover or presses from what lies
        // under it.
        return make<CustomSingleChildLayout>(
            {.delegate = std::make_shared<TooltipPositionDelegate>(
                 target, p.verticalOffset.value_or(kDefaultVerticalOffset),
                 p.preferBelow.value_or(true)),
             .child = make<IgnorePointer>(
                 {.child = make<FadeTransition>({.opacity = m_opacity, .child = label})})});
    }

    AnimationControllerPtr m_controller;
    AnimationPtr m_opacity;
    quorl::Subscription m_status;
    OverlayEntryPtr m_entry;
    quorl::Timer m_showTimer;
    quorl::Timer m_hideTimer;
};

} // namespace

std::unique_ptr<StateBase> Tooltip::createState() const
{
    return std::make_unique<TooltipState>();
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::Tooltip)
