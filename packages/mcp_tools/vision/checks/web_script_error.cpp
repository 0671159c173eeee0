/*
 * Reports script errors of the page as one finding that quotes the first real error and counts the
 * rest. Harmless resize observer messages are filtered out before anything is counted or quoted.
 */
#include "mcp_tools/vision/checks/check_support.h"
#include "mcp_tools/vision/checks/screen_checks.h"

namespace quorl::screen_checks {

std::vector<Finding> webScriptError(const ScreenModel& model)
{
    // Browsers report a resize observer that could not deliver every notification in one frame
    // as an error, but the page keeps running.
    QStringList thrown;
    // The full list is filtered first, so a harmless message at the front cannot hide a real error
    // behind it.
    for (const QString& error : model.scriptErrors) {
        if (!error.contains(u"ResizeObserver loop"))
            thrown << error;
    }
    // Both lists are read with front() below, so neither may be empty.
    if (thrown.isEmpty() || model.nodes.empty())
        return {};
    // Three remaining errors give " (+2 more)"; a single one adds nothing.
    const QString more = thrown.size() >= 2
                             ? u" (+"_qs + QString::number(thrown.size() - 1) + u" more)"_qs
                             : QString();
    return {makeFinding(
        u"web_script_error"_qs, DiagnosticSeverity::error, model.nodes.front(),
        u"The page's script threw: "_qs + thrown.front() + more +
            u". Nothing reactive runs after that — the frame shows the server seed (the widest "
            u"band, every conditional as it was written), not the live page. Fix the error before "
            u"reading anything else off this frame."_qs,
        u"Скрипт страницы упал: "_qs + thrown.front() + more +
            u". После этого ничего реактивного не работает — кадр показывает серверный сид (самую "
            u"широкую полосу, каждое условие как написано), а не живую страницу. Сначала ошибка, "
            u"потом всё остальное на этом кадре."_qs)};
}

} // namespace quorl::screen_checks
