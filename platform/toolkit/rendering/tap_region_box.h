#pragma once

// Tap regions: a region hears a pointer going down outside it ("tap outside"), unless the down is
// inside another region of its group, and, if it wants, downs inside it. Groups let a field and
// the menu it opened count as one: a tap in the menu is not outside the field.
//
// Every region registers with the engine's TapRegionRegistry while attached; on each pointer down
// the Binding gives the registry the hit-test path, and the registry tells every region that is
// outside (itself and its whole group missed) and every region hit.

#include "toolkit/rendering/single_child_box.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace tk {

class TapRegionRegistry;

struct TapRegionCallbacks {
    std::function<void(const PointerEvent&)> onTapOutside{};
    std::function<void(const PointerEvent&)> onTapInside{};
};

class RenderTapRegion final : public RenderProxyBox {
public:
    explicit RenderTapRegion(TapRegionRegistry& registry);
    ~RenderTapRegion() override;

    void setCallbacks(TapRegionCallbacks callbacks) { m_callbacks = std::move(callbacks); }
    // Regions of the same non-zero group count as one region; 0 is a group of its own.
    void setGroupId(std::uintptr_t group) { m_group = group; }
    std::uintptr_t groupId() const { return m_group; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool enabled() const { return m_enabled; }
    const TapRegionCallbacks& callbacks() const { return m_callbacks; }

    void attach(PipelineOwner& owner) override;
    void detach() override;
    QString typeName() const override { return QStringLiteral("RenderTapRegion"); }
    bool hitTest(BoxHitTestResult& result, Offset position) override;

private:
    TapRegionRegistry& m_registry;
    TapRegionCallbacks m_callbacks;
    std::uintptr_t m_group = 0;
    bool m_enabled = true;
};

class TapRegionRegistry {
public:
    void add(RenderTapRegion& region);
    void remove(RenderTapRegion& region);
    // A pointer went down; `path` is its hit-test path.
    void handlePointerDown(const PointerEvent& down, const std::vector<HitTestEntry>& path);
    std::size_t size() const { return m_regions.size(); }

private:
    std::vector<RenderTapRegion*> m_regions;
};

} // namespace tk
