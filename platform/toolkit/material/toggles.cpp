/*
 * Builds the look and the input handling of the checkbox, radio and switch. Each state's build()
 * resolves colours from the props and the theme, captures them by value in a painter, and hands
 * that to controlBox() inside a wrapControl() whose callbacks start from interactive(). Hover,
 * focus and press flags go through change() and setState() to a new build, while activation calls
 * onChanged and leaves the shown value to the owner. The switch adds an animation controller that
 * its painter reads while painting, so the thumb can move without the whole state building again.
 */
#include "toolkit/material/toggles.h"

#include "toolkit/animation/animation_controller.h"
#include "toolkit/animation/curves.h"
#include "toolkit/animation/lerp.h"
#include "toolkit/foundation/issues.h"
#include "toolkit/foundation/safe_clamp.h"
#include "toolkit/material/control_support.h"
#include "toolkit/material/material_metrics.h"
#include "toolkit/material/theme.h"
#include "toolkit/painting/canvas.h"
#include "toolkit/painting/outlined_borders.h"
#include "toolkit/widgets/directionality.h"
#include "toolkit/widgets/transitions.h"

#include <QPainterPath>

#include <cmath>

namespace tk {

namespace {

// Interaction flags of a toggle and the state layer they show.
struct ToggleInteraction {
    // The flags are independent and several can be set at once; layer() decides which one shows.
    bool hovered = false;
    bool focused = false;
    bool pressed = false;

