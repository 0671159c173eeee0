/*
 * Builds the children of lazy lists and grids by index, during layout. A SliverChildDelegate turns
 * an index into a view, and one element class, shared by the list and grid views, keeps the
 * resulting child elements in a map. The render sliver calls that element back through
 * SliverChildManager to create, drop or keep children, and the element in turn inserts the
 * children's boxes into the sliver. A null view means that there is no child at that index.
 */
#include "toolkit/widgets/sliver_list_views.h"

#include "toolkit/foundation/issues.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/build_owner.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/error_view.h"
#include "toolkit/widgets/focus_manager.h"

#include <map>

namespace tk {

// SliverChildDelegate

SliverChildDelegate SliverChildDelegate::list(std::vector<ViewPtr> children)
{
    SliverChildDelegate delegate;
    delegate.children = std::move(children);
    return delegate;
}

SliverChildDelegate SliverChildDelegate::builderOf(Builder builder, std::optional<int> childCount)
{
    SliverChildDelegate delegate;
    delegate.builder = std::move(builder);
    // An absent count is kept as it is and means that the list ends only where the builder returns
    // null.
    delegate.childCount = childCount;
    return delegate;
}

SliverChildDelegate SliverChildDelegate::separated(Builder itemBuilder, Builder separatorBuilder,
                                                   int count)
{
    SliverChildDelegate delegate;
    delegate.builder = [itemBuilder = std::move(itemBuilder),
                        separatorBuilder = std::move(separatorBuilder)](BuildContext& context,
                                                                        int index) -> ViewPtr {
        // Even indices are items and odd ones separators: index 4 is item 2, and index 5 is the
        // separator after item 2. An empty function gives null, which reads as no child.
        const int item = index / 2;
        if (index % 2 == 0)
            return itemBuilder ? itemBuilder(context, item) : nullptr;
        return separatorBuilder ? separatorBuilder(context, item) : nullptr;
    };
    // Three items give 2 * 3 - 1 = 5 children. Zero is handled apart, since the formula would give
    // -1, and a negative count is clamped to zero first.
    count = std::max(0, count);
    delegate.childCount = count == 0 ? 0 : 2 * count - 1;
    return delegate;
}

std::optional<int> SliverChildDelegate::count() const
{
    // The builder decides the mode: once it is set, the children vector is not consulted, and
    // without it childCount is not.
    if (!builder)
        return int(children.size());
    if (childCount && *childCount < 0)
        return 0;
    return childCount;
}

ViewPtr SliverChildDelegate::build(BuildContext& context, int index) const
{
    if (index < 0)
        return nullptr;
    // When the count is absent this check is skipped and any index from 0 up reaches the builder.
    // With a fixed list the count is always present, so the vector access below stays in range.
    if (const std::optional<int> n = count(); n && index >= *n)
        return nullptr;
    ViewPtr view;
    if (builder) {
        // The exception is caught here, so one failing item becomes an error view in its own place
        // and does not break off the layout that asked for it.
        try {
            view = builder(context, index);
        } catch (...) {
            const std::exception_ptr error = std::current_exception();
            const QString message = exceptionMessage(error);
            reportIssue(IssueKind::Build, u"A list builder threw for item " +
                                              QString::number(index) + u": " + message);
            view = buildErrorView(BuildError{message, error, {}});
        }
    } else {
        view = children[std::size_t(index)];
    }
    // Null must stay null: wrapping it would turn the end of the list into a child.
    if (view && addRepaintBoundaries)
        view = make<RepaintBoundary>({.child = view});
    return view;
}

// The element that builds children by index during layout.

namespace {

// Owns the child elements and serves as the sliver's child manager from mount to unmount. Children
// come into being through createChild, while update only refreshes those that already exist.
class SliverMultiBoxAdaptorElement final : public RenderObjectElement, public SliverChildManager {
public:
    using RenderObjectElement::RenderObjectElement;

