/*
 * Decides when marked elements rebuild and looks after removed elements and global keys until the
 * frame ends. Marked elements wait in m_dirty, or in m_deferred when the current pass or phase can
 * no longer take them. buildScope works through the dirty ones, and finalizeTree then destroys the
 * inactive elements, settles open key claims and moves the deferred elements back. The lists hold
 * plain pointers, and forget removes an element from them.
 */
#include "toolkit/widgets/build_owner.h"

#include "toolkit/foundation/issues.h"
#include "toolkit/widgets/element.h"

#include <algorithm>

namespace tk {

BuildOwner::BuildOwner(std::function<void()> onBuildScheduled)
    : m_onBuildScheduled(std::move(onBuildScheduled))
{}

BuildOwner::~BuildOwner() = default;

// Dirty elements

void BuildOwner::scheduleBuildFor(Element& element)
{
    // The flag covers both m_dirty and m_deferred, so an element is queued once however often it
    // is marked.
    if (element.m_inDirtyList)
        return;
    if (m_building) {
        if (m_scope && !element.isDescendantOf(*m_scope)) {
            defer(element, "during layout, outside the layout builder being built");
            return;
        }
        // Without this, an element that marks itself while building would keep the pass going
        // forever.
        if (element.m_lastBuildPass == m_pass) {
            defer(element, "after it was built in this pass");
            return;
        }
        element.m_inDirtyList = true;
        // No frame is requested here, because the running buildDirty loop reaches the appended
        // element itself.
        m_dirty.push_back(&element);
        m_needsResort = true;
        return;
    }
    if (m_phase == PipelinePhase::layout) {
        defer(element, "during layout");
        return;
    }
    if (m_phase == PipelinePhase::paint) {
        defer(element, "during painting");
        return;
    }
    element.m_inDirtyList = true;
    m_dirty.push_back(&element);
    // Only the first entry asks for a frame: three elements marked between frames cause one
    // request.
    if (m_dirty.size() == 1 && m_onBuildScheduled)
        m_onBuildScheduled();
}

void BuildOwner::defer(Element& element, const char* why)
{
    reportIssue(IssueKind::Lifecycle, element.describe() + u" was marked for rebuild " +
                                          QString::fromLatin1(why) +
                                          u"; it rebuilds in the next frame");
    element.m_inDirtyList = true;
    m_deferred.push_back(&element);
}

void BuildOwner::buildScope(Element* scope, const std::function<void()>& callback)
{
    if (!callback && m_dirty.empty())
        return;
    // Scopes can nest, so the outer state is saved here and restored at the end. The new pass
    // number lets elements built in an earlier pass be built again.
    const bool wasBuilding = m_building;
    Element* previousScope = m_scope;
    m_building = true;
    m_scope = scope;
    ++m_pass;
    if (callback)
        callback();
    buildDirty(scope);
    m_building = wasBuilding;
    m_scope = previousScope;
}

void BuildOwner::buildDirty(Element* scope)
{
    auto byDepth = [](const Element* a, const Element* b) { return a->depth() < b->depth(); };
    std::stable_sort(m_dirty.begin(), m_dirty.end(), byDepth);
    m_needsResort = false;
    std::vector<Element*> outsideScope;
    // Indexed because a rebuild may append to m_dirty, which would invalidate iterators. Parents
    // go before their descendants: with depths 2, 5 and 7 queued, if building 2 marks an element
    // of depth 4, the rest is sorted to 4, 5, 7 before the next step.
    for (std::size_t i = 0; i < m_dirty.size(); ++i) {
        if (m_needsResort) {
            // Elements marked while building: keep the rest shallowest first.
            std::stable_sort(m_dirty.begin() + std::ptrdiff_t(i), m_dirty.end(), byDepth);
            m_needsResort = false;
        }
        Element* element = m_dirty[i];
        if (scope && !element->isDescendantOf(*scope)) {
            // Its m_inDirtyList stays set, since it remains queued for a later scope.
            outsideScope.push_back(element);
            continue;
        }
        element->m_inDirtyList = false;
        element->rebuild();
    }
    m_dirty = std::move(outsideScope);
}

// Inactive elements

void BuildOwner::addInactive(std::unique_ptr<Element> element)
{
    m_inactive.push_back(std::move(element));
}

// Gives a removed element back to the caller, with ownership, as long as finalizeTree has not yet
// run; null when it is not waiting here.
std::unique_ptr<Element> BuildOwner::takeInactive(Element& element)
{
    for (auto it = m_inactive.begin(); it != m_inactive.end(); ++it) {
        if (it->get() == &element) {
            std::unique_ptr<Element> taken = std::move(*it);
            m_inactive.erase(it);
            return taken;
        }
    }
    return nullptr;
}

void BuildOwner::finalizeTree()
{
    // Unmounting may deactivate more (a dispose that removes views elsewhere is not allowed to,
    // but the loop does not rely on it).
    while (!m_inactive.empty()) {
        std::vector<std::unique_ptr<Element>> inactive = std::move(m_inactive);
        m_inactive.clear();
        // The whole batch is unmounted before the local vector destroys it.
        for (auto& element : inactive)
            Element::unmountSubtree(*element);
    }
    // Claims wait until the removed elements are unmounted, when the keys those held can be free.
    settleGlobalKeyClaims();
    if (!m_deferred.empty()) {
        for (Element* element : m_deferred)
            m_dirty.push_back(element);
        m_deferred.clear();
        if (m_onBuildScheduled)
            m_onBuildScheduled();
    }
}

void BuildOwner::forget(Element& element)
{
    std::erase(m_dirty, &element);
    std::erase(m_deferred, &element);
    std::erase_if(m_keyClaims,
                  [&element](const GlobalKeyClaim& claim) { return claim.element == &element; });
    element.m_inDirtyList = false;
}

// Global keys

bool BuildOwner::registerGlobalKey(const KeyPtr& key, Element& element)
{
    // Keeps the present holder if there is one. If A holds a key and B mounts with it, B gets
    // false and a claim; once A has left, settleGlobalKeyClaims enters B.
    auto [it, inserted] = m_globalKeys.try_emplace(key, &element);
    if (inserted || it->second == &element)
        return true;
    // The holder may still leave in this frame: a keyed view that cannot take the old element
    // over (it is of another kind now, or moved into what was the old element's own subtree)
    // is mounted before the old element is deactivated or unmounted.
    m_keyClaims.push_back({key, &element});
    return false;
}

void BuildOwner::settleGlobalKeyClaims()
{
    std::vector<GlobalKeyClaim> claims = std::move(m_keyClaims);
    m_keyClaims.clear();
    for (const GlobalKeyClaim& claim : claims) {
        auto [it, inserted] = m_globalKeys.try_emplace(claim.key, claim.element);
        if (inserted) {
            // The element was told false at registration, so its flag has to be corrected here. Of
            // several claimants for a freed key, the earliest gets it and the others are reported.
            claim.element->m_registeredGlobalKey = true;
            continue;
        }
        reportIssue(IssueKind::Keys, u"Duplicate keys found: " + claim.key->toString() +
                                         u" is used by " + it->second->describe() +
                                         u" and by another " + claim.element->describe() +
                                         u"; the second keeps it only locally");
    }
}

void BuildOwner::unregisterGlobalKey(const KeyPtr& key, Element& element)
{
    auto it = m_globalKeys.find(key);
    // Only the current holder can free the key, so an element that lost its claim cannot remove
    // the winner's entry.
    if (it != m_globalKeys.end() && it->second == &element)
        m_globalKeys.erase(it);
}

Element* BuildOwner::elementForGlobalKey(const KeyPtr& key) const
{
    const auto it = m_globalKeys.find(key);
    return it == m_globalKeys.end() ? nullptr : it->second;
}

} // namespace tk
