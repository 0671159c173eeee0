#pragma once

// TextField: the Material text input, an EditableText inside an InputDecorator. It tracks the
// field's focus and hover for the decoration, shows the counter "n/max" when a maximum length
// is set (counted in grapheme clusters), takes the caret and selection colours from the theme
// (the caret turns to the error colour while the decoration shows an error) and belongs to the
// text fields' tap-region group. A disabled field takes no focus and no input.
//
// Engine thread only.

#include "toolkit/material/input_decoration.h"
#include "toolkit/widgets/editable_text.h"

namespace tk {

class TextField final : public StatefulView {
public:
    struct Props {
        KeyPtr key{};
        // The EditableText's options (controller, focus node, style, lines, callbacks...).
        EditableText::Props editable{};
        // Absent: no decoration at all; present: the Material decoration (an empty one gives
        // the default underline).
        std::optional<InputDecoration> decoration = InputDecoration{};
        // Null: the enabled flag of the decoration.
        std::optional<bool> enabled{};
        std::optional<double> textAlignVertical{};
        // The caret's colour when the decoration shows an error; the theme's error colour
        // when absent.
        std::optional<Color> cursorErrorColor{};
        // A view shown as the counter instead of "n/max".
        ViewPtr buildCounter{};
    };
    TK_VIEW_CLASS(TextField)
    TK_VIEW_FACTORY(TextField)
    explicit TextField(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace tk
