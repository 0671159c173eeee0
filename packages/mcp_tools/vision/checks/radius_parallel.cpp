#include "mcp_tools/vision/checks/screen_checks.h"

#include "mcp_tools/vision/checks/check_support.h"

#include <QString>

#include <cmath>
#include <optional>

namespace quorl::screen_checks {

namespace {

// One screen rarely needs more than a few of these hints; past that they drown the real faults.
constexpr std::size_t kMostRadiusFindings = 3;

// The child's inset when it is the same on all four sides and not negative.
std::optional<std::int64_t> evenInsetOf(const ScreenFactNode& node, const ScreenFactNode& child)
{
    const NodeRect outer = rectOf(node);
    const NodeRect inner = rectOf(child);
    const std::int64_t inset = inner.left - outer.left;
    if (inset < 0 || inner.top - outer.top != inset || outer.right - inner.right != inset ||
        outer.bottom - inner.bottom != inset)
        return std::nullopt;
    return inset;
}

} // namespace

std::vector<Finding> radiusParallel(const ScreenModel& model)
{
    std::vector<Finding> findings;
    for (const ScreenFactNode& node : model.nodes) {
        if (findings.size() >= kMostRadiusFindings)
            break;
        if (!node.radius || !node.isSized() || node.isHidden())
            continue;
        const double outerRadius = *node.radius;
        for (const ScreenFactNode* child : model.childrenOf(node)) {
            if (!child->radius || !child->isSized())
                continue;
            const std::optional<std::int64_t> inset = evenInsetOf(node, *child);
            if (!inset)
                continue;
            // Concentric corners share a centre: the inner radius is the outer one less the inset.
            const double concentric = outerRadius - double(*inset);
            if (concentric <= 0)
                continue;
            // A difference this small does not show.
            if (std::abs(*child->radius - concentric) < 2)
                continue;
            const QString innerText = numberText(*child->radius);
            const QString outerText = numberText(outerRadius);
            const QString concentricText = numberText(concentric);
            const QString insetText = QString::number(*inset);
            const QString owner = node.name + u" "_qs + elementId(node);
            findings.push_back(makeFinding(
                u"radius_parallel"_qs, DiagnosticSeverity::info, *child,
                child->name + u" is rounded "_qs + innerText + u" inside "_qs + owner +
                    u" rounded "_qs + outerText + u" at "_qs + insetText + u"px — "_qs +
                    concentricText + u" would keep the corners parallel"_qs,
                u"У "_qs + child->name + u" скругление "_qs + innerText + u" внутри "_qs + owner +
                    u" со скруглением "_qs + outerText + u" при отступе "_qs + insetText +
                    u"px — "_qs + concentricText + u" сохранило бы углы параллельными"_qs));
            if (findings.size() >= kMostRadiusFindings)
                break;
        }
    }
    return findings;
}

} // namespace quorl::screen_checks
