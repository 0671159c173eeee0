/*
 * Builds the kit's small controls from toolkit views. A build reads the colours of the theme
 * around it, picks ground, ink and border from the props, and shapes a container. Those that can
 * be pressed then pass through one shared helper, which adds the tap, the keyboard and the focus
 * ring. Values come down in props and new ones go out through callbacks without being stored here,
 * so a toggle or a segment looks different only after the host rebuilds it with the new value. The
 * one thing remembered between builds is whether the pointer is over an icon button.
 */
#include "editor_ui/kit/quorl_kit.h"

#include "design_tokens/editor_pressable.h"
#include "design_tokens/quorl_editor_theme.h"

#include "toolkit/animation/curves.h"
#include "toolkit/animation/interval.h"
#include "toolkit/material/tooltip.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/implicit_animations.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/pointer_views.h"
#include "toolkit/widgets/text_views.h"

namespace quorl {

namespace {

using tk::make;
using tk::ViewPtr;

// Fixed rather than taken from the theme, because it lies on the primary colour: the ink of an
// enabled primary button and the knob of a toggle that is on.
constexpr tk::Color kKitWhite(0xFFFFFFFF);

tk::TextStyle kitText(tk::Color color, double size, int weight)
{
    tk::TextStyle style;
    style.color = color;
    style.fontFamily = QString::fromUtf16(kQuorlInterfaceFontFamily);
    style.fontSize = size;
    style.fontWeight = weight;
    return style;
}

// One line that never wraps, so a long text cannot make a control of fixed height grow. Text that
// does not fit is clipped by default; the chip and the segments, whose width can be smaller than
// their label, ask for an ellipsis instead.
ViewPtr kitLabel(const QString& text, tk::Color color, double size, int weight,
                 tk::TextOverflow overflow = tk::TextOverflow::clip)
{
    return make<tk::Text>({.data = text,
                           .style = kitText(color, size, weight),
                           .softWrap = false,
                           .overflow = overflow,
                           .maxLines = 1});
}

// A control the pointer and the keyboard both press: Tab reaches it, Enter and Space press it,
// and its focus shows as a ring with the control's corners. Without `onTap` it only shows.
ViewPtr clickable(ViewPtr child, std::function<void()> onTap, double radius, tk::KeyPtr key = {})
{
    // An empty callback gives the child back bare, and the key is dropped with the wrapper. A
    // control that gains or loses its callback therefore changes the shape of its tree.
    if (!onTap)
        return child;
    return editorPressable({.key = std::move(key),
                            .child = std::move(child),
                            .onTap = std::move(onTap),
                            .radius = radius});
}

} // namespace

// ---- QuorlButton

tk::ViewPtr QuorlButton::build(tk::BuildContext& context) const
{
    const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
    // The callback is the only switch: there is no separate enabled flag, so a host disables the
    // button by leaving `onPressed` empty.
    const bool enabled = bool(m_props.onPressed);
    const bool primary = m_props.variant == QuorlButtonVariant::primary;
    // Disabled is tested before the variant, here and for the ink, which is what makes both
    // variants look alike without a callback.
    const tk::Color ground = !enabled  ? colors.primaryUnfocused
                             : primary ? colors.primary
                                       : colors.backgroundElevated;
    const tk::Color ink = !enabled ? colors.textFaint : primary ? kKitWhite : colors.textPrimary;
    ViewPtr content = kitLabel(m_props.label, ink, 12, 500);
    // The row is built only when something stands beside the label; a plain label goes into the
    // container as it is. Each neighbour brings its own gap of 8, so an absent icon or trailing
    // view leaves no space behind.
    if (m_props.icon || m_props.trailing) {
        std::vector<ViewPtr> row;
        if (m_props.icon) {
            row.push_back(make<tk::Icon>({.icon = *m_props.icon, .size = 16.0, .color = ink}));
            row.push_back(make<tk::SizedBox>({.width = 8}));
        }
        row.push_back(content);
        if (m_props.trailing) {
            row.push_back(make<tk::SizedBox>({.width = 8}));
            // The trailing view goes in as the host made it. Unlike the icon it does not receive
            // `ink`, so the host has to match its colour to the button's state.
            row.push_back(m_props.trailing);
        }
        content =
            make<tk::Row>({.mainAxisSize = tk::MainAxisSize::min, .children = std::move(row)});
    }
    // A disabled button looks the same in both variants: no border either.
    const bool bordered = enabled && !primary;
    // The height is a minimum of 32, not a fixed value, so taller content can stretch the button.
    // The radius of 8 given to the helper repeats that of the decoration; change both together or
    // the focus ring no longer follows the corners.
    return clickable(
        make<tk::Container>(
            {.alignment = tk::AlignmentGeometry(tk::Alignment::center()),
             .padding = tk::EdgeInsets::symmetric(12, 0),
             .decoration = tk::BoxDecoration::make(
                 {.color = ground,
                  .border =
                      bordered ? tk::Border::all({.color = colors.border, .width = 1}) : nullptr,
                  .borderRadius = tk::BorderRadius::circular(8)}),
             .constraints = tk::BoxConstraints{0, tk::kInfinity, 32, tk::kInfinity},
             .child = make<tk::IntrinsicWidth>({.child = content})}),
        m_props.onPressed, 8);
}

// ---- QuorlIconButton

namespace {

// Holds the hover flag across rebuilds, which a stateless view could not do. Everything else is
// read from the current props on each build, so a change of `active` or `activeColor` needs no
// handling here.
class QuorlIconButtonState final : public tk::State<QuorlIconButton> {
public:
    tk::ViewPtr build(tk::BuildContext& context) override
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        const QuorlIconButton::Props& props = view().props();
        // Without an accent from the host the active icon takes the theme's primary colour. The
        // tint below looks at `activeColor` itself and not at this fallback, so a button that is
        // active without an accent colours only its icon.
        const tk::Color accent = props.activeColor.value_or(colors.primary);
        const tk::Color ink = props.active ? accent : colors.textMuted;
        tk::Color ground = tk::Color::transparent();
        // The order decides: the accent tint wins over hover, so an active button with its own
        // accent does not change under the pointer. An active button without one still gets the
        // hover ground, as long as it can be pressed.
        if (props.active && props.activeColor)
            ground = props.activeColor->withOpacity(0.16);
        else if (m_hovered && props.onPressed)
            ground = colors.backgroundHover;
        // The box is 12 larger than the icon, 6 on each side: the default size of 16 gives a
        // button of 28 by 28.
        ViewPtr button = make<tk::Container>(
            {.alignment = tk::AlignmentGeometry(tk::Alignment::center()),
             .decoration = tk::BoxDecoration::make(
                 {.color = ground, .borderRadius = tk::BorderRadius::circular(6)}),
             .width = props.size + 12,
             .height = props.size + 12,
             .child = make<tk::Icon>({.icon = props.icon, .size = props.size, .color = ink})});
        // The mouse region lies outside the pressable part, so hover is followed even while
        // `onPressed` is empty. If the host supplies the callback while the pointer rests on the
        // button, the next build shows the hover ground at once.
        button = make<tk::MouseRegion>(
            {.onEnter = [this](const tk::PointerEvent&) { hover(true); },
             .onExit = [this](const tk::PointerEvent&) { hover(false); },
             .cursor = props.onPressed ? tk::MouseCursor::click : tk::MouseCursor::defer,
             .child = clickable(button, props.onPressed, 6)});
        // An empty message skips the tooltip altogether, so no empty bubble can appear.
        if (props.tooltip.isEmpty())
            return button;
        return make<tk::Tooltip>({.message = props.tooltip, .child = button});
    }

private:
    void hover(bool hovered)
    {
        // Repeated reports of the same state are dropped, which saves a rebuild.
        if (m_hovered == hovered)
            return;
        m_hovered = hovered;
        setState();
    }
    bool m_hovered = false;
};

} // namespace

