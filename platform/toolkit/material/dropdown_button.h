#pragma once

// DropdownButton: shows the selected item (or the hint) with an arrow; a tap opens the menu of
// all items over the button so that the selected item lies exactly over the button (moved back
// inside the overlay near its edges). Choosing an item reports its value through onChanged and
// closes the menu; a tap outside closes it. Items are 48 high by default. A value that matches
// several items selects the first, and the ambiguity is reported once.
//
// An enabled button takes part in focus traversal; Enter, Space and Alt+Down open its menu, which
// then takes the keyboard (see menu_overlay.h) with the selected item highlighted, and gives the
// focus back to the button when it closes.
//
// Engine thread only.

#include "toolkit/foundation/color.h"
#include "toolkit/foundation/rrect.h"
#include "toolkit/text/text_style.h"
#include "toolkit/widgets/component.h"

#include "base/value.h"

#include <functional>
#include <optional>
#include <vector>

namespace tk {

struct DropdownMenuItem {
    quorl::Value value{};
    ViewPtr child{};
    bool enabled = true;
};

class DropdownButton final : public StatefulView {
public:
    struct Props {
        KeyPtr key{};
        std::vector<DropdownMenuItem> items{};
        std::optional<quorl::Value> value{};
        // Null: the button is disabled.
        std::function<void(const quorl::Value&)> onChanged{};
        ViewPtr hint{};
        double itemHeight = 48;
        // The button as wide as its parent allows (the shown item takes the room), instead of
        // as wide as the shown item.
        bool isExpanded = false;
        // The arrow's size and its colours while enabled and while disabled (the text's
        // colours when absent).
        double iconSize = 24;
        std::optional<Color> iconEnabledColor{};
        std::optional<Color> iconDisabledColor{};
        // Over the theme's body text, for the shown item and the menu's items.
        std::optional<TextStyle> style{};
        // The open menu's elevation, colour (the theme's canvas colour when absent) and corners.
        int elevation = 8;
        std::optional<Color> dropdownColor{};
        std::optional<BorderRadius> borderRadius{};
        bool autofocus = false;
    };
    TK_VIEW_CLASS(DropdownButton)
    TK_VIEW_FACTORY(DropdownButton)
    explicit DropdownButton(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace tk
