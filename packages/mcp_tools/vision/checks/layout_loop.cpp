/*
 * Turns a layout loop recorded in the model into a single error finding. The model carries the
 * loop as one optional number, so there is nothing to walk: the code picks the node to blame and
 * writes that number into the message.
 */
#include "mcp_tools/vision/checks/check_support.h"
#include "mcp_tools/vision/checks/screen_checks.h"

namespace quorl::screen_checks {

std::vector<Finding> layoutLoop(const ScreenModel& model)
{
    // Both reads further down rely on this guard: front() needs a node, and the dereference of
    // layoutLoop needs a value.
    if (!model.layoutLoop || model.nodes.empty())
        return {};
    // The page script names the stamped element around the builder when it can.
    const ScreenFactNode* at =
        model.layoutLoopNode ? model.nodeById(*model.layoutLoopNode) : nullptr;
    // Reached when no node was named or its id finds nothing; the loop is still reported, on the
    // first node.
    if (!at)
        at = &model.nodes.front();
    const QString builder = QString::number(*model.layoutLoop);
    return {makeFinding(
        u"layout_loop"_qs, DiagnosticSeverity::error, *at,
        u"A LayoutBuilder (#"_qs + builder +
            u") never settles: something below it sizes itself from the value it publishes, so "
            u"the box grows and is measured again. Its size observer was stopped — the page shows "
            u"the last value, not a live one. Size the child from the parent, not from the "
            u"builder's own height (a viewport height is the root builder's to give)."_qs,
        u"LayoutBuilder (#"_qs + builder +
            u") не успокаивается: что-то под ним берёт размер из его же значения, коробка растёт "
            u"и меряется снова. Наблюдатель размера остановлен — страница показывает последнее "
            u"значение, а не живое. Размер ребёнку задаёт родитель, а не собственная высота "
            u"билдера (высоту окна отдаёт корневой билдер)."_qs)};
}

} // namespace quorl::screen_checks
