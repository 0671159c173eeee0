/*
 * Tells tap regions about pointer downs. A region joins the registry when it is attached and
 * leaves it on detach or destruction; in between, hitTest puts it on the hit-test path.
 * handlePointerDown compares that path with the registered regions, sorts the enabled ones into
 * missed and hit, and then calls the outside handlers before the inside ones.
 */
#include "toolkit/rendering/tap_region_box.h"

#include "toolkit/foundation/issues.h"

#include <algorithm>
#include <set>

namespace tk {

RenderTapRegion::RenderTapRegion(TapRegionRegistry& registry)
    : m_registry(registry)
{}

RenderTapRegion::~RenderTapRegion()
{
    // Covers a region destroyed without a detach; after a detach nothing is left to erase. The
    // registry is held by reference, so it must outlive its regions.
    m_registry.remove(*this);
}

void RenderTapRegion::attach(PipelineOwner& owner)
{
    RenderProxyBox::attach(owner);
    m_registry.add(*this);
}

void RenderTapRegion::detach()
{
    m_registry.remove(*this);
    RenderProxyBox::detach();
}

bool RenderTapRegion::hitTest(BoxHitTestResult& result, Offset position)
{
    // Hit where the child is hit, and added so the registry sees it; it hides nothing behind.
    if (!hasSize() || !size().contains(position))
        return false;
    const bool hit = hitTestChildren(result, position);
    result.add(*this);
    return hit;
}

void TapRegionRegistry::add(RenderTapRegion& region)
{
    if (std::find(m_regions.begin(), m_regions.end(), &region) == m_regions.end())
        m_regions.push_back(&region);
}

void TapRegionRegistry::remove(RenderTapRegion& region)
{
    std::erase(m_regions, &region);
}

void TapRegionRegistry::handlePointerDown(const PointerEvent& down,
                                          const std::vector<HitTestEntry>& path)
{
    std::set<const RenderTapRegion*> hit;
    std::set<std::uintptr_t> hitGroups;
    for (const HitTestEntry& entry : path) {
        if (!entry.targetLifetime.alive())
            continue;
        if (auto* region = dynamic_cast<const RenderTapRegion*>(entry.target)) {
            hit.insert(region);
            if (region->groupId() != 0)
                hitGroups.insert(region->groupId());
        }
    }
    // Decided first, called after: a handler may add or remove regions.
    std::vector<std::pair<quorl::LifetimeWatch, RenderTapRegion*>> outside, inside;
    for (RenderTapRegion* region : m_regions) {
        // A disabled region hears nothing, though a hit on it has already counted for its group
        // above.
        if (!region->enabled())
            continue;
        const bool isHit = hit.contains(region);
        // With group 7 hit through a menu, a field of group 7 that was missed lands in neither
        // list. Group 0 matches no other region.
        const bool groupHit = region->groupId() != 0 && hitGroups.contains(region->groupId());
        if (isHit)
            inside.emplace_back(region->lifetime(), region);
        else if (!groupHit)
            outside.emplace_back(region->lifetime(), region);
    }
    for (const auto& [lifetime, region] : outside) {
        if (lifetime.alive() && region->callbacks().onTapOutside) {
            // Called through a copy, so a handler that replaces the region's callbacks does not
            // destroy the function that is running.
            const auto callback = region->callbacks().onTapOutside;
            guarded(QStringLiteral("a tap region's outside handler"), [&] { callback(down); });
        }
    }
    for (const auto& [lifetime, region] : inside) {
        if (lifetime.alive() && region->callbacks().onTapInside) {
            const auto callback = region->callbacks().onTapInside;
            guarded(QStringLiteral("a tap region's inside handler"), [&] { callback(down); });
        }
    }
}

} // namespace tk
