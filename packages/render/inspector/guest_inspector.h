#pragma once

// GuestInspector: the preview guest's inspector registry. It keeps the tag boxes of every
// rendered element in registration order, the selected and the hovered element, and tells the
// tags which elements to outline: the selection in opaque blue, the hover in translucent blue.
// Changing the selection or the hover repaints only the tags of the element that lost and the
// element that gained the state.
//
// Elements are compared by identity. The registry refers to tags and elements without owning
// them: a tag unregisters itself when it leaves the tree, and the selection is held weakly so
// that a discarded document leaves nothing dangling.
//
// The guest owns one for its life and sets it on its surface's runtime scope before the first
// document is built. Engine thread only.

#include "render/inspector_tag.h"

#include "toolkit/foundation/geometry.h"

#include <QHash>

#include <list>
#include <memory>
#include <optional>
#include <vector>

namespace tk {
class RenderObject;
} // namespace tk

namespace quorl {

inline constexpr std::uint32_t kSelectionColor = 0xFF2196F3;
inline constexpr std::uint32_t kHoverColor = 0x662196F3;

class GuestInspector final : public QuorlInspectorRegistry {
public:
    // ---- Registry
    void registerBox(const std::shared_ptr<QuorlElement>& element, tk::RenderBox& box,
                     bool nonVisual) override;
    void unregisterBox(tk::RenderBox& box) override;
    [[nodiscard]] bool shouldHighlight(const QuorlElement& element) const override;
    [[nodiscard]] std::uint32_t highlightColorFor(const QuorlElement& element) const override;

    // ---- Tags
    // The element's tags in registration order (empty when it has none).
    [[nodiscard]] std::vector<tk::RenderBox*> tagsOf(const QuorlElement& element) const;
    // The element's first registered tag when that one is attached and laid out; later tags are
    // not looked at.
    [[nodiscard]] tk::RenderBox* firstTag(const QuorlElement& element) const;
    // The first tag's origin mapped into `ancestor` with the tag's own size.
    [[nodiscard]] std::optional<tk::Rect> boundsOf(const QuorlElement& element,
                                                   const tk::RenderObject& ancestor) const;
    [[nodiscard]] int elementCount() const { return static_cast<int>(m_entries.size()); }

    // ---- Selection and hover
    // `marked` false selects without an outline: a host that draws the selection over the
    // preview itself (the studio's edit overlay) asks for the selection alone.
    void select(const std::shared_ptr<QuorlElement>& element, bool marked = true);
    void hover(const std::shared_ptr<QuorlElement>& element);
    [[nodiscard]] std::shared_ptr<QuorlElement> selected() const { return m_selected.lock(); }
    [[nodiscard]] std::shared_ptr<QuorlElement> hovered() const { return m_hovered.lock(); }
    [[nodiscard]] bool selectionMarked() const { return m_selectionMarked; }

private:
    struct Entry {
        const QuorlElement* element = nullptr;
        std::vector<tk::RenderBox*> tags;
    };
    Entry* entryOf(const QuorlElement* element);
    const Entry* entryOf(const QuorlElement* element) const;
    void repaint(const QuorlElement* element);
    static void change(std::weak_ptr<QuorlElement>& held,
                       const std::shared_ptr<QuorlElement>& element, GuestInspector& self);

    // Insertion-ordered: elements in the order their first tag registered, with an index by
    // element and the element each box registered under.
    std::list<Entry> m_entries;
    QHash<const QuorlElement*, std::list<Entry>::iterator> m_byElement;
    QHash<const tk::RenderBox*, const QuorlElement*> m_elementOfBox;
    std::weak_ptr<QuorlElement> m_selected;
    std::weak_ptr<QuorlElement> m_hovered;
    bool m_selectionMarked = true;
};

} // namespace quorl
