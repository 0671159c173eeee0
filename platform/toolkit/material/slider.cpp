/*
 * Draws a slider and turns taps, drags and arrow keys into values for its owner. Each build
 * collects colours, sizes and the thumb's place into a SliderPaint, which the painter draws from
 * and pointer handling later reads to map x back to a fraction. A gesture runs startAt, moveTo and
 * finish; while it lasts the thumb follows the state's own drag fraction, and otherwise it follows
 * the owner's value. Positions are kept as fractions from 0 to 1, with fractionOf and valueAt
 * converting to and from the owner's range.
 */
#include "toolkit/material/slider.h"

#include "toolkit/foundation/dump_format.h"
#include "toolkit/foundation/issues.h"
#include "toolkit/foundation/safe_clamp.h"
#include "toolkit/material/control_support.h"
#include "toolkit/material/material_metrics.h"
#include "toolkit/material/theme.h"
#include "toolkit/painting/canvas.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/text/paragraph.h"
#include "toolkit/widgets/default_text_style.h"
#include "toolkit/widgets/directionality.h"

#include <cmath>
#include <memory>

namespace tk {

namespace {

// The arrow keys ask the focused slider to move one step.
class SliderStepIntent final : public Intent {
public:
    // Carries only a direction; the size of the step is worked out when the key is handled, from
    // the divisions in force then.
    explicit SliderStepIntent(int direction)
        : direction(direction)
    {}
    int direction; // +1 towards max, -1 towards min (before right-to-left is applied)
};

// Everything the slider's box paints from.
struct SliderPaint {
    // Measured from min, from 0 to 1, in both text directions; mirroring happens only when it is
    // turned into an x position.
    double fraction = 0;
    std::optional<double> secondaryFraction{};
    std::optional<int> divisions{};
    double trackHeight = m3::kSliderTrackHeight;
    double thumbRadius = m3::kSliderThumbRadius;
    double overlayRadius = m3::kSliderOverlayRadius;
    Color active, inactive, secondary, thumb, activeTick, inactiveTick, indicator, indicatorText;
    std::optional<Color> overlay{};
    bool rtl = false;
    std::optional<QString> valueLabel{};
    TextStyle labelStyle{};
};

// A negative, infinite or NaN size from the theme falls back to the default, while 0 is kept and
// hides the part. It is used for the track height as well as for radii.
double sanitizedRadius(std::optional<double> value, double fallback)
{
    if (!value)
        return fallback;
    return std::isfinite(*value) && *value >= 0 ? *value : fallback;
}

// The track's extent within a box of `width`: inset by the larger of the thumb and overlay.
std::pair<double, double> trackSpan(const SliderPaint& p, double width)
{
    // The inset leaves room for the thumb and its halo at both ends. With an inset of 24, a width
    // of 200 gives 24 to 176. A width of 30 gives 15 to 15: the span shrinks to a point in the
    // middle and never turns inside out.
    const double inset = std::max(p.thumbRadius, p.overlayRadius);
    const double left = std::min(inset, width / 2);
    return {left, std::max(left, width - inset)};
}

// Needs p.valueLabel to be set, as it is dereferenced without a check. The bubble is centred on
// the thumb, with its lower edge one gap above the thumb's top.
void paintValueIndicator(Canvas& canvas, const SliderPaint& p, Offset thumb)
{
    Paragraph text(TextSpan{.text = *p.valueLabel, .style = p.labelStyle},
                   ParagraphStyle{.textAlign = TextAlign::center, .maxLines = 1},
                   DefaultTextStyle::fallbackStyle());
    // Laid out twice: first without a width limit to measure the text, then below at the bubble's
    // full width so that centre alignment has room to act.
    text.layout(0, kInfinity);
    const double width = text.maxIntrinsicWidth() + 2 * m3::kSliderValueIndicatorPadding;
    const double height = m3::kSliderValueIndicatorHeight;
    const Rect bubble = Rect::fromLTWH(
        thumb.dx - width / 2, thumb.dy - p.thumbRadius - m3::kSliderValueIndicatorGap - height,
        width, height);
    canvas.drawRRect(BorderRadius::circular(height / 2).toRRect(bubble), Paint::fill(p.indicator));
    text.layout(width, width);
    text.paint(canvas, {bubble.left, bubble.top + (height - text.height()) / 2});
}

void paintSlider(Canvas& canvas, Size size, const SliderPaint& p)
{
    const auto [start, end] = trackSpan(p, size.width);
    const double cy = size.height / 2;
    // On a track from 24 to 176, the fraction 0.25 lies at 62 from left to right and at 138 from
    // right to left.
    const auto xAt = [&, start = start, end = end](double fraction) {
        const double f = p.rtl ? 1 - fraction : fraction;
        return start + f * (end - start);
    };
    const double h = std::max(0.0, p.trackHeight);
    // The ends may come in either order, since right-to-left swaps them. An empty stretch draws
    // nothing; otherwise it would leave a dot made of the two caps. The caps reach past the ends:
    // 24 to 62 at height 4 is drawn from 22 to 64.
    const auto bar = [&](double from, double to, Color color) {
        const double left = std::min(from, to);
        const double right = std::max(from, to);
        if (right <= left)
            return;
        canvas.drawRRect(BorderRadius::circular(h / 2).toRRect(
                             Rect::fromLTRB(left - h / 2, cy - h / 2, right + h / 2, cy + h / 2)),
                         Paint::fill(color));
    };
    // Paint order matters: the inactive track spans the full width and the other bars cover parts
    // of it, then come ticks, halo and thumb.
    const double thumbX = xAt(p.fraction);
    bar(xAt(0), xAt(1), p.inactive);
    // The secondary bar shows only when it reaches past the thumb, and it starts there.
    if (p.secondaryFraction && *p.secondaryFraction > p.fraction)
        bar(thumbX, xAt(*p.secondaryFraction), p.secondary);
    bar(xAt(0), thumbX, p.active);

    // Tick marks only while they stay apart; snapping does not depend on them.
    if (p.divisions && *p.divisions > 0 &&
        (end - start) / *p.divisions >= m3::kSliderMinTickSpacing) {
        // Both ends get a mark, so 4 divisions draw 5 ticks.
        for (int i = 0; i <= *p.divisions; ++i) {
            const double f = double(i) / *p.divisions;
            // A tick exactly under the thumb counts as active.
            const Color tick = f <= p.fraction ? p.activeTick : p.inactiveTick;
            // The radius is capped at half the track height, so ticks stay within a thin track.
            canvas.drawCircle({xAt(f), cy}, std::min(m3::kSliderTickMarkRadius, h / 2),
                              Paint::fill(tick));
        }
    }
    if (p.overlay && p.overlay->alpha() > 0)
        canvas.drawCircle({thumbX, cy}, p.overlayRadius, Paint::fill(*p.overlay));
    canvas.drawCircle({thumbX, cy}, p.thumbRadius, Paint::fill(p.thumb));
    if (p.valueLabel && !p.valueLabel->isEmpty())
        paintValueIndicator(canvas, p, {thumbX, cy});
}

class SliderState final : public AnimatedState<Slider> {
public:
    ViewPtr build(BuildContext& context) override
    {
        const Slider::Props& p = view().props();
        const ThemeData theme = Theme::of(context);
        const ColorScheme& scheme = theme.colorScheme;
        const SliderThemeData st = SliderTheme::of(context);
        // Called on each build, but it remembers the last problem so that rebuilding does not
        // repeat the message.
        reportBadRange(p);
        // Written so that a NaN bound also counts as an invalid range.
        const bool validRange = p.max > p.min;
        const bool enabled = bool(p.onChanged) && validRange;
        m_rtl = Directionality::of(context) == TextDirection::rtl;

        SliderPaint paint;
        // During a gesture the drag fraction wins, so the thumb follows the pointer even if the
        // owner has not stored the new value.
        paint.fraction = m_dragFraction.value_or(Slider::fractionOf(p.value, p.min, p.max));
        if (p.secondaryTrackValue)
            paint.secondaryFraction = Slider::fractionOf(*p.secondaryTrackValue, p.min, p.max);
        paint.divisions = p.divisions && *p.divisions > 0 ? p.divisions : std::nullopt;
        paint.trackHeight = sanitizedRadius(st.trackHeight, m3::kSliderTrackHeight);
        paint.thumbRadius = sanitizedRadius(st.thumbRadius, m3::kSliderThumbRadius);
        paint.overlayRadius = sanitizedRadius(st.overlayRadius, m3::kSliderOverlayRadius);
        paint.rtl = m_rtl;
        // Colours resolve in the order view, slider theme, colour scheme; this one also serves as
        // the fallback for the secondary bar, thumb, halo and value bubble.
        const Color primary = p.activeColor.value_or(st.activeTrackColor.value_or(scheme.primary));
        if (enabled) {
            paint.active = primary;
            paint.inactive = p.inactiveColor.value_or(
                st.inactiveTrackColor.value_or(scheme.surfaceContainerHighest));
            paint.secondary = p.secondaryActiveColor.value_or(
                st.secondaryActiveTrackColor.value_or(primary.withOpacity(0.54)));
            paint.thumb = p.thumbColor.value_or(st.thumbColor.value_or(primary));
            paint.activeTick = st.activeTickMarkColor.value_or(
                scheme.onPrimary.withOpacity(m3::kDisabledContentOpacity));
            paint.inactiveTick = st.inactiveTickMarkColor.value_or(
                scheme.onSurfaceVariant.withOpacity(m3::kDisabledContentOpacity));
            const Color overlay = st.overlayColor.value_or(primary);
            // One halo at most: pressing or dragging beats focus, and focus beats hover.
            if (m_pressed || m_dragFraction)
                paint.overlay = overlay.withOpacity(m3::kPressedStateOpacity);
            else if (m_focused)
                paint.overlay = overlay.withOpacity(m3::kFocusStateOpacity);
            else if (m_hovered)
                paint.overlay = overlay.withOpacity(m3::kHoverStateOpacity);
        } else {
            paint.active = scheme.onSurface.withOpacity(m3::kDisabledContentOpacity);
            paint.inactive = scheme.onSurface.withOpacity(m3::kDisabledContainerOpacity);
            paint.secondary = scheme.onSurface.withOpacity(m3::kDisabledContainerOpacity);
            paint.thumb = scheme.onSurface.withOpacity(m3::kDisabledContentOpacity);
            paint.activeTick = paint.inactiveTick =
                scheme.onSurface.withOpacity(m3::kDisabledContentOpacity);
        }
        paint.indicator = st.valueIndicatorColor.value_or(primary);
        // The bubble needs a label, divisions and a gesture in progress, so it vanishes when
        // finish clears the drag fraction.
        if (p.label && paint.divisions && m_dragFraction && enabled) {
            paint.valueLabel = p.label;
            paint.labelStyle = theme.textTheme.labelMedium;
            paint.labelStyle.color = scheme.onPrimary;
        }
        // Kept so that fractionAtX uses the same insets as the picture on screen.
        m_track = paint;

        ControlWrapperProps w;
        w.enabled = enabled;
        w.focusNode = p.focusNode;
        w.autofocus = p.autofocus;
        w.semantics.set(SemanticsFlag::slider, true);
        // Read from the owner's value and not the drag: 3 in a range of 0 to 8 is 37.5 percent and
        // is given as 38%.
        w.semantics.value =
            QString::number(std::lround(Slider::fractionOf(p.value, p.min, p.max) * 100)) + u'%';
        w.onHover = [this](bool on) { setFlag(m_hovered, on); };
        w.onFocusHighlight = [this](bool on) { setFlag(m_focused, on); };
        w.onPressed = [this](bool on) { setFlag(m_pressed, on); };
        // Pressing the track moves the thumb there at once. If the press turns into a drag,
        // startAt can run again without a second onChangeStart.
        w.onTapDown = [this](const TapDownDetails& d) { startAt(d.localPosition.dx); };
        w.onTapEnd = [this] { finish(); };
        w.onDragStart = [this](const DragStartDetails& d) { startAt(d.localPosition.dx); };
        w.onDragUpdate = [this](const DragUpdateDetails& d) { moveTo(d.localPosition.dx); };
        w.onDragEnd = [this](const DragEndDetails&) { finish(); };
        using Activator = SingleActivator;
        const auto bind = [&](std::uint64_t key, int direction) {
            w.shortcuts.push_back(
                {std::make_shared<Activator>(key), std::make_shared<SliderStepIntent>(direction)});
        };
        // Left and right swap for right-to-left so the thumb moves the way the arrow points; up
        // always raises the value and down always lowers it.
        bind(LogicalKeyboardKey::arrowRight, m_rtl ? -1 : 1);
        bind(LogicalKeyboardKey::arrowLeft, m_rtl ? 1 : -1);
        bind(LogicalKeyboardKey::arrowUp, 1);
        bind(LogicalKeyboardKey::arrowDown, -1);
        w.actions.push_back(bindAction<SliderStepIntent>([this](const SliderStepIntent& intent) {
            step(intent.direction);
            return std::optional<quorl::Value>();
        }));
        // The painter holds its own copy of the paint data, so it does not depend on later changes
        // to the state.
        w.child = controlBox({.size = {m3::kSliderMinWidth, m3::kSliderHeight},
                              .fillWidth = true,
                              .painter = {[paint](Canvas& canvas, Size size) {
                                  paintSlider(canvas, size, paint);
                              }}});
        return wrapControl(std::move(w));
    }

private:
    void setFlag(bool& flag, bool on)
    {
        if (flag == on || !mounted())
            return;
        setState([&] { flag = on; });
    }

