#pragma once

// Schedules and runs builds: the list of dirty elements (built shallowest first), the elements
// deactivated in this frame (unmounted at its end unless a global key takes them back), and the
// registry of global keys, settled at the end of each frame.
//
// When a rebuild may be requested:
//   - outside a frame: always; the first request asks for a frame;
//   - while building: for an element not yet built in this pass, which builds in the same pass;
//     for one already built, it is reported and deferred to the next frame;
//   - while laying out: inside the layout-time builder being built (same rule as building);
//     anywhere else it is reported and deferred to the next frame;
//   - while painting: reported and deferred.
//
// Owned by the Binding; used on the engine's thread only.

#include "toolkit/foundation/keys.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace tk {

class Element;

class BuildOwner {
public:
    enum class PipelinePhase { none, layout, paint };

    // `onBuildScheduled` asks the scheduler for a frame.
    explicit BuildOwner(std::function<void()> onBuildScheduled = {});
    ~BuildOwner();
    BuildOwner(const BuildOwner&) = delete;
    BuildOwner& operator=(const BuildOwner&) = delete;

    // Dirty elements
    void scheduleBuildFor(Element& element);
    // Builds the dirty elements; `callback` runs first. With a `scope` (a layout-time builder),
    // only dirty elements inside it build; others wait for the next frame.
    void buildScope(Element* scope, const std::function<void()>& callback = {});
    bool isBuilding() const { return m_building; }
    // Increases with every build scope; elements remember the pass they were last built in.
    std::uint64_t currentPass() const { return m_pass; }
    void setPipelinePhase(PipelinePhase phase) { m_phase = phase; }
    bool hasDirtyElements() const { return !m_dirty.empty() || !m_deferred.empty(); }

    // Inactive elements
    void addInactive(std::unique_ptr<Element> element);
    std::unique_ptr<Element> takeInactive(Element& element);
    // Unmounts what was deactivated in this frame; deferred rebuilds become due.
    void finalizeTree();
    // Drops every reference to an element that is being unmounted.
    void forget(Element& element);

    // Global keys
    // Registers `element` under `key`; true when it holds the key now. While another element
    // holds it, the newcomer waits for the end of the frame (in finalizeTree): it takes the key
    // when the holder has been unmounted by then, and is otherwise reported ("Duplicate keys
    // found") and keeps the key only locally.
    bool registerGlobalKey(const KeyPtr& key, Element& element);
    void unregisterGlobalKey(const KeyPtr& key, Element& element);
    Element* elementForGlobalKey(const KeyPtr& key) const;

private:
    void defer(Element& element, const char* why);
    void buildDirty(Element* scope);
    void settleGlobalKeyClaims();

    // An element mounted with a global key that another element held at the time.
    struct GlobalKeyClaim {
        KeyPtr key;
        Element* element = nullptr;
    };

    std::function<void()> m_onBuildScheduled;
    std::vector<Element*> m_dirty;
    std::vector<Element*> m_deferred;
    bool m_needsResort = false;
    std::vector<std::unique_ptr<Element>> m_inactive;
    std::unordered_map<KeyPtr, Element*, KeyPtrHash, KeyPtrEqual> m_globalKeys;
    std::vector<GlobalKeyClaim> m_keyClaims;
    bool m_building = false;
    Element* m_scope = nullptr;
    std::uint64_t m_pass = 0;
    PipelinePhase m_phase = PipelinePhase::none;
};

} // namespace tk
