/*
 * Keeps tag boxes grouped by element and asks for repaints when the selection or hover moves. A
 * box is recorded under its element on registration, which lets unregisterBox find the group from
 * the box alone. The list holds the order, and the two hashes lead into it and must change
 * together with it. select() and hover() both go through change(), which repaints through the same
 * groups.
 */
#include "render/inspector/guest_inspector.h"

#include "render/inspector/render_mapping.h"

#include "toolkit/rendering/render_box.h"

#include <algorithm>
#include <cmath>

namespace quorl {

// ---- Registry

void GuestInspector::registerBox(const std::shared_ptr<QuorlElement>& element, tk::RenderBox& box,
                                 bool)
{
    // A box stays with the element it first registered under; it must unregister before it can
    // move to another.
    if (!element || m_elementOfBox.contains(&box))
        return;
    m_elementOfBox.insert(&box, element.get());
    if (Entry* entry = entryOf(element.get())) {
        entry->tags.push_back(&box);
        return;
    }
    m_entries.push_back({element.get(), {&box}});
    // List iterators survive insertions and the removal of other entries, so the index can hold
    // them.
    m_byElement.insert(element.get(), std::prev(m_entries.end()));
}

void GuestInspector::unregisterBox(tk::RenderBox& box)
{
    const auto registered = m_elementOfBox.constFind(&box);
    if (registered == m_elementOfBox.constEnd())
        return;
    // Copied out first, because the erase invalidates the iterator.
    const QuorlElement* element = *registered;
    m_elementOfBox.erase(registered);
    const auto found = m_byElement.constFind(element);
    if (found == m_byElement.constEnd())
        return;
    std::vector<tk::RenderBox*>& tags = (*found)->tags;
    tags.erase(std::remove(tags.begin(), tags.end(), &box), tags.end());
    if (tags.empty()) {
        // The list entry goes first, since found holds its iterator. An element that registers
        // again later joins at the end of the order.
        m_entries.erase(*found);
        m_byElement.erase(found);
    }
}

bool GuestInspector::shouldHighlight(const QuorlElement& element) const
{
    return (m_selectionMarked && m_selected.lock().get() == &element) ||
           m_hovered.lock().get() == &element;
}

std::uint32_t GuestInspector::highlightColorFor(const QuorlElement& element) const
{
    // The selection colour wins when an element is both selected and hovered. Every other element
    // gets the hover colour, highlighted or not, so shouldHighlight() decides whether to outline.
    return m_selectionMarked && m_selected.lock().get() == &element ? kSelectionColor
                                                                    : kHoverColor;
}

// ---- Tags

std::vector<tk::RenderBox*> GuestInspector::tagsOf(const QuorlElement& element) const
{
    const Entry* entry = entryOf(&element);
    return entry ? entry->tags : std::vector<tk::RenderBox*>();
}

tk::RenderBox* GuestInspector::firstTag(const QuorlElement& element) const
{
    const Entry* entry = entryOf(&element);
    if (!entry || entry->tags.empty())
        return nullptr;
    tk::RenderBox* first = entry->tags.front();
    return isLaidOutBox(*first) ? first : nullptr;
}

std::optional<tk::Rect> GuestInspector::boundsOf(const QuorlElement& element,
                                                 const tk::RenderObject& ancestor) const
{
    tk::RenderBox* tag = firstTag(element);
    if (!tag)
        return std::nullopt;
    const std::optional<tk::Matrix4> transform = transformToAncestor(*tag, ancestor);
    if (!transform)
        return std::nullopt;
    // Only the origin is transformed: a 100 by 40 tag under a scale of 2 still reports 100 by 40.
    const tk::Offset origin = transform->transformPoint({});
    if (!std::isfinite(origin.dx) || !std::isfinite(origin.dy))
        return std::nullopt;
    return tk::Rect::fromOffsetAndSize(origin, tag->size());
}

// ---- Selection and hover

void GuestInspector::select(const std::shared_ptr<QuorlElement>& element, bool marked)
{
    // change() returns early for an unchanged element, so a flipped mark needs its own repaint of
    // the current selection.
    if (marked != m_selectionMarked) {
        m_selectionMarked = marked;
        repaint(m_selected.lock().get());
    }
    change(m_selected, element, *this);
}

void GuestInspector::hover(const std::shared_ptr<QuorlElement>& element)
{
    change(m_hovered, element, *this);
}

void GuestInspector::change(std::weak_ptr<QuorlElement>& held,
                            const std::shared_ptr<QuorlElement>& element, GuestInspector& self)
{
    // An expired element locks to null, so it equals a cleared state.
    const std::shared_ptr<QuorlElement> previous = held.lock();
    if (previous == element)
        return;
    // Stored before the repaints, so that painting tags read the new state.
    held = element;
    self.repaint(previous.get());
    self.repaint(element.get());
}

void GuestInspector::repaint(const QuorlElement* element)
{
    if (!element)
        return;
    if (Entry* entry = entryOf(element))
        for (tk::RenderBox* tag : entry->tags)
            if (tag->attached())
                tag->markNeedsPaint();
}

GuestInspector::Entry* GuestInspector::entryOf(const QuorlElement* element)
{
    const auto found = m_byElement.constFind(element);
    return found == m_byElement.constEnd() ? nullptr : &**found;
}

const GuestInspector::Entry* GuestInspector::entryOf(const QuorlElement* element) const
{
    const auto found = m_byElement.constFind(element);
    return found == m_byElement.constEnd() ? nullptr : &**found;
}

} // namespace quorl
