/*
 * Builds the look of a text field from its decoration and its focus, hover and empty flags. A
 * state object runs the label's float animation and rebuilds on each tick. Every build derives the
 * hint, affixes, padding, label position, fill and border anew from that progress and the current
 * props. The result is a view tree around the caller's input, with one custom render object that
 * paints the fill and the border. The same build computes the label's position and the gap cut in
 * an outline, so both move together. The choice of border is a free function of decoration, state
 * and colour scheme.
 */
#include "toolkit/material/input_decorator.h"

#include "toolkit/animation/animation_controller.h"
#include "toolkit/animation/curves.h"
#include "toolkit/animation/lerp.h"
#include "toolkit/material/color_scheme.h"
#include "toolkit/material/theme.h"
#include "toolkit/material/theme_data.h"
#include "toolkit/painting/canvas.h"
#include "toolkit/painting/qt_conversions.h"
#include "toolkit/rendering/painting_context.h"
#include "toolkit/rendering/single_child_box.h"
#include "toolkit/widgets/default_text_style.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/implicit_animations.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/render_object_view.h"
#include "toolkit/widgets/stack_views.h"
#include "toolkit/widgets/text_views.h"
#include "toolkit/widgets/ticker_provider.h"

#include <QPainterPathStroker>

#include <algorithm>

namespace tk {

namespace {

// Size of a fully floated label relative to the input's font: 16 becomes 12. The outline's label
// offset and the gap estimate use it too, so a change here moves all three.
constexpr double kFloatingScale = 0.75;
// Side of the default prefix and suffix icon boxes. It is also how far a resting label is shifted
// to clear a prefix icon, whatever `prefixIconConstraints` says.
constexpr double kIconBoxSize = 48;
constexpr double kSubtextGap = 4;
// Used when the decoration names no hint fade of its own.
constexpr auto kHintFade = Duration::fromMilliseconds(20);

// Paints the fill and the border behind its child; an outline leaves a gap for the label.
class RenderInputBorder final : public RenderProxyBox {
public:
    // Everything the painting depends on, kept as one comparable value so that an unchanged look
    // costs no repaint.
    struct Look {
        InputBorder border{};
        std::optional<Color> fill{};
        // Where the floating label crosses the top edge of an outline (x and width), scaled by
        // how far it has floated.
        double gapStart = 0;
        // Zero leaves the outline unbroken. Both gap values are measured from the left edge of
        // this box.
        double gapWidth = 0;
        friend bool operator==(const Look&, const Look&) = default;
    };
    // Runs on every rebuild of the view, so equal looks return early. A change asks for paint
    // only, because nothing in the look affects layout.
    void setLook(const Look& look)
    {
        if (look == m_look)
            return;
        m_look = look;
        markNeedsPaint();
    }
    // Paints in three layers: fill, child, border. The border comes last, over the child, which is
    // why an outline has to be cut open where the label crosses it.
    void paint(PaintingContext& context, Offset offset) override
    {
        const Rect rect = Rect::fromLTWH(offset.dx, offset.dy, size().width, size().height);
        Canvas& canvas = context.canvas();
        const InputBorder& border = m_look.border;
        const RRect shape = border.kind == InputBorder::Kind::outline
                                ? border.borderRadius.toRRect(rect)
                                : border.borderRadius.toRRect(rect);
        if (m_look.fill)
            canvas.drawRRect(shape, Paint::fill(*m_look.fill));
        if (child())
            context.paintChild(*child(), offset);
        // The fill and the child are already painted here, so a border without a visible side can
        // return early without losing them.
        const BorderSide& side = border.borderSide;
        if (side.style == BorderStyle::none || side.width <= 0)
            return;
        if (border.kind == InputBorder::Kind::underline) {
            // A straight strip inside the bottom edge: with a height of 56 and a width of 2 it
            // covers 54 to 56. The border's radius shapes the fill but not this line.
            canvas.drawRect(
                Rect::fromLTRB(rect.left, rect.bottom - side.width, rect.right, rect.bottom),
                Paint::fill(side.color));
        } else if (border.kind == InputBorder::Kind::outline) {
            // A stroke is centred on its path, so the path moves in by half the width to keep the
            // line inside the box. A width of 2 gives an inset of 1, and the line covers 0 to 2
            // from each edge.
            const double inset = side.width / 2;
            const RRect inner = border.borderRadius.toRRect(Rect::fromLTRB(
                rect.left + inset, rect.top + inset, rect.right - inset, rect.bottom - inset));
            // The stroke is turned into a filled shape, because a piece can be subtracted from an
            // area but not from a pen line.
            QPainterPathStroker stroker;
            stroker.setWidth(side.width);
            QPainterPath outline = stroker.createStroke(rrectPath(inner));
            if (m_look.gapWidth > 0) {
                QPainterPath gap;
                // Reaches 1 beyond the line's thickness above and below, so no sliver of the top
                // edge is left in the gap.
                gap.addRect(QRectF(rect.left + m_look.gapStart, rect.top - 1, m_look.gapWidth,
                                   side.width + 2));
                outline = outline.subtracted(gap);
            }
            canvas.drawPath(outline, Paint::fill(side.color));
        }
    }
    QString typeName() const override { return QStringLiteral("RenderInputBorder"); }

private:
    Look m_look;
};

class InputBorderBox final : public SingleChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        RenderInputBorder::Look look{};
        ViewPtr child{};
    };
    TK_SINGLE_CHILD_VIEW(InputBorderBox)
};

