/*
 * Breaks children into runs by their main-axis size, sizes the box from those runs, then places
 * runs and children by sharing out whatever space is left. Real layout and dry layout go through
 * the same run breaking and sizing and differ only in how a child's size is obtained, so both
 * agree as long as each child's dry size matches its real one. Layout also records whether the
 * content outgrew the box, and painting relies on that record to decide about clipping.
 * Right-to-left and upward directions are handled by walking positions backwards from the far
 * edge, not by reordering children.
 */
#include "toolkit/rendering/wrap_box.h"

#include "toolkit/rendering/painting_context.h"

#include <algorithm>
#include <cmath>

namespace tk {

namespace {

// Children that fit but for rounding still fit.
constexpr double kFitTolerance = 1e-10;

// NaN fails the comparison with 0, and infinity fails the finite test, so both come out as 0 just
// like negative values. An infinite gap would otherwise make run extents infinite.
double nonNegative(double v)
{
    return v > 0 && std::isfinite(v) ? v : 0;
}

// The leading space and the space between items for `free` space over `count` items.
std::pair<double, double> distribute(WrapAlignment alignment, double free, std::size_t count)
{
    // With 60 free over 3 items, center leads with 30, spaceBetween puts 30 between items,
    // spaceAround leads with 10 and puts 20 between, and spaceEvenly uses 15 for both. A single
    // item under spaceBetween has no gap to fill and stays at the start. The checks on n avoid
    // dividing by zero, since a wrap without children passes a count of 0 for its runs.
    const double n = double(count);
    switch (alignment) {
    case WrapAlignment::start:
        return {0, 0};
    case WrapAlignment::end:
        return {free, 0};
    case WrapAlignment::center:
        return {free / 2, 0};
    case WrapAlignment::spaceBetween:
        return {0, n > 1 ? free / (n - 1) : 0};
    case WrapAlignment::spaceAround:
        return {n > 0 ? free / n / 2 : 0, n > 0 ? free / n : 0};
    case WrapAlignment::spaceEvenly:
        return {n > 0 ? free / (n + 1) : 0, n > 0 ? free / (n + 1) : 0};
    }
    return {0, 0};
}

} // namespace

void RenderWrap::setConfig(const Config& config)
{
    // An equal configuration costs no layout. A NaN spacing never equals itself, so setting such a
    // configuration lays out again each time.
    if (config == m_config)
        return;
    m_config = config;
    markNeedsLayout();
}

double RenderWrap::spacing() const
{
    return nonNegative(m_config.spacing);
}

double RenderWrap::runSpacing() const
{
    return nonNegative(m_config.runSpacing);
}

// Greedy breaking in child order: with a limit of 100 and spacing 10, children of 40, 40 and 30
// give a first run of 90, and the third child starts a new run because 90 + 10 + 30 exceeds 100.
// An unbounded main axis never breaks. The layouter is called exactly once per child, and the
// returned runs hold plain pointers to the children.
std::vector<RenderWrap::Run> RenderWrap::breakRuns(const BoxConstraints& constraints,
                                                   const ChildLayouter& layoutChild,
                                                   std::vector<Size>* childSizes)
{
    const bool horizontal = m_config.direction == Axis::horizontal;
    const double mainLimit = horizontal ? constraints.maxWidth : constraints.maxHeight;
    const BoxConstraints childConstraints =
        horizontal ? BoxConstraints{0, constraints.maxWidth, 0, kInfinity}
                   : BoxConstraints{0, kInfinity, 0, constraints.maxHeight};
    std::vector<Run> runs;
    Run current;
    for (RenderBox* child : children()) {
        const Size s = layoutChild(*child, childConstraints);
        if (childSizes)
            childSizes->push_back(s);
        const double main = horizontal ? s.width : s.height;
        const double cross = horizontal ? s.height : s.width;
        // The first child of a run is accepted without a fit test, so no empty run is ever stored.
        // The gap before the new child counts towards the fit.
        if (!current.children.empty() &&
            current.mainExtent + spacing() + main > mainLimit + kFitTolerance) {
            runs.push_back(std::move(current));
            current = Run{};
        }
        if (!current.children.empty())
            current.mainExtent += spacing();
        current.mainExtent += main;
        current.crossExtent = std::max(current.crossExtent, cross);
        current.children.push_back(child);
    }
    if (!current.children.empty())
        runs.push_back(std::move(current));
    return runs;
}

// The longest run gives the main extent; the run thicknesses plus the gaps between them give the
// cross extent. Constraining may enlarge the result, which leaves free space to distribute, or
// shrink it, which makes the content overflow.
Size RenderWrap::sizeOfRuns(const std::vector<Run>& runs, const BoxConstraints& constraints) const
{
    double main = 0;
    double cross = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        main = std::max(main, runs[i].mainExtent);
        cross += runs[i].crossExtent + (i > 0 ? runSpacing() : 0);
    }
    return constraints.constrain(m_config.direction == Axis::horizontal ? Size{main, cross}
                                                                        : Size{cross, main});
}

