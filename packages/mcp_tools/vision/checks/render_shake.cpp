/*
 * Turns the model's shake count into a single error for the whole screen, however many elements
 * shake. The finding is attached to the node the model names as shaking, or to the first node when
 * that one cannot be found.
 */
#include "mcp_tools/vision/checks/check_support.h"
#include "mcp_tools/vision/checks/screen_checks.h"

namespace quorl::screen_checks {

std::vector<Finding> renderShake(const ScreenModel& model)
{
    // A missing count and a count of 0 both mean there is nothing to report. The check for an
    // empty node list protects the front() call below.
    if (!model.shakeCount || *model.shakeCount == 0 || model.nodes.empty())
        return {};
    // The element that changed direction most often, when the page script could name it.
    const ScreenFactNode* at = model.shakeNode ? model.nodeById(*model.shakeNode) : nullptr;
    // Covers both a model that names no node and an id that matches none, because a finding must
    // carry a node.
    if (!at)
        at = &model.nodes.front();
    const std::int64_t count = *model.shakeCount;
    const QString who = count == 1 ? u"An element"_qs : QString::number(count) + u" elements"_qs;
    const QString whoRu = count == 1 ? u"Элемент"_qs : QString::number(count) + u" элементов"_qs;
    return {makeFinding(
        u"render_shake"_qs, DiagnosticSeverity::error, *at,
        who + u" move back and forth four or more times a second with nobody touching the page: "
              u"the layout is fighting itself — a value that sizes the thing that measures it, or "
              u"two animations pulling one box. Drive one property from one source, and size a "
              u"child from its parent, not from a value the child publishes."_qs,
        whoRu + u" мечется туда-сюда четыре и больше раз в секунду, хотя страницу никто не "
                u"трогает: раскладка дерётся сама с собой — значение задаёт размер тому, что его "
                u"меряет, или две анимации тянут одну коробку. Одно свойство — из одного "
                u"источника; размер ребёнку задаёт родитель, а не значение, которое ребёнок "
                u"публикует."_qs)};
}

} // namespace quorl::screen_checks
