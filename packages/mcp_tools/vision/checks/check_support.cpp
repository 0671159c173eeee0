/*
 * Turns a node's facts into the box, texts and finding record the screen checks work with, keeping
 * no state.
 */
#include "mcp_tools/vision/checks/check_support.h"

#include "base/number_text.h"

namespace quorl::screen_checks {

NodeRect rectOf(const ScreenFactNode& node)
{
    // An unsized node at x 10 gets left and right 10, a box with no area.
    return {node.x, node.y, node.x + node.width.value_or(0), node.y + node.height.value_or(0)};
}

QString numberText(double value)
{
    return formatShortestDouble(value);
}

QString elementId(const ScreenFactNode& node)
{
    return u"e"_qs + QString::number(node.id);
}

Finding makeFinding(const QString& check, DiagnosticSeverity severity, const ScreenFactNode& node,
                    QString message, QString messageRu)
{
    return Finding{check, severity, node, std::move(message), std::move(messageRu)};
}

} // namespace quorl::screen_checks
