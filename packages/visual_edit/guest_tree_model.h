#pragma once

// GuestTreeModel: the state of the guest tree view, the outline of the running app's element
// tree that the preview publishes on the GuestInspectorBus. It keeps the collapsed nodes and the
// cursor, follows the bus's selection (moving the cursor to it, never expanding a collapsed
// ancestor), selects rows (highlighting the element in the preview) and handles the arrow keys.
//
// Owned by the tree view's state; the bus outlives it. UI event loop only.

#include "async/subscription.h"
#include "editing/guest_inspector_bus.h"

#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace quorl {

enum class TreeKey { down, up, right, left, other };

class GuestTreeModel {
public:
    static constexpr double kRowHeight = 22;
    static constexpr double kIndent = 14;

    struct Hooks {
        // Something shown changed.
        std::function<void()> repaint;
        // Row i should be scrolled into view (after the frame).
        std::function<void(int row)> scrollTo;
    };

    GuestTreeModel(GuestInspectorBus& bus, Hooks hooks);

    // Indices into the bus's nodes of the rows shown: nodes under a collapsed node are hidden.
    std::vector<int> visibleNodes() const;
    // Whether the node (index into the bus's nodes) has children.
    bool hasChildren(int node) const;
    bool isCollapsed(int node) const;
    // The cursor row, -1 for none.
    int cursor() const { return m_cursor; }

    void toggleCollapse(int node);
    // Selects a visible row: highlights it in the preview and makes it the bus's selection.
    void select(int row);
    // True for the four arrow keys.
    bool onKey(TreeKey key);
    // The bus changed: the cursor follows its selection.
    void onBusChanged();

    // The scroll offset that shows row `row` (nothing when no scroll is needed).
    static std::optional<double> ensureVisibleOffset(int row, double offset, double viewport,
                                                     double maxExtent);
    // The width of the horizontally scrolled strip: the available width (280 when unbounded),
    // at least deep enough for the deepest visible row.
    double stripWidth(std::optional<double> available) const;

private:
    const std::vector<InspectorTreeNode>& nodes() const { return m_bus.nodes(); }
    int rowOfNode(int node) const;

    GuestInspectorBus& m_bus;
    Hooks m_hooks;
    QSet<QString> m_collapsed;
    int m_cursor = -1;
    Subscription m_subscription;
};

} // namespace quorl
