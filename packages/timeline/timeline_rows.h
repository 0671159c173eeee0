#pragma once

// The lanes of the scene timeline panel: a parsed SceneTimeline flattened into the ordered list
// of rows the panel draws (layers, tracks with their keyframe marks, video clips each followed by
// their sound, and the sound-only clips last), and the choice of the text the timeline is read
// from (the active editor's text, else the entry file's).

#include "analyzer/timeline/scene_timeline.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace quorl {

enum class TimelineRowKind { layer, track, videoClip, audioClip };

struct TimelineRowKey {
    // Scene seconds: the local time plus the lane's origin.
    double sceneTime = 0;
    double localTime = 0;
    int line = 0;
};

struct TimelineRow {
    TimelineRowKind kind = TimelineRowKind::layer;
    QString label;
    int line = 0;
    int depth = 0;
    double start = 0;
    double end = 0;
    // Scene time of the lane's local 0.
    double origin = 0;
    std::vector<TimelineRowKey> keys;
    std::optional<TimelineClip> clip;
};

[[nodiscard]] std::vector<TimelineRow> timelineRows(const SceneTimeline& timeline);

struct TimelineSource {
    std::optional<SceneTimeline> timeline;
    // The text the timeline was read from; empty with no timeline from either text.
    QString text;
};

// The active editor text when it holds a scene, else the entry text (when present and not
// empty) with whatever it holds, else nothing.
[[nodiscard]] TimelineSource resolveTimelineSource(const std::optional<QString>& entryText,
                                                   const QString& activeText,
                                                   const BuilderRegistry* registry);

} // namespace quorl
