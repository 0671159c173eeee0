/*
 * Follows screen elements through a series of samples and decides whether a node could be seen in
 * one of them. The constructor takes the samples and walks them once, filling the trace list and a
 * hash from trace key to position in that list; the two must stay in step, because lookups by key
 * go through the hash. The visibility test reduces node, clip and screen to rectangles in the
 * sample's own coordinates and asks whether they share an area. Two helpers turn seconds into the
 * text that the checks and the report print.
 */
#include "mcp_tools/vision/motion/motion_model.h"

#include "base/number_text.h"

#include <algorithm>
#include <cmath>

namespace quorl {

namespace {

// A rectangle (left, top, right, bottom) in whole logical pixels.
struct MotionRect {
    std::int64_t left = 0;
    std::int64_t top = 0;
    std::int64_t right = 0;
    std::int64_t bottom = 0;

    // Compares with >= because an intersection of separate rectangles comes out inverted, not
    // merely flat. Boxes that only touch share no area and count as empty.
    [[nodiscard]] bool isEmpty() const { return left >= right || top >= bottom; }
};

// Disjoint inputs are not special-cased: spans 0 to 10 and 20 to 30 give left 20 and right 10,
// which isEmpty() reports as empty.
MotionRect intersected(const MotionRect& a, const MotionRect& b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

// A sized node's box.
MotionRect boxOf(const ScreenFactNode& node)
{
    return {node.x, node.y, node.x + node.width.value_or(0), node.y + node.height.value_or(0)};
}

// The first node fills the screen when it is sized (the root element); else the root size.
MotionRect screenOf(const ScreenModel& screen)
{
    // The root's own position is kept, so the screen need not start at 0,0.
    if (!screen.nodes.empty() && screen.nodes.front().isSized())
        return boxOf(screen.nodes.front());
    return {0, 0, screen.rootWidth, screen.rootHeight};
}

// The node's clip, or the whole screen when it has none; a clip that is not four values is no
// rectangle and counts as none.
MotionRect clipOf(const ScreenFactNode& node, const MotionRect& screen)
{
    if (!node.clip || node.clip->size() != 4)
        return screen;
    const std::vector<std::int64_t>& clip = *node.clip;
    return {clip[0], clip[1], clip[2], clip[3]};
}

// What the trace is matched by across frames, before the ordinal within a frame.
QString traceBaseKey(const ScreenFactNode& node)
{
    if (node.sourcePath && node.sourceOffset)
        return *node.sourcePath + u":"_qs + QString::number(*node.sourceOffset);
    return u"n/"_qs + node.name;
}

} // namespace

std::vector<std::size_t> MotionTrace::presentAt() const
{
    std::vector<std::size_t> indices;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i])
            indices.push_back(i);
    }
    return indices;
}

const ScreenFactNode* MotionTrace::first() const
{
    for (const std::optional<ScreenFactNode>& node : nodes) {
        if (node)
            return &*node;
    }
    return nullptr;
}

MotionModel::MotionModel(std::vector<MotionSample> samples)
    : m_samples(std::move(samples))
{
    // Runs in the body because it reads m_samples, which must already hold the moved-in samples;
    // the slot count of the traces comes from their number.
    buildTraces();
}

// The pointer leads into m_traces, which does not change after construction, so it holds for as
// long as the model does.
const MotionTrace* MotionModel::trace(const QString& key) const
{
    const auto found = m_traceIndex.constFind(key);
    return found == m_traceIndex.constEnd() ? nullptr : &m_traces[*found];
}

double MotionModel::from() const
{
    return m_samples.empty() ? 0 : m_samples.front().seconds;
}

double MotionModel::to() const
{
    return m_samples.empty() ? 0 : m_samples.back().seconds;
}

// Each test can only rule the node out. An index past the last sample answers false instead of
// reading out of range.
bool MotionModel::visibleAt(std::size_t sample, const ScreenFactNode& node) const
{
    if (sample >= m_samples.size() || !node.isSized())
        return false;
    if (node.hasFlag(u'h') || node.hasFlag(u'o') || node.hasFlag(u'x'))
        return false;
    if (*node.width <= 0 || *node.height <= 0)
        return false;
    // A node without an opacity counts as fully opaque; only a stated value of 0 or less hides it.
    if (node.opacity.value_or(100) <= 0)
        return false;
    const ScreenModel& screen = m_samples[sample].screen;
    if (!screen.hasInk(node))
        return false;
    const MotionRect screenRect = screenOf(screen);
    // The clip is cut to the screen first, so a clip reaching past the edge cannot reveal what
    // lies outside. With a screen 400 wide, a clip from 300 to 500 leaves 300 to 400, and a node
    // from 420 to 480 is not visible.
    const MotionRect shown = intersected(clipOf(node, screenRect), screenRect);
    if (shown.isEmpty())
        return false;
    return !intersected(boxOf(node), shown).isEmpty();
}

QString MotionModel::identify(const ScreenFactNode& node, int ordinal)
{
    return traceBaseKey(node) + u"#"_qs + QString::number(ordinal);
}

void MotionModel::buildTraces()
{
    for (std::size_t sample = 0; sample < m_samples.size(); ++sample) {
        // The counters start afresh in every frame; ordinals running on across frames would give
        // the same element a new key each time.
        QHash<QString, int> seenInFrame;
        for (const ScreenFactNode& node : m_samples[sample].screen.nodes) {
            int& ordinal = seenInFrame[traceBaseKey(node)];
            const QString key = identify(node, ordinal);
            ++ordinal;
            auto found = m_traceIndex.constFind(key);
            if (found == m_traceIndex.constEnd()) {
                // The index is taken before the push, when the list's size is the position the new
                // trace will get. The trace receives a slot for every sample at once, so samples
                // before its first appearance stay empty.
                found = m_traceIndex.insert(key, m_traces.size());
                m_traces.push_back(
                    {key, std::vector<std::optional<ScreenFactNode>>(m_samples.size())});
            }
            // Nodes with equal base keys get different ordinals, so a slot is written at most
            // once. The trace keeps its own copy of the node.
            m_traces[*found].nodes[sample] = node;
        }
    }
}

QString formatSeconds(double seconds)
{
    // The finite test and the size limit keep the cast to an integer within range; other values go
    // through the two-decimal path.
    if (std::isfinite(seconds) && std::floor(seconds) == seconds && std::abs(seconds) < 1e15)
        return intToText(static_cast<std::int64_t>(seconds));
    const QString text = withoutTrailingZeros(formatFixed(seconds, 2));
    // A small negative time rounds to "-0.00"; it is no time before the start.
    return text == u"-0" ? u"0"_qs : text;
}

QString formatSpan(double from, double to)
{
    return formatSeconds(from) + u"s–"_qs + formatSeconds(to) + u"s"_qs;
}

} // namespace quorl
