#pragma once

// Tooltip: a short text label shown in the overlay next to its child. The mouse shows it after
// `waitDuration` of hovering and hides it shortly after leaving; on touch, the trigger mode
// decides: a long press (the default) or a tap shows it for `showDuration`; `manual` shows it
// only through ensureTooltipVisible(). It fades in over 150 ms and out over 75 ms.
//
// It sits centred under the child, `verticalOffset` below the child's centre, or above when it
// does not fit below (or when `preferBelow` is false and it fits above), and is kept 10 pixels
// inside the overlay's edges. Desktop defaults: 24 high, 8 of horizontal padding, 12-pixel text;
// a dark grey box with white text in a light theme, a white box with black text in a dark one.
//
// An empty message shows no tooltip. Used on the engine's thread only.

#include "toolkit/foundation/edge_insets.h"
#include "toolkit/painting/decoration.h"
#include "toolkit/text/text_style.h"
#include "toolkit/widgets/ticker_provider.h"

#include "base/value.h"

#include <optional>

namespace tk {

using quorl::Duration;

enum class TooltipTriggerMode { manual, tap, longPress };

class Tooltip final : public StatefulView {
public:
    struct Props {
        KeyPtr key{};
        QString message{};
        std::optional<double> height{};
        std::optional<EdgeInsetsGeometry> padding{};
        std::optional<EdgeInsetsGeometry> margin{};
        std::optional<double> verticalOffset{};
        std::optional<bool> preferBelow{};
        std::optional<TextStyle> textStyle{};
        DecorationPtr decoration{};
        std::optional<Duration> waitDuration{};
        std::optional<Duration> showDuration{};
        TooltipTriggerMode triggerMode = TooltipTriggerMode::longPress;
        ViewPtr child{};
    };
    TK_VIEW_CLASS(Tooltip)
    TK_VIEW_FACTORY(Tooltip)
    explicit Tooltip(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<StateBase> createState() const override;

private:
    Props m_props;
};

// What a tooltip's state offers its owner (found with a global key on the Tooltip).
class TooltipStateBase : public TickerProviderState {
public:
    // Shows the tooltip now (how the manual trigger mode shows it).
    virtual void ensureTooltipVisible() = 0;
    // Starts hiding it.
    virtual void hideTooltip() = 0;
};

// Where a box of `childSize` goes in an overlay of `size` to label the point `target`: below or
// above by `verticalOffset`, centred horizontally, `margin` inside the edges.
[[nodiscard]] Offset tooltipPosition(Size size, Size childSize, Offset target,
                                     double verticalOffset, bool preferBelow, double margin = 10.0);

} // namespace tk
