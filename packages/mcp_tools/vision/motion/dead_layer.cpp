#include "mcp_tools/vision/motion/motion_checks.h"

#include <QSet>

namespace quorl::motion_checks {

namespace {

// A trace that may be dead, with what the frames in its live window said of it.
struct WindowTally {
    const MotionTrace* trace = nullptr;
    int framesInWindow = 0;
    bool hasSomethingToShow = false;
    bool wasSeen = false;

    // Seen once is alive; a single frame in the window is too little to call it dead.
    [[nodiscard]] bool isDead() const
    {
        return hasSomethingToShow && !wasSeen && framesInWindow >= 2;
    }
};

WindowTally tallyWindow(const MotionModel& model, const MotionTrace& trace)
{
    WindowTally tally{&trace};
    for (const std::size_t sample : trace.presentAt()) {
        const ScreenFactNode& node = *trace.nodes[sample];
        // Outside its layer's live window the element is meant to be unseen.
        if (node.hasFlag(u'w'))
            continue;
        ++tally.framesInWindow;
        const ScreenModel& screen = model.samples()[sample].screen;
        if (!node.nonVisual() && (node.showsContent() || screen.introducesFill(node)))
            tally.hasSomethingToShow = true;
        if (model.visibleAt(sample, node))
            tally.wasSeen = true;
    }
    return tally;
}

// A dead element inside another dead one is that one's consequence; the ancestors are looked up
// in the frame where the trace first appears.
bool liesUnderADeadOne(const MotionModel& model, const MotionTrace& trace,
                       const QSet<std::int64_t>& deadIds)
{
    const std::vector<std::size_t> present = trace.presentAt();
    if (present.empty())
        return false;
    const ScreenModel& screen = model.samples()[present.front()].screen;
    const ScreenFactNode* at = screen.parentOf(*trace.nodes[present.front()]);
    for (int step = 0; at && step < ScreenModel::kMaxAncestorSteps; ++step) {
        if (deadIds.contains(at->id))
            return true;
        at = screen.parentOf(*at);
    }
    return false;
}

} // namespace

std::vector<MotionFinding> deadLayer(const MotionModel& model)
{
    std::vector<MotionFinding> findings;
    if (model.samples().empty())
        return findings;
    std::vector<WindowTally> dead;
    QSet<std::int64_t> deadIds;
    for (const MotionTrace& trace : model.traces()) {
        const WindowTally tally = tallyWindow(model, trace);
        if (!tally.isDead() || !trace.first())
            continue;
        dead.push_back(tally);
        deadIds.insert(trace.first()->id);
    }
    const QString frames = QString::number(model.samples().size());
    const QString span = formatSpan(model.from(), model.to());
    for (const WindowTally& tally : dead) {
        if (liesUnderADeadOne(model, *tally.trace, deadIds))
            continue;
        const ScreenFactNode& node = *tally.trace->first();
        findings.push_back({u"dead_layer"_qs, DiagnosticSeverity::warning,
                            node.name + u" is in its window in "_qs +
                                QString::number(tally.framesInWindow) + u" of "_qs + frames +
                                u" frames of "_qs + span +
                                u" and visible in none — it is built, and never shown"_qs,
                            std::nullopt, node});
    }
    sortByNodeId(findings);
    return findings;
}

} // namespace quorl::motion_checks