void RenderWrap::performLayout()
{
    std::vector<Size> childSizes;
    const std::vector<Run> runs = breakRuns(
        constraints(),
        [](RenderBox& child, const BoxConstraints& c) {
            child.layout(c, ParentUsesSize::Yes);
            return child.size();
        },
        &childSizes);
    setSize(sizeOfRuns(runs, constraints()));

    const bool horizontal = m_config.direction == Axis::horizontal;
    const double containerMain = horizontal ? size().width : size().height;
    const double containerCross = horizontal ? size().height : size().width;
    double runsCross = 0;
    for (std::size_t i = 0; i < runs.size(); ++i)
        runsCross += runs[i].crossExtent + (i > 0 ? runSpacing() : 0);
    // Assigned afresh on each layout, so an earlier overflow does not linger; the loop over runs
    // below can only turn it on.
    m_hasOverflow = runsCross > containerCross + kFitTolerance;

    const bool flipMain = horizontal ? m_config.textDirection == TextDirection::rtl
                                     : m_config.verticalDirection == VerticalDirection::up;
    const bool flipCross = horizontal ? m_config.verticalDirection == VerticalDirection::up
                                      : m_config.textDirection == TextDirection::rtl;
    auto [runLeading, runBetween] =
        distribute(m_config.runAlignment, std::max(0.0, containerCross - runsCross), runs.size());
    // The distributed space comes on top of the configured gap: runsCross already contains the run
    // spacing, so the free space passed above excludes it.
    runBetween += runSpacing();
    // When flipped, this is the far edge of the next run, and the run's thickness is subtracted
    // before its children are placed. Unflipped, it is the run's near edge.
    double crossPosition = flipCross ? containerCross - runLeading : runLeading;
    for (const Run& run : runs) {
        const double freeMain = containerMain - run.mainExtent;
        // Free space is clamped to 0 for the distribution, so an overlong run is not given
        // negative gaps; it keeps its spacing and reaches past the edge.
        if (freeMain < -kFitTolerance)
            m_hasOverflow = true;
        auto [leading, between] =
            distribute(m_config.alignment, std::max(0.0, freeMain), run.children.size());
        between += spacing();
        // Flipped, with a container of 100, spacing 10, start alignment and children of 30 and 20:
        // the position starts at 100, the first child lands at 70, the gap moves the position to
        // 60 and the second child lands at 40.
        double mainPosition = flipMain ? containerMain - leading : leading;
        if (flipCross)
            crossPosition -= run.crossExtent;
        for (RenderBox* child : run.children) {
            const Size s = child->size();
            const double main = horizontal ? s.width : s.height;
            const double cross = horizontal ? s.height : s.width;
            const double freeCross = run.crossExtent - cross;
            double crossOffset = 0;
            // Start and end follow the cross direction: in a flipped run of thickness 50, a child
            // of 20 aligned to start is offset by 30, so that it touches the far edge where the
            // runs begin.
            switch (m_config.crossAxisAlignment) {
            case WrapCrossAlignment::start:
                crossOffset = flipCross ? freeCross : 0;
                break;
            case WrapCrossAlignment::end:
                crossOffset = flipCross ? 0 : freeCross;
                break;
            case WrapCrossAlignment::center:
                crossOffset = freeCross / 2;
                break;
            }
            if (flipMain)
                mainPosition -= main;
            const double c = crossPosition + crossOffset;
            setChildOffset(*child, horizontal ? Offset{mainPosition, c} : Offset{c, mainPosition});
            mainPosition = flipMain ? mainPosition - between : mainPosition + main + between;
        }
        crossPosition =
            flipCross ? crossPosition - runBetween : crossPosition + run.crossExtent + runBetween;
    }
}

