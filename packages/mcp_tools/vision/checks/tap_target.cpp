#include "mcp_tools/vision/checks/screen_checks.h"

#include "mcp_tools/vision/checks/check_support.h"

#include <QString>

namespace quorl::screen_checks {

namespace {

// The smallest side, in logical pixels, that a finger hits reliably.
constexpr std::int64_t kFingerSize = 44;

} // namespace

std::vector<Finding> tapTarget(const ScreenModel& model)
{
    std::vector<Finding> findings;
    // A mouse pointer hits anything; only phones need the finger size.
    if (!model.isTouch())
        return findings;
    for (const ScreenFactNode& node : model.nodes) {
        if (!node.hasFlag(u'a') || !node.isSized() || node.isHidden())
            continue;
        const std::int64_t width = *node.width;
        const std::int64_t height = *node.height;
        // A side of 0 is a collapsed control, not a small one.
        if (width == 0 || height == 0)
            continue;
        if (width >= kFingerSize && height >= kFingerSize)
            continue;
        const QString size = QString::number(width) + u"×"_qs + QString::number(height);
        const QString minimum = QString::number(kFingerSize);
        findings.push_back(makeFinding(u"tap_target"_qs, DiagnosticSeverity::info, node,
                                       node.name + u" is "_qs + size + u" — below the "_qs +
                                           minimum + u"px a finger needs"_qs,
                                       node.name + u" размером "_qs + size + u" — меньше "_qs +
                                           minimum + u"px, нужных для нажатия пальцем"_qs));
    }
    return findings;
}

} // namespace quorl::screen_checks