    // Inverse of the x mapping used in painting. On a track from 24 to 176, x = 62 gives 0.25, or
    // 0.75 in right-to-left, and points beyond the ends clamp. Without a laid-out box the width is
    // 0, the span is empty and the result is 0.
    double fractionAtX(double x) const
    {
        const RenderBox* box = dynamic_cast<RenderBox*>(context().findRenderObject());
        const double width = box && box->hasSize() ? box->size().width : 0;
        const auto [start, end] = trackSpan(m_track, width);
        if (!(end > start))
            return 0;
        const double f = safeClamp((x - start) / (end - start), 0.0, 1.0);
        return m_rtl ? 1 - f : f;
    }

    void startAt(double x)
    {
        const Slider::Props& p = view().props();
        // Must precede moveTo, which sets the drag fraction that marks a gesture as begun. The
        // callback gets the value from before the move.
        if (!m_dragFraction && p.onChangeStart)
            guarded(u"onChangeStart"_qs, [&] { p.onChangeStart(p.value); });
        moveTo(x);
    }

    void moveTo(double x)
    {
        const Slider::Props& p = view().props();
        const double value = Slider::valueAt(fractionAtX(x), p.min, p.max, p.divisions);
        // The fraction is taken back from the snapped value, so the thumb jumps between divisions.
        // In 0 to 10 with 4 divisions, a pointer at 0.3 snaps to 2.5 and the thumb sits at 0.25.
        setState([&] { m_dragFraction = Slider::fractionOf(value, p.min, p.max); });
        report(value);
    }

