/*
 * A number field with minus and plus buttons that can also be scrubbed by dragging and typed into.
 * The arithmetic lives in StepperRules, which limits, rounds, formats and parses without touching
 * the view. The state turns each gesture into a new value through those rules, shows it at once,
 * and tells the host through onChanged while it moves and onCommitted when it is settled. A local
 * value covers the host's until the host passes a different one. Focus decides how the pointer
 * acts on the number: as a scrub handle without it, as a text field with it.
 */
#include "editor_ui/kit/quorl_stepper.h"

#include "design_tokens/quorl_editor_theme.h"

#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/editable_text.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/focus_manager.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/pointer_views.h"
#include "toolkit/widgets/text_editing_controller.h"
#include "toolkit/widgets/text_views.h"

#include <cmath>

namespace quorl {

// ---- The rules

namespace {
// Pointer travel for one step of a scrub. Since the count is rounded, the first step comes after 2
// pixels, half of this.
constexpr double kPixelsPerScrubStep = 4;
}

// Text for display only; the number itself is not changed. With 2 decimals 1.5 shows as "1.50".
// Without decimals halves go away from zero, so 2.5 shows as "3", and passing through an integer
// makes -0.4 show as "0" and not "-0".
QString StepperRules::shown(double value) const
{
    if (decimals > 0)
        return QString::number(value, 'f', decimals);
    return QString::number(double(std::llround(value)), 'f', 0);
}

// An absent limit does not restrict its side. The upper limit is applied last, so it wins should
// the two ever cross.
double StepperRules::clamped(double value) const
{
    if (min && value < *min)
        value = *min;
    if (max && value > *max)
        value = *max;
    return value;
}

// Limits first, then rounds by writing the number out and reading it back, which removes the
// residue of binary sums: with 2 decimals 0.1 + 0.2 becomes 0.3 rather than 0.30000000000000004.
// With no decimals the fraction is kept, so a step of 0.5 can hold 1.5 while the field shows "2".
double StepperRules::kept(double value) const
{
    value = clamped(value);
    if (decimals > 0)
        value = QString::number(value, 'f', decimals).toDouble();
    return value;
}

// `direction` is -1 or +1 from the buttons. From 9.5 with a step of 1 and a maximum of 10, plus
// gives 10.
double StepperRules::stepped(double from, int direction) const
{
    return kept(from + direction * step);
}

// Works from the value at the start of the drag and the whole distance, not from the previous
// result, so rounding and limits do not add up on the way. Dragging past a limit and back to the
// starting point returns the starting value. From 5 with a step of 1, 12 pixels to the left are -3
// steps and give 2.
double StepperRules::scrubbed(double start, double distance) const
{
    // std::round takes halves away from zero: 10 pixels are 2.5 steps, so 3.
    const double steps = std::round(distance / kPixelsPerScrubStep);
    return kept(start + steps * step);
}

std::optional<double> StepperRules::parse(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// ---- The view

namespace {

using tk::make;
using tk::ViewPtr;

tk::TextStyle stepperText(tk::Color color, double size)
{
    tk::TextStyle style;
    style.color = color;
    style.fontFamily = QString::fromUtf16(kQuorlCodeFontFamily);
    style.fontSize = size;
    return style;
}

// Owns the focus node, the text controller and the value in progress, so all three survive the
// host's rebuilds. The shown number is `m_current` if set, otherwise the host's value.
class QuorlStepperState final : public tk::State<QuorlStepper> {
public:
    void initState() override
    {
        // The node must exist before the first build, which reads its focus and hands it to the
        // field.
        m_focus = std::make_shared<tk::FocusNode>();
        m_focusListening = m_focus->addListener([this] { focusChanged(); });
        m_field.setText(rules().shown(view().props().value));
    }

    void didUpdateView(const tk::View& old) override
    {
        // Comparing the old and the new props, not the shown number, means that a host rebuilding
        // for another reason with the same value does not throw away what the user has just set.
        const double before = static_cast<const QuorlStepper&>(old).props().value;
        // A new value from the host waits while the user types.
        if (m_focus->hasFocus() || before == view().props().value)
            return;
        // From here the host's value shows again. When the host merely echoes a scrubbed value the
        // text is already equal and is not written again.
        m_current.reset();
        const QString text = rules().shown(view().props().value);
        if (m_field.text() != text)
            m_field.setText(text);
    }

    // The listener captures `this`, so it has to be cancelled before the state goes away.
    void dispose() override { m_focusListening.cancel(); }

    ViewPtr build(tk::BuildContext& context) override
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        const QuorlStepper::Props& props = view().props();
        // With a width the number takes what the two buttons leave; without one the row shrinks to
        // its content. The buttons' height of 26 is the outer 28 less the border of 1 above and
        // below.
        return make<tk::Container>(
            {.decoration = tk::BoxDecoration::make(
                 {.color = colors.backgroundSurface,
                  .border = tk::Border::all({.color = colors.border, .width = 1}),
                  .borderRadius = tk::BorderRadius::circular(4)}),
             .width = props.width,
             .height = 28,
             .child = make<tk::Row>(
                 {.mainAxisSize = props.width ? tk::MainAxisSize::max : tk::MainAxisSize::min,
                  .children = {button(colors, u"−"_qs, -1, u"stepper:minus"_qs),
                               props.width ? make<tk::Expanded>({.child = number(colors)})
                                           : number(colors),
                               button(colors, u"+"_qs, +1, u"stepper:plus"_qs)}})});
    }

private:
    [[nodiscard]] StepperRules rules() const { return view().rules(); }
    [[nodiscard]] double shownValue() const { return m_current.value_or(view().props().value); }

    // `direction` serves both as the step to make and as the mark of which button is held, so only
    // the pressed one gets the active ground. A tap that is cancelled clears the mark without
    // making a step.
    ViewPtr button(const QuorlColors& colors, const QString& glyph, int direction,
                   const QString& key)
    {
        return make<tk::GestureDetector>(
            {.key = tk::valueKey(Value(key)),
             .child = make<tk::Container>(
                 {.alignment = tk::AlignmentGeometry(tk::Alignment::center()),
                  .decoration = tk::BoxDecoration::make(
                      {.color = m_pressed == direction ? colors.backgroundActive
                                                       : tk::Color::transparent(),
                       .borderRadius = tk::BorderRadius::circular(5)}),
                  .width = 24,
                  .height = 26,
                  .child = make<tk::Text>({.data = glyph,
                                           .style = stepperText(colors.textMuted, 13),
                                           .softWrap = false})}),
             .behavior = tk::HitTestBehavior::opaque,
             .onTapDown = [this, direction](const tk::TapDownDetails&) { press(direction); },
             .onTapUp = [this](const tk::TapUpDetails&) { press(0); },
             .onTap = [this, direction] { stepBy(direction); },
             .onTapCancel = [this] { press(0); }});
    }

    ViewPtr number(const QuorlColors& colors)
    {
        const QuorlStepper::Props& props = view().props();
        // The field is only as wide as its text, so that the suffix stands right behind the number
        // and the two are centred together.
        std::vector<ViewPtr> parts{make<tk::IntrinsicWidth>(
            {.child = make<tk::EditableText>(
                 {.controller = &m_field,
                  .focusNode = m_focus,
                  .style = stepperText(colors.textPrimary, 12),
                  .textAlign = tk::TextAlign::center,
                  .cursorColor = colors.primary,
                  .selectionColor = colors.backgroundActive,
                  .onChanged = [this](const QString& text) { typed(text); },
                  .onSubmitted = [this](const QString& text) { commitTyped(text); }})})};
        if (!props.suffix.isEmpty())
            parts.push_back(make<tk::Text>({.data = props.suffix,
                                            .style = stepperText(colors.textFaint, 10),
                                            .softWrap = false}));
        ViewPtr shown = make<tk::Center>(
            {.child = make<tk::Row>({.mainAxisSize = tk::MainAxisSize::min,
                                     .crossAxisAlignment = tk::CrossAxisAlignment::center,
                                     .children = std::move(parts)})});
        // Unfocused, the number scrubs under a drag and takes the keyboard on a tap; focused, the
        // field takes the pointer itself. The tree keeps its shape either way, so that the field
        // keeps its state when the focus moves.
        const bool focused = m_focus->hasFocus();
        // The detector and the IgnorePointer are there in both states; only `ignoring` and the
        // callbacks differ. Leaving the wrappers out while focused would change the tree the field
        // sits in.
        tk::GestureDetector::Props gestures{
            .key = tk::valueKey(Value(u"stepper:number"_qs)),
            .child = make<tk::IgnorePointer>({.ignoring = !focused, .child = shown}),
            .behavior = tk::HitTestBehavior::opaque};
        if (!focused) {
            gestures.onTap = [this] { m_focus->requestFocus(); };
            gestures.onHorizontalDragStart = [this](const tk::DragStartDetails&) { scrubStart(); };
            gestures.onHorizontalDragUpdate = [this](const tk::DragUpdateDetails& details) {
                scrub(details.delta.dx);
            };
            gestures.onHorizontalDragEnd = [this](const tk::DragEndDetails&) { scrubEnd(); };
            gestures.onHorizontalDragCancel = [this] { scrubEnd(); };
        }
        return make<tk::MouseRegion>(
            {.cursor = focused ? tk::MouseCursor::defer : tk::MouseCursor::resizeLeftRight,
             .child = make<tk::GestureDetector>(std::move(gestures))});
    }

    // ---- Interactions

    void press(int direction)
    {
        if (m_pressed == direction)
            return;
        m_pressed = direction;
        setState();
    }

    void show(double value)
    {
        // The value is kept beside the text because the text may be rounded: later steps and
        // scrubs start from the number, not from what can be read in the field.
        m_current = value;
        m_field.setText(rules().shown(value));
        setState();
    }

    void stepBy(int direction)
    {
        // Starts from the shown value, so a step right after typing builds on the typed number. A
        // click is a finished change, so both callbacks run, onChanged first. At a limit the
        // unchanged value is still reported.
        const double value = rules().stepped(shownValue(), direction);
        show(value);
        const QuorlStepper::Props& props = view().props();
        if (props.onChanged)
            props.onChanged(value);
        if (props.onCommitted)
            props.onCommitted(value);
    }

    void scrubStart()
    {
        m_scrubStart = shownValue();
        m_scrubDistance = 0;
    }

    void scrub(double dx)
    {
        // An update that arrives without a start begins the scrub here, so that `m_scrubStart` is
        // set before it is read.
        if (!m_scrubStart)
            scrubStart();
        // Distances are summed because single moves are often too small to count: a delta of 1
        // pixel alone rounds to 0 steps, five of them to 1.
        m_scrubDistance += dx;
        const double value = rules().scrubbed(*m_scrubStart, m_scrubDistance);
        // Most moves stay within the same step: 3 and 5 pixels both round to 1. Dropping them
        // keeps onChanged to real changes.
        if (value == shownValue())
            return;
        show(value);
        if (view().props().onChanged)
            view().props().onChanged(value);
    }

    void scrubEnd()
    {
        // Read before the reset. A cancel that comes without a scrub having started commits
        // nothing, while one that interrupts a scrub commits the value reached.
        const bool started = m_scrubStart.has_value();
        m_scrubStart.reset();
        m_scrubDistance = 0;
        if (started && view().props().onCommitted)
            view().props().onCommitted(shownValue());
    }

    // Half-typed text such as "-" does not parse and leaves the last value standing. A parsed
    // number is limited but not rounded to the decimals, and the field's text is not rewritten, so
    // the cursor is not disturbed while typing.
    void typed(const QString& text)
    {
        const std::optional<double> parsed = StepperRules::parse(text);
        if (!parsed)
            return;
        m_current = rules().clamped(*parsed);
        if (view().props().onChanged)
            view().props().onChanged(*m_current);
    }

    // Reached from Enter and from the loss of focus. Text that does not parse is not reported.
    void commitTyped(const QString& text)
    {
        const std::optional<double> parsed = StepperRules::parse(text);
        if (parsed && view().props().onCommitted)
            view().props().onCommitted(rules().clamped(*parsed));
    }

    void focusChanged()
    {
        const bool focused = m_focus->hasFocus();
        // Acts only on a real change of focus, so a repeated notice does not commit twice.
        if (focused == m_hadFocus)
            return;
        m_hadFocus = focused;
        // Leaving the field commits what was typed.
        if (!focused)
            commitTyped(m_field.text());
        // The rebuild is what swaps the scrub gestures for the field's own handling of the
        // pointer, and back.
        setState();
    }

    tk::FocusNodePtr m_focus;
    Subscription m_focusListening;
    bool m_hadFocus = false;
    tk::TextEditingController m_field;
    // Empty until the user changes the number, and again once the host passes a different value
    // outside of typing.
    std::optional<double> m_current;
    // Set only while a scrub is under way, which is how the end of a drag knows whether there is
    // something to commit.
    std::optional<double> m_scrubStart;
    double m_scrubDistance = 0;
    // 0 when no button is held, otherwise the direction of the held one, -1 or +1.
    int m_pressed = 0;
};

} // namespace

std::unique_ptr<tk::StateBase> QuorlStepper::createState() const
{
    return std::make_unique<QuorlStepperState>();
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::QuorlStepper)
