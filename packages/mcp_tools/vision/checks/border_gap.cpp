#include "mcp_tools/vision/checks/screen_checks.h"

#include "mcp_tools/vision/checks/check_support.h"

#include <QString>

#include <algorithm>

namespace quorl::screen_checks {

namespace {

// The one sized child that draws something, or null when there is none or more than one: with
// several children the border's inside is not one child's edge.
const ScreenFactNode* soleInkedChildOf(const ScreenModel& model, const ScreenFactNode& node)
{
    const ScreenFactNode* found = nullptr;
    for (const ScreenFactNode* child : model.childrenOf(node)) {
        if (!child->isSized() || !model.hasInk(*child))
            continue;
        if (found)
            return nullptr;
        found = child;
    }
    return found;
}

// The narrowest distance between the child's box and the node's box, side by side.
std::int64_t narrowestInsetOf(const ScreenFactNode& node, const ScreenFactNode& child)
{
    const NodeRect outer = rectOf(node);
    const NodeRect inner = rectOf(child);
    return std::min({inner.left - outer.left, inner.top - outer.top, outer.right - inner.right,
                     outer.bottom - inner.bottom});
}

} // namespace

std::vector<Finding> borderGap(const ScreenModel& model)
{
    std::vector<Finding> findings;
    for (const ScreenFactNode& node : model.nodes) {
        if (!node.borderWidth || !node.isSized() || node.isHidden())
            continue;
        const ScreenFactNode* child = soleInkedChildOf(model, node);
        if (!child)
            continue;
        const std::int64_t gap = narrowestInsetOf(node, *child);
        // A child flush with the edge (or past it) covers the border instead of meeting it.
        if (gap <= 0 || *node.borderWidth <= double(gap))
            continue;
        const QString gapText = QString::number(gap);
        const QString borderText = numberText(*node.borderWidth);
        const QString owner = node.name + u" "_qs + elementId(node);
        findings.push_back(makeFinding(
            u"border_gap"_qs, DiagnosticSeverity::warning, *child,
            child->name + u" is inset "_qs + gapText + u"px inside "_qs + owner +
                u", which draws a "_qs + borderText + u"px border — the frame runs through it"_qs,
            child->name + u" отступает на "_qs + gapText + u"px внутри "_qs + owner +
                u", у которого рамка "_qs + borderText +
                u"px — рамка проходит сквозь содержимое"_qs));
    }
    return findings;
}

} // namespace quorl::screen_checks
