/*
 * Writes the report on a motion scene in two capped sections: what the motion checks found across
 * time, then the single-screen problems merged over the frames. checkMotion drives it, collecting
 * both sets before it writes a line, since a scene with neither gets one short sentence instead.
 * Screen problems are merged with the same grouping key and sort order as the single-screen report
 * uses. One SourceLocator serves both sections, so a file's line starts are worked out once per
 * report.
 */
#include "mcp_tools/vision/motion/motion_report.h"

#include "base/number_text.h"
#include "mcp_tools/vision/finding.h"
#include "mcp_tools/vision/motion/motion_checks.h"
#include "mcp_tools/vision/report.h"

#include <QSet>
#include <QStringList>

#include <algorithm>

namespace quorl {

namespace {

// Each section's line budget: the report goes into an agent's context.
constexpr qsizetype kMostSectionLines = 20;
// A screen problem's line names this many of its moments, then how many more.
constexpr qsizetype kMostMomentsNamed = 4;

// One screen problem followed across the frames.
struct MomentGroup {
    // The first finding met for the group.
    Finding finding;
    // The seconds of every frame it occurs in, in sample order.
    std::vector<double> moments;
    // The sample indices already counted.
    QSet<std::size_t> frames;
};

// Findings stay in table order, and within a check in the order it returned them. Nothing sorts
// them later, so the table also decides which ones fall past the line limit.
std::vector<MotionFinding> runMotionChecks(const MotionModel& model)
{
    std::vector<MotionFinding> findings;
    for (const MotionCheck& check : motionCheckTable()) {
        std::vector<MotionFinding> found = check.run(model);
        std::move(found.begin(), found.end(), std::back_inserter(findings));
    }
    return findings;
}

// Errors first, then by check code, then by node.
void sortMomentGroups(std::vector<MomentGroup>& groups)
{
    // A stable sort, so groups that compare equal stay in the order they were first met.
    std::stable_sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) {
        return reportedBefore(a.finding, b.finding);
    });
}

// Every frame's screen problems, each with the moments it occurs at. What lies offscreen in a
// motion scene is mostly on its way in or out, so that check is left out.
std::vector<MomentGroup> screenProblemsAcrossFrames(const MotionModel& model)
{
    std::vector<MomentGroup> groups;
    // Holds positions rather than pointers, because groups grows during the walk and may move its
    // elements.
    QHash<QString, std::size_t> indexOf;
    for (std::size_t sample = 0; sample < model.samples().size(); ++sample) {
        const MotionSample& frame = model.samples()[sample];
        for (const Finding& finding : runScreenChecks(frame.screen)) {
            if (finding.check == u"offscreen")
                continue;
            // With a source position the key does not depend on the node's id, so a problem is
            // recognised in later frames even if the id differs. Without one it is matched by id.
            const QString key = findingGroupKey(finding);
            auto found = indexOf.constFind(key);
            if (found == indexOf.constEnd()) {
                found = indexOf.insert(key, groups.size());
                groups.push_back({finding, {}, {}});
            }
            // The reference is taken only after the possible push_back, which could invalidate an
            // earlier one.
            MomentGroup& group = groups[*found];
            // One frame can yield several findings with the same key, such as the rows of a list.
            // Counting the frame once keeps moments at one entry per frame, which momentsText
            // needs when it compares their number with the sample count.
            if (!group.frames.contains(sample)) {
                group.frames.insert(sample);
                group.moments.push_back(frame.seconds);
            }
        }
    }
    sortMomentGroups(groups);
    return groups;
}

// Node, moment and location are optional and leave no gap when missing. A full line reads "W
// value_jump e12 @1s–1.5s · message · ui/card.js:7".
QString motionFindingLine(const MotionFinding& finding, SourceLocator& locator)
{
    QString line = severityLetter(finding.severity) + u" "_qs + finding.check;
    if (finding.node)
        line += u" e"_qs + QString::number(finding.node->id);
    if (finding.at)
        line += u" @"_qs + *finding.at;
    line += u" · "_qs + finding.message;
    if (finding.node) {
        if (const std::optional<QString> location = locator.of(*finding.node))
            line += u" · "_qs + *location;
    }
    return line;
}

// Six moments half a second apart from 0, out of ten frames, give "at 0s, 0.5s, 1s, 1.5s +2
// (6/10)". The bracketed count covers the unnamed moments too.
QString momentsText(const MomentGroup& group, std::size_t sampleCount)
{
    if (group.moments.size() == sampleCount)
        return u"in every frame"_qs;
    const qsizetype count = qsizetype(group.moments.size());
    QStringList named;
    for (qsizetype i = 0; i < std::min(count, kMostMomentsNamed); ++i)
        named << formatSeconds(group.moments[std::size_t(i)]) + u"s"_qs;
    QString text = u"at "_qs + named.join(u", "_qs);
    if (count > kMostMomentsNamed)
        text += u" +"_qs + QString::number(count - kMostMomentsNamed);
    return text + u" ("_qs + QString::number(count) + u"/"_qs + QString::number(sampleCount) +
           u")"_qs;
}

