/*
 * Reports nodes that carry the 'c' flag and have text to quote, one info finding per node in model
 * order. The cut itself is not measured here: the flag decides, and the line limit only enriches
 * the message.
 */
#include "mcp_tools/vision/checks/screen_checks.h"

#include "mcp_tools/vision/checks/check_support.h"

#include <QString>

namespace quorl::screen_checks {

std::vector<Finding> truncated(const ScreenModel& model)
{
    std::vector<Finding> findings;
    for (const ScreenFactNode& node : model.nodes) {
        if (!node.hasFlag(u'c') || node.isHidden() || !node.text || node.text->isEmpty())
            continue;
        // Enough of the text to recognise it; the whole paragraph would swamp the message.
        const QString shown = cutWithEllipsis(*node.text, 30);
        // Both stay empty when no line limit is known, so the message reads "is cut off:" instead
        // of, say, "is cut off at maxLines 2:".
        QString at;
        QString atRu;
        if (node.maxLines) {
            at = u" at maxLines "_qs + QString::number(*node.maxLines);
            atRu = u" на maxLines "_qs + QString::number(*node.maxLines);
        }
        findings.push_back(
            makeFinding(u"truncated"_qs, DiagnosticSeverity::info, node,
                        node.name + u" is cut off"_qs + at + u": \""_qs + shown + u"\""_qs,
                        node.name + u" обрезан"_qs + atRu + u": \""_qs + shown + u"\""_qs));
    }
    return findings;
}

} // namespace quorl::screen_checks
