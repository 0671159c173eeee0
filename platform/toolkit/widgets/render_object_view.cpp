#include "toolkit/widgets/render_object_view.h"

#include "toolkit/foundation/issues.h"
#include "toolkit/rendering/container_box.h"
#include "toolkit/rendering/single_child_box.h"
#include "toolkit/rendering/sliver_adapters.h"
#include "toolkit/rendering/sliver_container.h"
#include "toolkit/widgets/parent_data_view.h"

#include <unordered_map>
#include <unordered_set>

namespace tk {

// RenderObjectElement

RenderObjectElement::~RenderObjectElement() = default;

void RenderObjectElement::mount(Element* parent, Slot slot)
{
    Element::mount(parent, slot);
    m_renderObject = renderObjectView().createRenderObject(*this);
    describeRenderObject();
    attachRenderObject(slot);
    m_dirty = false;
}

void RenderObjectElement::describeRenderObject()
{
    const KeyPtr& key = view().key();
    m_renderObject->setCreator(QString::fromLatin1(view().viewClass().name),
                               key ? key->toString() : QString());
}

void RenderObjectElement::update(ViewPtr newView)
{
    Element::update(std::move(newView));
    // The class and the key stay (an element only takes a view it can update with), so the
    // render object's creator, set at mount, stays true.
    renderObjectView().updateRenderObject(*this, *m_renderObject);
    m_dirty = false;
}

void RenderObjectElement::performRebuild()
{
    renderObjectView().updateRenderObject(*this, *m_renderObject);
    m_dirty = false;
}

void RenderObjectElement::attachRenderObject(Slot slot)
{
    // Only this element's render object moves; its children stay attached to it.
    setSlot(slot);
    if (RenderObjectHost* host = ancestorRenderObjectHost())
        host->insertRenderObjectChild(*m_renderObject, slot);
    applyAncestorParentData(*this, *m_renderObject);
}

void RenderObjectElement::detachRenderObject()
{
    if (RenderObjectHost* host = ancestorRenderObjectHost())
        host->removeRenderObjectChild(*m_renderObject, slot());
}

void RenderObjectElement::updateSlot(Slot newSlot)
{
    const Slot oldSlot = slot();
    setSlot(newSlot);
    if (RenderObjectHost* host = ancestorRenderObjectHost())
        host->moveRenderObjectChild(*m_renderObject, oldSlot, newSlot);
}

// Leaf

namespace {

class LeafRenderObjectElement final : public RenderObjectElement {
public:
    using RenderObjectElement::RenderObjectElement;
    void insertRenderObjectChild(RenderObject&, Slot) override {}
    void moveRenderObjectChild(RenderObject&, Slot, Slot) override {}
    void removeRenderObjectChild(RenderObject&, Slot) override {}
};

} // namespace

std::unique_ptr<Element> LeafRenderObjectView::createElement() const
{
    return std::make_unique<LeafRenderObjectElement>(shared_from_this());
}

// Single child

std::unique_ptr<Element> SingleChildRenderObjectView::createElement() const
{
    return std::make_unique<SingleChildRenderObjectElement>(shared_from_this());
}

void SingleChildRenderObjectElement::mount(Element* parent, Slot slot)
{
    RenderObjectElement::mount(parent, slot);
    updateChildFromView();
}

void SingleChildRenderObjectElement::update(ViewPtr newView)
{
    RenderObjectElement::update(std::move(newView));
    updateChildFromView();
}

void SingleChildRenderObjectElement::updateChildFromView()
{
    updateChild(m_child, static_cast<const SingleChildRenderObjectView&>(view()).child(), Slot{});
}

void SingleChildRenderObjectElement::visitChildren(
    const std::function<void(Element&)>& visitor) const
{
    if (m_child)
        visitor(*m_child);
}

std::unique_ptr<Element> SingleChildRenderObjectElement::forgetChild(Element& child)
{
    if (m_child.get() != &child)
        return nullptr;
    return std::move(m_child);
}

namespace {

RenderProxyBox* proxyOf(RenderObject* object)
{
    return dynamic_cast<RenderProxyBox*>(object);
}

} // namespace

namespace {

// Links a child into the single-child slivers: a box into an adapter, a sliver into a padding or
// proxy sliver. Null `child` unlinks. False when the parent is not one of them.
bool linkSliverChild(RenderObject* parent, RenderObject* child, bool unlinkOnly = false)
{
    if (auto* adapter = dynamic_cast<RenderSliverSingleBoxAdapter*>(parent)) {
        auto* box = dynamic_cast<RenderBox*>(child);
        if (unlinkOnly) {
            if (adapter->child() == child)
                adapter->setChild(nullptr);
            return true;
        }
        if (!box)
            return false;
        adapter->setChild(box);
        return true;
    }
    auto* sliver = dynamic_cast<RenderSliver*>(child);
    if (auto* padding = dynamic_cast<RenderSliverPadding*>(parent)) {
        if (unlinkOnly) {
            if (padding->child() == child)
                padding->setChild(nullptr);
            return true;
        }
        if (!sliver)
            return false;
        padding->setChild(sliver);
        return true;
    }
    if (auto* proxy = dynamic_cast<RenderProxySliver*>(parent)) {
        if (unlinkOnly) {
            if (proxy->child() == child)
                proxy->setChild(nullptr);
            return true;
        }
        if (!sliver)
            return false;
        proxy->setChild(sliver);
        return true;
    }
    return false;
}

} // namespace

void SingleChildRenderObjectElement::insertRenderObjectChild(RenderObject& child, Slot)
{
    if (dynamic_cast<RenderSliver*>(renderObject())) {
        if (!linkSliverChild(renderObject(), &child))
            reportIssue(IssueKind::Layout,
                        describe() + u" cannot hold a " + child.typeName() +
                            u" as its child (a box where a sliver belongs, or the other way "
                            u"round); it is not shown");
        return;
    }
    RenderProxyBox* proxy = proxyOf(renderObject());
    auto* box = dynamic_cast<RenderBox*>(&child);
    if (!proxy || !box) {
        reportIssue(IssueKind::Layout, describe() + u" cannot hold a " + child.typeName() +
                                           u" as its child; it is not shown");
        return;
    }
    proxy->setChild(box);
}

void SingleChildRenderObjectElement::moveRenderObjectChild(RenderObject&, Slot, Slot) {}

void SingleChildRenderObjectElement::removeRenderObjectChild(RenderObject& child, Slot)
{
    if (linkSliverChild(renderObject(), &child, true))
        return;
    RenderProxyBox* proxy = proxyOf(renderObject());
    if (proxy && proxy->child() == &child)
        proxy->setChild(nullptr);
}

// Multiple children

namespace {

class MultiChildRenderObjectElement final : public RenderObjectElement {
public:
    using RenderObjectElement::RenderObjectElement;

