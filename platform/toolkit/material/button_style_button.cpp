#include "toolkit/material/button_style_button.h"

#include "toolkit/foundation/issues.h"
#include "toolkit/material/elevation.h"
#include "toolkit/material/ink_well.h"
#include "toolkit/material/material.h"
#include "toolkit/material/material_metrics.h"
#include "toolkit/material/theme.h"
#include "toolkit/rendering/render_box.h"
#include "toolkit/widgets/icon_theme.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/render_object_view.h"
#include "toolkit/widgets/semantics_views.h"

#include <algorithm>
#include <cmath>

namespace tk {

namespace {

// Takes at least `minSize`, draws its child in the middle, and sends pointers anywhere in its
// area to the child (to its centre when they miss it).
class RenderInputPadding final : public RenderShiftedBox {
public:
    void setMinSize(Size size)
    {
        if (size == m_minSize)
            return;
        m_minSize = size;
        markNeedsLayout();
    }
    QString typeName() const override { return QStringLiteral("RenderInputPadding"); }

protected:
    void performLayout() override
    {
        if (!child()) {
            setSize(constraints().constrain(m_minSize));
            return;
        }
        child()->layout(constraints(), ParentUsesSize::Yes);
        const Size c = child()->size();
        setSize(constraints().constrain(
            {std::max(c.width, m_minSize.width), std::max(c.height, m_minSize.height)}));
        setChildOffset({(size().width - c.width) / 2, (size().height - c.height) / 2});
    }
    Size computeDryLayout(const BoxConstraints& c) override
    {
        const Size inner = child() ? child()->dryLayout(c) : Size{};
        return c.constrain(
            {std::max(inner.width, m_minSize.width), std::max(inner.height, m_minSize.height)});
    }
    double computeMinIntrinsicWidth(double h) override
    {
        return std::max(RenderShiftedBox::computeMinIntrinsicWidth(h), m_minSize.width);
    }
    double computeMaxIntrinsicWidth(double h) override
    {
        return std::max(RenderShiftedBox::computeMaxIntrinsicWidth(h), m_minSize.width);
    }
    double computeMinIntrinsicHeight(double w) override
    {
        return std::max(RenderShiftedBox::computeMinIntrinsicHeight(w), m_minSize.height);
    }
    double computeMaxIntrinsicHeight(double w) override
    {
        return std::max(RenderShiftedBox::computeMaxIntrinsicHeight(w), m_minSize.height);
    }
    bool hitTestChildren(BoxHitTestResult& result, Offset position) override
    {
        if (RenderShiftedBox::hitTestChildren(result, position))
            return true;
        if (!child())
            return false;
        const Size c = child()->size();
        return RenderShiftedBox::hitTestChildren(result,
                                                 childOffset() + Offset{c.width / 2, c.height / 2});
    }

private:
    Size m_minSize;
};

class InputPadding final : public SingleChildRenderObjectView {
public:
    struct Props {
        Size minSize{};
        ViewPtr child{};
    };
    TK_VIEW_CLASS(InputPadding)
    explicit InputPadding(Props props)
        : SingleChildRenderObjectView(nullptr)
        , m_props(std::move(props))
    {}
    const ViewPtr& child() const override { return m_props.child; }
    std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override
    {
        return createConfigured<RenderInputPadding>(*this, context);
    }
    void updateRenderObject(BuildContext&, RenderObject& object) const override
    {
        renderObjectAs<RenderInputPadding>(object).setMinSize(m_props.minSize);
    }

private:
    Props m_props;
};

double finiteOr(double value, double fallback)
{
    return std::isfinite(value) ? value : fallback;
}

// A size a style gives, with NaN and negative sides made 0 (an infinite maximum stays).
Size sanitizedSize(Size size, double infiniteAs)
{
    const auto side = [&](double v) {
        if (std::isnan(v) || v < 0)
            return 0.0;
        return std::isinf(v) ? infiniteAs : v;
    };
    return {side(size.width), side(size.height)};
}

// Everything a button's build takes from its style that may depend on its states. A change of
// states that leaves all of it as it was changes nothing the button draws (the ink shows hover,
// focus and press on its own), so it needs no rebuild.
struct StateDependentLook {
    std::optional<double> elevation;
    std::optional<Color> foreground;
    std::optional<Color> background;
    std::optional<Color> iconColor;
    std::optional<double> iconSize;
    std::optional<TextStyle> textStyle;
    std::optional<Size> minimumSize;
    std::optional<Size> maximumSize;
    std::optional<Size> fixedSize;
    std::optional<EdgeInsets> padding;
    std::optional<OutlinedBorderPtr> shape;
    std::optional<BorderSide> side;
    std::optional<Color> shadowColor;
    std::optional<Color> surfaceTintColor;

