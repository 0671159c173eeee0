#pragma once

// The toggle controls. Each is controlled: it shows the value it is given and reports a user's
// change through onChanged, which the owner stores and builds again with; without onChanged it
// is disabled. A tap, or Enter or Space while focused, changes it; hovering, focus and pressing
// show a translucent circle (the state layer) around it.
//
//   Checkbox  an 18-pixel box, checked with a tick; tristate ones cycle false, true, none (the
//             mixed dash) and report none for the third state
//   Radio     a ring, selected (a dot) when its value equals the group value; a press reports its
//             value, or none when a toggleable selected radio is pressed
//   Switch    a track with a thumb that slides right when on; it also follows a horizontal drag
//             and reports the side it is released on

#include "toolkit/foundation/color.h"
#include "toolkit/material/button_style.h"
#include "toolkit/material/visual_density.h"
#include "toolkit/painting/borders.h"
#include "toolkit/widgets/focus_manager.h"
#include "toolkit/widgets/ticker_provider.h"

#include "base/value.h"

#include <functional>
#include <optional>

namespace tk {

class Checkbox final : public StatefulView {
public:
    struct Props {
        KeyPtr key{};
        // None is the mixed state, shown only when `tristate`.
        std::optional<bool> value = false;
        bool tristate = false;
        std::function<void(std::optional<bool>)> onChanged{};
        std::optional<Color> activeColor{};
        std::optional<Color> checkColor{};
        std::optional<Color> focusColor{};
        std::optional<Color> hoverColor{};
        OutlinedBorderPtr shape{};
        std::optional<BorderSide> side{};
        bool isError = false;
        std::optional<VisualDensity> visualDensity{};
        std::optional<MaterialTapTargetSize> materialTapTargetSize{};
        FocusNodePtr focusNode{};
        bool autofocus = false;
    };
    TK_VIEW_CLASS(Checkbox)
    TK_VIEW_FACTORY(Checkbox)
    explicit Checkbox(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<StateBase> createState() const override;

    // The value after `value` in the cycle (false, true, then none when tristate).
    [[nodiscard]] static std::optional<bool> nextValue(std::optional<bool> value, bool tristate);

private:
    Props m_props;
};

class Radio final : public StatefulView {
public:
    struct Props {
        KeyPtr key{};
        quorl::Value value{};
        quorl::Value groupValue{};
        std::function<void(std::optional<quorl::Value>)> onChanged{};
        bool toggleable = false;
        std::optional<Color> activeColor{};
        std::optional<Color> focusColor{};
        std::optional<Color> hoverColor{};
        std::optional<VisualDensity> visualDensity{};
        std::optional<MaterialTapTargetSize> materialTapTargetSize{};
        FocusNodePtr focusNode{};
        bool autofocus = false;
    };
    TK_VIEW_CLASS(Radio)
    TK_VIEW_FACTORY(Radio)
    explicit Radio(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    bool selected() const { return m_props.value == m_props.groupValue; }
    std::unique_ptr<StateBase> createState() const override;

private:
    Props m_props;
};

class Switch final : public StatefulView {
public:
    struct Props {
        KeyPtr key{};
        bool value = false;
        std::function<void(bool)> onChanged{};
        std::optional<Color> activeThumbColor{};
        std::optional<Color> activeTrackColor{};
        std::optional<Color> inactiveThumbColor{};
        std::optional<Color> inactiveTrackColor{};
        std::optional<Color> focusColor{};
        std::optional<Color> hoverColor{};
        std::optional<MaterialTapTargetSize> materialTapTargetSize{};
        FocusNodePtr focusNode{};
        bool autofocus = false;
    };
    TK_VIEW_CLASS(Switch)
    TK_VIEW_FACTORY(Switch)
    explicit Switch(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace tk
