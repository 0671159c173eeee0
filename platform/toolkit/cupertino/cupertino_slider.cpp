/*
 * Turns pointer positions and arrow keys into values of the range and paints the result. build
 * hands the painter a snapshot of position and colours and ties the control's callbacks to
 * startAt, moveTo, finish and step. At rest the slider shows its owner's value; from a press until
 * finish, m_dragFraction takes its place. Painting, pointer and keys all convert through
 * fractionOf and valueAt, which keeps clamping and divisions in one place.
 */
#include "toolkit/cupertino/cupertino_slider.h"

#include "toolkit/cupertino/cupertino_control.h"
#include "toolkit/cupertino/cupertino_theme.h"
#include "toolkit/foundation/issues.h"
#include "toolkit/foundation/safe_clamp.h"
#include "toolkit/painting/canvas.h"
#include "toolkit/rendering/render_box.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/widgets/directionality.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/ticker_provider.h"

#include <cmath>

namespace tk {

namespace {

// The arrow keys ask the focused slider to move one step.
class CupertinoSliderStepIntent final : public Intent {
public:
    explicit CupertinoSliderStepIntent(int direction)
        : direction(direction)
    {}
    int direction; // +1 towards max, -1 towards min
};

// What the painter needs, copied into the paint callback so that painting reads neither the state
// nor the theme. The fraction runs from min to max, before any mirroring.
struct SliderLook {
    double fraction = 0;
    Color active, track, thumb;
    bool rtl = false;
};

// The track runs between the thumb's centres at either end.
std::pair<double, double> sliderTrackSpan(double width)
{
    // The inset keeps the thumb inside the box: width 144 gives 14 to 130. Below 28 the two bounds
    // keep the end from passing the start: width 20 gives 10 to 10.
    const double start = std::min(ios::kSliderThumbRadius, width / 2);
    return {start, std::max(start, width - ios::kSliderThumbRadius)};
}

void paintCupertinoSlider(Canvas& canvas, Size size, const SliderLook& look)
{
    const auto [start, end] = sliderTrackSpan(size.width);
    const double cy = size.height / 2;
    // Right-to-left mirrors the position only: on a track from 14 to 130, fraction 0.25 puts the
    // thumb at 14 + 0.75 * 116 = 101 instead of 43.
    const double f = look.rtl ? 1 - look.fraction : look.fraction;
    const double thumbX = start + f * (end - start);
    const double h = ios::kSliderTrackHeight;
    const auto bar = [&](double from, double to, Color color) {
        if (to <= from)
            return;
        canvas.drawRRect(
            BorderRadius::circular(h / 2).toRRect(Rect::fromLTRB(from, cy - h / 2, to, cy + h / 2)),
            Paint::fill(color));
    };
    // Painted back to front: the whole track, the active part over it, then the shadow and the
    // thumb.
    bar(start, end, look.track);
    if (look.rtl)
        bar(thumbX, end, look.active);
    else
        bar(start, thumbX, look.active);
    Paint shadow = Paint::fill(ios::kThumbShadowColor);
    shadow.maskFilter = MaskFilter{.sigma = ios::kThumbShadowBlur / 2};
    canvas.drawCircle({thumbX, cy + ios::kThumbShadowOffsetY}, ios::kSliderThumbRadius, shadow);
    canvas.drawCircle({thumbX, cy}, ios::kSliderThumbRadius, Paint::fill(look.thumb));
}

class CupertinoSliderState final : public AnimatedState<CupertinoSlider> {
public:
    ViewPtr build(BuildContext& context) override
    {
        const CupertinoSlider::Props& p = view().props();
        const CupertinoThemeData theme = CupertinoTheme::of(context);
        reportBadRange(p);
        const bool enabled = bool(p.onChanged) && p.max > p.min;
        // Kept for fractionAtX, which runs in pointer callbacks, outside build.
        m_rtl = Directionality::of(context) == TextDirection::rtl;
        SliderLook look;
        // The thumb follows the pointer without waiting for the owner to pass the new value back.
        look.fraction = m_dragFraction.value_or(CupertinoSlider::fractionOf(p.value, p.min, p.max));
        look.active = p.activeColor.value_or(*theme.primaryColor);
        look.track = theme.resolveColor(ios::kSliderTrackColor);
        look.thumb = p.thumbColor.value_or(ios::kSwitchThumbColor);
        look.rtl = m_rtl;

        CupertinoControlProps control;
        control.enabled = enabled;
        control.focusNode = p.focusNode;
        control.autofocus = p.autofocus;
        control.semantics.set(SemanticsFlag::slider, true);
        // Given as a share of the range: 30 in a range of 20 to 60 reads 25%. It follows the
        // owner's value, not the drag.
        control.semantics.value =
            QString::number(std::lround(CupertinoSlider::fractionOf(p.value, p.min, p.max) * 100)) +
            u'%';
        // A press already moves the thumb, and a drag growing out of it may call startAt again.
        // startAt and finish both check m_dragFraction, so the start and end callbacks don't
        // repeat within a gesture, and an activation without a press does nothing.
        control.onTapDown = [this](const TapDownDetails& d) { startAt(d.localPosition.dx); };
        control.onActivate = [this] { finish(); };
        control.onDragStart = [this](const DragStartDetails& d) { startAt(d.localPosition.dx); };
        control.onDragUpdate = [this](const DragUpdateDetails& d) { moveTo(d.localPosition.dx); };
        control.onDragEnd = [this](const DragEndDetails&) { finish(); };
        const auto bind = [&](std::uint64_t key, int direction) {
            control.shortcuts.push_back({std::make_shared<SingleActivator>(key),
                                         std::make_shared<CupertinoSliderStepIntent>(direction)});
        };
        // Left and right follow the reading direction, up and down do not.
        bind(LogicalKeyboardKey::arrowRight, m_rtl ? -1 : 1);
        bind(LogicalKeyboardKey::arrowLeft, m_rtl ? 1 : -1);
        bind(LogicalKeyboardKey::arrowUp, 1);
        bind(LogicalKeyboardKey::arrowDown, -1);
        control.actions.push_back(
            bindAction<CupertinoSliderStepIntent>([this](const CupertinoSliderStepIntent& intent) {
                step(intent.direction);
                return std::optional<quorl::Value>();
            }));
        control.child = cupertinoPaintBox({.size = {ios::kSliderMinWidth, ios::kSliderHeight},
                                           .fillWidth = true,
                                           .paint = [look](Canvas& canvas, Size size) {
                                               paintCupertinoSlider(canvas, size, look);
                                           }});
        ViewPtr result = wrapCupertinoControl(std::move(control));
        if (!enabled)
            result = make<Opacity>({.opacity = ios::kDisabledControlOpacity, .child = result});
        return result;
    }

private:
    // Undoes the painter's mapping over the same track span: on a track from 14 to 130, x 43 gives
    // 0.25, or 0.75 in right-to-left. Without a laid-out box the width is 0, the span is empty and
    // the result is 0.
    double fractionAtX(double x) const
    {
        const RenderBox* box = dynamic_cast<RenderBox*>(context().findRenderObject());
        const double width = box && box->hasSize() ? box->size().width : 0;
        const auto [start, end] = sliderTrackSpan(width);
        if (!(end > start))
            return 0;
        const double f = safeClamp((x - start) / (end - start), 0.0, 1.0);
        return m_rtl ? 1 - f : f;
    }
    void startAt(double x)
    {
        const CupertinoSlider::Props& p = view().props();
        // Runs before moveTo, so the owner hears of the start before the first change and gets the
        // value from before the press.
        if (!m_dragFraction && p.onChangeStart)
            guarded(u"a CupertinoSlider's onChangeStart"_qs, [&] { p.onChangeStart(p.value); });
        moveTo(x);
    }
    void moveTo(double x)
    {
        const CupertinoSlider::Props& p = view().props();
        const double value = CupertinoSlider::valueAt(fractionAtX(x), p.min, p.max, p.divisions);
        // Going through the value and back makes the thumb snap: on 0 to 10 with 5 divisions,
        // fraction 0.33 becomes round(1.65) / 5 = 0.4, the value 4.
        setState([&] { m_dragFraction = CupertinoSlider::fractionOf(value, p.min, p.max); });
        report(value);
    }
    void finish()
    {
        if (!m_dragFraction)
            return;
        const CupertinoSlider::Props& p = view().props();
        // Taken before the reset below, which hands the thumb back to the owner's value: if the
        // owner did not accept the change, the thumb returns to where it was.
        const double value = CupertinoSlider::valueAt(*m_dragFraction, p.min, p.max, p.divisions);
        setState([&] { m_dragFraction.reset(); });
        m_lastReported.reset();
        if (p.onChangeEnd)
            guarded(u"a CupertinoSlider's onChangeEnd"_qs, [&] { p.onChangeEnd(value); });
    }
    void step(int direction)
    {
        // Keys start from the owner's value and call onChanged alone, with no start or end. Four
        // divisions make a step of 0.25; a continuous slider on 0 to 200 goes from 100 to 110.
        const CupertinoSlider::Props& p = view().props();
        if (!p.onChanged || !(p.max > p.min))
            return;
        const double unit =
            p.divisions && *p.divisions > 0 ? 1.0 / *p.divisions : ios::kSliderKeyStep;
        const double f = CupertinoSlider::fractionOf(p.value, p.min, p.max) + direction * unit;
        const double value =
            CupertinoSlider::valueAt(safeClamp(f, 0.0, 1.0), p.min, p.max, p.divisions);
        if (value != p.value)
            guarded(u"a CupertinoSlider's onChanged"_qs, [&] { p.onChanged(value); });
    }
    // Reports a value once, however many pointer moves land on it.
    void report(double value)
    {
        const CupertinoSlider::Props& p = view().props();
        // Before the first report of a gesture, the owner's own value counts as no change. After
        // it only the last report matters: dragging from 3 to 4 and back reports 4, then 3, even
        // if the owner has kept 3.
        if (m_lastReported == value || (value == p.value && !m_lastReported))
            return;
        m_lastReported = value;
        if (p.onChanged)
            guarded(u"a CupertinoSlider's onChanged"_qs, [&] { p.onChanged(value); });
    }
    void reportBadRange(const CupertinoSlider::Props& p)
    {
        // Negated so that a NaN bound counts as bad too. The flag limits the report to the build
        // where the range turns bad, and a good range arms it again.
        const bool badRange = !(p.max > p.min);
        if (badRange && !m_reportedBadRange) {
            reportIssue(IssueKind::Layout,
                        u"A CupertinoSlider's min is not below its max: the thumb is drawn at the "
                        "start and the slider is disabled"_qs);
        }
        m_reportedBadRange = badRange;
    }

