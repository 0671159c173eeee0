/*
 * Walks the nodes once and reports bound text that came out empty, as a warning, or as the word
 * null, as an error. The two cases exclude each other, so a node yields at most one finding.
 */
#include "mcp_tools/vision/checks/check_support.h"
#include "mcp_tools/vision/checks/screen_checks.h"

namespace quorl::screen_checks {

std::vector<Finding> emptyText(const ScreenModel& model)
{
    std::vector<Finding> findings;
    for (const ScreenFactNode& node : model.nodes) {
        // A literal text ("l") was written that way on purpose; nothing was bound to go wrong.
        if (!node.text || node.isIcon || node.hasFlag(u'l') || node.hasFlag(u'h'))
            continue;
        // Tested untrimmed: a text of one space passes both branches. The null test trims first,
        // so " null " is reported, but "Null" is not.
        if (node.text->isEmpty()) {
            findings.push_back(makeFinding(
                u"empty_text"_qs, DiagnosticSeverity::warning, node,
                node.name + u" renders an empty string — the binding produced nothing"_qs,
                node.name + u" рисует пустую строку — привязка не дала значения"_qs));
        } else if (node.text->trimmed() == u"null") {
            findings.push_back(makeFinding(
                u"empty_text"_qs, DiagnosticSeverity::error, node,
                node.name + u" shows the text \"null\" — a binding with no fallback"_qs,
                node.name + u" показывает слово \"null\" — у привязки нет запасного значения"_qs));
        }
    }
    return findings;
}

} // namespace quorl::screen_checks