std::unique_ptr<tk::StateBase> QuorlIconButton::createState() const
{
    return std::make_unique<QuorlIconButtonState>();
}

// ---- QuorlChip

tk::ViewPtr QuorlChip::build(tk::BuildContext& context) const
{
    const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
    // The label is the flexible part: when the row is too narrow it gives way with an ellipsis
    // while the icon and the trailing view keep their size. Without a trailing view an empty box
    // takes its place in the list, and the gap of 4 before it stays.
    return make<tk::Container>(
        {.padding = tk::EdgeInsets::symmetric(8, 0),
         .decoration = tk::BoxDecoration::make(
             {.color = colors.backgroundElevated,
              .border = tk::Border::all({.color = colors.border, .width = 1}),
              .borderRadius = tk::BorderRadius::circular(8)}),
         .height = 26,
         .child = make<tk::Row>(
             {.mainAxisSize = tk::MainAxisSize::min,
              .children = {
                  make<tk::Icon>({.icon = m_props.icon, .size = 13.0, .color = colors.textMuted}),
                  make<tk::SizedBox>({.width = 8}),
                  make<tk::Flexible>({.child = kitLabel(m_props.label, colors.textSecondary, 11,
                                                        400, tk::TextOverflow::ellipsis)}),
                  make<tk::SizedBox>({.width = 4}),
                  m_props.trailing ? m_props.trailing : make<tk::SizedBox>({})}})});
}

// ---- QuorlToggle

