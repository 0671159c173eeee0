/*
 * Assigns each commit of a log to a lane and records the lines between neighbouring rows. The log
 * is walked once from top to bottom with a LaneTable, in which each commit leaves its parents' ids
 * for later rows to find, so children must come before their parents. A second pass fills in what
 * needs finished rows: the common column count and the lanes entering from the row above.
 */
#include "editor_builders/git_graph_layout.h"

#include "base/value_map.h"

#include <algorithm>

namespace quorl {

Value GitGraphEdge::toJson() const
{
    auto map = std::make_shared<ValueMap>();
    map->insert(Value(u"from"_qs), Value(std::int64_t(from)));
    map->insert(Value(u"to"_qs), Value(std::int64_t(to)));
    return Value(std::move(map));
}

namespace {

// The lanes while laying out: each slot waits for the id of a commit still to come, or is empty
// (an empty id).
class LaneTable {
public:
    // Gives the slots in ascending order; layoutGitGraph relies on this to put the dot in the
    // leftmost one.
    std::vector<int> slotsWaitingFor(const QString& oid) const
    {
        std::vector<int> found;
        for (std::size_t i = 0; i < m_slots.size(); ++i) {
            if (!m_slots[i].isEmpty() && m_slots[i] == oid)
                found.push_back(int(i));
        }
        return found;
    }
    int firstWaitingFor(const QString& oid) const
    {
        for (std::size_t i = 0; i < m_slots.size(); ++i) {
            if (!m_slots[i].isEmpty() && m_slots[i] == oid)
                return int(i);
        }
        return -1;
    }
    // Reuses the leftmost empty slot before adding a new one at the end, which keeps the graph
    // narrow.
    int takeFreeSlot(const QString& oid)
    {
        for (std::size_t i = 0; i < m_slots.size(); ++i) {
            if (m_slots[i].isEmpty()) {
                m_slots[i] = oid;
                return int(i);
            }
        }
        m_slots.push_back(oid);
        return int(m_slots.size()) - 1;
    }
    void set(int slot, const QString& oid) { m_slots[std::size_t(slot)] = oid; }
    void clear(int slot) { m_slots[std::size_t(slot)].clear(); }
    // Drops empty slots only at the end. Gaps in the middle stay, since closing them would
    // renumber the lanes to their right.
    void trimEnd()
    {
        while (!m_slots.empty() && m_slots.back().isEmpty())
            m_slots.pop_back();
    }
    int size() const { return int(m_slots.size()); }
    bool isEmpty(int slot) const { return m_slots[std::size_t(slot)].isEmpty(); }
    const QString& at(int slot) const { return m_slots[std::size_t(slot)]; }

private:
    std::vector<QString> m_slots;
};

// Collects the lanes at the lower end of the row above, each once, even where a passing line and a
// merge line both arrive in the same lane.
std::vector<int> incomingFrom(const GitGraphRow& above)
{
    std::vector<int> incoming;
    for (const GitGraphEdge& edge : above.edges) {
        // A line from another lane into the dot of the row above ends there.
        if (edge.to == above.lane && edge.from != above.lane)
            continue;
        if (std::find(incoming.begin(), incoming.end(), edge.to) == incoming.end())
            incoming.push_back(edge.to);
    }
    return incoming;
}

} // namespace

// Example: M (parents A, B), A (parent C), B (parent C), C. M takes lane 0, leaves A there and
// opens lane 1 for B. A stays in lane 0 and B in lane 1, both then waiting for C. C lands in lane
// 0 with the edge {1, 0} closing lane 1, so the graph has 2 columns.
std::vector<GitGraphRow> layoutGitGraph(const std::vector<GitGraphCommit>& commits,
                                        const QSet<QString>& mainChain,
                                        const std::optional<QString>& mainTip)
{
    std::vector<GitGraphRow> rows;
    rows.reserve(commits.size());
    LaneTable lanes;
    int mainLane = -1;
    for (const GitGraphCommit& commit : commits) {
        GitGraphRow row;
        row.commit = commit;
        const std::vector<int> matches = lanes.slotsWaitingFor(commit.oid);
        // No slot waits for a commit whose children are not in the log above it, such as a branch
        // tip, so it opens a lane.
        const int lane = matches.empty() ? lanes.takeFreeSlot(commit.oid) : matches.front();
        row.lane = lane;
        if (mainLane == -1 && mainTip && commit.oid == *mainTip)
            mainLane = lane;
        row.mainLane = mainLane;

        std::vector<bool> handled(std::size_t(lanes.size()), false);
        // Marks lanes whose lines this row has already settled, so the pass-through loop below
        // adds no second line. The vector grows because a new parent may open a lane beyond its
        // first size.
        auto markHandled = [&handled](int slot) {
            if (slot >= int(handled.size()))
                handled.resize(std::size_t(slot) + 1, false);
            handled[std::size_t(slot)] = true;
        };
        markHandled(lane);
        // Further lanes waiting for this commit end in its dot. They are freed before the parents
        // are placed, so a parent can take one over in the same row.
        for (std::size_t m = 1; m < matches.size(); ++m) {
            row.edges.push_back({matches[m], lane});
            lanes.clear(matches[m]);
            markHandled(matches[m]);
        }
        if (commit.parents.isEmpty()) {
            lanes.clear(lane);
        } else {
            // The first parent inherits the lane, which is what keeps a first-parent line
            // straight.
            lanes.set(lane, commit.parents.front());
            row.edges.push_back({lane, lane});
            for (qsizetype p = 1; p < commit.parents.size(); ++p) {
                const QString& parent = commit.parents[p];
                const int waiting = lanes.firstWaitingFor(parent);
                // Another line already leads to this parent, so this one joins it instead of
                // opening a lane. That lane is not marked as handled: its own line still has to
                // pass through the row.
                if (waiting >= 0) {
                    if (waiting != lane)
                        row.edges.push_back({lane, waiting});
                    continue;
                }
                const int fresh = lanes.takeFreeSlot(parent);
                row.edges.push_back({lane, fresh});
                markHandled(fresh);
            }
        }
        for (int slot = 0; slot < lanes.size(); ++slot) {
            const bool isHandled = slot < int(handled.size()) && handled[std::size_t(slot)];
            if (!lanes.isEmpty(slot) && !isHandled)
                row.edges.push_back({slot, slot});
        }
        lanes.trimEnd();
        // Tracing of the main line stops once its lane is gone, empty or waiting for a commit off
        // the main chain. The row already has its mainLane, so this takes effect from the next row
        // on.
        if (mainLane != -1 && (mainLane >= lanes.size() || lanes.isEmpty(mainLane) ||
                               !mainChain.contains(lanes.at(mainLane))))
            mainLane = -1;
        rows.push_back(std::move(row));
    }

    // Lanes count from 0, so the width is the highest lane plus one. Edges are included because a
    // line can reach a lane where no dot sits.
    int columns = 1;
    for (const GitGraphRow& row : rows) {
        columns = std::max(columns, row.lane + 1);
        for (const GitGraphEdge& edge : row.edges)
            columns = std::max({columns, edge.from + 1, edge.to + 1});
    }
    for (std::size_t k = 0; k < rows.size(); ++k) {
        rows[k].columns = columns;
        if (k > 0)
            rows[k].incoming = incomingFrom(rows[k - 1]);
    }
    return rows;
}

} // namespace quorl
