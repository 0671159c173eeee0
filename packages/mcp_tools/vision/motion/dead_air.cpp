#include "mcp_tools/vision/motion/motion_checks.h"

#include <QStringList>

#include <cmath>

namespace quorl::motion_checks {

namespace {

// Fewer equal frames in a row are not a stretch.
constexpr std::size_t kFewestHoldFrames = 3;
// A hold this long (estimated, in seconds) inside a moving film is worth naming. The thousandth
// keeps a hold of exactly three seconds, sampled with rounding error, out.
constexpr double kLongestQuietHold = 3.001;
// A single hold covering this share of the span or more is reported on its own.
constexpr double kDominantHoldShare = 0.5;

// A run of consecutive samples with equal fingerprints: first and last index.
struct Hold {
    std::size_t first = 0;
    std::size_t last = 0;
};

QString joinedIntegers(const std::optional<std::vector<std::int64_t>>& values)
{
    QStringList parts;
    if (values) {
        for (const std::int64_t value : *values)
            parts << QString::number(value);
    }
    return parts.join(u',');
}

QString optionalInteger(const std::optional<std::int64_t>& value)
{
    return value ? QString::number(*value) : QString();
}

// What is seen of one element in one frame, as one line.
QString appearanceLine(const MotionTrace& trace, const ScreenFactNode& node)
{
    return trace.key + u"|"_qs + QString::number(node.x) + u","_qs + QString::number(node.y) +
           u","_qs + optionalInteger(node.width) + u","_qs + optionalInteger(node.height) +
           u"|"_qs + joinedIntegers(node.painted) + u"|"_qs + optionalInteger(node.frame) +
           u"|"_qs + QString::number(node.opacity.value_or(100)) + u"|"_qs +
           node.textColor.value_or(QString()) + u"|"_qs + node.background.value_or(QString()) +
           u"|"_qs + node.text.value_or(QString());
}

// Everything visible in the sample, independent of wire order.
QString fingerprintOf(const MotionModel& model, std::size_t sample)
{
    QStringList lines;
    for (const MotionTrace& trace : model.traces()) {
        const std::optional<ScreenFactNode>& node = trace.nodes[sample];
        if (node && model.visibleAt(sample, *node))
            lines << appearanceLine(trace, *node);
    }
    lines.sort();
    return lines.join(u'\n');
}

std::vector<Hold> findHolds(const MotionModel& model)
{
    const std::size_t count = model.samples().size();
    std::vector<QString> fingerprints;
    fingerprints.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        fingerprints.push_back(fingerprintOf(model, i));
    std::vector<Hold> holds;
    std::size_t start = 0;
    for (std::size_t i = 1; i <= count; ++i) {
        if (i < count && fingerprints[i] == fingerprints[start])
            continue;
        if (i - start >= kFewestHoldFrames)
            holds.push_back({start, i - 1});
        start = i;
    }
    return holds;
}

double secondsAt(const MotionModel& model, std::size_t sample)
{
    return model.samples()[sample].seconds;
}

double seenLength(const MotionModel& model, const Hold& hold)
{
    return secondsAt(model, hold.last) - secondsAt(model, hold.first);
}

// The hold's real length: it began somewhere between the sample before it and its first one,
// and ended between its last one and the sample after it; the midpoints are the estimate.
double estimatedLength(const MotionModel& model, const Hold& hold)
{
    const std::size_t count = model.samples().size();
    const double start =
        hold.first == 0 ? secondsAt(model, hold.first)
                        : (secondsAt(model, hold.first - 1) + secondsAt(model, hold.first)) / 2;
    const double end = hold.last + 1 >= count
                           ? secondsAt(model, hold.last)
                           : (secondsAt(model, hold.last) + secondsAt(model, hold.last + 1)) / 2;
    return end - start;
}

QString seenSpan(const MotionModel& model, const Hold& hold)
{
    return formatSpan(secondsAt(model, hold.first), secondsAt(model, hold.last));
}

// A percentage rounded to a whole number.
QString percentText(double percent)
{
    return QString::number(std::llround(percent));
}

} // namespace

std::vector<MotionFinding> deadAir(const MotionModel& model)
{
    std::vector<MotionFinding> findings;
    const std::size_t count = model.samples().size();
    const double span = model.to() - model.from();
    if (count < kFewestHoldFrames || !(span > 0))
        return findings;
    const std::vector<Hold> holds = findHolds(model);
    if (holds.empty())
        return findings;

    const Hold* longest = &holds.front();
    for (const Hold& hold : holds) {
        if (seenLength(model, hold) > seenLength(model, *longest))
            longest = &hold;
    }
    const double share = seenLength(model, *longest) / span;
    if (share >= kDominantHoldShare) {
        const QString first = formatSeconds(secondsAt(model, longest->first));
        const QString last = formatSeconds(secondsAt(model, longest->last));
        findings.push_back({u"dead_air"_qs, DiagnosticSeverity::info,
                            u"Nothing on screen changes between "_qs + first + u"s and "_qs + last +
                                u"s — "_qs + percentText(share * 100) + u"% of the span checked"_qs,
                            seenSpan(model, *longest), std::nullopt});
        return findings;
    }

    QStringList spans;
    QStringList described;
    double heldSeconds = 0;
    for (const Hold& hold : holds) {
        const double estimate = estimatedLength(model, hold);
        if (!(estimate > kLongestQuietHold))
            continue;
        heldSeconds += estimate;
        spans << seenSpan(model, hold);
        described << u"about "_qs + formatSeconds(estimate) + u"s (seen "_qs +
                         seenSpan(model, hold) + u")"_qs;
    }
    if (spans.isEmpty())
        return findings;
    const double step = span / double(count - 1);
    findings.push_back(
        {u"dead_air"_qs, DiagnosticSeverity::info,
         QString::number(spans.size()) + u" hold(s) past 3s with nothing on screen changing: "_qs +
             described.join(u", "_qs) + u" — "_qs + percentText(heldSeconds * 100 / span) +
             u"% of the span; sampled every "_qs + formatSeconds(step) +
             u"s, so a hold is known to about that much"_qs,
         spans.join(u", "_qs), std::nullopt});
    return findings;
}

} // namespace quorl::motion_checks