TK_DEFINE_VIEW_FACTORY(InputBorderBox)

std::unique_ptr<RenderObject> InputBorderBox::createRenderObject(BuildContext& context) const
{
    return createConfigured<RenderInputBorder>(*this, context);
}

void InputBorderBox::updateRenderObject(BuildContext&, RenderObject& object) const
{
    renderObjectAs<RenderInputBorder>(object).setLook(m_props.look);
}

// Tests whether an error is present, not whether it has characters: an `errorText` set to an empty
// string still selects the error colours and border.
bool hasError(const InputDecoration& d)
{
    return d.error || d.errorText.has_value();
}

// Turns a slot into a view. A given view wins over the text and receives the style as its default;
// `maxLines` applies to text alone and falls back to one line. Returns null when the slot is
// unset, which callers use to leave it out.
ViewPtr textOrView(const ViewPtr& view, const std::optional<QString>& text, const TextStyle& style,
                   std::optional<int> maxLines = {})
{
    if (view)
        return make<DefaultTextStyle>({.style = style, .child = view});
    if (text)
        return make<Text>({.data = *text, .style = style, .maxLines = maxLines.value_or(1)});
    return nullptr;
}

// Outlives rebuilds of the decorator so that the label's animation can carry on while the props
// change.
class InputDecoratorViewState final : public AnimatedState<InputDecorator> {
public:
    void initState() override
    {
        // Starts at the end that matches the first props, so a field created with text shows its
        // label already floated instead of animating it there.
        m_float = std::make_unique<AnimationController>(
            *this, AnimationController::Options{.value = shouldFloat() ? 1.0 : 0.0,
                                                .duration = InputDecorator::kLabelTransition});
        // The build reads the progress itself, so a tick only has to request a rebuild.
        m_floatSubscription = m_float->addListener([this] { setState(); });
    }
    void didUpdateView(const View&) override
    {
        const bool floated = shouldFloat();
        if (floated && m_float->value() < 1 && !m_forward) {
            m_forward = true;
            m_float->forward();
        } else if (!floated && m_float->value() > 0 && m_forward) {
            m_forward = false;
            m_float->reverse();
        }
    }
    // The listener captures this state, so it is cancelled before the controller it listens to is
    // destroyed.
    void dispose() override
    {
        m_floatSubscription.cancel();
        m_float.reset();
    }
    ViewPtr build(BuildContext& context) override;

private:
    // A collapsed decoration counts as having no label even when one is set, so its hint depends
    // on the field being empty and nothing else.
    bool hasLabel() const
    {
        const auto& d = view().props().decoration;
        return !d.collapsed && (d.label || d.labelText);
    }
    // The target, not the current position: it flips at once while the controller catches up.
    // `never` wins over focus and text; an unset behaviour means `auto_`.
    bool shouldFloat() const
    {
        const auto& p = view().props();
        const auto behavior =
            p.decoration.floatingLabelBehavior.value_or(FloatingLabelBehavior::auto_);
        if (behavior == FloatingLabelBehavior::never)
            return false;
        return behavior == FloatingLabelBehavior::always || p.isFocused || !p.isEmpty;
    }