    void finish()
    {
        // Makes a second end call harmless, so the tap and drag endings can both lead here and
        // onChangeEnd still runs once per gesture.
        if (!m_dragFraction)
            return;
        const Slider::Props& p = view().props();
        // Computed before the reset below, which discards the fraction it comes from.
        const double value = Slider::valueAt(*m_dragFraction, p.min, p.max, p.divisions);
        setState([&] { m_dragFraction.reset(); });
        // The next gesture then compares its first value with the owner's value again.
        m_lastReported.reset();
        if (p.onChangeEnd)
            guarded(u"onChangeEnd"_qs, [&] { p.onChangeEnd(value); });
    }

    // Steps from the owner's value and calls only onChanged, with no start or end callbacks. In 0
    // to 10 with 4 divisions, 2.5 steps up to 5.
    void step(int direction)
    {
        const Slider::Props& p = view().props();
        if (!p.onChanged || !(p.max > p.min))
            return;
        const double unit =
            p.divisions && *p.divisions > 0 ? 1.0 / *p.divisions : m3::kSliderKeyStep;
        const double f = Slider::fractionOf(p.value, p.min, p.max) + direction * unit;
        const double value = Slider::valueAt(safeClamp(f, 0.0, 1.0), p.min, p.max, p.divisions);
        // At either end the clamp returns the same value, so the owner is not called.
        if (value != p.value)
            guarded(u"onChanged"_qs, [&] { p.onChanged(value); });
    }

