/*
 * Turns the bus's flat node list into visible rows and moves a cursor over them. A node's
 * descendants are the deeper nodes that directly follow it, so depth alone settles parent and
 * child questions. Collapsed nodes are remembered by id, while the cursor is a row number that
 * must be worked out again when rows shift. Keys end in select() or toggleCollapse(); select()
 * writes to the bus, whose notification returns through onBusChanged().
 */
#include "visual_edit/guest_tree_model.h"

#include <algorithm>

namespace quorl {

GuestTreeModel::GuestTreeModel(GuestInspectorBus& bus, Hooks hooks)
    : m_bus(bus)
    , m_hooks(std::move(hooks))
    , m_subscription(bus.addListener([this] { onBusChanged(); }))
{}

// A collapsed node stays visible and hides the deeper nodes after it. With depths 0, 1, 2, 1 and
// node 1 collapsed, node 2 is skipped and node 3, back at depth 1, ends the hiding: rows 0, 1, 3.
std::vector<int> GuestTreeModel::visibleNodes() const
{
    std::vector<int> rows;
    std::optional<int> collapsedDepth;
    for (int i = 0; i < int(nodes().size()); ++i) {
        const InspectorTreeNode& node = nodes()[std::size_t(i)];
        if (collapsedDepth && node.depth > *collapsedDepth)
            continue;
        rows.push_back(i);
        collapsedDepth = m_collapsed.contains(node.id) ? std::optional<int>(node.depth)
                                                       : std::nullopt;
    }
    return rows;
}

bool GuestTreeModel::hasChildren(int node) const
{
    return node >= 0 && node + 1 < int(nodes().size()) &&
           nodes()[std::size_t(node + 1)].depth > nodes()[std::size_t(node)].depth;
}

bool GuestTreeModel::isCollapsed(int node) const
{
    return node >= 0 && node < int(nodes().size()) &&
           m_collapsed.contains(nodes()[std::size_t(node)].id);
}

int GuestTreeModel::rowOfNode(int node) const
{
    const std::vector<int> rows = visibleNodes();
    const auto found = std::find(rows.begin(), rows.end(), node);
    return found == rows.end() ? -1 : int(found - rows.begin());
}

void GuestTreeModel::toggleCollapse(int node)
{
    if (node < 0 || node >= int(nodes().size()))
        return;
    const QString& id = nodes()[std::size_t(node)].id;
    if (!m_collapsed.remove(id))
        m_collapsed.insert(id);
    // Collapsing or expanding renumbers the rows below, so the cursor is set afresh, on the
    // toggled node. The bus's selection is left as it was.
    m_cursor = rowOfNode(node);
    if (m_hooks.repaint)
        m_hooks.repaint();
}

void GuestTreeModel::select(int row)
{
    const std::vector<int> rows = visibleNodes();
    if (row < 0 || row >= int(rows.size()))
        return;
    // Set before the bus notifies, so that onBusChanged() finds the cursor already on this row and
    // returns early.
    m_cursor = row;
    const QString id = nodes()[std::size_t(rows[std::size_t(row)])].id;
    if (m_bus.onHighlight)
        (void)m_bus.onHighlight(id);
    m_bus.setSelectedId(id);
    // The bus's other listeners follow the row: the preview publishes it as the selection, so the
    // inspector shows the element chosen here as it does one picked in the preview.
    m_bus.notifyListeners();
    if (m_hooks.repaint)
        m_hooks.repaint();
    if (m_hooks.scrollTo)
        m_hooks.scrollTo(row);
}

bool GuestTreeModel::onKey(TreeKey key)
{
    if (key == TreeKey::other)
        return false;
    const std::vector<int> rows = visibleNodes();
    if (rows.empty())
        return false;
    const int last = int(rows.size()) - 1;
    // No cursor counts as row 0, and a cursor left past the end by a shrunken tree counts as the
    // last row.
    const int b = m_cursor >= 0 ? std::min(m_cursor, last) : 0;
    const int node = rows[std::size_t(b)];
    switch (key) {
    case TreeKey::down:
        select(std::min(b + 1, last));
        break;
    case TreeKey::up:
        select(std::max(b - 1, 0));
        break;
    case TreeKey::right:
        if (hasChildren(node) && isCollapsed(node))
            toggleCollapse(node);
        else
            select(std::min(b + 1, last));
        break;
    case TreeKey::left:
        if (hasChildren(node) && !isCollapsed(node)) {
            toggleCollapse(node);
        } else {
            // The parent is the nearest earlier row of smaller depth. At the top level there is
            // none: the cursor stays, yet the key still counts as handled.
            const int depth = nodes()[std::size_t(node)].depth;
            for (int r = b - 1; r >= 0; --r) {
                if (nodes()[std::size_t(rows[std::size_t(r)])].depth < depth) {
                    select(r);
                    break;
                }
            }
        }
        break;
    case TreeKey::other:
        return false;
    }
    return true;
}

void GuestTreeModel::onBusChanged()
{
    int next = -1;
    if (const std::optional<QString>& selected = m_bus.selectedId()) {
        const std::vector<int> rows = visibleNodes();
        for (int r = 0; r < int(rows.size()); ++r) {
            if (nodes()[std::size_t(rows[std::size_t(r)])].id == *selected) {
                next = r;
                break;
            }
        }
    }
    // A selection hidden under a collapsed node has no row, so the cursor becomes -1 and nothing
    // scrolls.
    if (next == m_cursor)
        return;
    m_cursor = next;
    if (m_hooks.repaint)
        m_hooks.repaint();
    if (next >= 0 && m_hooks.scrollTo)
        m_hooks.scrollTo(next);
}

std::optional<double> GuestTreeModel::ensureVisibleOffset(int row, double offset, double viewport,
                                                          double maxExtent)
{
    // Scrolls by the least amount: row 10 spans 220 to 242, so at offset 0 in a viewport of 200
    // the target is 42.
    const double top = row * kRowHeight;
    double target;
    if (top < offset)
        target = top;
    else if (top + kRowHeight > offset + viewport)
        target = top + kRowHeight - viewport;
    else
        return std::nullopt;
    return std::clamp(target, 0.0, std::max(0.0, maxExtent));
}

double GuestTreeModel::stripWidth(std::optional<double> available) const
{
    int deepest = 0;
    for (int node : visibleNodes())
        deepest = std::max(deepest, nodes()[std::size_t(node)].depth);
    // Depth 3 needs 3 * 14 + 16 + 260 = 318, more than the default 280. The 16 matches the toggle
    // column of a row.
    return std::max(available.value_or(280), deepest * kIndent + 16 + 260);
}

} // namespace quorl