    // The state layer's colour: pressed, then focused, then hovered; none at rest.
    std::optional<Color> layer(Color content, std::optional<Color> hoverColor,
                               std::optional<Color> focusColor) const
    {
        // The order of the tests is the priority: a control that is hovered and pressed at once
        // gets the pressed opacity. The pressed layer has no override, so hoverColor and
        // focusColor don't affect it.
        if (pressed)
            return content.withOpacity(m3::kPressedStateOpacity);
        if (focused)
            return focusColor.value_or(content.withOpacity(m3::kFocusStateOpacity));
        if (hovered)
            return hoverColor.value_or(content.withOpacity(m3::kHoverStateOpacity));
        return std::nullopt;
    }
};

// Callers paint this before the control itself, so the circle lies beneath the box, ring or thumb.
// A fully transparent colour, such as a hoverColor given to switch the effect off, skips the draw
// just as no colour does.
void paintStateLayer(Canvas& canvas, Offset centre, std::optional<Color> color)
{
    if (color && color->alpha() > 0)
        canvas.drawCircle(centre, m3::kControlStateLayerSize / 2, Paint::fill(*color));
}

Color disabledContent(const ColorScheme& scheme)
{
    return scheme.onSurface.withOpacity(m3::kDisabledContentOpacity);
}

// The base of the three toggles' states: interaction flags that repaint when they change.
template <class V> class ToggleState : public AnimatedState<V> {
protected:
    // Gives the part of the wrapper's props that the three toggles share. The caller still has to
    // fill in focus, semantics, onActivate and the child before it passes them to wrapControl().
    ControlWrapperProps interactive(bool enabled)
    {
        ControlWrapperProps w;
        w.enabled = enabled;
        w.onHover = [this](bool on) { change(&ToggleInteraction::hovered, on); };
        w.onFocusHighlight = [this](bool on) { change(&ToggleInteraction::focused, on); };
        w.onPressed = [this](bool on) { change(&ToggleInteraction::pressed, on); };
        return w;
    }
    // Takes a pointer to the flag so that one method serves all three callbacks. An unchanged flag
    // causes no rebuild, and the mounted test keeps a late callback from calling setState() on a
    // state that has left the tree.
    void change(bool ToggleInteraction::*flag, bool on)
    {
        if (m_interaction.*flag == on || !this->mounted())
            return;
        this->setState([&] { m_interaction.*flag = on; });
    }

    ToggleInteraction m_interaction;
};

// Checkbox

class CheckboxState final : public ToggleState<Checkbox> {
public:
    ViewPtr build(BuildContext& context) override
    {
        const Checkbox::Props& p = view().props();
        const ThemeData theme = Theme::of(context);
        const ColorScheme& scheme = theme.colorScheme;
        const bool enabled = bool(p.onChanged);
        // A mixed value only shows on a tristate checkbox; otherwise it counts as unchecked.
        const std::optional<bool> value =
            p.tristate ? p.value : std::optional(p.value.value_or(false));
        // Comparing an optional with false is true for an empty one as well, so both checked and
        // mixed count as on and get the filled box. Only a held false gives the outline.
        const bool on = value != false;

        // An error replaces activeColor, but a checkColor or side given by the owner still wins
        // over the error colours.
        Color fill = p.isError ? scheme.error : p.activeColor.value_or(scheme.primary);
        Color mark = p.checkColor.value_or(p.isError ? scheme.onError : scheme.onPrimary);
        BorderSide side =
            p.side.value_or(BorderSide{.color = p.isError ? scheme.error : scheme.onSurfaceVariant,
                                       .width = m3::kCheckboxBorderWidth});
        // Runs after the colours above are chosen so that it overrides the owner's as well. Only
        // the side's colour changes; its width stays as given.
        if (!enabled) {
            fill = disabledContent(scheme);
            mark = scheme.surface;
            side.color = disabledContent(scheme);
        }
        // The fill is worked out even for an unchecked box, which doesn't show it, so the state
        // layer takes its tint from onSurface in that case.
        const Color content = on ? fill : scheme.onSurface;
        // Disabling can happen while the pointer rests on the control and a flag is still set, so
        // the layer is dropped here and doesn't rely on the flags being clear.
        const std::optional<Color> layer =
            enabled ? m_interaction.layer(content, p.hoverColor, p.focusColor) : std::nullopt;
        // The default shape has no border side of its own, because the painter strokes the outline
        // separately with `side`.
        const OutlinedBorderPtr shape =
            p.shape ? p.shape
                    : std::make_shared<RoundedRectangleBorder>(
                          BorderSide::none(), BorderRadius::circular(m3::kCheckboxRadius));
        const VisualDensity density = p.visualDensity.value_or(theme.visualDensity);
        const bool padded = p.materialTapTargetSize.value_or(theme.materialTapTargetSize) ==
                            MaterialTapTargetSize::padded;
        // Density and tap target change only the square around the control. The painter centres a
        // box of fixed size in it.
        const double extent = controlExtent(density.vertical, padded);
        const TextDirection direction = Directionality::of(context);

        // The painter runs after build() has returned, so it holds copies and not references to
        // the props or the theme.
        ControlPainter painter{[value, on, fill, mark, side, layer, shape,
                                direction](Canvas& canvas, Size size) {
            const Offset centre{size.width / 2, size.height / 2};
            paintStateLayer(canvas, centre, layer);
            const Rect boxRect = Rect::fromCenter(centre, m3::kCheckboxSize, m3::kCheckboxSize);
            // A stroke lies half on each side of its path, so the path is moved inwards by half
            // the width to keep the outline within the box. With a width of 2 the path runs 1
            // inside the edge and the ink covers 0 to 2.
            if (!on) {
                // The outline alone.
                if (!side.isNone())
                    canvas.drawPath(shape->outerPath(boxRect.deflate(side.width / 2), direction),
                                    Paint::stroke(side.color, side.width));
                return;
            }
            canvas.drawPath(shape->outerPath(boxRect, direction), Paint::fill(fill));
            Paint stroke = Paint::stroke(mark, m3::kCheckboxCheckStroke);
            // The mark's points are fixed offsets from the box's top left corner, laid out for a
            // box 18 wide: the dash at 9 is halfway down. They don't scale, so a change of
            // kCheckboxSize needs new points.
            const Offset o{boxRect.left, boxRect.top};
            // Tests whether the optional holds a value, not whether it is true. False has already
            // returned above, so an empty one is the mixed state and the rest draws the tick.
            if (!value) {
                canvas.drawLine(o + Offset{4, 9}, o + Offset{14, 9}, stroke);
                return;
            }
            QPainterPath tick;
            tick.moveTo(o.dx + 4, o.dy + 9.5);
            tick.lineTo(o.dx + 7.5, o.dy + 13);
            tick.lineTo(o.dx + 14, o.dy + 5.5);
            canvas.drawPath(tick, stroke);
        }};

        ControlWrapperProps w = interactive(enabled);
        w.focusNode = p.focusNode;
        w.autofocus = p.autofocus;
        if (value)
            w.semantics.set(SemanticsFlag::checked, *value);
        else
            w.semantics.set(SemanticsFlag::mixed, true);
        // Reads the props when activated, since the view may have been replaced since this build.
        // The new value is only reported; the box changes when the owner builds again with it.
        w.onActivate = [this] {
            const Checkbox::Props& now = view().props();
            if (now.onChanged)
                now.onChanged(Checkbox::nextValue(now.value, now.tristate));
        };
        w.child = controlBox({.size = Size::square(extent), .painter = std::move(painter)});
        return wrapControl(std::move(w));
    }
};

// Radio

class RadioState final : public ToggleState<Radio> {
public:
    ViewPtr build(BuildContext& context) override
    {
        const Radio::Props& p = view().props();
        const ThemeData theme = Theme::of(context);
        const ColorScheme& scheme = theme.colorScheme;
        const bool enabled = bool(p.onChanged);
        const bool selected = view().selected();
        // The ring and the dot share this one colour, so the disabled colour below covers both.
        Color ring = selected ? p.activeColor.value_or(scheme.primary) : scheme.onSurfaceVariant;
        if (!enabled)
            ring = disabledContent(scheme);
        const std::optional<Color> layer =
            enabled ? m_interaction.layer(selected ? ring : scheme.onSurface, p.hoverColor,
                                          p.focusColor)
                    : std::nullopt;
        const VisualDensity density = p.visualDensity.value_or(theme.visualDensity);
        const bool padded = p.materialTapTargetSize.value_or(theme.materialTapTargetSize) ==
                            MaterialTapTargetSize::padded;
        const double extent = controlExtent(density.vertical, padded);

        ControlPainter painter{[selected, ring, layer](Canvas& canvas, Size size) {
            const Offset centre{size.width / 2, size.height / 2};
            paintStateLayer(canvas, centre, layer);
            // The radius is reduced by half the stroke so that the outer edge lands on
            // kRadioOuterRadius. For an outer radius of 10 and a stroke of 2, the circle is drawn
            // at 9 and covers 8 to 10.
            canvas.drawCircle(centre, m3::kRadioOuterRadius - m3::kRadioBorderWidth / 2,
                              Paint::stroke(ring, m3::kRadioBorderWidth));
            if (selected)
                canvas.drawCircle(centre, m3::kRadioInnerRadius, Paint::fill(ring));
        }};

        ControlWrapperProps w = interactive(enabled);
        w.focusNode = p.focusNode;
        w.autofocus = p.autofocus;
        w.semantics.set(SemanticsFlag::checked, selected)
            .set(SemanticsFlag::inMutuallyExclusiveGroup, true);
        // An unselected radio reports its own value. A selected one reports none if it is
        // toggleable and otherwise stays silent, so a repeated press causes no needless change.
        w.onActivate = [this] {
            const Radio::Props& now = view().props();
            if (!now.onChanged)
                return;
            if (!view().selected())
                now.onChanged(now.value);
            else if (now.toggleable)
                now.onChanged(std::nullopt);
        };
        w.child = controlBox({.size = Size::square(extent), .painter = std::move(painter)});
        return wrapControl(std::move(w));
    }
};

// Switch

struct SwitchColors {
    // Both uses in SwitchState::build() fill this by position, and the members all have the same
    // type, so the compiler won't notice if the order here changes and the lists don't.
    Color thumbOff, thumbOn, trackOff, trackOn, outlineOff;
};

class SwitchState final : public ToggleState<Switch> {
public:
    // Starts at the end that matches the value, so a switch that is first shown on doesn't slide
    // there.
    void initState() override
    {
        m_position = std::make_shared<AnimationController>(
            *this, AnimationController::Options{.value = view().props().value ? 1.0 : 0.0,
                                                .duration = m3::kToggleDuration});
    }
    // During a drag the pointer owns the position, and an animation would pull the thumb away from
    // it. The drag's end aims at the current value again, so an update skipped here isn't lost.
    void didUpdateView(const View&) override
    {
        if (!m_dragging)
            m_position->animateTo(view().props().value ? 1.0 : 0.0);
    }
    // The controller is shared with the painter and the AnimatedBuilder and may outlive this
    // state, so it is stopped here and not left to its destructor.
    void dispose() override { m_position->stop(); }

