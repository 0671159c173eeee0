#pragma once

// CupertinoSlider: the iOS-style slider, a thin track filled in the active colour up to a round
// white thumb. It is controlled: it shows `value` and reports a tap or a drag on the track, or
// an arrow key while focused, through onChanged (continuously while dragging, once per distinct
// value), with onChangeStart and onChangeEnd around a drag. With `divisions` it reports only
// the values of that many equal steps. Without onChanged, or with `min` not below `max`, it is
// disabled. A value outside min..max is drawn clamped.
//
// Engine thread only.

#include "toolkit/foundation/color.h"
#include "toolkit/widgets/component.h"
#include "toolkit/widgets/focus_manager.h"

#include <functional>
#include <optional>

namespace tk {

class CupertinoSlider final : public StatefulView {
public:
    struct Props {
        KeyPtr key{};
        double value = 0;
        double min = 0;
        double max = 1;
        // Fewer than 1: continuous.
        std::optional<int> divisions{};
        std::function<void(double)> onChanged{};
        std::function<void(double)> onChangeStart{};
        std::function<void(double)> onChangeEnd{};
        // The filled part of the track; the theme's primary colour when absent.
        std::optional<Color> activeColor{};
        std::optional<Color> thumbColor{};
        FocusNodePtr focusNode{};
        bool autofocus = false;
    };
    TK_VIEW_CLASS(CupertinoSlider)
    TK_VIEW_FACTORY(CupertinoSlider)
    explicit CupertinoSlider(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<StateBase> createState() const override;

    // Where `value` sits between min and max, 0..1 (0 for an empty range or NaN).
    [[nodiscard]] static double fractionOf(double value, double min, double max);
    // The value at a fraction of the range, snapped to the divisions when there are any.
    [[nodiscard]] static double valueAt(double fraction, double min, double max,
                                        std::optional<int> divisions);

private:
    Props m_props;
};

} // namespace tk
