#pragma once

// ToggleButtons: a row of buttons in one outlined group, each on or off as `isSelected` says.
// A press reports the button's index through onPressed; the owner flips the selection. Selected
// buttons are tinted with the primary colour; without onPressed the group is disabled.
//
// Engine thread only.

#include "toolkit/foundation/color.h"
#include "toolkit/widgets/component.h"

#include <functional>
#include <optional>
#include <vector>

namespace tk {

class ToggleButtons final : public StatelessView {
public:
    struct Props {
        KeyPtr key{};
        std::vector<ViewPtr> children{};
        // One per child; a missing entry counts as off.
        std::vector<bool> isSelected{};
        std::function<void(int index)> onPressed{};
        double minWidth = 48;
        double minHeight = 48;
        // The content's colour unselected, selected and disabled; the selected buttons' fill.
        std::optional<Color> color{};
        std::optional<Color> selectedColor{};
        std::optional<Color> disabledColor{};
        std::optional<Color> fillColor{};
        // The outline's colour (around unselected, selected and disabled buttons), its width
        // and the group's corner radius.
        std::optional<Color> borderColor{};
        std::optional<Color> selectedBorderColor{};
        std::optional<Color> disabledBorderColor{};
        double borderWidth = 1;
        double borderRadius = 4;
    };
    TK_VIEW_CLASS(ToggleButtons)
    TK_VIEW_FACTORY(ToggleButtons)
    explicit ToggleButtons(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    ViewPtr build(BuildContext& context) const override;

private:
    Props m_props;
};

} // namespace tk
