/*
 * Reports laid-out, visible nodes with a zero width or height that would otherwise have drawn
 * something. Nodes without a size are passed over, and a line is excused only when exactly one of
 * its sides is zero, so a 0×0 line is still considered.
 */
#include "mcp_tools/vision/checks/check_support.h"
#include "mcp_tools/vision/checks/screen_checks.h"

namespace quorl::screen_checks {

std::vector<Finding> zeroSize(const ScreenModel& model)
{
    std::vector<Finding> findings;
    for (const ScreenFactNode& node : model.nodes) {
        // isSized() has to be tested before width and height are dereferenced below.
        if (!node.isSized() || node.isHidden())
            continue;
        const bool zeroWidth = *node.width == 0;
        const bool zeroHeight = *node.height == 0;
        if (!zeroWidth && !zeroHeight)
            continue;
        // A line is drawn along its one non-zero side.
        if (node.name == u"*Line" && zeroWidth != zeroHeight)
            continue;
        // Only what would have put ink on the screen is worth naming.
        if (!model.hasInk(node))
            continue;
        // At least one side is zero by now, so a non-zero width means the height is the zero one:
        // 20×0 gives "zero height", 0×20 gives "zero width", and 0×0 keeps this default.
        QString axis = u"both axes"_qs;
        QString axisRu = u"нулевые обе стороны"_qs;
        if (!zeroWidth) {
            axis = u"zero height"_qs;
            axisRu = u"нулевая высота"_qs;
        } else if (!zeroHeight) {
            axis = u"zero width"_qs;
            axisRu = u"нулевая ширина"_qs;
        }
        findings.push_back(makeFinding(
            u"zero_size"_qs, DiagnosticSeverity::error, node,
            node.name + u" has "_qs + axis + u" but something to show — it paints nothing"_qs,
            u"У "_qs + node.name + u" "_qs + axisRu +
                u", хотя есть что показать — на экране ничего не появится"_qs));
    }
    return findings;
}

} // namespace quorl::screen_checks