    // Reports a value once, however many pointer moves land on it.
    void report(double value)
    {
        const Slider::Props& p = view().props();
        // A gesture that begins on the current value stays silent, but returning to it later is
        // reported. From 5, landing on 5, 6, 6 and 5 reports 6 and then 5.
        if (m_lastReported == value || (value == p.value && !m_lastReported))
            return;
        m_lastReported = value;
        if (p.onChanged)
            guarded(u"onChanged"_qs, [&] { p.onChanged(value); });
    }

    void reportBadRange(const Slider::Props& p)
    {
        const bool badRange = !(p.max > p.min);
        // A NaN value also counts as outside, as both comparisons fail.
        const bool outside = !badRange && !(p.value >= p.min && p.value <= p.max);
        const int problem = badRange ? 1 : outside ? 2 : 0;
        if (problem != 0 && problem != m_reportedProblem) {
            const QString message =
                badRange ? QString(u"A slider's min "_qs + dumpNumber(p.min) +
                                   u" is not below its max " + dumpNumber(p.max) +
                                   u": the thumb is drawn at the start and the slider is disabled")
                         : QString(u"A slider's value "_qs + dumpNumber(p.value) + u" is outside " +
                                   dumpNumber(p.min) + u".." + dumpNumber(p.max) +
                                   u": it is drawn clamped");
            reportIssue(IssueKind::Layout, message);
        }
        // Stored even when it is 0, so a problem that goes away and comes back is reported again.
        m_reportedProblem = problem;
    }

