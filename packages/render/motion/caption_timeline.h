#pragma once

// The caption timeline: which captions are on screen at one moment of the film, and how they
// move. Two stages, both pure functions of their inputs:
//
//   std::vector<CaptionWindow> windows = captionWindows(cues, timing);
//   std::vector<CaptionFrame> frames = captionFrames(windows, heightOf, motionOf, t, lineGap);
//
// captionWindows widens every cue into a visibility window (lead-in and lead-out, a minimum gap
// to the next caption, short pauses bridged, a minimum duration, scene cuts respected);
// captionFrames decides how neighbouring captions hand over and answers, for film time t, the
// visible captions with their opacity, vertical offset and scale. Times are film seconds; lengths
// are pixels of the canvas the captions paint on. No state, no drawing: callable from any thread.

#include "base/value.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace quorl {

// One caption as authored.
struct CaptionCue {
    // Position of the record in the authored cue list; records that were skipped still use up
    // their position, so indices need not be consecutive.
    int index = 0;
    // The span in which the words are spoken.
    double start = 0;
    double end = 0;
    QString text{};
    std::optional<QString> speaker{};
    // The raw word timings, read only by the spoken-progress colouring.
    Value words{};
    // Explicit appearance and disappearance times; they override every timing rule.
    std::optional<double> show{};
    std::optional<double> hide{};

    // The cue of one record: a map with numeric "start" and "end" and a "text"; none for
    // anything else. Start and end must be finite: an unordered time would break the sort.
    [[nodiscard]] static std::optional<CaptionCue> fromRecord(const Value& record, int index);
};

// The rules that widen cues into windows, in seconds.
struct CaptionTiming {
    // A caption comes up this long before its start...
    double leadIn = 0.2;
    // ...and stays this long after its end.
    double leadOut = 0.5;
    // Free time kept between one caption's end and the next one's appearance.
    double minGap = 2.0 / 30;
    // A shorter pause between two captions is bridged: the first stays up.
    double mergeGap = 0.5;
    // The shortest window.
    double minDuration = 0.8;
    // Scene-cut times, in any order.
    std::vector<double> cuts{};

    friend bool operator==(const CaptionTiming&, const CaptionTiming&) = default;
};

struct CaptionWindow {
    CaptionCue cue{};
    double show = 0;
    double hide = 0;
};

// Where a cue's text sits; two motions with equal placement stand at the same place on screen.
struct CaptionPlacement {
    long x = 0;
    long y = 0;
    bool anchorBottom = false;

    friend bool operator==(const CaptionPlacement&, const CaptionPlacement&) = default;
};

// The motion settings of one cue, as resolved for its speaker.
struct CaptionMotion {
    // "rise", "fade", "pop"; any other word: no entrance.
    QString enter = u"rise"_qs;
    // "lift", "fade"; any other word: no exit.
    QString exit = u"lift"_qs;
    // How this cue takes over from the previous one: "rollup", "push", "fade", "cut"; any other
    // word chooses automatically.
    QString join = u"auto"_qs;
    double enterDuration = 0.2;
    double exitDuration = 0.2;
    double joinDuration = 0.4;
    // Distance from below from which a rising caption arrives.
    double rise = 0;
    // Distance by which a lifting caption leaves upwards.
    double lift = 0;
    // Distance over which captions travel in a push hand-over.
    double push = 0;
    CaptionPlacement placement{};
    // The text's bottom edge sits at its y (it hangs above); false: its top edge does.
    bool anchorBottom = false;
};

// How two neighbouring windows hand over.
enum class CaptionJoinKind {
    rollup,   // the old line moves up by a line, the new one slides in under it
    push,     // the new line pushes the old one away
    fade,     // cross-fade in place
    cut,      // hard switch
    separate, // each caption plays its own exit and entrance
};

// "CaptionJoinKind.rollup", ...
[[nodiscard]] QString captionJoinKindText(CaptionJoinKind kind);

// One visible caption at one time.
struct CaptionFrame {
    int cueIndex = 0;
    double opacity = 1;
    // Vertical offset from the resting place, positive down.
    double dy = 0;
    // About the caption's centre.
    double scale = 1;
};

// One window per cue, ordered by start time (equal starts keep their list order).
[[nodiscard]] std::vector<CaptionWindow> captionWindows(const std::vector<CaptionCue>& cues,
                                                        const CaptionTiming& timing);

// The hand-over between two windows that follow each other in the window list.
[[nodiscard]] CaptionJoinKind captionJoin(const CaptionWindow& earlier, const CaptionWindow& later,
                                          const CaptionMotion& earlierMotion,
                                          const CaptionMotion& laterMotion);

// The height of a cue's laid-out text, by cue index.
using CaptionHeightOf = std::function<double(int cueIndex)>;
// The motion of a cue, by cue index; the reference must stay valid for the call.
using CaptionMotionOf = std::function<const CaptionMotion&(int cueIndex)>;

// The captions visible at film time t, in window order. Both callbacks may be asked several
// times about the same cue and must answer the same each time.
[[nodiscard]] std::vector<CaptionFrame> captionFrames(const std::vector<CaptionWindow>& windows,
                                                      const CaptionHeightOf& heightOf,
                                                      const CaptionMotionOf& motionOf, double t,
                                                      double lineGap);

} // namespace quorl
