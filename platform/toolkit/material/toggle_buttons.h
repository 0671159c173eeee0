#pragma once

// ToggleButtons: a row of buttons in one outlined group, each on or off as `isSelected` says.
// A press reports the button's index through onPressed; the owner flips the selection. Selected
// buttons are tinted with the primary colour; without onPressed the group is disabled.
//
// Engine thread only.

#include "toolkit/widgets/component.h"

#include <functional>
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
    };
    TK_VIEW_CLASS(ToggleButtons)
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