    // The snapped fraction while a press or drag is under way; being set is what marks the gesture
    // as begun.
    std::optional<double> m_dragFraction;
    // Cleared by finish, so the next gesture may report the same value again.
    std::optional<double> m_lastReported;
    bool m_rtl = false;
    bool m_reportedBadRange = false;
};

} // namespace

double CupertinoSlider::fractionOf(double value, double min, double max)
{
    // Equal bounds would divide by zero, and a NaN would reach the painter; both put the thumb at
    // the start.
    if (!(max > min) || std::isnan(value))
        return 0;
    return safeClamp((value - min) / (max - min), 0.0, 1.0);
}

double CupertinoSlider::valueAt(double fraction, double min, double max,
                                std::optional<int> divisions)
{
    if (!(max > min))
        return min;
    double f = std::isnan(fraction) ? 0 : safeClamp(fraction, 0.0, 1.0);
    // Rounds to the nearest stop: fraction 0.3 with 4 divisions gives round(1.2) / 4 = 0.25, which
    // is 30 on a range of 20 to 60. A count of 0 or less means a continuous slider.
    if (divisions && *divisions > 0)
        f = std::round(f * *divisions) / *divisions;
    return min + f * (max - min);
}

std::unique_ptr<StateBase> CupertinoSlider::createState() const
{
    return std::make_unique<CupertinoSliderState>();
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::CupertinoSlider)