    void mount(Element* parent, Slot slot) override
    {
        RenderObjectElement::mount(parent, slot);
        updateChildren();
    }
    void update(ViewPtr newView) override
    {
        RenderObjectElement::update(std::move(newView));
        updateChildren();
    }
    void visitChildren(const std::function<void(Element&)>& visitor) const override
    {
        for (const auto& child : m_children) {
            if (child)
                visitor(*child);
        }
    }
    std::unique_ptr<Element> forgetChild(Element& child) override
    {
        for (auto& owned : m_children) {
            if (owned.get() == &child)
                return std::move(owned);
        }
        // During an update the children not yet placed sit in the update's own lists; a
        // global-keyed child that moves elsewhere within that update is found there (one
        // already placed in this update stays where it is).
        if (m_pending) {
            for (auto& owned : m_pending->old) {
                if (owned.get() == &child)
                    return std::move(owned);
            }
            for (auto it = m_pending->keyed.begin(); it != m_pending->keyed.end(); ++it) {
                if (it->second.get() == &child) {
                    std::unique_ptr<Element> taken = std::move(it->second);
                    m_pending->keyed.erase(it);
                    return taken;
                }
            }
        }
        return nullptr;
    }

    void insertRenderObjectChild(RenderObject& child, Slot slot) override
    {
        m_orderChanged = true;
        if (SliverContainer* slivers = sliverContainer()) {
            auto* sliver = dynamic_cast<RenderSliver*>(&child);
            if (!sliver) {
                reportIssue(IssueKind::Layout, describe() + u" cannot hold a " + child.typeName() +
                                                   u" as its child; a scrolling view takes "
                                                   u"slivers only, so it is not shown");
                return;
            }
            slivers->insertChild(*sliver, std::size_t(std::max(0, slot.index)));
            if (!m_updatingChildren)
                syncChildOrder();
            return;
        }
        ContainerRenderBox* container = containerBox();
        auto* box = dynamic_cast<RenderBox*>(&child);
        if (!container || !box) {
            reportIssue(IssueKind::Layout, describe() + u" cannot hold a " + child.typeName() +
                                               u" as its child; it is not shown");
            return;
        }
        container->insertChild(*box, std::size_t(std::max(0, slot.index)));
        if (!m_updatingChildren)
            syncChildOrder();
    }
    void moveRenderObjectChild(RenderObject&, Slot, Slot) override
    {
        m_orderChanged = true;
        if (!m_updatingChildren)
            syncChildOrder();
    }
    void removeRenderObjectChild(RenderObject& child, Slot) override
    {
        if (SliverContainer* slivers = sliverContainer()) {
            if (auto* sliver = dynamic_cast<RenderSliver*>(&child))
                slivers->removeChild(*sliver);
            return;
        }
        if (ContainerRenderBox* container = containerBox()) {
            if (auto* box = dynamic_cast<RenderBox*>(&child))
                container->removeChild(*box);
        }
    }

private:
    ContainerRenderBox* containerBox() const
    {
        return dynamic_cast<ContainerRenderBox*>(renderObject());
    }

