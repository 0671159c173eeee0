#pragma once

// The look of a button per interaction state. Every field may be unset, which leaves the
// button's own default for it; a set field may still resolve to nothing in some states.
//
// A button's effective style is its own style merged over its theme's, merged over the
// button's defaults: style.merge(theme).merge(defaults). Merging is per field; a field set in
// the nearer style wins even where it resolves to nothing in some state, in which case the
// button uses the field's value from the styles beneath for that state
// (resolveButtonStyleField).

#include "toolkit/foundation/color.h"
#include "toolkit/foundation/edge_insets.h"
#include "toolkit/foundation/geometry.h"
#include "toolkit/material/visual_density.h"
#include "toolkit/painting/borders.h"
#include "toolkit/painting/outlined_borders.h"
#include "toolkit/text/text_style.h"
#include "toolkit/widgets/widget_state.h"

#include "base/value.h"

#include <memory>
#include <optional>

namespace tk {

using OutlinedBorderPtr = std::shared_ptr<const OutlinedBorder>;

// How large a control's pointer target is: at least 48 by 48 (padded) or only as large as the
// control draws itself (shrinkWrap).
enum class MaterialTapTargetSize { padded, shrinkWrap };

struct ButtonStyle {
    std::optional<WidgetStateProperty<TextStyle>> textStyle{};
    std::optional<WidgetStateProperty<Color>> backgroundColor{};
    std::optional<WidgetStateProperty<Color>> foregroundColor{};
    std::optional<WidgetStateProperty<Color>> overlayColor{};
    std::optional<WidgetStateProperty<Color>> shadowColor{};
    std::optional<WidgetStateProperty<Color>> surfaceTintColor{};
    std::optional<WidgetStateProperty<Color>> iconColor{};
    std::optional<WidgetStateProperty<double>> elevation{};
    std::optional<WidgetStateProperty<double>> iconSize{};
    std::optional<WidgetStateProperty<EdgeInsets>> padding{};
    std::optional<WidgetStateProperty<Size>> minimumSize{};
    std::optional<WidgetStateProperty<Size>> fixedSize{};
    std::optional<WidgetStateProperty<Size>> maximumSize{};
    std::optional<WidgetStateProperty<BorderSide>> side{};
    std::optional<WidgetStateProperty<OutlinedBorderPtr>> shape{};
    std::optional<VisualDensity> visualDensity{};
    std::optional<MaterialTapTargetSize> tapTargetSize{};
    std::optional<quorl::Duration> animationDuration{};

    // This style with every unset field taken from `under`.
    [[nodiscard]] ButtonStyle merge(const ButtonStyle& under) const
    {
        ButtonStyle out = *this;
        const auto fill = [](auto& field, const auto& other) {
            if (!field)
                field = other;
        };
        fill(out.textStyle, under.textStyle);
        fill(out.backgroundColor, under.backgroundColor);
        fill(out.foregroundColor, under.foregroundColor);
        fill(out.overlayColor, under.overlayColor);
        fill(out.shadowColor, under.shadowColor);
        fill(out.surfaceTintColor, under.surfaceTintColor);
        fill(out.iconColor, under.iconColor);
        fill(out.elevation, under.elevation);
        fill(out.iconSize, under.iconSize);
        fill(out.padding, under.padding);
        fill(out.minimumSize, under.minimumSize);
        fill(out.fixedSize, under.fixedSize);
        fill(out.maximumSize, under.maximumSize);
        fill(out.side, under.side);
        fill(out.shape, under.shape);
        fill(out.visualDensity, under.visualDensity);
        fill(out.tapTargetSize, under.tapTargetSize);
        fill(out.animationDuration, under.animationDuration);
        return out;
    }
};

// A field of a stack of styles, nearest first, in `states`: the first style whose field gives a
// value there. So a style that sets only a hovered colour keeps the theme's or the default's
// colour in every other state.
template <class T>
[[nodiscard]] std::optional<T>
resolveButtonStyleField(std::initializer_list<const ButtonStyle*> styles,
                        std::optional<WidgetStateProperty<T>> ButtonStyle::*field,
                        WidgetStates states)
{
    for (const ButtonStyle* style : styles) {
        if (!style)
            continue;
        if (auto value = resolveState(style->*field, states))
            return value;
    }
    return std::nullopt;
}

} // namespace tk
