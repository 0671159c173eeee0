/*
 * Supplies a scrolling render object with children on demand. During layout the render object
 * calls createChild and removeChild on the element, which runs the widget's builders, turns the
 * result into an element and attaches its box to the render object. Children on show live in one
 * map and hidden ones kept for reuse in another, both keyed by kind and index, and a key sits in
 * at most one of them. When the widget changes, the element rebuilds the active children that the
 * change affects; hidden ones wait until they return.
 */
#include "scroll/lazy_quorl_scroll.h"

#include "toolkit/foundation/issues.h"
#include "toolkit/widgets/build_owner.h"
#include "toolkit/widgets/error_view.h"

#include <cstdint>
#include <map>
#include <stdexcept>

namespace quorl {

namespace {

// A child's slot carries its key: the paint layer and the index in one int.
constexpr int kSlotStride = 4000000;

// Layer 2 with index 5 becomes 8000005, and keyOf splits it back by division and remainder.
// Indexes must stay within 0 to 3999999, or they would spill into another layer.
tk::Slot slotOf(ScrollSlotKey key)
{
    return tk::Slot{key.layer() * kSlotStride + key.index};
}

ScrollSlotKey keyOf(tk::Slot slot)
{
    // The order must match the numbers ScrollSlotKey::layer() gives, since the quotient picks the
    // kind.
    static constexpr ScrollSlotType kinds[] = {ScrollSlotType::underlay, ScrollSlotType::selector,
                                               ScrollSlotType::item, ScrollSlotType::separator};
    return {kinds[slot.index / kSlotStride], slot.index % kSlotStride};
}

class LazyQuorlScrollElement final : public tk::RenderObjectElement,
                                     public QuorlScrollChildManager {
public:
    using tk::RenderObjectElement::RenderObjectElement;

    void mount(tk::Element* parent, tk::Slot slot) override
    {
        tk::RenderObjectElement::mount(parent, slot);
        // Set after the base mount because scroll() dereferences the render object, which has to
        // exist by then.
        scroll().setChildManager(this);
    }

    void update(tk::ViewPtr newView) override
    {
        // A copy, not a reference: props() reads the current view, which the base update replaces.
        const LazyQuorlScrollWidget::Props old = props();
        tk::RenderObjectElement::update(std::move(newView));
        const LazyQuorlScrollWidget::Props& now = props();
        if (old.builders != now.builders) {
            // The keys are collected first because rebuild can erase entries from the map being
            // walked.
            std::vector<ScrollSlotKey> keys;
            for (const auto& [key, child] : m_active)
                keys.push_back(key);
            for (ScrollSlotKey key : keys)
                rebuild(key);
            return;
        }
        // Moving focus from item 3 to item 4 changes the focused flag of just those two. An index
        // with no active child is ignored by rebuild.
        if (old.state.focusedIndex != now.state.focusedIndex) {
            rebuild({ScrollSlotType::item, old.state.focusedIndex});
            rebuild({ScrollSlotType::item, now.state.focusedIndex});
        }
        // The selector builder receives hasFocus, and the focused item's flag combines it with the
        // index; the other children do not depend on it.
        if (old.hasFocus != now.hasFocus) {
            rebuild({ScrollSlotType::selector, 0});
            rebuild({ScrollSlotType::item, now.state.focusedIndex});
        }
    }

    void unmount() override
    {
        scroll().setChildManager(nullptr);
        m_active.clear();
        m_keptAlive.clear();
        tk::RenderObjectElement::unmount();
    }

    void visitChildren(const std::function<void(tk::Element&)>& visitor) const override
    {
        for (const auto& [key, child] : m_active)
            visitor(*child);
        // Hidden children still belong to this element, so tree walks have to reach them too.
        for (const auto& [key, kept] : m_keptAlive)
            visitor(*kept.element);
    }

    // Gives ownership of the child to the caller and drops its entry, whichever map holds it; null
    // means it was not a child here.
    std::unique_ptr<tk::Element> forgetChild(tk::Element& child) override
    {
        for (auto it = m_active.begin(); it != m_active.end(); ++it) {
            if (it->second.get() == &child) {
                std::unique_ptr<tk::Element> taken = std::move(it->second);
                m_active.erase(it);
                return taken;
            }
        }
        for (auto it = m_keptAlive.begin(); it != m_keptAlive.end(); ++it) {
            if (it->second.element.get() == &child) {
                std::unique_ptr<tk::Element> taken = std::move(it->second.element);
                m_keptAlive.erase(it);
                return taken;
            }
        }
        return nullptr;
    }

    // QuorlScrollChildManager
    tk::RenderBox* createChild(ScrollSlotKey key) override
    {
        // A kept child returns as the same element. Its box is put back first, and the element
        // goes into m_active before rebuild, which looks only there. The rebuild catches up with
        // changes made while it was hidden and may remove it when the builder now gives nothing,
        // hence the second lookup.
        if (auto kept = m_keptAlive.find(key); kept != m_keptAlive.end()) {
            std::unique_ptr<tk::Element> element = std::move(kept->second.element);
            m_keptAlive.erase(kept);
            if (auto* box = boxOf(*element))
                scroll().insertChild(*box, key);
            m_active[key] = std::move(element);
            rebuild(key);
            const auto found = m_active.find(key);
            return found == m_active.end() ? nullptr : boxOf(*found->second);
        }
        tk::ViewPtr view = buildView(key);
        if (!view)
            return nullptr;
        // updateChild works on this map entry through the reference; when it yields no child, the
        // entry is erased so that no null element stays behind.
        std::unique_ptr<tk::Element>& slot = m_active[key];
        tk::Element* child = updateChild(slot, view, slotOf(key));
        if (!child) {
            m_active.erase(key);
            return nullptr;
        }
        tk::RenderBox* box = boxOf(*child);
        return box && box->parent() == &scroll() ? box : nullptr;
    }

    void removeChild(tk::RenderBox& child) override
    {
        const ScrollSlotParentData* data = RenderQuorlScroll::slotDataOf(child);
        if (!data)
            throw std::logic_error("removeChild: unknown render child");
        const ScrollSlotKey key = data->key;
        const auto found = m_active.find(key);
        if (found == m_active.end())
            return;
        std::unique_ptr<tk::Element> element = std::move(found->second);
        m_active.erase(found);
        // The rising clock marks when the child left view, which is the order dropOldestKeptAlive
        // goes by. The selector is not kept and goes straight to deactivation.
        if (props().config->keepAliveEnabled && key.kind != ScrollSlotType::selector) {
            scroll().makeDormant(child);
            m_keptAlive[key] = {std::move(element), ++m_clock};
            dropOldestKeptAlive();
            return;
        }
        deactivateChild(std::move(element));
    }

    bool hasBuilder(ScrollSlotType kind) const override
    {
        const QuorlScrollBuilders* builders = props().builders.get();
        if (!builders)
            return false;
        switch (kind) {
        case ScrollSlotType::item:
            return bool(builders->item);
        case ScrollSlotType::separator:
            return bool(builders->separator);
        case ScrollSlotType::selector:
            return bool(builders->selector);
        case ScrollSlotType::underlay:
            break;
        }
        return bool(builders->underlay);
    }

    void runBuild(const std::function<void()>& build) override
    {
        if (owner())
            owner()->buildScope(this, build);
        else
            build();
    }

    // RenderObjectHost
    void insertRenderObjectChild(tk::RenderObject& child, tk::Slot slot) override
    {
        auto* box = dynamic_cast<tk::RenderBox*>(&child);
        if (!box) {
            tk::reportIssue(tk::IssueKind::Layout, describe() + u" cannot hold a " +
                                                       child.typeName() +
                                                       u" as an item; items are boxes");
            return;
        }
        scroll().insertChild(*box, keyOf(slot));
    }
    // Nothing to move: updateChild is given the slot of the child's own key each time, so a
    // child's slot does not change.
    void moveRenderObjectChild(tk::RenderObject&, tk::Slot, tk::Slot) override {}
    void removeRenderObjectChild(tk::RenderObject& child, tk::Slot) override
    {
        if (auto* box = dynamic_cast<tk::RenderBox*>(&child))
            scroll().removeChild(*box);
    }

private:
    struct KeptChild {
        std::unique_ptr<tk::Element> element;
        std::uint64_t lastShown = 0;
    };

    const LazyQuorlScrollWidget::Props& props() const
    {
        return static_cast<const LazyQuorlScrollWidget&>(view()).props();
    }
    RenderQuorlScroll& scroll() const { return static_cast<RenderQuorlScroll&>(*renderObject()); }
    static tk::RenderBox* boxOf(tk::Element& element)
    {
        return dynamic_cast<tk::RenderBox*>(element.renderObject());
    }

    // A null result means no child for this key. A throwing builder is reported and replaced by an
    // error view, so the exception does not travel up into layout.
    tk::ViewPtr buildView(ScrollSlotKey key)
    {
        const LazyQuorlScrollWidget::Props& p = props();
        if (!p.builders)
            return nullptr;
        try {
            switch (key.kind) {
            case ScrollSlotType::item:
                if (!p.builders->item)
                    return nullptr;
                if (tk::ViewPtr item = p.builders->item(
                        *this, key.index, key.index == p.state.focusedIndex && p.hasFocus))
                    return tk::make<QuorlScrollItemScope>(
                        {.index = key.index, .depth = p.itemDepth, .child = item});
                return nullptr;
            case ScrollSlotType::separator:
                return p.builders->separator ? p.builders->separator(*this, key.index) : nullptr;
            case ScrollSlotType::selector:
                return p.builders->selector ? p.builders->selector(*this, p.hasFocus) : nullptr;
            case ScrollSlotType::underlay:
                return p.builders->underlay ? p.builders->underlay(*this, key.index) : nullptr;
            }
        } catch (...) {
            const std::exception_ptr error = std::current_exception();
            const QString message = tk::exceptionMessage(error);
            tk::reportIssue(tk::IssueKind::Build, u"A scroll builder threw for "_qs +
                                                      toString(key.kind) + u" " +
                                                      QString::number(key.index) + u": " + message);
            return tk::buildErrorView(tk::BuildError{message, error, {}});
        }
        return nullptr;
    }

    // Builds an existing active child again with the current description.
    void rebuild(ScrollSlotKey key)
    {
        const auto found = m_active.find(key);
        if (found == m_active.end())
            return;
        tk::ViewPtr view = buildView(key);
        // The builder no longer gives a view, so the child is deactivated at once, even when
        // keep-alive is enabled.
        if (!view) {
            std::unique_ptr<tk::Element> element = std::move(found->second);
            m_active.erase(found);
            deactivateChild(std::move(element));
            return;
        }
        updateChild(found->second, view, slotOf(key));
        if (!found->second)
            m_active.erase(found);
    }

    void dropOldestKeptAlive()
    {
        // The entry just added has the highest lastShown, so it is not the one dropped: at 257
        // entries the smallest stamp goes, found by a plain scan.
        while (m_keptAlive.size() > LazyQuorlScrollWidget::kMaxKeptAlive) {
            auto oldest = m_keptAlive.begin();
            for (auto it = m_keptAlive.begin(); it != m_keptAlive.end(); ++it) {
                if (it->second.lastShown < oldest->second.lastShown)
                    oldest = it;
            }
            std::unique_ptr<tk::Element> element = std::move(oldest->second.element);
            m_keptAlive.erase(oldest);
            tk::RenderBox* box = boxOf(*element);
            deactivateChild(std::move(element));
            if (box && box->parent() == &scroll())
                scroll().removeChild(*box);
        }
    }

    std::map<ScrollSlotKey, std::unique_ptr<tk::Element>> m_active;
    std::map<ScrollSlotKey, KeptChild> m_keptAlive;
    std::uint64_t m_clock = 0;
};

} // namespace

std::unique_ptr<tk::Element> LazyQuorlScrollWidget::createElement() const
{
    // shared_from_this lets the element share ownership of the widget, which must therefore
    // already be held by a shared_ptr.
    return std::make_unique<LazyQuorlScrollElement>(shared_from_this());
}

std::unique_ptr<tk::RenderObject>
LazyQuorlScrollWidget::createRenderObject(tk::BuildContext& context) const
{
    auto scroll = std::make_unique<RenderQuorlScroll>(m_props.config);
    // Creation goes through the update path, so a new render object gets the same properties and
    // onRenderObject is called for it as well, before the element has set itself as child manager.
    updateRenderObject(context, *scroll);
    return scroll;
}

void LazyQuorlScrollWidget::updateRenderObject(tk::BuildContext&, tk::RenderObject& object) const
{
    auto& scroll = tk::renderObjectAs<RenderQuorlScroll>(object);
    scroll.setConfig(m_props.config);
    scroll.setItemCount(m_props.itemCount);
    scroll.setItemMeasured(m_props.onItemMeasured);
    scroll.setViewportChanged(m_props.onViewportChanged);
    scroll.setScrollState(m_props.state);
    scroll.setSelectorPaintOffset(m_props.selectorOffset);
    // Comes last, so the receiver finds the render object with the properties above already set.
    // The pointer does not carry ownership.
    if (m_props.onRenderObject)
        m_props.onRenderObject(&scroll);
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::LazyQuorlScrollWidget)
TK_DEFINE_VIEW_FACTORY(quorl::QuorlScrollItemScope)