    // Linear position from 0 (resting) to 1 (floated); `floatProgress` applies the easing.
    std::unique_ptr<AnimationController> m_float;
    quorl::Subscription m_floatSubscription;
    bool m_forward = false;

public:
    // How far the label has floated, eased (for tests and painting).
    double floatProgress() const { return Curves::fastOutSlowIn.transform(m_float->value()); }
};

// Works from the inside out: input with hint, affixes, icons, label, fill and border, then the
// texts below and the outer icon. The order matters, since each step wraps the view made by the
// one before.
ViewPtr InputDecoratorViewState::build(BuildContext& context)
{
    const auto& p = view().props();
    const InputDecoration& d = p.decoration;
    const ThemeData theme = Theme::of(context);
    const ColorScheme& scheme = theme.colorScheme;
    const bool error = hasError(d);
    const bool enabled = d.enabled;
    const bool dense = d.isDense.value_or(false);
    // The theme's body style overlaid with the field's own. Hint, affixes and label all start from
    // it, so they follow the size of the typed text.
    const TextStyle base = theme.textTheme.bodyLarge.merge(p.baseStyle.value_or(TextStyle{}));
    const double fontSize = base.fontSize.value_or(16);
    const Color muted = enabled ? scheme.onSurfaceVariant : scheme.onSurface.withOpacity(0.38);

    // The hint: shown while the field is empty and no resting label covers it.
    const bool hintVisible = p.isEmpty && (!hasLabel() || shouldFloat());
    ViewPtr hint =
        textOrView(d.hint, d.hintText,
                   base.merge(TextStyle{.color = muted}).merge(d.hintStyle.value_or(TextStyle{})),
                   d.hintMaxLines);
    ViewPtr input = p.child;
    // The hint stays in the tree at zero opacity while hidden, so it can fade both ways. It comes
    // first in the stack, which puts the input above it.
    if (hint) {
        // A negative duration is treated as zero, which means no fade.
        const Duration fade = d.hintFadeDurationMs
                                  ? Duration::fromMilliseconds(std::max(0, *d.hintFadeDurationMs))
                                  : kHintFade;
        hint = make<AnimatedOpacity>(
            {.opacity = hintVisible ? 1.0 : 0.0, .child = hint, .animation = {.duration = fade}});
        input = make<Stack>({.children = {hint, input}});
    }
    // Returns before any padding, border, fill or message is added; the hint's stack is all that
    // surrounds the input.
    if (d.collapsed)
        return input;

    // Affixes show with the label floated (or without a label).
    const bool affixes = !hasLabel() || shouldFloat();
    const TextStyle affixStyle = base.merge(TextStyle{.color = muted});
    std::vector<ViewPtr> line;
    if (ViewPtr prefix = textOrView(d.prefix, d.prefixText,
                                    affixStyle.merge(d.prefixStyle.value_or(TextStyle{}))))
        line.push_back(make<Opacity>({.opacity = affixes ? 1.0 : 0.0, .child = prefix}));
    line.push_back(make<Expanded>({.child = input}));
    if (ViewPtr suffix = textOrView(d.suffix, d.suffixText,
                                    affixStyle.merge(d.suffixStyle.value_or(TextStyle{}))))
        line.push_back(make<Opacity>({.opacity = affixes ? 1.0 : 0.0, .child = suffix}));
    ViewPtr inputLine =
        make<Row>({.crossAxisAlignment = CrossAxisAlignment::center, .children = std::move(line)});

    const InputBorder border = resolvedInputBorder(d, {p.isFocused, error, enabled}, scheme);
    const bool outline = border.kind == InputBorder::Kind::outline;
    // Padding of the input line inside the border.
    const double horizontal = 16;
    // Extra space at the top for the floated label. An outline needs none, because its label
    // floats onto the border line.
    const double labelRoom = hasLabel() && !outline ? (dense ? 16 : 18) : 0;
    const double vertical = dense ? 8 : 16;
    // A collapsed decoration of the full form takes no room of its own unless it names some.
    EdgeInsets padding = d.contentPadding.value_or(
        d.isCollapsed.value_or(false)
            ? EdgeInsets{}
            : EdgeInsets::fromLTRB(horizontal,
                                   outline ? vertical
                                           : vertical - (hasLabel() ? 8 : 0) + labelRoom,
                                   horizontal,
                                   outline ? vertical : vertical - (hasLabel() ? 8 : 0)));
    const bool hasPrefixIcon = d.prefixIcon != nullptr;
    const bool hasSuffixIcon = d.suffixIcon != nullptr;
    // The icon's box already separates the input from the edge, so that side's padding is dropped,
    // even from an explicit `contentPadding`.
    if (hasPrefixIcon)
        padding.left = 0;
    if (hasSuffixIcon)
        padding.right = 0;

    std::vector<ViewPtr> row;
    if (hasPrefixIcon)
        row.push_back(
            make<ConstrainedBox>({.constraints = d.prefixIconConstraints.value_or(BoxConstraints{
                                      kIconBoxSize, kIconBoxSize, kIconBoxSize, kIconBoxSize}),
                                  .child = make<Center>({.child = d.prefixIcon})}));
    row.push_back(make<Expanded>(
        {.child = make<Padding>({.padding = padding, .child = std::move(inputLine)})}));
    if (hasSuffixIcon)
        row.push_back(
            make<ConstrainedBox>({.constraints = d.suffixIconConstraints.value_or(BoxConstraints{
                                      kIconBoxSize, kIconBoxSize, kIconBoxSize, kIconBoxSize}),
                                  .child = make<Center>({.child = d.suffixIcon})}));
    ViewPtr container =
        make<Row>({.crossAxisAlignment = CrossAxisAlignment::center, .children = std::move(row)});

    // The label, between resting in the input line and floating above it.
    const double t = hasLabel() ? floatProgress() : 0;
    double gapStart = 0;
    double gapWidth = 0;
    if (hasLabel()) {
        // Error outranks focus, and the disabled colour below outranks both.
        Color labelColor = error ? scheme.error : (p.isFocused ? scheme.primary : muted);
        if (!enabled)
            labelColor = muted;
        // With a font size of 16 this gives 16 at rest, 14 halfway and 12 when floated. A size in
        // `labelStyle` overrides it, as that style is merged later.
        const double size = fontSize * (1 + (kFloatingScale - 1) * t);
        TextStyle labelStyle = base.merge(TextStyle{.color = labelColor, .fontSize = size});
        labelStyle = labelStyle.merge(d.labelStyle.value_or(TextStyle{}));
        // A style cannot be assumed to blend, so the floating one takes over past the halfway
        // point.
        if (t > 0.5 && d.floatingLabelStyle)
            labelStyle = labelStyle.merge(*d.floatingLabelStyle);
        ViewPtr label = textOrView(d.label, d.labelText, labelStyle);
        // At rest the label shares the input line's top. Without an outline it moves from 26 to 8
        // by default, passing 17 halfway.
        const double restTop = padding.top;
        // Negative for an outline, -7.2 at a font size of 16, so the label straddles the top edge.
        const double floatTop = outline ? -fontSize * kFloatingScale * 0.6 : (dense ? 4 : 8);
        // Past a prefix icon the label starts at 48 + 16 = 64 and slides back to 16 as it floats.
        const double left = (hasPrefixIcon && t < 1 ? kIconBoxSize * (1 - t) : 0) + horizontal;
        // Clipping is off because an outline's floated label extends above the stack.
        container = make<Stack>(
            {.clipBehavior = Clip::none,
             .children = {container, make<Positioned>({.left = left,
                                                       .top = restTop + (floatTop - restTop) * t,
                                                       .child = label})}});
        // For a five-letter label at size 16 the estimate is 5 * 16 * 0.75 * 0.55 = 33. With a
        // `gapPadding` of 4 the gap starts at 12 and is 41 wide when floated, 20.5 halfway. A
        // label view without text counts as 48.
        if (outline && t > 0) {
            // Wide enough for the floated label's text, estimated from its length.
            const double labelWidth =
                d.labelText ? d.labelText->size() * fontSize * kFloatingScale * 0.55 : 48;
            gapStart = left - border.gapPadding;
            gapWidth = (labelWidth + 2 * border.gapPadding) * t;
        }
    }

    std::optional<Color> fill;
    const bool filled = d.filled.value_or(theme.inputDecorationTheme.filled);
    if (filled) {
        Color base = d.fillColor.value_or(
            theme.inputDecorationTheme.fillColor.value_or(scheme.surfaceContainerHighest));
        // Disabled replaces even an explicit `fillColor`. Hovering mixes in 8 percent of the hover
        // colour, so the fill keeps its own hue.
        if (!enabled)
            base = scheme.onSurface.withOpacity(0.04);
        else if (p.isHovering)
            base = lerp(base, d.hoverColor.value_or(scheme.onSurface), 0.08);
        fill = base;
    }
    // Wraps the label's stack directly, so the gap and the label are measured from the same left
    // edge. Putting padding between them would shift one against the other.
    container = make<InputBorderBox>(
        {.look = {.border = border, .fill = fill, .gapStart = gapStart, .gapWidth = gapWidth},
         .child = std::move(container)});
    if (d.constraints)
        container = make<ConstrainedBox>({.constraints = *d.constraints, .child = container});

    // Under the field: the error (or else the helper) and the counter.
    const TextStyle small = theme.textTheme.bodySmall;
    // An error takes the helper's place, so the two are not shown together.
    ViewPtr message =
        error
            ? textOrView(d.error, d.errorText,
                         small.merge(TextStyle{.color = enabled ? scheme.error : muted})
                             .merge(d.errorStyle.value_or(TextStyle{})),
                         d.errorMaxLines)
            : textOrView(
                  d.helper, d.helperText,
                  small.merge(TextStyle{.color = muted}).merge(d.helperStyle.value_or(TextStyle{})),
                  d.helperMaxLines);
    ViewPtr counter = textOrView(
        d.counter, d.counterText,
        small.merge(TextStyle{.color = muted}).merge(d.counterStyle.value_or(TextStyle{})));
    std::vector<ViewPtr> column{container};
    if (message || counter) {
        std::vector<ViewPtr> below;
        // Without a message an empty box still takes the free width, which keeps the counter at
        // the far end.
        below.push_back(make<Expanded>({.child = message ? message : make<SizedBox>({})}));
        if (counter)
            below.push_back(counter);
        column.push_back(
            make<Padding>({.padding = EdgeInsets::fromLTRB(horizontal, kSubtextGap, horizontal, 0),
                           .child = make<Row>({.children = std::move(below)})}));
    }
    ViewPtr decorated = make<Column>({.mainAxisSize = MainAxisSize::min,
                                      .crossAxisAlignment = CrossAxisAlignment::stretch,
                                      .children = std::move(column)});
    // Placed outside the bordered box, so the border, fill and message all begin after the icon.
    if (d.icon) {
        decorated =
            make<Row>({.crossAxisAlignment = CrossAxisAlignment::start,
                       .children = {make<Padding>({.padding = EdgeInsets::fromLTRB(0, 16, 16, 0),
                                                   .child = d.icon}),
                                    make<Expanded>({.child = decorated})}});
    }
    return decorated;
}

} // namespace