QString momentGroupLine(const MomentGroup& group, std::size_t sampleCount, SourceLocator& locator)
{
    const Finding& finding = group.finding;
    QString line = severityLetter(finding.severity) + u" "_qs + finding.check + u" e"_qs +
                   QString::number(finding.node.id) + u" · "_qs + finding.message + u" · "_qs +
                   momentsText(group, sampleCount);
    if (const std::optional<QString> location = locator.of(finding.node))
        line += u" · "_qs + *location;
    return line;
}

// Takes the full number of entries, not the number printed: 25 gives "…and 5 more", and 20 or
// fewer add nothing.
void appendOverflowLine(QStringList& lines, qsizetype count)
{
    if (count > kMostSectionLines)
        lines << u"…and "_qs + QString::number(count - kMostSectionLines) +
                     u" more, same shape."_qs;
}

} // namespace

const std::vector<MotionCheck>& motionCheckTable()
{
    using namespace motion_checks;
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const std::vector<MotionCheck> table{
        {u"dead_layer"_qs, deadLayer},
        {u"dead_air"_qs, deadAir},
        {u"value_jump"_qs, valueJump},
    };
    return table;
}

SourceLocator::SourceLocator(std::optional<QString> workspaceRoot, SourceReader readSource)
    : m_workspaceRoot(std::move(workspaceRoot))
    , m_readSource(std::move(readSource))
{}

std::optional<QString> SourceLocator::of(const ScreenFactNode& node)
{
    if (!node.sourcePath)
        return std::nullopt;
    // The path is known to be present here, so relativeToWorkspace returns a value. The shortened
    // form is for display only; the file is read by its full path below.
    const QString relative =
        relativeToWorkspace(node.sourcePath, m_workspaceRoot).value_or(QString());
    if (!node.sourceOffset)
        return relative;
    const std::optional<std::vector<qsizetype>>& starts = lineStartsOf(*node.sourcePath);
    if (!starts)
        return relative;
    const auto after = std::upper_bound(starts->begin(), starts->end(), *node.sourceOffset);
    // A negative offset from malformed facts is held on the first line.
    const qsizetype line = std::max<qsizetype>(1, after - starts->begin());
    return relative + u":"_qs + QString::number(line);
}

// The result refers to an entry in the cache, so use it before the next call: a later insertion
// may invalidate it.
const std::optional<std::vector<qsizetype>>& SourceLocator::lineStartsOf(const QString& path)
{
    const auto cached = m_lineStarts.constFind(path);
    if (cached != m_lineStarts.constEnd())
        return *cached;
    std::optional<std::vector<qsizetype>> starts;
    // An empty reader counts as a failed read, because calling an empty std::function would throw.
    // The empty result is cached like any other, which is what prevents a second attempt.
    if (const std::optional<QString> text = m_readSource ? m_readSource(path) : std::nullopt) {
        starts = std::vector<qsizetype>{0};
        for (qsizetype i = 0; i < text->size(); ++i) {
            if (text->at(i) == u'\n')
                starts->push_back(i + 1);
        }
    }
    return *m_lineStarts.insert(path, std::move(starts));
}

QString checkMotion(const MotionModel& model, const SourceReader& readSource,
                    const std::optional<QString>& workspaceRoot)
{
    SourceLocator locator(workspaceRoot, readSource);
    const std::size_t sampleCount = model.samples().size();
    // Answered before the span is formatted, since without samples both of its ends would be 0.
    if (sampleCount == 0)
        return u"Кадров не снято — превью не отдало ни одного."_qs;
    const QString span = formatSpan(model.from(), model.to());
    const std::vector<MotionFinding> findings = runMotionChecks(model);
    const std::vector<MomentGroup> groups = screenProblemsAcrossFrames(model);
    if (findings.empty() && groups.empty())
        return u"Проблем не найдено: "_qs + span + u", "_qs +
               russianCount(qint64(sampleCount), u"кадр"_qs, u"кадра"_qs, u"кадров"_qs) + u"."_qs;

    QStringList lines{u"## Motion check — "_qs + span + u", "_qs + QString::number(sampleCount) +
                      u" frames"_qs};
    // The motion findings follow the title without a heading of their own. The empty string
    // becomes a blank line when the lines are joined.
    if (!findings.empty()) {
        lines << QString();
        const qsizetype count = qsizetype(findings.size());
        for (qsizetype i = 0; i < std::min(count, kMostSectionLines); ++i)
            lines << motionFindingLine(findings[std::size_t(i)], locator);
        appendOverflowLine(lines, count);
    }
    if (!groups.empty()) {
        lines << QString() << u"### In the frame, at these moments"_qs;
        const qsizetype count = qsizetype(groups.size());
        for (qsizetype i = 0; i < std::min(count, kMostSectionLines); ++i)
            lines << momentGroupLine(groups[std::size_t(i)], sampleCount, locator);
        appendOverflowLine(lines, count);
    }
    QString text = lines.join(u'\n');
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

} // namespace quorl
