#pragma once

// Calls back on pointer events that hit it. How it takes part in hit testing is its behaviour:
// deferToChild (hit only where a child is), opaque (hit anywhere in its size, hides what is
// behind) or translucent (hit anywhere, lets what is behind be hit too).

#include "toolkit/rendering/single_child_box.h"

namespace tk {

enum class HitTestBehavior { deferToChild, opaque, translucent };

struct PointerCallbacks {
    std::function<void(const PointerEvent&)> onPointerDown{};
    std::function<void(const PointerEvent&)> onPointerMove{};
    std::function<void(const PointerEvent&)> onPointerUp{};
    std::function<void(const PointerEvent&)> onPointerCancel{};
    std::function<void(const PointerEvent&)> onPointerHover{};
    std::function<void(const PointerEvent&)> onPointerSignal{};
    std::function<void(const PointerEvent&)> onPointerPanZoomStart{};
    std::function<void(const PointerEvent&)> onPointerPanZoomUpdate{};
    std::function<void(const PointerEvent&)> onPointerPanZoomEnd{};
};

// Hit tests a proxy box by a behaviour: children first; then, per behaviour, the box itself.
// Returns whether the box was hit (and added to the result).
bool hitTestWithBehavior(RenderProxyBox& box, HitTestBehavior behavior, BoxHitTestResult& result,
                         Offset position, const std::function<bool(Offset)>& hitTestChildren);

class RenderPointerListener final : public RenderProxyBox {
public:
    void setCallbacks(PointerCallbacks callbacks) { m_callbacks = std::move(callbacks); }
    void setBehavior(HitTestBehavior behavior) { m_behavior = behavior; }
    HitTestBehavior behavior() const { return m_behavior; }
    QString typeName() const override { return QStringLiteral("RenderPointerListener"); }
    bool hitTest(BoxHitTestResult& result, Offset position) override;
    void handleEvent(const PointerEvent& event, const HitTestEntry& entry) override;

protected:
    bool hitTestSelf(Offset) override { return m_behavior == HitTestBehavior::opaque; }
    // Without a child a listener is as big as allowed, so it can catch events in its area.
    Size sizeWithoutChild(const BoxConstraints& constraints) override
    {
        return constraints.biggest();
    }

private:
    PointerCallbacks m_callbacks;
    HitTestBehavior m_behavior = HitTestBehavior::deferToChild;
};

} // namespace tk