    friend bool operator==(const StateDependentLook&, const StateDependentLook&) = default;
};

// The view's own style, the theme's and the defaults, in the order they are consulted.
struct ButtonStyles {
    std::shared_ptr<const ButtonStyle> own;
    std::shared_ptr<const ButtonStyle> themed;
    std::shared_ptr<const ButtonStyle> defaults;

    template <class T>
    std::optional<T> resolve(std::optional<WidgetStateProperty<T>> ButtonStyle::*member,
                             WidgetStates states) const
    {
        return resolveButtonStyleField({own.get(), themed.get(), defaults.get()}, member, states);
    }

    StateDependentLook lookIn(WidgetStates states) const
    {
        return {.elevation = resolve(&ButtonStyle::elevation, states),
                .foreground = resolve(&ButtonStyle::foregroundColor, states),
                .background = resolve(&ButtonStyle::backgroundColor, states),
                .iconColor = resolve(&ButtonStyle::iconColor, states),
                .iconSize = resolve(&ButtonStyle::iconSize, states),
                .textStyle = resolve(&ButtonStyle::textStyle, states),
                .minimumSize = resolve(&ButtonStyle::minimumSize, states),
                .maximumSize = resolve(&ButtonStyle::maximumSize, states),
                .fixedSize = resolve(&ButtonStyle::fixedSize, states),
                .padding = resolve(&ButtonStyle::padding, states),
                .shape = resolve(&ButtonStyle::shape, states),
                .side = resolve(&ButtonStyle::side, states),
                .shadowColor = resolve(&ButtonStyle::shadowColor, states),
                .surfaceTintColor = resolve(&ButtonStyle::surfaceTintColor, states)};
    }
};

class ButtonStyleButtonState final : public State<ButtonStyleButton> {
public:
    void didUpdateView(const View& old) override
    {
        const bool wasEnabled = static_cast<const ButtonStyleButton&>(old).enabled();
        if (wasEnabled && !view().enabled())
            m_states = m_states.with(WidgetState::pressed, false).with(WidgetState::hovered, false);
    }

