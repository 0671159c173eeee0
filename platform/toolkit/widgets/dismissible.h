#pragma once

// Dismissible: a child the user swipes away. Dragging in an allowed direction moves the child
// and shows `background` behind it (`secondaryBackground` for the opposite direction, when
// given). Released past the direction's threshold (0.4 of the child's extent by default), or
// flung faster than 700 pixels a second, the child slides out over movementDuration; otherwise it
// slides back. Once out, the space it took shrinks to nothing over resizeDuration (none: no
// resize), and onDismissed reports the direction. While moving out, the child also drifts
// crossAxisEndOffset of its size across.
//
// The owner must remove the child from its list in onDismissed; a key identifies the item.

#include "toolkit/widgets/component.h"

#include "base/value.h"

#include <functional>
#include <map>
#include <optional>

namespace tk {

enum class DismissDirection { horizontal, vertical, endToStart, startToEnd, up, down, none };

class Dismissible final : public StatefulView {
public:
    struct Props {
        KeyPtr key{};
        ViewPtr child{};
        ViewPtr background{};
        ViewPtr secondaryBackground{};
        DismissDirection direction = DismissDirection::horizontal;
        std::function<void(DismissDirection)> onDismissed{};
        // Called on every frame of the resize.
        std::function<void()> onResize{};
        // Per direction (startToEnd, endToStart, up, down); 0.4 when absent.
        std::map<DismissDirection, double> dismissThresholds{};
        quorl::Duration movementDuration = quorl::Duration::fromMilliseconds(200);
        std::optional<quorl::Duration> resizeDuration = quorl::Duration::fromMilliseconds(300);
        double crossAxisEndOffset = 0;
    };
    TK_VIEW_CLASS(Dismissible)
    TK_VIEW_FACTORY(Dismissible)
    explicit Dismissible(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace tk
