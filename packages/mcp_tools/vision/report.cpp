/*
 * Runs the single-screen checks on one screen model and renders the result as a short text report.
 * Findings are collected from the whole check table, then thinned by suppressCascade, then grouped
 * by key, sorted and cut to the line limit. The motion report calls runScreenChecks for each frame
 * and shares the grouping key, sort order, severity letter and path shortening defined here, so a
 * change to one of these alters both reports.
 */
#include "mcp_tools/vision/report.h"

#include "mcp_tools/vision/checks/screen_checks.h"

#include <QSet>

#include <algorithm>

namespace quorl {

namespace {

// The report's line budget: it goes into an agent's context.
constexpr int kMaxReportLines = 20;

// One line of the report: the first finding of a place and how many fell on it.
struct FindingGroup {
    Finding finding;
    int count = 1;
};

// Groups keep the order in which their keys first appear, and the first finding supplies the
// message and id for the line. Five findings with one key become one group with a count of 5,
// printed with "×5" at the end.
std::vector<FindingGroup> groupFindings(const std::vector<Finding>& findings)
{
    std::vector<FindingGroup> groups;
    QHash<QString, std::size_t> indexOf;
    for (const Finding& finding : findings) {
        const QString key = findingGroupKey(finding);
        const auto found = indexOf.constFind(key);
        if (found != indexOf.constEnd()) {
            ++groups[*found].count;
            continue;
        }
        indexOf.insert(key, groups.size());
        groups.push_back({finding, 1});
    }
    return groups;
}

void sortBySeverityThenPosition(std::vector<FindingGroup>& groups)
{
    std::stable_sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) {
        return reportedBefore(a.finding, b.finding);
    });
}

QString groupLine(const FindingGroup& group, const std::optional<QString>& workspaceRoot)
{
    const Finding& finding = group.finding;
    QString line = severityLetter(finding.severity) + u" "_qs + finding.check + u" e"_qs +
                   QString::number(finding.node.id) + u" · "_qs + finding.message;
    // A node without a source path yields nothing here, and the line then ends at the message.
    if (const std::optional<QString> path =
            relativeToWorkspace(finding.node.sourcePath, workspaceRoot))
        line += u" · "_qs + *path;
    if (group.count > 1)
        line += u" ×"_qs + QString::number(group.count);
    return line;
}

// Whether an ancestor of the node is one of the causes (a bounded walk).
bool insideACause(const ScreenModel& model, const ScreenFactNode& node,
                  const QSet<std::int64_t>& causes)
{
    // Starts at the parent, so an element is never taken for its own cause. The step limit ends
    // the walk even if the parent links form a loop.
    const ScreenFactNode* at = model.parentOf(node);
    for (int step = 0; at && step < ScreenModel::kMaxAncestorSteps; ++step) {
        if (causes.contains(at->id))
            return true;
        at = model.parentOf(*at);
    }
    return false;
}

// Adding a code here hides the other findings on everything inside the elements it reports. The
// text must equal the code the findings carry.
bool isCause(const Finding& finding)
{
    return finding.check == u"overflow" || finding.check == u"not_laid_out";
}

} // namespace

const std::vector<ScreenCheck>& screenCheckTable()
{
    using namespace screen_checks;
    // The order here sets which finding is met first and so speaks for its group. The order of the
    // printed lines comes from reportedBefore.
    static const std::vector<ScreenCheck> table{
        {u"empty_text"_qs, emptyText},     {u"raw_expression_text"_qs, rawExpressionText},
        {u"not_laid_out"_qs, notLaidOut},  {u"zero_size"_qs, zeroSize},
        {u"overflow"_qs, overflow},        {u"layout_loop"_qs, layoutLoop},
        {u"render_shake"_qs, renderShake}, {u"web_script_error"_qs, webScriptError},
        {u"truncated"_qs, truncated},      {u"contrast"_qs, contrast},
        {u"offscreen"_qs, offscreen},      {u"tap_target"_qs, tapTarget},
        {u"border_gap"_qs, borderGap},     {u"radius_parallel"_qs, radiusParallel},
        {u"overlap"_qs, overlap},
    };
    return table;
}

