#pragma once

// Slider: picks a number between `min` and `max` by dragging a thumb along a track, tapping the
// track, or the arrow keys while focused (right and up increase, left and down decrease; left
// and right swap in right-to-left text). It is controlled: onChanged reports every new value
// while dragging (continuously), and the owner builds it again with the value.
//
// With `divisions` (above 0) values snap to that many equal steps and an arrow key moves one
// step; tick marks are drawn only while they are far enough apart, so a slider with 10,000
// divisions snaps without drawing ten thousand ticks. Without divisions an arrow key moves 5 %
// of the range. A `label` shows in a bubble above the thumb while it is dragged (discrete
// sliders only). A secondary track value paints the track up to it in a second colour (a
// buffered position).
//
// A value outside min..max is drawn clamped; NaN counts as min. `min` equal to (or above) `max`
// draws the thumb at the start and disables the slider; either is reported once. Without
// onChanged the slider is disabled.
//
// SliderTheme gives its subtree a SliderThemeData over the theme's (track height, thumb and
// overlay radii, colours).

#include "toolkit/material/component_themes.h"
#include "toolkit/widgets/focus_manager.h"
#include "toolkit/widgets/inherited.h"
#include "toolkit/widgets/ticker_provider.h"

#include <QString>

#include <functional>
#include <optional>

namespace tk {

class Slider final : public StatefulView {
public:
    struct Props {
        KeyPtr key{};
        double value = 0;
        double min = 0;
        double max = 1;
        std::optional<int> divisions{};
        std::optional<QString> label{};
        std::function<void(double)> onChanged{};
        std::function<void(double)> onChangeStart{};
        std::function<void(double)> onChangeEnd{};
        std::optional<Color> activeColor{};
        std::optional<Color> inactiveColor{};
        std::optional<Color> thumbColor{};
        std::optional<Color> secondaryActiveColor{};
        std::optional<double> secondaryTrackValue{};
        FocusNodePtr focusNode{};
        bool autofocus = false;
    };
    TK_VIEW_CLASS(Slider)
    TK_VIEW_FACTORY(Slider)
    explicit Slider(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<StateBase> createState() const override;

    // Where `value` lies on the track, 0..1 (clamped; 0 for NaN or an empty range).
    [[nodiscard]] static double fractionOf(double value, double min, double max);
    // The value at `fraction` of the track, snapped to the divisions when there are any.
    [[nodiscard]] static double valueAt(double fraction, double min, double max,
                                        std::optional<int> divisions);

private:
    Props m_props;
};

class SliderTheme final : public InheritedView {
public:
    struct Props {
        KeyPtr key{};
        SliderThemeData data{};
        ViewPtr child{};
    };
    TK_VIEW_CLASS(SliderTheme)
    TK_VIEW_FACTORY(SliderTheme)
    explicit SliderTheme(Props props)
        : InheritedView(props.key, props.child)
        , m_data(props.data)
    {}
    const SliderThemeData& data() const { return m_data; }
    // The theme's slider theme with the nearest SliderTheme's set fields over it.
    [[nodiscard]] static SliderThemeData of(BuildContext& context);
    bool updateShouldNotify(const InheritedView& old) const override
    {
        return static_cast<const SliderTheme&>(old).m_data != m_data;
    }

private:
    SliderThemeData m_data;
};

} // namespace tk
