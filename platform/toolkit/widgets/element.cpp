/*
 * Keeps a tree of live elements in step with the views it is given. Parents pass new views down
 * through updateChild(), which keeps, updates or replaces the child in its storage;
 * markNeedsBuild() and the owner's call to rebuild() start that again lower down. Removed subtrees
 * go inactive and are handed to the owner, from which inflateView() can take back one whose global
 * key turns up elsewhere. Parent, depth, slot and inherited map are copied or derived from above,
 * so each mount or move sets the parent first and works downwards.
 */
#include "toolkit/widgets/element.h"

#include "toolkit/foundation/counters.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/build_owner.h"
#include "toolkit/widgets/inherited.h"

#include <QStringList>

#include <algorithm>

namespace tk {

View::~View() = default;
BuildContext::~BuildContext() = default;
RenderObjectHost::~RenderObjectHost() = default;

// View classes are compared by the address of their ViewClass object, so two views match only when
// they return the very same one. Kind and key must agree as well.
bool canUpdate(const View& oldView, const View& newView)
{
    return &oldView.viewClass() == &newView.viewClass() && oldView.sameKindAs(newView) &&
           keysEqual(oldView.key(), newView.key());
}

namespace {

// One shared empty map serves elements without a parent, so the lookups below can use m_inherited
// without a null check.
const std::shared_ptr<const InheritedMap>& emptyInheritedMap()
{
    static const auto empty = std::make_shared<const InheritedMap>();
    return empty;
}

void deactivateRecursively(Element& element)
{
    element.deactivate();
    element.visitChildren([](Element& child) { deactivateRecursively(child); });
}

void activateRecursively(Element& element)
{
    element.activate();
    element.visitChildren([](Element& child) { activateRecursively(child); });
}

} // namespace

Element::Element(ViewPtr view)
    : m_view(std::move(view))
{}

Element::~Element() = default;

void Element::visitChildren(const std::function<void(Element&)>&) const {}

// Lifecycle

void Element::mountAsRoot(BuildOwner& owner)
{
    m_owner = &owner;
    mount(nullptr, Slot{});
}

void Element::mount(Element* parent, Slot slot)
{
    m_parent = parent;
    m_slot = slot;
    m_lifecycle = Lifecycle::active;
    if (parent) {
        m_owner = parent->m_owner;
        m_depth = parent->m_depth + 1;
    }
    updateInheritance();
    const KeyPtr& key = m_view->key();
    // Keeps the outcome of the registration, so that unregisterGlobalKey() only gives up a key
    // this element really holds.
    if (key && key->isGlobal() && m_owner)
        m_registeredGlobalKey = m_owner->registerGlobalKey(key, *this);
}

void Element::update(ViewPtr newView)
{
    m_view = std::move(newView);
}

void Element::updateInheritance()
{
    m_inherited = m_parent ? m_parent->m_inherited : emptyInheritedMap();
}

// Works from the top down, since each child reads the depth its parent has just been given: moved
// under a parent at depth 4, this element becomes 5 and its children 6.
void Element::setDepthFromParent()
{
    m_depth = m_parent ? m_parent->m_depth + 1 : 0;
    visitChildren([](Element& child) { child.setDepthFromParent(); });
}

void Element::activateUnder(Element* parent, Slot slot)
{
    m_parent = parent;
    m_slot = slot;
    // Parent and depth must be right before activation, which reads the parent's inherited map and
    // may schedule builds. Render objects attach last, once the whole subtree is active.
    setDepthFromParent();
    activateRecursively(*this);
    attachRenderObject(slot);
}

void Element::activate()
{
    // Read before the list is cleared: the leftover entries are the only sign that this element
    // used inherited views in its old place.
    const bool hadDependencies = !m_dependencies.empty();
    m_dependencies.clear();
    m_lifecycle = Lifecycle::active;
    updateInheritance();
    // An element that was dirty when it left the tree still needs its build, so it is scheduled
    // again.
    if (m_dirty && m_owner)
        m_owner->scheduleBuildFor(*this);
    if (hadDependencies)
        didChangeDependencies();
}

void Element::deactivate()
{
    // Dependencies are dropped; an element that had some is told on activation, since the
    // inherited views above it may differ in its new place. The list keeps its entries (without
    // being registered) only to remember that.
    for (InheritedElement* inherited : m_dependencies)
        inherited->removeDependent(*this);
    m_lifecycle = Lifecycle::inactive;
}

void Element::unmount()
{
    unregisterGlobalKey();
    if (m_owner)
        m_owner->forget(*this);
    m_dependencies.clear();
    m_lifecycle = Lifecycle::defunct;
}

void Element::deactivateSubtree(Element& element)
{
    deactivateRecursively(element);
}

void Element::unmountSubtree(Element& element)
{
    element.visitChildren([](Element& child) { unmountSubtree(child); });
    element.unmount();
}

void Element::unregisterGlobalKey()
{
    if (m_registeredGlobalKey && m_owner)
        m_owner->unregisterGlobalKey(m_view->key(), *this);
    m_registeredGlobalKey = false;
}

// Rebuilding

void Element::markNeedsBuild()
{
    if (m_lifecycle != Lifecycle::active)
        return;
    // Both flags are needed: a new element starts out dirty without being in the owner's list, and
    // must still be scheduled.
    if (m_dirty && m_inDirtyList)
        return;
    m_dirty = true;
    if (m_owner)
        m_owner->scheduleBuildFor(*this);
}

void Element::rebuild()
{
    if (m_lifecycle != Lifecycle::active || !m_dirty)
        return;
    ++workCounters().elementsRebuilt;
    // Stamped first: an element that marks itself dirty while building is deferred, not rebuilt
    // in a loop.
    if (m_owner)
        m_lastBuildPass = m_owner->currentPass();
    performRebuild();
}

// The base has nothing to build and only clears the flag; without that, rebuild() would run again
// on the next call.
void Element::performRebuild()
{
    m_dirty = false;
}

void Element::didChangeDependencies()
{
    markNeedsBuild();
}

// Children

Element* Element::updateChild(std::unique_ptr<Element>& child, const ViewPtr& newView, Slot slot)
{
    if (!newView) {
        if (child)
            deactivateChild(std::move(child));
        return nullptr;
    }
    if (child) {
        // The same view object means the subtree is already up to date, so the walk stops here.
        if (child->m_view == newView) {
            if (!(child->m_slot == slot))
                updateSlotForChild(*child, slot);
            return child.get();
        }
        if (canUpdate(*child->m_view, *newView)) {
            // The slot moves before the update, so whatever the new view rebuilds already sees its
            // new position.
            if (!(child->m_slot == slot))
                updateSlotForChild(*child, slot);
            child->update(newView);
            return child.get();
        }
        // The old child detaches its render object before the new one is inflated into the same
        // slot. The move also leaves the parent's storage null until then.
        deactivateChild(std::move(child));
    }
    child = inflateView(newView, slot);
    return child.get();
}

// A view with a global key first tries to take over the element already registered for it, state
// and subtree included; otherwise a fresh element is created and mounted.
std::unique_ptr<Element> Element::inflateView(const ViewPtr& view, Slot slot)
{
    const KeyPtr& key = view->key();
    if (key && key->isGlobal()) {
        if (std::unique_ptr<Element> retaken = retakeGlobalKeyElement(view)) {
            retaken->activateUnder(this, slot);
            // Skipped for the identical view object, as in updateChild().
            if (retaken->m_view != view)
                retaken->update(view);
            return retaken;
        }
    }
    std::unique_ptr<Element> child = view->createElement();
    child->m_owner = m_owner;
    child->mount(this, slot);
    return child;
}

std::unique_ptr<Element> Element::retakeGlobalKeyElement(const ViewPtr& view)
{
    if (!m_owner)
        return nullptr;
    Element* existing = m_owner->elementForGlobalKey(view->key());
    // An element of another view class cannot take this view. One that is this element or an
    // ancestor of it cannot either, since moving it here would make the parent chain a loop.
    if (!existing || &existing->view().viewClass() != &view->viewClass() ||
        isDescendantOf(*existing))
        return nullptr;
    // Deactivated this frame at the top of a removed subtree: the owner holds it.
    if (!existing->m_parent)
        return m_owner->takeInactive(*existing);
    // Inside a removed subtree, or still in its old place (not rebuilt yet): its parent gives it
    // up.
    std::unique_ptr<Element> taken = existing->m_parent->forgetChild(*existing);
    if (!taken)
        return nullptr;
    // Detached while m_parent is still set, because ancestorRenderObjectHost() finds the host by
    // walking up from it.
    taken->detachRenderObject();
    taken->m_parent = nullptr;
    // An element from a removed subtree is already inactive; only one still in its old place has
    // to be deactivated here.
    if (taken->m_lifecycle == Lifecycle::active)
        deactivateRecursively(*taken);
    return taken;
}

// Detaches first, while the parent chain still leads to the host. The null parent then marks the
// child as the top of a removed subtree, which retakeGlobalKeyElement() relies on. Without an
// owner the child is destroyed when this returns.
void Element::deactivateChild(std::unique_ptr<Element> child)
{
    child->detachRenderObject();
    child->m_parent = nullptr;
    deactivateRecursively(*child);
    if (m_owner)
        m_owner->addInactive(std::move(child));
}

// The base stores no children and so has none to give up. Null makes the global-key move fall back
// to inflating a new element.
std::unique_ptr<Element> Element::forgetChild(Element&)
{
    return nullptr;
}

// Passes the same slot on unchanged: an element without a render object of its own stands in its
// parent's position for whatever lies below it.
void Element::updateSlot(Slot slot)
{
    m_slot = slot;
    visitChildren([slot](Element& child) { child.updateSlot(slot); });
}

void Element::updateSlotForChild(Element& child, Slot slot)
{
    child.updateSlot(slot);
}

// Render objects

RenderObject* Element::renderObject() const
{
    // visitChildren() cannot be stopped early, so the check on found makes the first render object
    // in visiting order win.
    RenderObject* found = nullptr;
    visitChildren([&found](Element& child) {
        if (!found)
            found = child.renderObject();
    });
    return found;
}

void Element::attachRenderObject(Slot slot)
{
    m_slot = slot;
    visitChildren([slot](Element& child) { child.attachRenderObject(slot); });
}

void Element::detachRenderObject()
{
    visitChildren([](Element& child) { child.detachRenderObject(); });
}

// Starts at the parent, so an element that is itself a host gets the one above it.
RenderObjectHost* Element::ancestorRenderObjectHost() const
{
    for (Element* p = m_parent; p; p = p->m_parent) {
        if (RenderObjectHost* host = p->asRenderObjectHost())
            return host;
    }
    return nullptr;
}

// Inherited views

const View* Element::dependOnInherited(const ViewClass& cls, Aspects aspects)
{
    // The map already holds what is visible from here, keyed by view class, so no walk up the tree
    // is needed.
    const auto it = m_inherited->find(&cls);
    if (it == m_inherited->end())
        return nullptr;
    InheritedElement* inherited = it->second;
    // Called on every lookup, as the aspects may differ from the last time, while the list below
    // keeps a single entry for each inherited element.
    inherited->addDependent(*this, aspects);
    if (std::find(m_dependencies.begin(), m_dependencies.end(), inherited) == m_dependencies.end())
        m_dependencies.push_back(inherited);
    return &inherited->view();
}

// Registers nothing, so a later change of the inherited view does not reach this element through
// its dependencies.
const View* Element::findInherited(const ViewClass& cls) const
{
    const auto it = m_inherited->find(&cls);
    return it == m_inherited->end() ? nullptr : &it->second->view();
}

void Element::removeDependency(InheritedElement& element)
{
    std::erase(m_dependencies, &element);
}

// Goes from the parent outwards and leaves out this element's own state. The visitor returns false
// to stop.
void Element::visitAncestorStates(const std::function<bool(StateBase&)>& visitor) const
{
    for (Element* p = m_parent; p; p = p->m_parent) {
        if (StateBase* state = p->stateOrNull()) {
            if (!visitor(*state))
                return;
        }
    }
}

// Description

Binding& Element::binding() const
{
    return Binding::current();
}

QString Element::describe() const
{
    QString text = QString::fromLatin1(m_view->viewClass().name);
    if (m_view->key())
        text += u' ' + m_view->key()->toString();
    return text;
}

bool Element::isDescendantOf(const Element& ancestor) const
{
    for (const Element* e = this; e; e = e->m_parent) {
        if (e == &ancestor)
            return true;
    }
    return false;
}

Element* Element::findBreadthFirst(const std::function<bool(const Element&)>& matches)
{
    std::vector<Element*> level{this};
    while (!level.empty()) {
        std::vector<Element*> next;
        for (Element* element : level) {
            if (matches(*element))
                return element;
            // Children are gathered for the next round, so a whole level is tested before any
            // deeper element.
            element->visitChildren([&next](Element& child) { next.push_back(&child); });
        }
        level = std::move(next);
    }
    return nullptr;
}

namespace {

void dumpInto(const Element& element, int depth, QStringList& lines)
{
    // Two spaces per level: an element at depth 2 is indented by four.
    QString line = QString(depth * 2, u' ') + element.describe();
    if (element.dirty())
        line += QStringLiteral(" (dirty)");
    lines << line;
    element.visitChildren([&](Element& child) { dumpInto(child, depth + 1, lines); });
}

} // namespace

QString dumpElementTree(const Element& root)
{
    QStringList lines;
    dumpInto(root, 0, lines);
    return lines.join(u'\n');
}

} // namespace tk
