#pragma once

// How a text field is decorated: its border, its hint, label, helper and error texts, its icons,
// affixes and fill. A value: every field may be unset, which leaves the component's default.
// Slot views (`label`, `prefixIcon` ...) are shared immutable views.

#include "toolkit/foundation/box_constraints.h"
#include "toolkit/foundation/color.h"
#include "toolkit/foundation/edge_insets.h"
#include "toolkit/foundation/rrect.h"
#include "toolkit/foundation/text_direction.h"
#include "toolkit/material/visual_density.h"
#include "toolkit/painting/borders.h"
#include "toolkit/text/text_style.h"
#include "toolkit/widgets/view.h"

#include <QString>

#include <optional>

namespace tk {

// Whether the label floats above the field: never, always, or when the field has focus or text.
enum class FloatingLabelBehavior { never, auto_, always };
// Where a floating label sits horizontally.
enum class FloatingLabelAlignment { start, center };

// The line drawn around or under a text field.
struct InputBorder {
    enum class Kind { none, underline, outline };

    Kind kind = Kind::none;
    BorderSide borderSide{};
    BorderRadius borderRadius{};
    // Room left on each side of a floating label where it interrupts an outline.
    double gapPadding = 4;

    static constexpr InputBorder none() { return {}; }
    static constexpr InputBorder
    underline(BorderSide side = {},
              BorderRadius radius = BorderRadius::vertical(Radius::circular(4), Radius::zero()))
    {
        return {Kind::underline, side, radius, 4};
    }
    static constexpr InputBorder outline(BorderSide side = {},
                                         BorderRadius radius = BorderRadius::circular(4),
                                         double gapPadding = 4)
    {
        return {Kind::outline, side, radius, gapPadding};
    }

    friend constexpr bool operator==(const InputBorder&, const InputBorder&) = default;
};

struct InputDecoration {
    // The collapsed form: no label, helper, error, icons or padding; the hint only.
    bool collapsed = false;

    ViewPtr icon{};
    std::optional<Color> iconColor{};
    ViewPtr label{};
    std::optional<QString> labelText{};
    std::optional<TextStyle> labelStyle{};
    std::optional<TextStyle> floatingLabelStyle{};
    ViewPtr helper{};
    std::optional<QString> helperText{};
    std::optional<TextStyle> helperStyle{};
    std::optional<int> helperMaxLines{};
    ViewPtr hint{};
    std::optional<QString> hintText{};
    std::optional<TextStyle> hintStyle{};
    std::optional<TextDirection> hintTextDirection{};
    std::optional<int> hintMaxLines{};
    std::optional<int> hintFadeDurationMs{};
    bool maintainHintSize = true;
    ViewPtr error{};
    std::optional<QString> errorText{};
    std::optional<TextStyle> errorStyle{};
    std::optional<int> errorMaxLines{};
    std::optional<FloatingLabelBehavior> floatingLabelBehavior{};
    std::optional<FloatingLabelAlignment> floatingLabelAlignment{};
    std::optional<bool> isCollapsed{};
    std::optional<bool> isDense{};
    std::optional<EdgeInsets> contentPadding{};
    ViewPtr prefixIcon{};
    std::optional<BoxConstraints> prefixIconConstraints{};
    ViewPtr prefix{};
    std::optional<QString> prefixText{};
    std::optional<TextStyle> prefixStyle{};
    std::optional<Color> prefixIconColor{};
    ViewPtr suffixIcon{};
    ViewPtr suffix{};
    std::optional<QString> suffixText{};
    std::optional<TextStyle> suffixStyle{};
    std::optional<Color> suffixIconColor{};
    std::optional<BoxConstraints> suffixIconConstraints{};
    ViewPtr counter{};
    std::optional<QString> counterText{};
    std::optional<TextStyle> counterStyle{};
    std::optional<QString> semanticCounterText{};
    std::optional<bool> filled{};
    std::optional<Color> fillColor{};
    std::optional<Color> focusColor{};
    std::optional<Color> hoverColor{};
    std::optional<InputBorder> errorBorder{};
    std::optional<InputBorder> focusedBorder{};
    std::optional<InputBorder> focusedErrorBorder{};
    std::optional<InputBorder> disabledBorder{};
    std::optional<InputBorder> enabledBorder{};
    std::optional<InputBorder> border{};
    bool enabled = true;
    std::optional<bool> alignLabelWithHint{};
    std::optional<BoxConstraints> constraints{};
    std::optional<VisualDensity> visualDensity{};
};

} // namespace tk
