#include "mcp_tools/vision/checks/screen_checks.h"

#include "mcp_tools/vision/checks/check_support.h"

#include <QString>

#include <algorithm>
#include <optional>

namespace quorl::screen_checks {

namespace {

// Stacks are rarely deeper than a few Positioned wrappers; the bound only guards a malformed chain.
constexpr int kMostStackWalkSteps = 100;

// The first node's box when it has one (the root element fills the screen), else the root size.
NodeRect screenRectOf(const ScreenModel& model)
{
    if (!model.nodes.empty() && model.nodes.front().isSized())
        return rectOf(model.nodes.front());
    return {0, 0, model.rootWidth, model.rootHeight};
}

// What the node's clipping ancestors leave of the screen; none when nothing is left. A clip that
// is not four values is not a rectangle and is ignored.
std::optional<NodeRect> visibleAreaOf(const ScreenFactNode& node, const NodeRect& screen)
{
    NodeRect area = screen;
    if (node.clip && node.clip->size() == 4) {
        const std::vector<std::int64_t>& clip = *node.clip;
        area = {std::max(screen.left, clip[0]), std::max(screen.top, clip[1]),
                std::min(screen.right, clip[2]), std::min(screen.bottom, clip[3])};
    }
    if (area.left >= area.right || area.top >= area.bottom)
        return std::nullopt;
    return area;
}

bool overlapsHorizontally(const NodeRect& a, const NodeRect& b)
{
    return std::max(a.left, b.left) < std::min(a.right, b.right);
}

bool overlapsVertically(const NodeRect& a, const NodeRect& b)
{
    return std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

// An enclosing scroller along the axis on which the node lies outside brings it into view.
bool scrollsIntoView(const ScreenModel& model, const ScreenFactNode& node, bool sideways)
{
    const ScreenFactNode* at = model.parentOf(node);
    for (int step = 0; at && step < ScreenModel::kMaxAncestorSteps; ++step) {
        if (at->hasFlag(u'V') && at->hasFlag(u'H') == sideways)
            return true;
        at = model.parentOf(*at);
    }
    return false;
}

// A child of a stack that does not clip (directly or through Positioned wrappers) is placed
// outside on purpose, like a badge or a popup; a clipping stack cuts it off for real.
bool isInOpenStack(const ScreenModel& model, const ScreenFactNode& node)
{
    const ScreenFactNode* at = model.parentOf(node);
    for (int step = 0; at && step < kMostStackWalkSteps; ++step) {
        if (at->isStack())
            return !at->clipsChildren();
        if (at->name != u"Positioned")
            return false;
        at = model.parentOf(*at);
    }
    return false;
}

} // namespace

std::vector<Finding> offscreen(const ScreenModel& model)
{
    std::vector<Finding> findings;
    const NodeRect screen = screenRectOf(model);
    for (const ScreenFactNode& node : model.nodes) {
        if (!node.isSized())
            continue;
        if (node.hasFlag(u'h') || node.hasFlag(u'o') || node.hasFlag(u'x') || node.hasFlag(u'v'))
            continue;
        if (!node.showsContent() && !model.introducesFill(node))
            continue;
        if (*node.width < 1 || *node.height < 1)
            continue;
        const std::optional<NodeRect> area = visibleAreaOf(node, screen);
        if (!area)
            continue;
        const NodeRect box = rectOf(node);
        if (overlapsHorizontally(box, *area) && overlapsVertically(box, *area))
            continue;
        const bool sideways = !overlapsHorizontally(box, *area);
        // A web page scrolls sideways by itself; what lies beyond the right edge is overflow's.
        if (sideways && model.target == u"web")
            continue;
        if (scrollsIntoView(model, node, sideways))
            continue;
        // A transformed node may be drawn somewhere other than its box says.
        if (model.movedByTransform(node))
            continue;
        if (isInOpenStack(model, node))
            continue;
        findings.push_back(makeFinding(
            u"offscreen"_qs, DiagnosticSeverity::warning, node,
            node.name + u" is laid out entirely outside what is visible — "_qs +
                (sideways ? u"sideways"_qs : u"above or below"_qs) + u" its container"_qs,
            node.name + u" целиком за пределами видимого — "_qs +
                (sideways ? u"сбоку от"_qs : u"выше или ниже"_qs) + u" своего контейнера"_qs));
    }
    return findings;
}

} // namespace quorl::screen_checks