    void mount(Element* parent, Slot slot) override
    {
        // The base mount has to come first, because sliver() dereferences the render object.
        RenderObjectElement::mount(parent, slot);
        sliver().setChildManager(this);
        reportBadCount();
    }
    void update(ViewPtr newView) override
    {
        // The base update comes first so that delegate() below reads from the new view.
        RenderObjectElement::update(std::move(newView));
        reportBadCount();
        // The children that exist take the new delegate's views now; the rest are built as the
        // layout needs them.
        std::vector<int> indices;
        // The indices are copied because the map can change while children are rebuilt, for
        // example through forgetChild, which would upset a loop running over it.
        for (const auto& [index, child] : m_children)
            indices.push_back(index);
        for (int index : indices)
            updateChild(m_children[index], delegate().build(*this, index), Slot{index});
        // If a list shrinks from 5 children to 3, indices 3 and 4 get a null view; entries left
        // without an element are removed here.
        std::erase_if(m_children, [](const auto& entry) { return !entry.second; });
        sliver().markChildrenChanged();
    }
    void unmount() override
    {
        // Detached while the render object is still reachable, so that the sliver keeps no pointer
        // to an element that is going away.
        sliver().setChildManager(nullptr);
        RenderObjectElement::unmount();
    }
    void visitChildren(const std::function<void(Element&)>& visitor) const override
    {
        for (const auto& [index, child] : m_children) {
            // An entry can be empty for a while: createChild adds the slot before updateChild has
            // filled it.
            if (child)
                visitor(*child);
        }
    }
    std::unique_ptr<Element> forgetChild(Element& child) override
    {
        for (auto it = m_children.begin(); it != m_children.end(); ++it) {
            if (it->second.get() == &child) {
                // Ownership moves to the caller before the entry is erased; erasing first would
                // destroy the element.
                std::unique_ptr<Element> taken = std::move(it->second);
                m_children.erase(it);
                sliver().markChildrenChanged();
                return taken;
            }
        }
        return nullptr;
    }

    // SliverChildManager
    RenderBox* createChild(int index) override
    {
        // The view is built before the map is touched, so asking past the end leaves no empty
        // entry behind.
        ViewPtr view = delegate().build(*this, index);
        if (!view)
            return nullptr;
        // References into a std::map stay valid when other keys are inserted, so the slot can be
        // held across updateChild.
        std::unique_ptr<Element>& slot = m_children[index];
        Element* child = updateChild(slot, view, Slot{index});
        if (!child) {
            m_children.erase(index);
            return nullptr;
        }
        // The element may exist without a box in this sliver, as when insertRenderObjectChild
        // refused its render object. The sliver then gets null, while the element stays in the
        // map.
        auto* box = dynamic_cast<RenderBox*>(child->renderObject());
        return box && box->parent() == &sliver() ? box : nullptr;
    }
    void removeChild(int index) override
    {
        const auto it = m_children.find(index);
        if (it == m_children.end())
            return;
        // Taken out of the map before it is deactivated, so a visit or lookup made during that
        // step no longer finds it.
        std::unique_ptr<Element> child = std::move(it->second);
        m_children.erase(it);
        if (child)
            deactivateChild(std::move(child));
    }
    std::optional<int> childCount() const override { return delegate().count(); }
    bool keepAlive(int index) const override
    {
        const auto it = m_children.find(index);
        if (it == m_children.end() || !it->second)
            return false;
        // A focused field keeps its state (and its text input) while scrolled out of view.
        const FocusNode* focused = binding().focusManager().primaryFocus();
        // With no focused node, or one without an element, nothing is kept alive. Otherwise the
        // item is kept if the focused element lies below it.
        const Element* focusedElement = focused ? focused->context() : nullptr;
        return focusedElement && focusedElement->isDescendantOf(*it->second);
    }
    void runLayout(const std::function<void()>& layout) override
    {
        // Layout runs inside the owner's build scope because createChild builds elements in the
        // middle of it. Without an owner the layout still runs, just directly.
        if (owner())
            owner()->buildScope(this, layout);
        else
            layout();
    }

