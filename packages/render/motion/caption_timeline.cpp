/*
 * Works out which captions show at a film time and how they move. captionWindows sorts the cues
 * and gives them show and hide times; captionFrames then takes these windows, asks captionJoin how
 * neighbours hand over, and builds a frame for those visible at t. Within a frame the entrance
 * sets offset, opacity and scale first, and the exit then modifies them. Both sides of a moving or
 * fading hand-over are timed by the later caption's show time and motion, which keeps them in
 * step. Nothing is kept between calls.
 */
#include "render/motion/caption_timeline.h"

#include "base/value_map.h"
#include "base/value_text.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorl {

namespace {

// ---- Curves (p between 0 and 1)

// How far a transition of length d is after x; one of length 0 or less is complete at once.
double captionProgress(double x, double d)
{
    // A length of 0 must not reach the division; x = 0.1 with d = 0.4 gives 0.25.
    if (d > 0)
        return std::clamp(x / d, 0.0, 1.0);
    return x >= 0 ? 1.0 : 0.0;
}

double captionEaseOut(double p)
{
    // Quick at first, then slowing: p = 0.5 already gives 1 - 0.125 = 0.875.
    return 1 - std::pow(1 - p, 3);
}

double captionEaseInOut(double p)
{
    return p < 0.5 ? 4 * p * p * p : 1 - std::pow(2 - 2 * p, 3) / 2;
}

// Two ends of a hand-over count as having room within this much.
constexpr double kCaptionRoomTolerance = 1e-9;

std::optional<double> finiteCaptionTime(const Value& value)
{
    // An infinite or NaN time reads as absent: in fromRecord that rejects a cue for "start" or
    // "end" but merely drops an explicit "show" or "hide".
    if (!value.isNumber() || !std::isfinite(value.toNumber()))
        return std::nullopt;
    return value.toNumber();
}

// ---- Windows

// When each cue, in sorted order, comes up.
std::vector<double> captionShowTimes(const std::vector<CaptionCue>& sorted,
                                     const CaptionTiming& timing, const std::vector<double>& cuts)
{
    std::vector<double> shows;
    shows.reserve(sorted.size());
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        const CaptionCue& cue = sorted[i];
        if (cue.show) {
            shows.push_back(*cue.show);
            continue;
        }
        // The gap counts from the end of the earlier words: start 10, lead-in 0.2, previous end
        // 9.9 and gap 0.1 give the later of 9.8 and 10.0.
        double s = cue.start - timing.leadIn;
        if (i > 0)
            s = std::max(s, sorted[i - 1].end + timing.minGap);
        s = std::max(s, 0.0);
        // Never before a scene cut between the lead-in point and the start: up at the last one.
        for (const double cut : cuts)
            if (s < cut && cut <= cue.start)
                s = cut;
        shows.push_back(s);
    }
    return shows;
}

double captionHideTime(const std::vector<CaptionCue>& sorted, const std::vector<double>& shows,
                       std::size_t i, const CaptionTiming& timing, const std::vector<double>& cuts)
{
    const CaptionCue& cue = sorted[i];
    if (cue.hide)
        return *cue.hide;
    const bool hasNext = i + 1 < sorted.size();
    // The next show time already includes its own explicit time or cut, which is why
    // captionWindows computes the whole list of show times first.
    const double next = hasNext ? shows[i + 1] : 0;
    const double limit = hasNext ? next - timing.minGap : std::numeric_limits<double>::infinity();
    // A short pause is bridged: the caption stays until just before the next one comes up.
    double h = !hasNext || next - cue.end >= timing.mergeGap
                   ? std::min(cue.end + timing.leadOut, limit)
                   : limit;
    // Stretches a short window as far as the next caption allows: shown at 9.8 with hide 10.5 it
    // lasts 0.7, so a minimum of 0.8 moves hide to 10.6.
    if (h - shows[i] < timing.minDuration)
        h = std::min(shows[i] + timing.minDuration, limit);
    // Takes the first cut at or after the end of the words, which relies on ascending cuts. It
    // comes after the minimum duration, so a cut may leave a window shorter than that.
    for (const double cut : cuts)
        if (cue.end <= cut && cut < h) {
            h = cut;
            break;
        }
    // A window never closes before its words are spoken, even when the next one overlaps it.
    return std::max(h, cue.end);
}

// ---- Frames

