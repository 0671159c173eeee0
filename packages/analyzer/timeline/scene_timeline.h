#pragma once

// SceneTimeline: the timeline of the first motion scene of a markup document ("*Scene" with its
// layers, tracks, keyframes, markers and media clips), read as data without running it. Times are
// in seconds; lines are 0-based.
//
// read() is synchronous and pure; the timeline it returns belongs to the caller.

#include "base/value.h"

#include <QString>

#include <optional>
#include <vector>

namespace quorl {

class BuilderRegistry;

struct TimelineKeyframe {
    double at = 0;
    Value v;
    std::optional<QString> curve;
    double pause = 0;
    int line = 0;
};

struct TimelineTrack {
    std::optional<QString> value;
    std::optional<QString> curve;
    int line = 0;
    std::vector<TimelineKeyframe> keys;
    std::optional<double> speed;
};

enum class TimelineClipKind { video, audio };

struct TimelineClip {
    TimelineClipKind kind = TimelineClipKind::video;
    std::optional<QString> src;
    double start = 0;
    double end = 0;
    double trimIn = 0;
    std::optional<double> trimOut;
    double speed = 1;
    bool mute = false;
    int line = 0;

    // end - start, never below 0.
    [[nodiscard]] double durationSeconds() const;
};

struct TimelineLayer {
    std::optional<QString> id;
    double in = 0;
    std::optional<double> out;
    int line = 0;
    std::vector<TimelineTrack> tracks;
    std::vector<TimelineClip> clips;
};

struct TimelineMarker {
    std::optional<QString> id;
    double at = 0;
    int line = 0;
};

struct SceneTimeline {
    double duration = 5;
    double fps = 30;
    int line = 0;
    std::vector<TimelineTrack> tracks;
    std::vector<TimelineLayer> layers;
    std::vector<TimelineMarker> markers;
    std::vector<TimelineClip> clips;

    // None when the document has no "*Scene". `registry` may be null; the document is read on its
    // own, without imports.
    [[nodiscard]] static std::optional<SceneTimeline> read(const QString& source,
                                                           const BuilderRegistry* registry);

    [[nodiscard]] Value toJson() const;
};

} // namespace quorl
