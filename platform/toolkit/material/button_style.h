#pragma once

// The look of a button per interaction state. Every field may be unset, which leaves the
// button's own default for it; a set field may still resolve to nothing in some states.

#include "toolkit/foundation/color.h"
#include "toolkit/foundation/edge_insets.h"
#include "toolkit/foundation/geometry.h"
#include "toolkit/painting/borders.h"
#include "toolkit/painting/outlined_borders.h"
#include "toolkit/text/text_style.h"
#include "toolkit/widgets/widget_state.h"

#include <memory>
#include <optional>

namespace tk {

using OutlinedBorderPtr = std::shared_ptr<const OutlinedBorder>;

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
};

} // namespace tk