    ViewPtr build(BuildContext& context) override
    {
        const ButtonStyleButton::Props& p = view().props();
        const bool enabled = view().enabled();
        const WidgetStates states = m_states.with(WidgetState::disabled, !enabled);
        const ThemeData& theme = Theme::of(context);

        m_styles.own = std::make_shared<const ButtonStyle>(p.style.value_or(ButtonStyle{}));
        m_styles.themed = p.themeStyleOf ? p.themeStyleOf(context) : nullptr;
        m_styles.defaults = std::make_shared<const ButtonStyle>(
            p.defaultStyleOf ? p.defaultStyleOf(context) : ButtonStyle{});
        const std::shared_ptr<const ButtonStyle>& own = m_styles.own;
        const std::shared_ptr<const ButtonStyle>& themed = m_styles.themed;
        const std::shared_ptr<const ButtonStyle>& defaults = m_styles.defaults;
        const auto field = [&](auto member) { return m_styles.resolve(member, states); };
        const auto plain = [&](auto member) {
            for (const ButtonStyle* style : {own.get(), themed.get(), defaults.get()}) {
                if (style && style->*member)
                    return style->*member;
            }
            return std::remove_cvref_t<decltype(ButtonStyle{}.*member)>{};
        };

        const double elevation = sanitizedElevation(field(&ButtonStyle::elevation).value_or(0));
        const Color foreground = field(&ButtonStyle::foregroundColor).value_or(Color(0xFF000000));
        const std::optional<Color> background = field(&ButtonStyle::backgroundColor);
        const Color iconColor = field(&ButtonStyle::iconColor).value_or(foreground);
        double iconSize = field(&ButtonStyle::iconSize).value_or(m3::kIconButtonIconSize);
        if (!std::isfinite(iconSize) || iconSize < 0)
            iconSize = 0;
        TextStyle textStyle = field(&ButtonStyle::textStyle).value_or(TextStyle{});
        textStyle.color = foreground;

        const VisualDensity density =
            plain(&ButtonStyle::visualDensity).value_or(theme.visualDensity);
        const MaterialTapTargetSize tapTarget =
            plain(&ButtonStyle::tapTargetSize).value_or(theme.materialTapTargetSize);
        const Duration animation =
            plain(&ButtonStyle::animationDuration).value_or(m3::kButtonAnimationDuration);
        const Offset densityShift{finiteOr(density.horizontal, 0) * m3::kDensityUnit,
                                  finiteOr(density.vertical, 0) * m3::kDensityUnit};

        // Size: the minimum moved by the density, never above the maximum; a fixed size pins
        // a side.
        const Size minimum = sanitizedSize(field(&ButtonStyle::minimumSize).value_or(Size{}), 0);
        const Size maximum =
            sanitizedSize(field(&ButtonStyle::maximumSize).value_or(Size::infinite()), kInfinity);
        BoxConstraints constraints{std::max(0.0, minimum.width + densityShift.dx), maximum.width,
                                   std::max(0.0, minimum.height + densityShift.dy), maximum.height};
        constraints.minWidth = std::min(constraints.minWidth, constraints.maxWidth);
        constraints.minHeight = std::min(constraints.minHeight, constraints.maxHeight);
        if (const auto fixed = field(&ButtonStyle::fixedSize)) {
            const Size f = sanitizedSize(*fixed, kInfinity);
            if (std::isfinite(f.width))
                constraints.minWidth = constraints.maxWidth = f.width;
            if (std::isfinite(f.height))
                constraints.minHeight = constraints.maxHeight = f.height;
        }
        EdgeInsets padding = field(&ButtonStyle::padding).value_or(EdgeInsets::zero());
        const double padX = std::max(0.0, densityShift.dx);
        const auto grow = [](double side, double by) {
            return std::isfinite(side) ? std::max(0.0, side + by) : 0.0;
        };
        padding =
            EdgeInsets::fromLTRB(grow(padding.left, padX), grow(padding.top, densityShift.dy),
                                 grow(padding.right, padX), grow(padding.bottom, densityShift.dy));

        OutlinedBorderPtr shape = field(&ButtonStyle::shape).value_or(nullptr);
        if (!shape)
            shape = std::make_shared<RoundedRectangleBorder>();
        if (const auto side = field(&ButtonStyle::side))
            shape = shapeWithSide(shape, *side);

        // The ink follows the overlay colour of the whole stack in each state.
        const auto overlay = WidgetStateProperty<Color>::resolveWith(
            [own, themed, defaults](WidgetStates s) -> std::optional<Color> {
                return resolveButtonStyleField({own.get(), themed.get(), defaults.get()},
                                               &ButtonStyle::overlayColor, s);
            });

        ViewPtr content = make<Padding>(
            {.padding = padding,
             .child = make<Align>({.widthFactor = 1.0, .heightFactor = 1.0, .child = p.child})});
        content = IconTheme::merge(IconThemeData{.size = iconSize, .color = iconColor},
                                   std::move(content));
        ViewPtr ink = make<InkWell>(
            {.child = std::move(content),
             .onTap = enabled && p.onPressed ? std::function<void()>([this] { press(); })
                                             : std::function<void()>(),
             .onLongPress = enabled && p.onLongPress
                                ? std::function<void()>([this] { longPress(); })
                                : std::function<void()>(),
             .onHighlightChanged = [this](bool on) { setStateFlag(WidgetState::pressed, on); },
             .onHover =
                 [this](bool on) {
                     setStateFlag(WidgetState::hovered, on);
                     if (const auto& callback = view().props().onHover)
                         guarded(QStringLiteral("onHover"), [&] { callback(on); });
                 },
             .onFocusChange =
                 [this](bool on) {
                     setStateFlag(WidgetState::focused, on);
                     if (const auto& callback = view().props().onFocusChange)
                         guarded(QStringLiteral("onFocusChange"), [&] { callback(on); });
                 },
             .customBorder = shape,
             .highlightColor = Color::transparent(),
             .overlayColor = overlay,
             .focusNode = p.focusNode,
             .autofocus = p.autofocus});
        const bool opaque = background && background->alpha() > 0;
        ViewPtr surface = make<Material>(
            {.type = opaque ? MaterialType::button : MaterialType::transparency,
             .elevation = elevation,
             .color = background,
             .shadowColor = field(&ButtonStyle::shadowColor).value_or(theme.shadowColor),
             .surfaceTintColor = field(&ButtonStyle::surfaceTintColor),
             .textStyle = textStyle,
             .shape = shape,
             .clipBehavior = p.clipBehavior,
             .animationDuration = animation,
             .child = std::move(ink)});
        ViewPtr button = make<ConstrainedBox>({.constraints = constraints, .child = surface});
        if (tapTarget == MaterialTapTargetSize::padded) {
            const Size target{std::max(0.0, m3::kMinInteractiveDimension + densityShift.dx),
                              std::max(0.0, m3::kMinInteractiveDimension + densityShift.dy)};
            button = make<InputPadding>({.minSize = target, .child = std::move(button)});
        }
        SemanticsProperties semantics;
        semantics.set(SemanticsFlag::button, true).set(SemanticsFlag::enabled, enabled);
        return make<MergeSemantics>({.properties = semantics, .child = std::move(button)});
    }

private:
    void setStateFlag(WidgetState state, bool on)
    {
        if (m_states.contains(state) == on || !mounted())
            return;
        const WidgetStates next = m_states.with(state, on);
        // Compared with the styles of the last build: when they have changed since, a rebuild
        // is due anyway and reads the new states.
        const bool disabled = !view().enabled();
        if (m_styles.own && m_styles.lookIn(m_states.with(WidgetState::disabled, disabled)) ==
                                m_styles.lookIn(next.with(WidgetState::disabled, disabled))) {
            m_states = next;
            return;
        }
        setState([&] { m_states = next; });
    }
    void press()
    {
        if (const auto& callback = view().props().onPressed)
            guarded(QStringLiteral("onPressed"), callback);
    }
    void longPress()
    {
        if (const auto& callback = view().props().onLongPress)
            guarded(QStringLiteral("onLongPress"), callback);
    }

    WidgetStates m_states;
    // The styles the last build resolved.
    ButtonStyles m_styles;
};

} // namespace

std::unique_ptr<StateBase> ButtonStyleButton::createState() const
{
    return std::make_unique<ButtonStyleButtonState>();
}

OutlinedBorderPtr shapeWithSide(const OutlinedBorderPtr& shape, BorderSide side)
{
    if (!shape)
        return std::make_shared<RoundedRectangleBorder>(side);
    if (shape->side() == side)
        return shape;
    if (const auto* rounded = dynamic_cast<const RoundedRectangleBorder*>(shape.get()))
        return std::make_shared<RoundedRectangleBorder>(side, rounded->borderRadius());
    if (dynamic_cast<const StadiumBorder*>(shape.get()))
        return std::make_shared<StadiumBorder>(side);
    if (const auto* circle = dynamic_cast<const CircleBorder*>(shape.get()))
        return std::make_shared<CircleBorder>(side, circle->eccentricity());
    if (const auto* star = dynamic_cast<const StarBorder*>(shape.get()))
        return std::make_shared<StarBorder>(side, star->options());
    return shape;
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::ButtonStyleButton)
