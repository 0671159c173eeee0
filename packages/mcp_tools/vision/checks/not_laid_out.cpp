#include "mcp_tools/vision/checks/check_support.h"
#include "mcp_tools/vision/checks/screen_checks.h"

namespace quorl::screen_checks {

std::vector<Finding> notLaidOut(const ScreenModel& model)
{
    std::vector<Finding> findings;
    for (const ScreenFactNode& node : model.nodes) {
        // "x": the node has a size, only its position in root coordinates is unknown.
        if (node.isSized() || node.hasFlag(u'x'))
            continue;
        // Below an unlaid node everything is unlaid too; naming the top of that subtree is enough.
        const ScreenFactNode* parent = model.parentOf(node);
        if (parent && !parent->isSized())
            continue;
        findings.push_back(makeFinding(
            u"not_laid_out"_qs, DiagnosticSeverity::error, node,
            node.name + u" was never laid out — it takes up no space and paints nothing"_qs,
            node.name + u" не прошёл разметку — не занимает места и ничего не рисует"_qs));
    }
    return findings;
}

} // namespace quorl::screen_checks