    ViewPtr build(BuildContext& context) override
    {
        const Switch::Props& p = view().props();
        const ThemeData theme = Theme::of(context);
        const ColorScheme& scheme = theme.colorScheme;
        const bool enabled = bool(p.onChanged);
        SwitchColors colors{p.inactiveThumbColor.value_or(scheme.outline),
                            p.activeThumbColor.value_or(scheme.onPrimary),
                            p.inactiveTrackColor.value_or(scheme.surfaceContainerHighest),
                            p.activeTrackColor.value_or(scheme.primary), scheme.outline};
        // Replaces all five colours, including those the owner gave.
        if (!enabled) {
            colors = {disabledContent(scheme), scheme.surface,
                      scheme.surfaceContainerHighest.withOpacity(m3::kDisabledContainerOpacity),
                      scheme.onSurface.withOpacity(m3::kDisabledContainerOpacity),
                      scheme.onSurface.withOpacity(m3::kDisabledContainerOpacity)};
        }
        const bool padded = p.materialTapTargetSize.value_or(theme.materialTapTargetSize) ==
                            MaterialTapTargetSize::padded;
        // Padding adds height only; the painter centres the track in the taller box.
        const Size size{m3::kSwitchTrackWidth,
                        padded ? m3::kMinInteractiveDimension : m3::kSwitchTrackHeight};
        const bool rtl = Directionality::of(context) == TextDirection::rtl;
        const std::optional<Color> layer =
            enabled ? m_interaction.layer(p.value ? colors.trackOn : scheme.onSurface, p.hoverColor,
                                          p.focusColor)
                    : std::nullopt;
        // Copied for the painter, and kept current because change() causes a new build whenever
        // the flag flips.
        const bool pressed = m_interaction.pressed;
        const AnimationControllerPtr position = m_position;

        ControlWrapperProps w = interactive(enabled);
        w.focusNode = p.focusNode;
        w.autofocus = p.autofocus;
        w.semantics.set(SemanticsFlag::toggled, p.value);
        // Doesn't touch the position. The thumb moves once the owner passes the new value and
        // didUpdateView() animates to it.
        w.onActivate = [this] {
            if (const auto& changed = view().props().onChanged)
                changed(!view().props().value);
        };
        w.onDragStart = [this](const DragStartDetails&) { m_dragging = true; };
        // Turns pixels into a share of the thumb's travel. With a track of 52 by 32 the travel is
        // 20, so a move of 5 adds 0.25. Right to left, on is at the left end, so the sign is
        // flipped. The clamp holds the thumb on the track when the pointer goes past it.
        w.onDragUpdate = [this, rtl](const DragUpdateDetails& d) {
            const double travel = m3::kSwitchTrackWidth - m3::kSwitchTrackHeight;
            const double dx = d.primaryDelta.value_or(d.delta.dx) * (rtl ? -1 : 1);
            m_position->setValue(safeClamp(m_position->value() + dx / travel, 0.0, 1.0));
        };
        w.onDragEnd = [this](const DragEndDetails&) {
            // Cleared before onChanged is called, because the owner may build again from inside
            // the handler and didUpdateView() must then be free to animate.
            m_dragging = false;
            // The midpoint itself counts as on. A drag that ends on the side it began reports
            // nothing.
            const bool on = m_position->value() >= 0.5;
            const Switch::Props& now = view().props();
            if (on != now.value && now.onChanged)
                now.onChanged(on);
            // Back to the value it is given; a handler that changes nothing springs it back.
            m_position->animateTo(view().props().value ? 1.0 : 0.0);
        };
        ControlPainter painter{
            [position, colors, layer, pressed, rtl, enabled](Canvas& canvas, Size box) {
                // Read at paint time from the shared controller, so one painter draws every frame
                // of the slide. The end values 0 and 1 are unchanged by the curve.
                const double t = Curves::easeOut.transform(position->value());
                const Rect track = Rect::fromCenter({box.width / 2, box.height / 2},
                                                    m3::kSwitchTrackWidth, m3::kSwitchTrackHeight);
                const RRect trackShape =
                    BorderRadius::circular(m3::kSwitchTrackHeight / 2).toRRect(track);
                canvas.drawRRect(trackShape, Paint::fill(lerp(colors.trackOff, colors.trackOn, t)));
                // The outline fades as the switch turns on, scaled from its own opacity because
                // the disabled one is already translucent. At t = 0.25 it keeps three quarters of
                // that opacity.
                if (t < 1) {
                    const Color outline =
                        colors.outlineOff.withOpacity(colors.outlineOff.opacity() * (1 - t));
                    const double inset = m3::kSwitchTrackOutlineWidth / 2;
                    canvas.drawRRect(BorderRadius::circular(m3::kSwitchTrackHeight / 2 - inset)
                                         .toRRect(track.deflate(inset)),
                                     Paint::stroke(outline, m3::kSwitchTrackOutlineWidth));
                }
                // The thumb's centre stays half a track height from either end. On a track of 52
                // by 32 it runs from 16 to 36; right to left, t = 0 puts it at 36.
                const double travel = m3::kSwitchTrackWidth - m3::kSwitchTrackHeight;
                const double along = rtl ? 1 - t : t;
                const Offset thumbCentre{track.left + m3::kSwitchTrackHeight / 2 + along * travel,
                                         track.top + m3::kSwitchTrackHeight / 2};
                paintStateLayer(canvas, thumbCentre, layer);
                // The size grows with t, but a press overrides it at any position. Testing
                // `enabled` as well ignores a press flag left set when the switch was disabled.
                double diameter = lerp(m3::kSwitchThumbOffSize, m3::kSwitchThumbOnSize, t);
                if (pressed && enabled)
                    diameter = m3::kSwitchThumbPressedSize;
                canvas.drawCircle(thumbCentre, diameter / 2,
                                  Paint::fill(lerp(colors.thumbOff, colors.thumbOn, t)));
            }};
        // Only the painted box follows the thumb, not this state.
        w.child = make<AnimatedBuilder>(
            {.animation = m_position, .builder = [size, painter](BuildContext&, const ViewPtr&) {
                 return controlBox({.size = size, .painter = painter});
             }});
        return wrapControl(std::move(w));
    }

private:
    AnimationControllerPtr m_position;
    bool m_dragging = false;
};

} // namespace

std::optional<bool> Checkbox::nextValue(std::optional<bool> value, bool tristate)
{
    // These comparisons look at the held value, and an empty optional equals neither true nor
    // false. Mixed therefore falls through to the last line and becomes false, which closes the
    // cycle.
    if (value == false)
        return true;
    if (value == true)
        return tristate ? std::nullopt : std::optional(false);
    return false;
}

std::unique_ptr<StateBase> Checkbox::createState() const
{
    return std::make_unique<CheckboxState>();
}

std::unique_ptr<StateBase> Radio::createState() const
{
    return std::make_unique<RadioState>();
}

std::unique_ptr<StateBase> Switch::createState() const
{
    return std::make_unique<SwitchState>();
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::Checkbox)
TK_DEFINE_VIEW_FACTORY(tk::Radio)
TK_DEFINE_VIEW_FACTORY(tk::Switch)