    // The viewport or a sliver group: its children are slivers.
    SliverContainer* sliverContainer() const
    {
        return dynamic_cast<SliverContainer*>(renderObject());
    }

    // The render children in the order of the child elements.
    void syncChildOrder()
    {
        if (SliverContainer* container = sliverContainer()) {
            std::vector<RenderSliver*> slivers;
            for (const auto& child : m_children) {
                if (!child)
                    continue;
                if (auto* sliver = dynamic_cast<RenderSliver*>(child->renderObject());
                    sliver && sliver->parent() == renderObject())
                    slivers.push_back(sliver);
            }
            if (slivers.size() == container->children().size())
                container->setChildOrder(slivers);
            return;
        }
        ContainerRenderBox* container = containerBox();
        if (!container)
            return;
        std::vector<RenderBox*> order;
        order.reserve(m_children.size());
        for (const auto& child : m_children) {
            if (!child)
                continue;
            if (auto* box = dynamic_cast<RenderBox*>(child->renderObject());
                box && box->parent() == container)
                order.push_back(box);
        }
        if (order.size() == container->children().size())
            container->setChildOrder(order);
    }

    void reportDuplicateKeys(const std::vector<ViewPtr>& views)
    {
        std::unordered_set<KeyPtr, KeyPtrHash, KeyPtrEqual> seen;
        for (const ViewPtr& v : views) {
            if (v && v->key() && !seen.insert(v->key()).second) {
                reportIssue(IssueKind::Keys, u"Duplicate keys found: " + v->key()->toString() +
                                                 u" is used by more than one child of " +
                                                 describe());
            }
        }
    }

    void updateChildren();

    // The lists of an update in progress.
    struct PendingUpdate {
        std::vector<std::unique_ptr<Element>> old;
        std::vector<std::unique_ptr<Element>> fresh;
        std::unordered_map<KeyPtr, std::unique_ptr<Element>, KeyPtrHash, KeyPtrEqual> keyed;
    };

