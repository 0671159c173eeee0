#pragma once

// CupertinoSwitch: the iOS-style on/off switch, a 51 x 31 pill whose white thumb slides right
// and whose track turns green (or `activeTrackColor`) when on. It is controlled: it shows
// `value` and reports a tap, Enter or Space, or a horizontal drag released on the other side
// through onChanged. Without onChanged it is disabled and shown at half opacity.
//
// Engine thread only.

#include "toolkit/foundation/color.h"
#include "toolkit/widgets/component.h"
#include "toolkit/widgets/focus_manager.h"

#include <functional>
#include <optional>

namespace tk {

class CupertinoSwitch final : public StatefulView {
public:
    struct Props {
        KeyPtr key{};
        bool value = false;
        std::function<void(bool)> onChanged{};
        // The track when on; the system green when absent.
        std::optional<Color> activeTrackColor{};
        // The track when off; the secondary system fill when absent.
        std::optional<Color> inactiveTrackColor{};
        std::optional<Color> thumbColor{};
        FocusNodePtr focusNode{};
        bool autofocus = false;
    };
    TK_VIEW_CLASS(CupertinoSwitch)
    TK_VIEW_FACTORY(CupertinoSwitch)
    explicit CupertinoSwitch(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace tk
