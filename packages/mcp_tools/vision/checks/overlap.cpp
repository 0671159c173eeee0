#include "mcp_tools/vision/checks/screen_checks.h"

#include "mcp_tools/vision/checks/check_support.h"

#include <QString>

#include <algorithm>
#include <optional>

namespace quorl::screen_checks {

namespace {

// Below this many square pixels two boxes only touch: anti-aliased edges and rounding.
constexpr std::int64_t kLeastOverlapArea = 16;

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
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            for (std::size_t j = i + 1; j < drawn.size(); ++j) {
                const ScreenFactNode& a = *drawn[i];
                const ScreenFactNode& b = *drawn[j];
                if (textsNest(a, b))
                    continue;
                const std::int64_t area = overlapAreaOf(a, b);
                if (area < kLeastOverlapArea)
                    continue;
                const QString areaText = QString::number(area);
                const QString other = b.name + u" "_qs + elementId(b);
                findings.push_back(makeFinding(
                    u"overlap"_qs, DiagnosticSeverity::warning, a,
                    a.name + u" and "_qs + other + u" cover each other over "_qs + areaText +
                        u"px² — "_qs + node.name + u" does not stack its children"_qs,
                    a.name + u" и "_qs + other + u" перекрывают друг друга на "_qs + areaText +
                        u"px² — "_qs + node.name + u" не укладывает детей слоями"_qs));
            }
        }
    }
    return findings;
}

} // namespace quorl::screen_checks