    // RenderObjectHost
    void insertRenderObjectChild(RenderObject& child, Slot slot) override
    {
        // Only boxes can be items; another kind of render object is reported and left out, and the
        // rest of the list goes on.
        auto* box = dynamic_cast<RenderBox*>(&child);
        if (!box) {
            reportIssue(IssueKind::Layout, describe() + u" cannot hold a " + child.typeName() +
                                               u" as an item; list items are boxes");
            return;
        }
        sliver().insertChild(*box, slot.index);
    }
    // Nothing to do: each child is updated with the slot of its own map key, so its index does not
    // change.
    void moveRenderObjectChild(RenderObject&, Slot, Slot) override {}
    void removeRenderObjectChild(RenderObject& child, Slot) override
    {
        // A child refused on insertion is no RenderBox and was never put into the sliver, so it is
        // passed over here too.
        if (auto* box = dynamic_cast<RenderBox*>(&child))
            sliver().removeChild(*box);
    }

private:
    const SliverChildDelegate& delegate() const
    {
        // The cast relies on this element being created only by
        // SliverMultiBoxAdaptorView::createElement.
        return static_cast<const SliverMultiBoxAdaptorView&>(view()).delegate();
    }
    RenderSliverMultiBoxAdaptor& sliver() const
    {
        return static_cast<RenderSliverMultiBoxAdaptor&>(*renderObject());
    }
    void reportBadCount()
    {
        const SliverChildDelegate& d = delegate();
        // Reported once per element, since mount and every update come through here. The flag is
        // not reset, even if a valid count comes in between.
        if (d.builder && d.childCount && *d.childCount < 0 && !m_countReported) {
            m_countReported = true;
            reportIssue(IssueKind::Layout, describe() + u" was given the item count " +
                                               QString::number(*d.childCount) +
                                               u"; it shows no items");
        }
    }

    // Keyed by list index, so visitChildren goes in index order. The indices need not be
    // contiguous.
    std::map<int, std::unique_ptr<Element>> m_children;
    bool m_countReported = false;
};

} // namespace

std::unique_ptr<Element> SliverMultiBoxAdaptorView::createElement() const
{
    return std::make_unique<SliverMultiBoxAdaptorElement>(shared_from_this());
}

std::unique_ptr<RenderObject> SliverList::createRenderObject(BuildContext&) const
{
    // There is nothing to configure: the sliver gets its children and their count through the
    // element, not from this view.
    return std::make_unique<RenderSliverList>();
}

std::unique_ptr<RenderObject> SliverFixedExtentList::createRenderObject(BuildContext& context) const
{
    return createConfigured<RenderSliverFixedExtentList>(*this, context);
}

void SliverFixedExtentList::updateRenderObject(BuildContext&, RenderObject& object) const
{
    // Only the extents are pushed to the render object; a changed child delegate reaches it
    // through the element's update.
    auto& list = renderObjectAs<RenderSliverFixedExtentList>(object);
    list.setItemExtent(m_props.itemExtent);
    list.setViewportFraction(m_props.viewportFraction);
}

std::unique_ptr<RenderObject> SliverGrid::createRenderObject(BuildContext& context) const
{
    return createConfigured<RenderSliverGrid>(*this, context);
}

void SliverGrid::updateRenderObject(BuildContext&, RenderObject& object) const
{
    // This is the grid's layout delegate, separate from the child delegate that the element reads.
    renderObjectAs<RenderSliverGrid>(object).setDelegate(m_props.gridDelegate);
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::SliverList)
TK_DEFINE_VIEW_FACTORY(tk::SliverFixedExtentList)
TK_DEFINE_VIEW_FACTORY(tk::SliverGrid)
