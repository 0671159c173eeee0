#pragma once

// CupertinoTimerPicker: iOS-style wheels for a duration: hours and minutes (hm), minutes and
// seconds (ms), or all three (hms), each number followed by its unit ("hours", "min.", "sec."
// in English). It starts at `initialTimerDuration` (limited to 0 .. 23:59:59) and reports each
// change of a wheel through onTimerDurationChanged, in whole seconds.
//
// Engine thread only.

#include "toolkit/foundation/color.h"
#include "toolkit/widgets/component.h"

#include "base/value.h"

#include <functional>
#include <optional>

namespace tk {

enum class CupertinoTimerPickerMode { hm, ms, hms };

class CupertinoTimerPicker final : public StatefulView {
public:
    struct Props {
        KeyPtr key{};
        CupertinoTimerPickerMode mode = CupertinoTimerPickerMode::hms;
        quorl::Duration initialTimerDuration{};
        std::optional<Color> backgroundColor{};
        std::function<void(quorl::Duration)> onTimerDurationChanged{};
    };
    TK_VIEW_CLASS(CupertinoTimerPicker)
    TK_VIEW_FACTORY(CupertinoTimerPicker)
    explicit CupertinoTimerPicker(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace tk
