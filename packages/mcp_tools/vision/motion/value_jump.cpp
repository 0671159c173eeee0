#include "mcp_tools/vision/motion/motion_checks.h"

#include <algorithm>
#include <cmath>

namespace quorl::motion_checks {

namespace {

// Four steps at least make a typical step worth comparing against.
constexpr std::size_t kFewestJudgedNodes = 5;
// An element that barely moves has no typical step to jump from.
constexpr double kSmallestTypicalStep = 1;
// A jump must be large on screen and large against the element's other steps.
constexpr double kSmallestJump = 24;
constexpr double kJumpFactor = 6;

// How far the element travelled and changed size between two frames, in pixels.
double stepDistance(const ScreenFactNode& a, const ScreenFactNode& b)
{
    const double widthA = double(a.width.value_or(0));
    const double heightA = double(a.height.value_or(0));
    const double widthB = double(b.width.value_or(0));
    const double heightB = double(b.height.value_or(0));
    const double dx = (double(b.x) + widthB / 2) - (double(a.x) + widthA / 2);
    const double dy = (double(b.y) + heightB / 2) - (double(a.y) + heightA / 2);
    const double dw = widthB - widthA;
    const double dh = heightB - heightA;
    return std::sqrt(dx * dx + dy * dy) + std::sqrt(dw * dw + dh * dh);
}

// Only an element seen in every frame has a whole set of steps to judge.
bool isSeenThroughout(const MotionModel& model, const MotionTrace& trace)
{
    if (trace.nodes.size() != model.samples().size() || trace.nodes.size() < kFewestJudgedNodes)
        return false;
    for (std::size_t i = 0; i < trace.nodes.size(); ++i) {
        if (!trace.nodes[i] || !model.visibleAt(i, *trace.nodes[i]))
            return false;
    }
    return true;
}

QString wholePixels(double distance)
{
    return QString::number(std::llround(distance));
}

std::optional<MotionFinding> jumpOf(const MotionModel& model, const MotionTrace& trace)
{
    if (!isSeenThroughout(model, trace))
        return std::nullopt;
    std::vector<double> steps;
    for (std::size_t i = 0; i + 1 < trace.nodes.size(); ++i)
        steps.push_back(stepDistance(*trace.nodes[i], *trace.nodes[i + 1]));
    std::vector<double> sorted = steps;
    std::sort(sorted.begin(), sorted.end());
    // The upper median when the count is even.
    const double typical = sorted[sorted.size() / 2];
    if (typical < kSmallestTypicalStep)
        return std::nullopt;
    const std::size_t jump =
        std::size_t(std::max_element(steps.begin(), steps.end()) - steps.begin());
    const double largest = steps[jump];
    if (largest < kSmallestJump || largest < kJumpFactor * typical)
        return std::nullopt;
    const ScreenFactNode& before = *trace.nodes[jump];
    const QString moments =
        formatSpan(model.samples()[jump].seconds, model.samples()[jump + 1].seconds);
    return MotionFinding{u"value_jump"_qs, DiagnosticSeverity::warning,
                         before.name + u" moves "_qs + wholePixels(largest) + u"px between "_qs +
                             moments + u" while its other steps are about "_qs +
                             wholePixels(typical) +
                             u"px — a key is missing or lands at the wrong moment"_qs,
                         moments, before};
}

} // namespace

std::vector<MotionFinding> valueJump(const MotionModel& model)
{
    std::vector<MotionFinding> findings;
    for (const MotionTrace& trace : model.traces()) {
        if (std::optional<MotionFinding> finding = jumpOf(model, trace))
            findings.push_back(std::move(*finding));
    }
    sortByNodeId(findings);
    return findings;
}

} // namespace quorl::motion_checks