    SliderPaint m_track;
    // Set exactly while a tap or drag is in progress; it doubles as the gesture's flag.
    std::optional<double> m_dragFraction;
    std::optional<double> m_lastReported;
    bool m_hovered = false;
    bool m_focused = false;
    bool m_pressed = false;
    bool m_rtl = false;
    // What was last reported (0 none, 1 an empty range, 2 a value outside it), so each
    // problem is reported once while it lasts.
    int m_reportedProblem = 0;
};

} // namespace

// An empty or reversed range and a NaN value give 0, which avoids dividing by zero. For example,
// 25 in 20 to 40 gives 0.25, and 50 clamps to 1.
double Slider::fractionOf(double value, double min, double max)
{
    if (!(max > min) || std::isnan(value))
        return 0;
    return safeClamp((value - min) / (max - min), 0.0, 1.0);
}

double Slider::valueAt(double fraction, double min, double max, std::optional<int> divisions)
{
    if (!(max > min))
        return min;
    double f = std::isnan(fraction) ? 0 : safeClamp(fraction, 0.0, 1.0);
    if (divisions && *divisions > 0)
        f = std::round(f * *divisions) / *divisions;
    return min + f * (max - min);
}

std::unique_ptr<StateBase> Slider::createState() const
{
    return std::make_unique<SliderState>();
}

// Starts from the page theme's slider data and merges in the nearest SliderTheme only; those
// further out are not consulted here.
SliderThemeData SliderTheme::of(BuildContext& context)
{
    SliderThemeData data = Theme::of(context).sliderTheme;
    if (const auto* nearest = context.dependOn<SliderTheme>())
        data = data.merged(nearest->data());
    return data;
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::Slider)
TK_DEFINE_VIEW_FACTORY(tk::SliderTheme)
