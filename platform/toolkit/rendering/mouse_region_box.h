#pragma once

// A region that hears the mouse entering, hovering over and leaving it, and chooses the cursor
// shown over it. Opaque (the default) hides regions behind it from the mouse; otherwise the
// hit-test behaviour says how it is hit (see pointer_listener.h).

#include "toolkit/rendering/mouse_tracker.h"
#include "toolkit/rendering/pointer_listener.h"

#include <optional>

namespace tk {

struct MouseRegionCallbacks {
    std::function<void(const PointerEvent&)> onEnter{};
    std::function<void(const PointerEvent&)> onHover{};
    std::function<void(const PointerEvent&)> onExit{};
};

class RenderMouseRegion final : public RenderProxyBox, public MouseTrackerAnnotation {
public:
    void setCallbacks(MouseRegionCallbacks callbacks) { m_callbacks = std::move(callbacks); }
    void setCursor(MouseCursor cursor) { m_cursor = cursor; }
    void setOpaque(bool opaque) { m_opaque = opaque; }
    // Overrides what `opaque` implies.
    void setHitTestBehavior(std::optional<HitTestBehavior> behavior) { m_behavior = behavior; }
    HitTestBehavior effectiveBehavior() const
    {
        return m_behavior.value_or(m_opaque ? HitTestBehavior::opaque
                                            : HitTestBehavior::translucent);
    }

    QString typeName() const override { return QStringLiteral("RenderMouseRegion"); }
    bool hitTest(BoxHitTestResult& result, Offset position) override;
    void handleEvent(const PointerEvent& event, const HitTestEntry& entry) override;

    void onMouseEnter(const PointerEvent& event) override;
    void onMouseExit(const PointerEvent& event) override;
    MouseCursor mouseCursor() const override { return m_cursor; }
    bool validForMouseTracker() const override { return attached(); }

protected:
    Size sizeWithoutChild(const BoxConstraints& constraints) override
    {
        return constraints.biggest();
    }

private:
    MouseRegionCallbacks m_callbacks;
    MouseCursor m_cursor = MouseCursor::defer;
    bool m_opaque = true;
    std::optional<HitTestBehavior> m_behavior;
};

} // namespace tk
