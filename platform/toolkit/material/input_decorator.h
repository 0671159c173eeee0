#pragma once

// InputDecorator: the Material look around a text field. It draws the decoration's border
// (underline, outline with a gap where the floating label crosses it, or none) in the colour
// and width of the field's state (enabled, focused, error, disabled), the fill and its hover
// tint, the icon outside the border, the prefix and suffix icons and texts, the label (resting
// in the input line, floating above it once the field has focus or text, animated between the
// two), the hint (faded in while the field is empty), and under the field the helper or the
// error text and the counter. The collapsed decoration shows the hint and the field only.
//
// Engine thread only.

#include "toolkit/material/input_decoration.h"
#include "toolkit/widgets/component.h"

#include "base/value.h"

namespace tk {

class InputDecorator final : public StatefulView {
public:
    struct Props {
        KeyPtr key{};
        InputDecoration decoration{};
        // The field's text style (the hint and a resting label use its size).
        std::optional<TextStyle> baseStyle{};
        bool isFocused = false;
        bool isHovering = false;
        // Whether the field holds no text (the hint shows, an auto label rests).
        bool isEmpty = true;
        bool expands = false;
        // -1 top, 0 centre, 1 bottom for the field inside a taller decoration.
        std::optional<double> textAlignVertical{};
        ViewPtr child{};
    };
    TK_VIEW_CLASS(InputDecorator)
    TK_VIEW_FACTORY(InputDecorator)
    explicit InputDecorator(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<StateBase> createState() const override;

    // How long the label takes to float or rest.
    static constexpr quorl::Duration kLabelTransition = quorl::Duration::fromMilliseconds(167);

private:
    Props m_props;
};

// The border the decoration uses in a state, with its colour and width filled in from the theme.
struct InputDecoratorState {
    bool focused = false;
    bool error = false;
    bool enabled = true;
};
[[nodiscard]] InputBorder resolvedInputBorder(const InputDecoration& decoration,
                                              const InputDecoratorState& state,
                                              const struct ColorScheme& scheme);

} // namespace tk
