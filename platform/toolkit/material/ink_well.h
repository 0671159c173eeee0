#pragma once

// Controls that show their interaction as ink on the nearest Material above them.
//
// InkResponse: taps, double taps and long presses with a splash from the press point, a pressed
// highlight while held, a hover highlight while the mouse is over it and a focus highlight while
// it has keyboard focus; Enter and Space activate it as a tap does (with a splash from its
// centre). It is enabled while it has any tap, double-tap or long-press handler; a disabled one
// shows no ink, takes no focus and calls no handler.
//
//   contained (InkWell)        the highlight fills the box (or `borderRadius`, `customBorder`)
//                              and the splash grows to cover it, clipped to that shape
//   unbounded (InkResponse)    a circle of `radius` (35 by default) around the box's centre;
//                              the splash grows to `radius` and is not clipped
//
// Colours: `overlayColor` resolved for pressed, hovered and focused when it gives one, else the
// named colour, else the theme's splash, highlight, hover and focus colours.
//
// Without a Material above, the control still works but shows no ink.
//
// Ink: a decoration (or colour) painted on the Material rather than on top of it, so the splashes
// of the controls inside show over it.

#include "toolkit/foundation/edge_insets.h"
#include "toolkit/gestures/gesture_details.h"
#include "toolkit/gestures/mouse_cursor.h"
#include "toolkit/material/ink_features.h"
#include "toolkit/widgets/focus_manager.h"
#include "toolkit/widgets/ticker_provider.h"
#include "toolkit/widgets/widget_state.h"

#include <functional>
#include <optional>

namespace tk {

class InkResponse final : public StatefulView {
public:
    struct Props {
        KeyPtr key{};
        ViewPtr child{};
        std::function<void()> onTap{};
        std::function<void(const TapDownDetails&)> onTapDown{};
        std::function<void()> onTapCancel{};
        std::function<void()> onDoubleTap{};
        std::function<void()> onLongPress{};
        // Called with true when the control is pressed and false when the press ends.
        std::function<void(bool)> onHighlightChanged{};
        // Called with true when the mouse enters the enabled control and false when it leaves.
        std::function<void(bool)> onHover{};
        std::function<void(bool)> onFocusChange{};
        // The click cursor while enabled, the basic one while disabled, when absent.
        std::optional<MouseCursor> mouseCursor{};
        bool containedInkWell = false;
        InkShape::Kind highlightShape = InkShape::Kind::circle;
        std::optional<double> radius{};
        std::optional<BorderRadius> borderRadius{};
        std::shared_ptr<const ShapeBorder> customBorder{};
        std::optional<Color> focusColor{};
        std::optional<Color> hoverColor{};
        std::optional<Color> highlightColor{};
        std::optional<Color> splashColor{};
        std::optional<WidgetStateProperty<Color>> overlayColor{};
        FocusNodePtr focusNode{};
        bool canRequestFocus = true;
        bool autofocus = false;
    };
    TK_VIEW_CLASS(InkResponse)
    TK_VIEW_FACTORY(InkResponse)
    explicit InkResponse(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    bool enabled() const
    {
        return bool(m_props.onTap) || bool(m_props.onTapDown) || bool(m_props.onDoubleTap) ||
               bool(m_props.onLongPress);
    }
    std::unique_ptr<StateBase> createState() const override;

private:
    Props m_props;
};

// An InkResponse whose ink is contained in its box: a rectangular highlight (or `borderRadius`,
// `customBorder`) and a splash that covers the box, clipped to it.
class InkWell final : public StatelessView {
public:
    using Props = InkResponse::Props;
    TK_VIEW_CLASS(InkWell)
    TK_VIEW_FACTORY(InkWell)
    explicit InkWell(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    ViewPtr build(BuildContext& context) const override;

private:
    Props m_props;
};

class Ink final : public StatelessView {
public:
    struct Props {
        KeyPtr key{};
        std::optional<EdgeInsetsGeometry> padding{};
        // A colour alone; ignored when there is a decoration.
        std::optional<Color> color{};
        DecorationPtr decoration{};
        std::optional<double> width{};
        std::optional<double> height{};
        ViewPtr child{};
    };
    TK_VIEW_CLASS(Ink)
    TK_VIEW_FACTORY(Ink)
    explicit Ink(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    ViewPtr build(BuildContext& context) const override;

private:
    Props m_props;
};

} // namespace tk