tk::ViewPtr QuorlToggle::build(tk::BuildContext& context) const
{
    const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
    const bool on = m_props.value;
    // Border and padding take 1 each on both sides, 4 in all, so the default height of 15 leaves a
    // knob of 11. Heights below 4 stop at a knob of 0 instead of turning negative.
    const double knob = std::max(0.0, m_props.height - 4);
    // The callback and the value are copied for the tap handler, which may run after this view has
    // been replaced and so must not refer to `m_props`.
    auto onChanged = m_props.onChanged;
    const bool value = m_props.value;
    // A tap reports the opposite of the value this build showed. Two taps before the host rebuilds
    // therefore report the same value twice. Without `onChanged` an empty function is passed, so
    // the toggle only shows its state.
    return clickable(
        make<tk::Container>(
            {.padding = tk::EdgeInsets::all(1),
             .decoration = tk::BoxDecoration::make(
                 {.color = on ? colors.primary : colors.backgroundElevated,
                  .border =
                      tk::Border::all({.color = on ? colors.primary : colors.border, .width = 1}),
                  .borderRadius = tk::BorderRadius::circular(m_props.height / 2)}),
             .width = m_props.width,
             .height = m_props.height,
             .child = make<tk::AnimatedAlign>(
                 {.alignment = on ? tk::Alignment::centerRight() : tk::Alignment::centerLeft(),
                  .child = make<tk::Container>({.key = tk::valueKey(Value(u"quorl-toggle-knob"_qs)),
                                                .decoration = tk::BoxDecoration::make(
                                                    {.color = on ? kKitWhite : colors.textMuted,
                                                     .shape = tk::BoxShape::circle}),
                                                .width = knob,
                                                .height = knob}),
                  .animation = {.duration = Duration::fromMilliseconds(120),
                                .curve = tk::curveRef(tk::Curves::easeOut)}})}),
        onChanged ? std::function<void()>([onChanged, value] { onChanged(!value); })
                  : std::function<void()>(),
        m_props.height / 2);
}

// ---- QuorlSegmentedControl

tk::ViewPtr QuorlSegmentedControl::build(tk::BuildContext& context) const
{
    const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
    const std::size_t count = m_props.options.size();
    std::vector<ViewPtr> segments;
    for (std::size_t i = 0; i < count; ++i) {
        const auto& [label, value] = m_props.options[i];
        // Selection is by equality of values, not by index. A value that matches no option leaves
        // all segments unselected, and options that share a value light up together.
        const bool selected = value == m_props.value;
        const tk::Radius outer = tk::Radius::circular(4);
        const tk::Radius none = tk::Radius::zero();
        // Only the outer ends of the control are rounded. A single option is both first and last
        // and gets all four corners.
        const bool first = i == 0;
        const bool last = i + 1 == count;
        ViewPtr segment = make<tk::Container>(
            {.alignment = tk::AlignmentGeometry(tk::Alignment::center()),
             .padding = tk::EdgeInsets::symmetric(6, 0),
             .decoration = tk::BoxDecoration::make(
                 {.color = selected ? colors.primarySoft : tk::Color::transparent(),
                  .border = tk::Border::all(
                      {.color = selected ? colors.primary : colors.border, .width = 1}),
                  .borderRadius =
                      tk::BorderRadius::horizontal(first ? outer : none, last ? outer : none)}),
             .width = m_props.segmentWidth,
             .height = m_props.height,
             .child = kitLabel(label, selected ? colors.primary : colors.textMuted, 11, 600,
                               tk::TextOverflow::ellipsis)});
        auto onChanged = m_props.onChanged;
        // `value = value` makes a copy of its own, since the bound name refers into `m_props`. The
        // handler is passed even without `onChanged` and tests it on the tap, so segments stay
        // pressable in either case, and tapping the selected one reports its value again.
        segment = clickable(
            std::move(segment),
            [onChanged, value = value] {
                if (onChanged)
                    onChanged(value);
            },
            4, tk::valueKey(Value(u"segment:"_qs + label)));
        // With a fixed width the segments stand as they are and the row shrinks around them.
        // Without one each is expanded to an equal share, which needs a host that bounds the row's
        // width. The row's main axis size below follows the same condition.
        segments.push_back(m_props.segmentWidth ? segment : make<tk::Expanded>({.child = segment}));
    }
    return make<tk::Row>(
        {.mainAxisSize = m_props.segmentWidth ? tk::MainAxisSize::min : tk::MainAxisSize::max,
         .children = std::move(segments)});
}

} // namespace quorl

// These stand outside the namespace and so use qualified names. Each view that declares
// TK_VIEW_FACTORY in the header has its line here; a new control needs both.
TK_DEFINE_VIEW_FACTORY(quorl::QuorlButton)
TK_DEFINE_VIEW_FACTORY(quorl::QuorlIconButton)
TK_DEFINE_VIEW_FACTORY(quorl::QuorlChip)
TK_DEFINE_VIEW_FACTORY(quorl::QuorlToggle)
TK_DEFINE_VIEW_FACTORY(quorl::QuorlSegmentedControl)
