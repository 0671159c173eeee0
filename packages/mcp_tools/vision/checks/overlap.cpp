#include "mcp_tools/vision/checks/screen_checks.h"

#include "mcp_tools/vision/checks/check_support.h"

#include <QString>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace quorl::screen_checks {

namespace {

// Below this many square pixels two boxes only touch: anti-aliased edges and rounding.
constexpr std::int64_t kLeastOverlapArea = 16;
// A screen of a thousand children piled on one spot has half a million pairs that cover each
// other; the first of them say all there is to say, and the problems list stays usable.
constexpr std::size_t kMostOverlapFindings = 200;

// The children that put something on screen.
std::vector<const ScreenFactNode*> drawnChildrenOf(const ScreenModel& model,
                                                   const ScreenFactNode& node)
{
    std::vector<const ScreenFactNode*> drawn;
    for (const ScreenFactNode* child : model.childrenOf(node)) {
        if (!child->isSized() || child->isHidden() || child->nonVisual())
            continue;
        if (child->showsContent() || model.introducesFill(*child))
            drawn.push_back(child);
    }
    return drawn;
}

// One text inside the other (a label and its outline or shadow copy) is layered on purpose.
bool textsNest(const ScreenFactNode& a, const ScreenFactNode& b)
{
    const std::optional<QString> first = a.trimmedText();
    const std::optional<QString> second = b.trimmedText();
    if (!first || !second || first->isEmpty() || second->isEmpty())
        return false;
    const QString& longer = first->size() >= second->size() ? *first : *second;
    const QString& shorter = first->size() >= second->size() ? *second : *first;
    return longer.contains(shorter);
}

std::int64_t overlapAreaOf(const ScreenFactNode& a, const ScreenFactNode& b)
{
    const NodeRect first = rectOf(a);
    const NodeRect second = rectOf(b);
    const std::int64_t width =
        std::min(first.right, second.right) - std::max(first.left, second.left);
    const std::int64_t height =
        std::min(first.bottom, second.bottom) - std::max(first.top, second.top);
    if (width <= 0 || height <= 0)
        return 0;
    return width * height;
}

// The index pairs (first before second) of boxes that meet, in that order. The boxes are swept
// along the axis they spread over most, so the children of a long column or row are compared
// with their neighbours only, not with every other child.
std::vector<std::pair<std::size_t, std::size_t>> meetingPairs(const std::vector<NodeRect>& boxes)
{
    std::int64_t left = 0, right = 0, top = 0, bottom = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const NodeRect& box = boxes[i];
        left = i == 0 ? box.left : std::min(left, box.left);
        right = i == 0 ? box.right : std::max(right, box.right);
        top = i == 0 ? box.top : std::min(top, box.top);
        bottom = i == 0 ? box.bottom : std::max(bottom, box.bottom);
    }
    const bool vertical = bottom - top >= right - left;
    const auto start = [&boxes, vertical](std::size_t i) {
        return vertical ? boxes[i].top : boxes[i].left;
    };
    const auto end = [&boxes, vertical](std::size_t i) {
        return vertical ? boxes[i].bottom : boxes[i].right;
    };
    std::vector<std::size_t> order(boxes.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&start](std::size_t a, std::size_t b) { return start(a) < start(b); });
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    for (std::size_t k = 0; k < order.size(); ++k) {
        for (std::size_t m = k + 1; m < order.size() && start(order[m]) < end(order[k]); ++m)
            pairs.emplace_back(std::min(order[k], order[m]), std::max(order[k], order[m]));
    }
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

} // namespace

std::vector<Finding> overlap(const ScreenModel& model)
{
    std::vector<Finding> findings;
    for (const ScreenFactNode& node : model.nodes) {
        // A stack layers its children by design; the children of rich text are spans of one
        // paragraph.
        if (node.isStack() || node.name == u"RichText")
            continue;
        const std::vector<const ScreenFactNode*> drawn = drawnChildrenOf(model, node);
        if (drawn.size() < 2)
            continue;
        // Transformed children may be drawn somewhere other than their boxes say.
        if (model.movedByTransform(node))
            continue;
        std::vector<NodeRect> boxes;
        boxes.reserve(drawn.size());
        for (const ScreenFactNode* child : drawn)
            boxes.push_back(rectOf(*child));
        for (const auto& [i, j] : meetingPairs(boxes)) {
            const ScreenFactNode& a = *drawn[i];
            const ScreenFactNode& b = *drawn[j];
            const std::int64_t area = overlapAreaOf(a, b);
            if (area < kLeastOverlapArea || textsNest(a, b))
                continue;
            const QString areaText = QString::number(area);
            const QString other = b.name + u" "_qs + elementId(b);
            findings.push_back(makeFinding(
                u"overlap"_qs, DiagnosticSeverity::warning, a,
                a.name + u" and "_qs + other + u" cover each other over "_qs + areaText +
                    u"px² — "_qs + node.name + u" does not stack its children"_qs,
                a.name + u" и "_qs + other + u" перекрывают друг друга на "_qs + areaText +
                    u"px² — "_qs + node.name + u" не укладывает детей слоями"_qs));
            if (findings.size() >= kMostOverlapFindings)
                return findings;
        }
    }
    return findings;
}

} // namespace quorl::screen_checks
