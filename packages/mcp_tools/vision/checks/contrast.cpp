#include "mcp_tools/vision/checks/screen_checks.h"

#include "base/number_text.h"
#include "mcp_tools/vision/checks/check_support.h"

#include <QString>

namespace quorl::screen_checks {

namespace {

// WCAG 2 level AA: 4.5:1 for body text, 3:1 for large text (24 px, or 18.66 px when bold). Without
// a known font size the text counts as body text.
double requiredContrastFor(const ScreenFactNode& node)
{
    if (!node.fontSize)
        return 4.5;
    const double size = double(*node.fontSize);
    const bool bold = node.fontWeight.value_or(400) >= 700;
    const bool large = size >= 24 || (bold && size >= 18.66);
    return large ? 3 : 4.5;
}

// Web facts cover the whole document, scrolled out of view included; with a viewport height only
// the first screenful is judged.
bool liesOutsideFirstScreenful(const ScreenModel& model, const ScreenFactNode& node)
{
    if (!model.viewportHeight)
        return false;
    return node.y + node.height.value_or(0) < 1 || node.y >= *model.viewportHeight;
}

} // namespace

std::vector<Finding> contrast(const ScreenModel& model)
{
    std::vector<Finding> findings;
    for (const ScreenFactNode& node : model.nodes) {
        if (!node.contrast)
            continue;
        if (node.isHidden() || node.isIcon || node.hasFlag(u'?'))
            continue;
        if (liesOutsideFirstScreenful(model, node))
            continue;
        const std::optional<QString> trimmed = node.trimmedText();
        if (!trimmed || trimmed->isEmpty())
            continue;
        const double ratio = *node.contrast;
        const double required = requiredContrastFor(node);
        if (ratio >= required)
            continue;
        const DiagnosticSeverity severity =
            ratio < 3 ? DiagnosticSeverity::error : DiagnosticSeverity::warning;
        const QString shown = cutWithEllipsis(*node.text, 24);
        const QString ratioText = doubleToText(ratio);
        // A contrast without a background is not written by either writer; "?" keeps the
        // message readable should one arrive.
        const QString background = node.background.value_or(u"?"_qs);
        const QString requiredText = numberText(required);
        findings.push_back(makeFinding(
            u"contrast"_qs, severity, node,
            node.name + u" \""_qs + shown + u"\" has contrast "_qs + ratioText + u":1 against "_qs +
                background + u" — below the "_qs + requiredText + u":1 this text size needs"_qs,
            node.name + u" \""_qs + shown + u"\" даёт контраст "_qs + ratioText +
                u":1 на фоне "_qs + background + u" — ниже "_qs + requiredText +
                u":1, которые нужны тексту такого размера"_qs));
    }
    return findings;
}

} // namespace quorl::screen_checks
