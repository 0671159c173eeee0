#include "toolkit/cupertino/cupertino_switch.h"

#include "toolkit/animation/animation_controller.h"
#include "toolkit/animation/curves.h"
#include "toolkit/animation/lerp.h"
#include "toolkit/cupertino/cupertino_control.h"
#include "toolkit/cupertino/cupertino_theme.h"
#include "toolkit/foundation/safe_clamp.h"
#include "toolkit/painting/canvas.h"
#include "toolkit/widgets/directionality.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/ticker_provider.h"
#include "toolkit/widgets/transitions.h"

namespace tk {

namespace {

struct SwitchLook {
    Color trackOff, trackOn, thumb;
    bool rtl = false;
};

void paintSwitch(Canvas& canvas, Size box, double t, const SwitchLook& look)
{
    const Rect track =
        Rect::fromCenter({box.width / 2, box.height / 2}, ios::kSwitchWidth, ios::kSwitchHeight);
    canvas.drawRRect(BorderRadius::circular(ios::kSwitchHeight / 2).toRRect(track),
                     Paint::fill(lerp(look.trackOff, look.trackOn, t)));
    const double travel = ios::kSwitchWidth - ios::kSwitchHeight;
    const double along = look.rtl ? 1 - t : t;
    const Offset centre{track.left + ios::kSwitchHeight / 2 + along * travel,
                        track.top + ios::kSwitchHeight / 2};
    Paint shadow = Paint::fill(ios::kThumbShadowColor);
    shadow.maskFilter = MaskFilter{.sigma = ios::kThumbShadowBlur / 2};
    canvas.drawCircle(centre + Offset{0, ios::kThumbShadowOffsetY}, ios::kSwitchThumbRadius,
                      shadow);
    canvas.drawCircle(centre, ios::kSwitchThumbRadius, Paint::fill(look.thumb));
}

class CupertinoSwitchState final : public AnimatedState<CupertinoSwitch> {
public:
    void initState() override
    {
        m_position = std::make_shared<AnimationController>(
            *this, AnimationController::Options{.value = view().props().value ? 1.0 : 0.0,
                                                .duration = ios::kSwitchToggleDuration});
    }
    void didUpdateView(const View&) override
    {
        if (!m_dragging)
            m_position->animateTo(view().props().value ? 1.0 : 0.0);
    }
    void dispose() override { m_position->stop(); }

    ViewPtr build(BuildContext& context) override
    {
        const CupertinoSwitch::Props& p = view().props();
        const CupertinoThemeData theme = CupertinoTheme::of(context);
        const bool enabled = bool(p.onChanged);
        const bool rtl = Directionality::of(context) == TextDirection::rtl;
        const SwitchLook look{
            p.inactiveTrackColor.value_or(theme.resolveColor(ios::kSecondarySystemFill)),
            p.activeTrackColor.value_or(theme.resolveColor(ios::kSystemGreen)),
            p.thumbColor.value_or(ios::kSwitchThumbColor), rtl};

        CupertinoControlProps control;
        control.enabled = enabled;
        control.focusNode = p.focusNode;
        control.autofocus = p.autofocus;
        control.semantics.set(SemanticsFlag::toggled, p.value);
        control.onActivate = [this] {
            if (const auto& changed = view().props().onChanged)
                changed(!view().props().value);
        };
        control.onDragStart = [this](const DragStartDetails&) {
            m_dragging = true;
            m_position->stop();
        };
        control.onDragUpdate = [this, rtl](const DragUpdateDetails& d) {
            const double travel = ios::kSwitchWidth - ios::kSwitchHeight;
            const double dx = d.primaryDelta.value_or(d.delta.dx) * (rtl ? -1 : 1);
            m_position->setValue(safeClamp(m_position->value() + dx / travel, 0.0, 1.0));
        };
        control.onDragEnd = [this](const DragEndDetails&) {
            m_dragging = false;
            const bool on = m_position->value() >= 0.5;
            const CupertinoSwitch::Props& now = view().props();
            if (on != now.value && now.onChanged)
                now.onChanged(on);
            // Back to the value it is given: a handler that changes nothing springs it back.
            m_position->animateTo(view().props().value ? 1.0 : 0.0);
        };
        const AnimationControllerPtr position = m_position;
        control.child = make<AnimatedBuilder>(
            {.animation = m_position, .builder = [position, look](BuildContext&, const ViewPtr&) {
                 const double t = Curves::easeInOut.transform(position->value());
                 return cupertinoPaintBox({.size = {ios::kSwitchWidth, ios::kSwitchHeight},
                                           .paint = [t, look](Canvas& canvas, Size size) {
                                               paintSwitch(canvas, size, t, look);
                                           }});
             }});
        ViewPtr result = wrapCupertinoControl(std::move(control));
        if (!enabled)
            result = make<Opacity>({.opacity = ios::kDisabledControlOpacity, .child = result});
        return result;
    }

private:
    AnimationControllerPtr m_position;
    bool m_dragging = false;
};

} // namespace

std::unique_ptr<StateBase> CupertinoSwitch::createState() const
{
    return std::make_unique<CupertinoSwitchState>();
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::CupertinoSwitch)