// Disabled outranks error, and error outranks focus. A focused error without its own border uses
// `errorBorder`. If the state has none, `border` is used, or else an underline.
InputBorder resolvedInputBorder(const InputDecoration& d, const InputDecoratorState& state,
                                const ColorScheme& scheme)
{
    std::optional<InputBorder> chosen;
    if (!state.enabled)
        chosen = d.disabledBorder;
    else if (state.error)
        chosen = state.focused ? (d.focusedErrorBorder ? d.focusedErrorBorder : d.errorBorder)
                               : d.errorBorder;
    else if (state.focused)
        chosen = d.focusedBorder;
    else
        chosen = d.enabledBorder;
    InputBorder border = chosen.value_or(d.border.value_or(InputBorder::underline()));
    // A border given for the state keeps its side; the generic one gets the state's colour.
    if (chosen)
        return border;
    // From here on, the generic border supplies kind, radius and gap padding, while colour and
    // width come from the state: 2 wide when focused, with or without an error, otherwise 1.
    Color color =
        border.kind == InputBorder::Kind::outline ? scheme.outline : scheme.onSurfaceVariant;
    double width = 1;
    if (!state.enabled) {
        color =
            scheme.onSurface.withOpacity(border.kind == InputBorder::Kind::outline ? 0.12 : 0.38);
    } else if (state.error) {
        color = scheme.error;
        width = state.focused ? 2 : 1;
    } else if (state.focused) {
        color = scheme.primary;
        width = 2;
    }
    // A border of kind `none` is left as given, since no line is drawn for it.
    if (border.kind != InputBorder::Kind::none)
        border.borderSide = BorderSide{.color = color, .width = width};
    return border;
}

std::unique_ptr<StateBase> InputDecorator::createState() const
{
    return std::make_unique<InputDecoratorViewState>();
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::InputDecorator)
