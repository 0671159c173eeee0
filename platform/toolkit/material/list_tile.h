#pragma once

// List rows. ListTile lays out a leading part, a title with an optional subtitle and a trailing
// part (see list_tile_layout.h) in the Material 3 look: the title in bodyLarge and onSurface, the
// subtitle in bodyMedium and onSurfaceVariant, icons in onSurfaceVariant; a selected tile shows
// its content in the primary colour (or selectedColor), a disabled one at 38 % onSurface. Tapping
// splashes ink over the tile colour.
//
// The control tiles put a Switch, Checkbox or Radio in the leading or trailing place (the
// control affinity; the platform puts it at the end) and make the whole row toggle it: they are
// controlled like their control and disabled without onChanged.

#include "toolkit/material/list_tile_layout.h"
#include "toolkit/material/visual_density.h"
#include "toolkit/painting/borders.h"
#include "toolkit/widgets/component.h"
#include "toolkit/widgets/focus_manager.h"

#include "base/value.h"

#include <functional>
#include <optional>

namespace tk {

enum class ListTileControlAffinity { leading, trailing, platform };

class ListTile final : public StatelessView {
public:
    struct Props {
        KeyPtr key{};
        ViewPtr leading{};
        ViewPtr title{};
        ViewPtr subtitle{};
        ViewPtr trailing{};
        bool isThreeLine = false;
        // The theme decides (not dense) when absent.
        std::optional<bool> dense{};
        // The theme's density when absent.
        std::optional<VisualDensity> visualDensity{};
        std::shared_ptr<const ShapeBorder> shape{};
        // Start 16, end 24 when absent.
        std::optional<EdgeInsetsGeometry> contentPadding{};
        bool enabled = true;
        std::function<void()> onTap{};
        std::function<void()> onLongPress{};
        bool selected = false;
        std::optional<Color> selectedColor{};
        std::optional<Color> iconColor{};
        std::optional<Color> textColor{};
        std::optional<Color> tileColor{};
        std::optional<Color> selectedTileColor{};
        std::optional<ListTileTitleAlignment> titleAlignment{};
        std::optional<double> horizontalTitleGap{};
        std::optional<double> minVerticalPadding{};
        std::optional<double> minLeadingWidth{};
        FocusNodePtr focusNode{};
        bool autofocus = false;
    };
    TK_VIEW_CLASS(ListTile)
    TK_VIEW_FACTORY(ListTile)
    explicit ListTile(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    ViewPtr build(BuildContext& context) const override;

private:
    Props m_props;
};

// The parts and looks every control tile shares.
struct ControlTileProps {
    ViewPtr title{};
    ViewPtr subtitle{};
    // The part on the other side of the control.
    ViewPtr secondary{};
    bool isThreeLine = false;
    std::optional<bool> dense{};
    bool selected = false;
    std::optional<EdgeInsetsGeometry> contentPadding{};
    std::shared_ptr<const ShapeBorder> shape{};
    std::optional<Color> tileColor{};
    std::optional<Color> selectedTileColor{};
    std::optional<VisualDensity> visualDensity{};
    ListTileControlAffinity controlAffinity = ListTileControlAffinity::platform;
};

class SwitchListTile final : public StatelessView {
public:
    struct Props {
        KeyPtr key{};
        bool value = false;
        std::function<void(bool)> onChanged{};
        std::optional<Color> activeThumbColor{};
        std::optional<Color> activeTrackColor{};
        std::optional<Color> inactiveThumbColor{};
        std::optional<Color> inactiveTrackColor{};
        ControlTileProps tile{};
    };
    TK_VIEW_CLASS(SwitchListTile)
    TK_VIEW_FACTORY(SwitchListTile)
    explicit SwitchListTile(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    ViewPtr build(BuildContext& context) const override;

private:
    Props m_props;
};

class CheckboxListTile final : public StatelessView {
public:
    struct Props {
        KeyPtr key{};
        // None is the mixed state (tristate tiles).
        std::optional<bool> value = false;
        bool tristate = false;
        std::function<void(std::optional<bool>)> onChanged{};
        std::optional<Color> activeColor{};
        std::optional<Color> checkColor{};
        std::optional<BorderSide> side{};
        ControlTileProps tile{};
    };
    TK_VIEW_CLASS(CheckboxListTile)
    TK_VIEW_FACTORY(CheckboxListTile)
    explicit CheckboxListTile(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    ViewPtr build(BuildContext& context) const override;

private:
    Props m_props;
};

class RadioListTile final : public StatelessView {
public:
    struct Props {
        KeyPtr key{};
        quorl::Value value{};
        quorl::Value groupValue{};
        bool toggleable = false;
        // Called with this tile's value when chosen; with none when a toggleable chosen tile is
        // tapped again.
        std::function<void(std::optional<quorl::Value>)> onChanged{};
        std::optional<Color> activeColor{};
        ControlTileProps tile{};
    };
    TK_VIEW_CLASS(RadioListTile)
    TK_VIEW_FACTORY(RadioListTile)
    explicit RadioListTile(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    ViewPtr build(BuildContext& context) const override;

private:
    Props m_props;
};

} // namespace tk