    std::vector<std::unique_ptr<Element>> m_children;
    PendingUpdate* m_pending = nullptr;
    bool m_updatingChildren = false;
    // A child was inserted or moved since the render children were last put in order.
    bool m_orderChanged = false;
};

void MultiChildRenderObjectElement::updateChildren()
{
    const std::vector<ViewPtr>& views =
        static_cast<const MultiChildRenderObjectView&>(view()).children();
    m_updatingChildren = true;
    PendingUpdate pending;
    m_pending = &pending;
    std::vector<std::unique_ptr<Element>>& old = pending.old;
    old = std::move(m_children);
    m_children.clear();
    std::erase_if(old, [](const std::unique_ptr<Element>& e) { return !e; });
    std::vector<std::unique_ptr<Element>>& fresh = pending.fresh;
    fresh.resize(views.size());
    const bool anyKeyed =
        std::any_of(views.begin(), views.end(), [](const ViewPtr& v) { return v && v->key(); });
    if (anyKeyed)
        reportDuplicateKeys(views);

    int oldTop = 0, newTop = 0;
    int oldBottom = int(old.size()) - 1, newBottom = int(views.size()) - 1;
    // A child taken by a global-key move leaves an empty place in the old list.
    auto matches = [&](int o, int n) {
        return views[std::size_t(n)] && old[std::size_t(o)] &&
               canUpdate(old[std::size_t(o)]->view(), *views[std::size_t(n)]);
    };
    // From the top while the classes and keys agree.
    while (oldTop <= oldBottom && newTop <= newBottom && matches(oldTop, newTop)) {
        fresh[std::size_t(newTop)] = std::move(old[std::size_t(oldTop)]);
        updateChild(fresh[std::size_t(newTop)], views[std::size_t(newTop)], Slot{newTop});
        ++oldTop;
        ++newTop;
    }
    // From the bottom (updated last, once their new slots are known).
    while (oldTop <= oldBottom && newTop <= newBottom && matches(oldBottom, newBottom)) {
        --oldBottom;
        --newBottom;
    }
    // The middle: keyed old children by key; unkeyed old children are dropped.
    std::unordered_map<KeyPtr, std::unique_ptr<Element>, KeyPtrHash, KeyPtrEqual>& keyed =
        pending.keyed;
    for (int o = oldTop; o <= oldBottom; ++o) {
        std::unique_ptr<Element>& child = old[std::size_t(o)];
        if (!child)
            continue;
        const KeyPtr& key = child->view().key();
        if (key && !keyed.contains(key))
            keyed.emplace(key, std::move(child));
        else
            deactivateChild(std::move(child));
    }
    for (int n = newTop; n <= newBottom; ++n) {
        const ViewPtr& v = views[std::size_t(n)];
        std::unique_ptr<Element>& slot = fresh[std::size_t(n)];
        if (v && v->key()) {
            if (auto it = keyed.find(v->key());
                it != keyed.end() && it->second && canUpdate(it->second->view(), *v)) {
                slot = std::move(it->second);
                keyed.erase(it);
            }
        }
        updateChild(slot, v, Slot{n});
    }
    for (auto& [key, child] : keyed) {
        if (child)
            deactivateChild(std::move(child));
    }
    keyed.clear();
    // The bottom run.
    for (int n = newBottom + 1, o = oldBottom + 1; n < int(views.size()); ++n, ++o) {
        fresh[std::size_t(n)] = std::move(old[std::size_t(o)]);
        updateChild(fresh[std::size_t(n)], views[std::size_t(n)], Slot{n});
    }
    std::erase_if(fresh, [](const std::unique_ptr<Element>& e) { return !e; });
    m_children = std::move(fresh);
    m_pending = nullptr;
    m_updatingChildren = false;
    // Render children only need reordering when one was inserted or moved: an update that
    // changes nothing costs no walk over every child's render object.
    if (m_orderChanged) {
        syncChildOrder();
        m_orderChanged = false;
    }
}

} // namespace

std::unique_ptr<Element> MultiChildRenderObjectView::createElement() const
{
    return std::make_unique<MultiChildRenderObjectElement>(shared_from_this());
}

} // namespace tk