Size RenderWrap::computeDryLayout(const BoxConstraints& constraints)
{
    const std::vector<Run> runs = breakRuns(
        constraints, [](RenderBox& child, const BoxConstraints& c) { return child.dryLayout(c); },
        nullptr);
    return sizeOfRuns(runs, constraints);
}

// Along the main axis a wrap is at least as long as its longest child and at most all children
// in one run; across it, the runs for the given main extent.

double RenderWrap::computeMinIntrinsicWidth(double height)
{
    // Width is the cross axis of a vertical wrap, so it depends on how many runs the given height
    // forces; a dry layout with that height as the main limit finds out.
    if (m_config.direction == Axis::vertical)
        return computeDryLayout(BoxConstraints{0, kInfinity, 0, height}).width;
    double widest = 0;
    for (RenderBox* child : children())
        widest = std::max(widest, child->minIntrinsicWidth(kInfinity));
    return widest;
}

double RenderWrap::computeMaxIntrinsicWidth(double height)
{
    if (m_config.direction == Axis::vertical)
        return computeDryLayout(BoxConstraints{0, kInfinity, 0, height}).width;
    double total = 0;
    for (RenderBox* child : children())
        total += child->maxIntrinsicWidth(kInfinity);
    // One gap fewer than there are children. The count is raised to at least 1 first because the
    // subtraction is unsigned and would wrap round for an empty wrap.
    return total + spacing() * double(std::max<std::size_t>(1, children().size()) - 1);
}

double RenderWrap::computeMinIntrinsicHeight(double width)
{
    if (m_config.direction == Axis::horizontal)
        return computeDryLayout(BoxConstraints{0, width, 0, kInfinity}).height;
    double tallest = 0;
    for (RenderBox* child : children())
        tallest = std::max(tallest, child->minIntrinsicHeight(kInfinity));
    return tallest;
}

double RenderWrap::computeMaxIntrinsicHeight(double width)
{
    if (m_config.direction == Axis::horizontal)
        return computeDryLayout(BoxConstraints{0, width, 0, kInfinity}).height;
    double total = 0;
    for (RenderBox* child : children())
        total += child->maxIntrinsicHeight(kInfinity);
    return total + spacing() * double(std::max<std::size_t>(1, children().size()) - 1);
}

void RenderWrap::paint(PaintingContext& context, Offset offset)
{
    // Uses the overflow found by the last layout. The clip rectangle is relative to the offset,
    // and the callback paints the children through the base class, as calling this method again
    // would push the clip endlessly.
    if (m_hasOverflow && m_config.clipBehavior != Clip::none) {
        context.pushClipRect(
            offset, Rect::fromOffsetAndSize({}, size()), m_config.clipBehavior,
            [this](PaintingContext& c, Offset o) { ContainerRenderBox::paint(c, o); });
        return;
    }
    ContainerRenderBox::paint(context, offset);
}

} // namespace tk
