#pragma once

// SearchBar: a pill-shaped Material search field: a leading view, an EditableText with a hint,
// trailing views. Its background, elevation, border side and text styles may differ per state
// (hovered, focused, pressed, disabled), each resolved from a WidgetStateProperty and falling
// back to the theme's surface-container-high pill at elevation 6.
//
// Engine thread only.

#include "toolkit/foundation/box_constraints.h"
#include "toolkit/painting/borders.h"
#include "toolkit/widgets/editable_text.h"
#include "toolkit/widgets/widget_state.h"

#include <optional>
#include <vector>

namespace tk {

class SearchBar final : public StatefulView {
public:
    struct Props {
        KeyPtr key{};
        TextEditingController* controller = nullptr;
        FocusNodePtr focusNode{};
        QString hintText{};
        ViewPtr leading{};
        std::vector<ViewPtr> trailing{};
        std::function<void(const QString&)> onChanged{};
        std::function<void(const QString&)> onSubmitted{};
        std::function<void()> onTap{};
        bool enabled = true;
        bool autofocus = false;
        std::optional<WidgetStateProperty<Color>> backgroundColor{};
        std::optional<WidgetStateProperty<double>> elevation{};
        std::optional<WidgetStateProperty<Color>> shadowColor{};
        std::optional<WidgetStateProperty<BorderSide>> side{};
        std::optional<WidgetStateProperty<TextStyle>> textStyle{};
        std::optional<WidgetStateProperty<TextStyle>> hintStyle{};
        BoxConstraints constraints{360, 800, 56, kInfinity};
        EdgeInsets padding = EdgeInsets::symmetric(8, 0);
    };
    TK_VIEW_CLASS(SearchBar)
    TK_VIEW_FACTORY(SearchBar)
    explicit SearchBar(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace tk
