/*
 * Reports content that does not fit, on two levels: the document against the viewport width, and
 * the children of each open flex against its box. The page finding comes first, then the flexes in
 * model order, with at most one finding per flex. Coordinates are whole pixels, so an excess of
 * 1px is already reported.
 */
#include "mcp_tools/vision/checks/check_support.h"
#include "mcp_tools/vision/checks/screen_checks.h"

#include <algorithm>
#include <optional>

namespace quorl::screen_checks {

namespace {

// Web facts: the document is wider than the viewport, so every visitor can scroll sideways.
std::optional<Finding> pageOverflow(const ScreenModel& model)
{
    if (!model.documentWidth)
        return std::nullopt;
    // A document 1300 wide in a root 1280 wide gives 20; a narrower document gives a negative
    // number and no finding.
    const std::int64_t excess = *model.documentWidth - model.rootWidth;
    if (excess < 1)
        return std::nullopt;
    const ScreenFactNode* widest = model.widestNode ? model.nodeById(*model.widestNode) : nullptr;
    // Kept apart from widest, which stays null in the fallback so that the message does not call a
    // mere root the widest element.
    const ScreenFactNode* at = widest;
    if (!at) {
        const std::vector<const ScreenFactNode*> roots = model.roots();
        // A finding has to point at a node, so a model without roots gets none here.
        if (roots.empty())
            return std::nullopt;
        at = roots.front();
    }
    const QString widestText =
        widest ? u"; the widest element is "_qs + widest->name + u" "_qs + elementId(*widest)
               : QString();
    const QString widestTextRu =
        widest ? u"; дальше всех вправо уходит "_qs + widest->name + u" "_qs + elementId(*widest)
               : QString();
    const QString excessText = QString::number(excess);
    const QString viewportText = QString::number(model.rootWidth);
    return makeFinding(u"overflow"_qs, DiagnosticSeverity::error, *at,
                       u"The page is "_qs + excessText + u"px wider than its "_qs + viewportText +
                           u"px viewport — a horizontal scroll for every visitor"_qs + widestText,
                       u"Страница на "_qs + excessText + u"px шире вьюпорта в "_qs + viewportText +
                           u"px — горизонтальная прокрутка у каждого посетителя"_qs + widestTextRu);
}

// How far a child reaches outside its flex on the side where it reaches farthest.
std::int64_t spillOutside(const NodeRect& flex, const NodeRect& child)
{
    // Each term is positive only when the child crosses that side. For a flex 0,0 to 100,50 and a
    // child 90,10 to 130,40 the terms are 30, -10, -90 and -10, so the spill is 30.
    return std::max({child.right - flex.right, child.bottom - flex.bottom, flex.left - child.left,
                     flex.top - child.top});
}

// A row or column whose children do not fit. One that clips or scrolls shows its overflow on
// purpose, so only open flexes are looked at.
std::optional<Finding> flexOverflow(const ScreenModel& model, const ScreenFactNode& flex)
{
    const NodeRect flexRect = rectOf(flex);
    const ScreenFactNode* worst = nullptr;
    std::int64_t worstSpill = 0;
    int spilling = 0;
    for (const ScreenFactNode* child : model.childrenOf(flex)) {
        if (!child->isSized() || child->isHidden())
            continue;
        const std::int64_t spill = spillOutside(flexRect, rectOf(*child));
        if (spill < 1)
            continue;
        ++spilling;
        // The strict comparison keeps the earlier child when two spill equally far.
        if (!worst || spill > worstSpill) {
            worst = child;
            worstSpill = spill;
        }
    }
    if (!worst)
        return std::nullopt;
    // The count includes the worst child already named, so it is added only from two upwards.
    const QString more =
        spilling >= 2 ? u", and "_qs + QString::number(spilling) + u" of its children in all"_qs
                      : QString();
    const QString moreRu =
        spilling >= 2 ? u", всего таких детей "_qs + QString::number(spilling) : QString();
    const QString spillText = QString::number(worstSpill);
    // The finding sits on the flex, not on the child; the child appears in the message by name and
    // id.
    return makeFinding(
        u"overflow"_qs, DiagnosticSeverity::error, flex,
        flex.name + u" has no room for "_qs + worst->name + u" "_qs + elementId(*worst) +
            u", which spills "_qs + spillText + u"px outside it"_qs + more,
        flex.name + u" не хватает места для "_qs + worst->name + u" "_qs + elementId(*worst) +
            u": тот выходит за границы на "_qs + spillText + u"px"_qs + moreRu);
}

} // namespace

std::vector<Finding> overflow(const ScreenModel& model)
{
    std::vector<Finding> findings;
    if (std::optional<Finding> page = pageOverflow(model))
        findings.push_back(std::move(*page));
    for (const ScreenFactNode& node : model.nodes) {
        // Only a flex with neither the clip nor the scroll flag goes on; an unsized one has no box
        // to measure against.
        if (!node.isSized() || !node.hasFlag(u'F') || node.hasFlag(u'C') || node.hasFlag(u'V'))
            continue;
        if (std::optional<Finding> flex = flexOverflow(model, node))
            findings.push_back(std::move(*flex));
    }
    return findings;
}

} // namespace quorl::screen_checks