std::vector<Finding> runScreenChecks(const ScreenModel& model)
{
    std::vector<Finding> findings;
    for (const ScreenCheck& check : screenCheckTable()) {
        std::vector<Finding> found = check.run(model);
        std::move(found.begin(), found.end(), std::back_inserter(findings));
    }
    // Runs once all the checks are done, because a consequence can be found before its cause:
    // empty_text comes ahead of overflow in the table.
    return suppressCascade(model, std::move(findings));
}

QString checkScreen(const ScreenModel& model, const std::optional<QString>& workspaceRoot)
{
    return renderFindings(runScreenChecks(model), workspaceRoot);
}

// Works in two passes, first gathering the ids of the causes, then filtering, so the order of the
// input does not affect what is dropped. The kept findings stay in their original order.
std::vector<Finding> suppressCascade(const ScreenModel& model, std::vector<Finding> findings)
{
    QSet<std::int64_t> causes;
    for (const Finding& finding : findings) {
        if (isCause(finding))
            causes.insert(finding.node.id);
    }
    if (causes.isEmpty())
        return findings;
    std::vector<Finding> kept;
    for (Finding& finding : findings) {
        // A cause is kept even inside another cause, so an overflow within an element that was not
        // laid out is still reported. Other findings on the cause element itself also stay; only
        // those on its descendants go.
        if (isCause(finding) || !insideACause(model, finding.node, causes))
            kept.push_back(std::move(finding));
    }
    return kept;
}

QString renderFindings(const std::vector<Finding>& findings,
                       const std::optional<QString>& workspaceRoot)
{
    if (findings.empty())
        return u"Проблем не найдено."_qs;
    std::vector<FindingGroup> groups = groupFindings(findings);
    sortBySeverityThenPosition(groups);
    const qsizetype count = qsizetype(groups.size());
    // The heading counts groups, not findings, and includes those past the limit: 25 groups give
    // "25 findings", 20 lines and "…and 5 more".
    QString text = u"## Screen check — "_qs + QString::number(count) +
                   (count == 1 ? u" finding"_qs : u" findings"_qs) + u"\n\n"_qs;
    for (qsizetype i = 0; i < std::min<qsizetype>(count, kMaxReportLines); ++i)
        text += groupLine(groups[std::size_t(i)], workspaceRoot) + u"\n"_qs;
    if (count > kMaxReportLines)
        text += u"\n…and "_qs + QString::number(count - kMaxReportLines) + u" more, same shape."_qs;
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

// Findings of one check on one markup element (the rows of one list, say) share a line.
QString findingGroupKey(const Finding& finding)
{
    const ScreenFactNode& node = finding.node;
    // Both parts of the position are needed; with either missing, the node's id takes over and
    // nodes with different ids get separate lines. The "@" and "#" keep the two kinds of key
    // apart, as in "contrast@ui/a.js:40" and "contrast#12".
    if (node.sourcePath && node.sourceOffset)
        return finding.check + u"@"_qs + *node.sourcePath + u":"_qs +
               QString::number(*node.sourceOffset);
    return finding.check + u"#"_qs + QString::number(node.id);
}

bool reportedBefore(const Finding& a, const Finding& b)
{
    // Smaller enum values come first, so the order depends on the numeric values of
    // DiagnosticSeverity. Equal findings compare false both ways, as std::stable_sort requires.
    if (a.severity != b.severity)
        return int(a.severity) < int(b.severity);
    if (a.check != b.check)
        return a.check < b.check;
    return a.node.id < b.node.id;
}

QString severityLetter(DiagnosticSeverity severity)
{
    // There is no default case; info and hint leave the switch and share the letter "I".
    switch (severity) {
    case DiagnosticSeverity::error:
        return u"E"_qs;
    case DiagnosticSeverity::warning:
        return u"W"_qs;
    case DiagnosticSeverity::info:
    case DiagnosticSeverity::hint:
        break;
    }
    return u"I"_qs;
}

std::optional<QString> relativeToWorkspace(const std::optional<QString>& path,
                                           const std::optional<QString>& root)
{
    // Without a root the path is returned as it came, and a missing path stays missing, which
    // callers use to leave the location out.
    if (!path || !root || root->isEmpty())
        return path;
    // The closing slash makes the match end at a folder boundary: root "/work/app" shortens
    // "/work/app/a.js" to "a.js" but leaves "/work/app2/a.js" whole.
    const QString prefix = root->endsWith(u'/') ? *root : *root + u"/"_qs;
    if (path->startsWith(prefix))
        return path->mid(prefix.size());
    return path;
}

} // namespace quorl
