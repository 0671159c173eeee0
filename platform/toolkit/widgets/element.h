#pragma once

// Elements are the live tree: each holds its current view, its children (owned, unique_ptr) and,
// for render-object elements, its render object. An element is mounted under a parent, updated
// with new views of the same class and key, deactivated when removed (kept by the BuildOwner
// until the end of the frame, so a global-keyed subtree can move), and unmounted at the end of
// the frame.
//
// updateChild() is the one place where the tree is reconciled:
//   1. the same view object as before: nothing below changes (only the slot may move);
//   2. canUpdate(old, new): the child element takes the new view and rebuilds;
//   3. otherwise the old child is deactivated and a new one inflated.
//
// Used on the engine's thread only, inside the Binding's build and layout phases.

#include "toolkit/widgets/build_context.h"

#include <QString>

#include <memory>
#include <unordered_map>
#include <vector>

namespace tk {

class BuildOwner;
class InheritedElement;
class RenderObject;
class RenderObjectHost;

// Where a child sits in its parent: the index among a multi-child parent's children.
struct Slot {
    int index = 0;
    friend bool operator==(Slot, Slot) = default;
};

using InheritedMap = std::unordered_map<const ViewClass*, InheritedElement*>;

class Element : public BuildContext {
public:
    enum class Lifecycle { initial, active, inactive, defunct };

    explicit Element(ViewPtr view);
    ~Element() override;
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    // Tree
    const View& view() const { return *m_view; }
    const ViewPtr& viewPtr() const { return m_view; }
    Element* parent() const { return m_parent; }
    int depth() const { return m_depth; }
    Slot slot() const { return m_slot; }
    BuildOwner* owner() const { return m_owner; }
    Lifecycle lifecycle() const { return m_lifecycle; }
    bool dirty() const { return m_dirty; }
    virtual void visitChildren(const std::function<void(Element&)>& visitor) const;

    // Lifecycle
    // Mounts the root of a tree (no parent).
    void mountAsRoot(BuildOwner& owner);
    virtual void mount(Element* parent, Slot slot);
    virtual void update(ViewPtr newView);
    // Takes the element back into the tree after deactivation (a global key moved it).
    void activateUnder(Element* parent, Slot slot);
    virtual void activate();
    virtual void deactivate();
    virtual void unmount();
    // Deactivates an element and its subtree, parents first; unmounts one, children first.
    static void deactivateSubtree(Element& element);
    static void unmountSubtree(Element& element);

    // Rebuilding
    void markNeedsBuild();
    // Rebuilds when dirty and active; called by the BuildOwner.
    void rebuild();
    // An inherited view this element depends on changed.
    virtual void didChangeDependencies();
    std::uint64_t lastBuildPass() const { return m_lastBuildPass; }
    void setLastBuildPass(std::uint64_t pass) { m_lastBuildPass = pass; }

    // Render objects
    // This element's render object, or its first descendant's.
    virtual RenderObject* renderObject() const;
    virtual void attachRenderObject(Slot slot);
    virtual void detachRenderObject();
    // Nearest ancestor that hosts render objects (a render-object element or the root).
    RenderObjectHost* ancestorRenderObjectHost() const;
    virtual RenderObjectHost* asRenderObjectHost() { return nullptr; }

    // Inherited views
    const std::shared_ptr<const InheritedMap>& inheritedMap() const { return m_inherited; }
    void removeDependency(InheritedElement& element);

    // Description: "Padding [ValueKey 1]".
    QString describe() const;
    // Whether `ancestor` lies on this element's parent chain (or is this element).
    bool isDescendantOf(const Element& ancestor) const;
    // The first element of this subtree, level by level from this one, that `matches`, or null:
    // the outermost of several at different depths.
    Element* findBreadthFirst(const std::function<bool(const Element&)>& matches);

    // BuildContext
    RenderObject* findRenderObject() const override { return renderObject(); }
    bool mounted() const override { return m_lifecycle == Lifecycle::active; }
    Binding& binding() const override;
    const View& currentView() const override { return *m_view; }
    // For global-key moves: hands over ownership of a child, which leaves this element.
    virtual std::unique_ptr<Element> forgetChild(Element& child);

protected:
    // Reconciles one child (see the header comment). `child` is the parent's storage for it.
    Element* updateChild(std::unique_ptr<Element>& child, const ViewPtr& newView, Slot slot);
    std::unique_ptr<Element> inflateView(const ViewPtr& view, Slot slot);
    void deactivateChild(std::unique_ptr<Element> child);
    virtual void updateSlot(Slot slot);
    void updateSlotForChild(Element& child, Slot slot);
    virtual void performRebuild();
    // Subclasses that are inherited views extend the map.
    virtual void updateInheritance();
    void setInheritedMap(std::shared_ptr<const InheritedMap> map) { m_inherited = std::move(map); }
    void setSlot(Slot slot) { m_slot = slot; }

    const View* dependOnInherited(const ViewClass& cls, Aspects aspects) override;
    const View* findInherited(const ViewClass& cls) const override;
    void visitAncestorStates(const std::function<bool(StateBase&)>& visitor) const override;
    virtual StateBase* stateOrNull() const { return nullptr; }

    bool m_dirty = true;

private:
    friend class BuildOwner;
    void setDepthFromParent();
    void unregisterGlobalKey();
    std::unique_ptr<Element> retakeGlobalKeyElement(const ViewPtr& view);

    ViewPtr m_view;
    Element* m_parent = nullptr;
    BuildOwner* m_owner = nullptr;
    Slot m_slot;
    int m_depth = 0;
    Lifecycle m_lifecycle = Lifecycle::initial;
    std::shared_ptr<const InheritedMap> m_inherited;
    std::vector<InheritedElement*> m_dependencies;
    std::uint64_t m_lastBuildPass = 0;
    bool m_inDirtyList = false;
    bool m_registeredGlobalKey = false;
};

// Elements that host render objects of their descendants: render-object elements and the root.
class RenderObjectHost {
public:
    virtual ~RenderObjectHost();
    virtual void insertRenderObjectChild(RenderObject& child, Slot slot) = 0;
    virtual void moveRenderObjectChild(RenderObject& child, Slot oldSlot, Slot newSlot) = 0;
    virtual void removeRenderObjectChild(RenderObject& child, Slot slot) = 0;
};

// One element per line, two spaces per level: "Padding [ValueKey 1]", states marked "(state)".
[[nodiscard]] QString dumpElementTree(const Element& root);

} // namespace tk