void applyCaptionEntrance(CaptionFrame& frame, std::optional<CaptionJoinKind> kindIn,
                          const CaptionWindow& window, const CaptionWindow* previous,
                          const CaptionMotion& motion, const CaptionHeightOf& heightOf, double t,
                          double lineGap)
{
    const double e = t - window.show;
    const CaptionJoinKind kind = kindIn.value_or(CaptionJoinKind::separate);
    switch (kind) {
    case CaptionJoinKind::rollup: {
        // A block standing on its bottom edge has to make room for its own height, one hanging
        // from its top for the previous one's. Height 40 and gap 10 start it 50 below its place,
        // 25 halfway through the join. previous is set whenever kindIn holds a join.
        const double height =
            heightOf(motion.anchorBottom ? window.cue.index : previous->cue.index);
        frame.dy =
            (height + lineGap) * (1 - captionEaseInOut(captionProgress(e, motion.joinDuration)));
        frame.opacity = captionEaseOut(captionProgress(e, 0.3 * motion.joinDuration));
        return;
    }
    case CaptionJoinKind::push: {
        const double k = captionEaseInOut(captionProgress(e, motion.joinDuration));
        frame.dy = motion.push * (1 - k);
        frame.opacity = k;
        return;
    }
    case CaptionJoinKind::fade:
        frame.opacity = captionEaseInOut(captionProgress(e, motion.joinDuration));
        return;
    case CaptionJoinKind::cut:
        return;
    case CaptionJoinKind::separate:
        break;
    }
    // The caption's own entrance plays within the lead-in, never longer than its duration.
    const double d =
        motion.enter == u"none"
            ? 0
            : std::min(motion.enterDuration, std::max(window.cue.start - window.show, 0.0));
    // Shown 0.1 before its start, a caption gets d = 0.1 even if 0.2 is asked for. When it comes
    // up at or after its start, d is 0 and k is 1 at once.
    const double k = captionEaseOut(captionProgress(e, d));
    if (motion.enter == u"rise") {
        frame.dy = motion.rise * (1 - k);
        frame.opacity = k;
    } else if (motion.enter == u"fade") {
        frame.opacity = k;
    } else if (motion.enter == u"pop") {
        frame.scale = 0.85 + 0.15 * k;
        frame.opacity = k;
    }
}

// Must run after applyCaptionEntrance: it subtracts from dy and multiplies opacity, so a caption
// that is still arriving when it has to leave keeps both movements.
void applyCaptionExit(CaptionFrame& frame, std::optional<CaptionJoinKind> kindOut,
                      const CaptionWindow& window, const CaptionWindow* next,
                      const CaptionMotion& motion, const CaptionMotion* nextMotion,
                      const CaptionHeightOf& heightOf, double t, double lineGap)
{
    const CaptionJoinKind kind = kindOut.value_or(CaptionJoinKind::separate);
    if (kind == CaptionJoinKind::rollup || kind == CaptionJoinKind::push ||
        kind == CaptionJoinKind::fade) {
        // Timed by the later caption's join on both sides, once it has come up.
        if (t < next->show)
            return;
        const double o = t - next->show;
        const double d = nextMotion->joinDuration;
        if (kind == CaptionJoinKind::rollup) {
            // The same choice of height as in the entrance; a different one would open or close
            // the space between the lines.
            const double height =
                heightOf(nextMotion->anchorBottom ? next->cue.index : window.cue.index);
            frame.dy -= (height + lineGap) * captionEaseInOut(captionProgress(o, d));
            // Gone at 0.7 of the join, 0.28 s of 0.4, before the movement ends.
            frame.opacity *= 1 - captionEaseInOut(captionProgress(o, 0.7 * d));
        } else if (kind == CaptionJoinKind::push) {
            const double k = captionEaseInOut(captionProgress(o, d));
            frame.dy -= nextMotion->push * k;
            frame.opacity *= 1 - k;
        } else {
            frame.opacity *= 1 - captionEaseInOut(captionProgress(o, d));
        }
        return;
    }
    if (kind == CaptionJoinKind::cut)
        return;
    // The caption's own exit, in the last part of its lead-out.
    const double d = motion.exit == u"none" ? 0
                                            : std::min(motion.exitDuration,
                                                       std::max(window.hide - window.cue.end, 0.0));
    // With hide 12 and d 0.2 the exit starts after 11.8; before that the frame is left as it is.
    if (!(d > 0) || !(t > window.hide - d))
        return;
    const double k = captionEaseOut(captionProgress(t - (window.hide - d), d));
    if (motion.exit == u"lift") {
        frame.dy -= motion.lift * k;
        frame.opacity *= 1 - k;
    } else if (motion.exit == u"fade") {
        frame.opacity *= 1 - k;
    }
}

} // namespace

std::optional<CaptionCue> CaptionCue::fromRecord(const Value& record, int index)
{
    if (!record.isMap())
        return std::nullopt;
    const ValueMap& fields = *record.toMap();
    const std::optional<double> start = finiteCaptionTime(fields.value(Value(u"start"_qs)));
    const std::optional<double> end = finiteCaptionTime(fields.value(Value(u"end"_qs)));
    // The key has to exist, but its value need not be text, since valueToText makes text of it.
    const Value* text = fields.find(Value(u"text"_qs));
    if (!start || !end || !text)
        return std::nullopt;
    CaptionCue cue{.index = index, .start = *start, .end = *end, .text = valueToText(*text)};
    if (const Value* speaker = fields.find(Value(u"speaker"_qs)))
        cue.speaker = valueToText(*speaker);
    cue.words = fields.value(Value(u"words"_qs));
    cue.show = finiteCaptionTime(fields.value(Value(u"show"_qs)));
    cue.hide = finiteCaptionTime(fields.value(Value(u"hide"_qs)));
    return cue;
}

QString captionJoinKindText(CaptionJoinKind kind)
{
    switch (kind) {
    case CaptionJoinKind::rollup:
        return u"CaptionJoinKind.rollup"_qs;
    case CaptionJoinKind::push:
        return u"CaptionJoinKind.push"_qs;
    case CaptionJoinKind::fade:
        return u"CaptionJoinKind.fade"_qs;
    case CaptionJoinKind::cut:
        return u"CaptionJoinKind.cut"_qs;
    case CaptionJoinKind::separate:
        break;
    }
    return u"CaptionJoinKind.separate"_qs;
}

std::vector<CaptionWindow> captionWindows(const std::vector<CaptionCue>& cues,
                                          const CaptionTiming& timing)
{
    std::vector<CaptionCue> sorted = cues;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const CaptionCue& a, const CaptionCue& b) { return a.start < b.start; });
    // NaN has no place in an ordering, so non-finite cuts are left out before the sort.
    std::vector<double> cuts;
    for (const double cut : timing.cuts)
        if (std::isfinite(cut))
            cuts.push_back(cut);
    std::sort(cuts.begin(), cuts.end());

    const std::vector<double> shows = captionShowTimes(sorted, timing, cuts);
    std::vector<CaptionWindow> windows;
    windows.reserve(sorted.size());
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        // Later rounds read only their own cue and the show times, so sorted[i] can be moved out
        // once its hide time is known.
        const double hide = captionHideTime(sorted, shows, i, timing, cuts);
        windows.push_back({std::move(sorted[i]), shows[i], hide});
    }
    return windows;
}

CaptionJoinKind captionJoin(const CaptionWindow& earlier, const CaptionWindow& later,
                            const CaptionMotion& earlierMotion, const CaptionMotion& laterMotion)
{
    const QString& join = laterMotion.join;
    if (join == u"rollup")
        return CaptionJoinKind::rollup;
    if (join == u"push")
        return CaptionJoinKind::push;
    if (join == u"fade")
        return CaptionJoinKind::fade;
    if (join == u"cut")
        return CaptionJoinKind::cut;
    // An exit and an entrance of 0.2 each need that much time between the words and the edge of
    // their window. The tolerance absorbs rounding: 10.2 - 10 comes out slightly below 0.2.
    const double exitNeed = earlierMotion.exit == u"none" ? 0 : earlierMotion.exitDuration;
    const double enterNeed = laterMotion.enter == u"none" ? 0 : laterMotion.enterDuration;
    // Room after the earlier words for their exit and before the later words for their entrance.
    if (earlier.hide - earlier.cue.end >= exitNeed - kCaptionRoomTolerance &&
        later.cue.start - later.show >= enterNeed - kCaptionRoomTolerance)
        return CaptionJoinKind::separate;
    // Too little room: captions at one place roll, those at different places cross-fade.
    if (earlierMotion.placement == laterMotion.placement)
        return CaptionJoinKind::rollup;
    return CaptionJoinKind::fade;
}

std::vector<CaptionFrame> captionFrames(const std::vector<CaptionWindow>& windows,
                                        const CaptionHeightOf& heightOf,
                                        const CaptionMotionOf& motionOf, double t, double lineGap)
{
    std::vector<CaptionFrame> frames;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const CaptionWindow& window = windows[i];
        const CaptionWindow* previous = i > 0 ? &windows[i - 1] : nullptr;
        const CaptionWindow* next = i + 1 < windows.size() ? &windows[i + 1] : nullptr;
        const CaptionMotion& motion = motionOf(window.cue.index);
        const CaptionMotion* nextMotion = next ? &motionOf(next->cue.index) : nullptr;
        // The same pair gives the same answer here as kindOut in the round before, so the two
        // captions agree on their hand-over.
        std::optional<CaptionJoinKind> kindIn;
        if (previous)
            kindIn = captionJoin(*previous, window, motionOf(previous->cue.index), motion);
        std::optional<CaptionJoinKind> kindOut;
        if (next)
            kindOut = captionJoin(window, *next, motion, *nextMotion);

        // A caption handing over stays until the hand-over is done.
        const bool handsOver = kindOut == CaptionJoinKind::rollup ||
                               kindOut == CaptionJoinKind::push || kindOut == CaptionJoinKind::fade;
        // This can lie past the window's own hide time: next shown at 12 with a join of 0.4 keeps
        // this one until 12.4.
        const double visibleUntil = handsOver ? next->show + nextMotion->joinDuration : window.hide;
        if (t < window.show || t > visibleUntil)
            continue;

        CaptionFrame frame{.cueIndex = window.cue.index};
        applyCaptionEntrance(frame, kindIn, window, previous, motion, heightOf, t, lineGap);
        applyCaptionExit(frame, kindOut, window, next, motion, nextMotion, heightOf, t, lineGap);
        frames.push_back(frame);
    }
    return frames;
}

} // namespace quorl
