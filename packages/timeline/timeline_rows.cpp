/*
 * Flattens a parsed scene into the panel's list of lanes and picks the text that scene is read
 * from. timelineRows takes the scene's own tracks and clips first, then each layer's header row,
 * tracks and clips. addClips feeds two lists as it goes, and the sound-only one is appended at the
 * end, so the order of the pushes is the display order; nothing is sorted afterwards.
 */
#include "timeline/timeline_rows.h"

namespace quorl {

namespace {

TimelineRow trackRow(const TimelineTrack& track, int depth, double start, double end,
                     double origin)
{
    TimelineRow row{.kind = TimelineRowKind::track,
                    .label = track.value.value_or(u"*Track"_qs),
                    .line = track.line,
                    .depth = depth,
                    .start = start,
                    .end = end,
                    .origin = origin,
                    .keys = {},
                    .clip = std::nullopt};
    row.keys.reserve(track.keys.size());
    // A key's time counts from the lane's origin: a key at 1 in a layer that starts at 2 gets
    // scene time 3. For the scene's own tracks the origin is 0 and both times are equal.
    for (const TimelineKeyframe& key : track.keys)
        row.keys.push_back({.sceneTime = key.at + origin, .localTime = key.at, .line = key.line});
    return row;
}

QString clipLabel(const TimelineClip& clip)
{
    if (clip.src) {
        // Without a slash lastIndexOf gives -1, so mid starts at 0 and keeps the whole source. A
        // source ending in a slash leaves an empty name and falls through to the generic label.
        const QString name = clip.src->mid(clip.src->lastIndexOf(u'/') + 1);
        if (!name.isEmpty())
            return name;
    }
    return clip.kind == TimelineClipKind::audio ? u"*Sound"_qs : u"*Footage"_qs;
}

TimelineRow clipRow(const TimelineClip& clip, TimelineRowKind kind, int depth)
{
    return {.kind = kind,
            .label = clipLabel(clip),
            .line = clip.line,
            .depth = depth,
            .start = clip.start,
            .end = clip.end,
            .origin = clip.start,
            .keys = {},
            .clip = clip};
}

void addClips(const std::vector<TimelineClip>& clips, int depth, std::vector<TimelineRow>& rows,
              std::vector<TimelineRow>& soundOnly)
{
    for (const TimelineClip& clip : clips) {
        if (clip.kind == TimelineClipKind::audio) {
            // Depth 0 whatever the caller passed, because the row is listed away from its layer.
            soundOnly.push_back(clipRow(clip, TimelineRowKind::audioClip, 0));
        } else {
            rows.push_back(clipRow(clip, TimelineRowKind::videoClip, depth));
            rows.push_back(clipRow(clip, TimelineRowKind::audioClip, depth));
        }
    }
}

} // namespace

std::vector<TimelineRow> timelineRows(const SceneTimeline& timeline)
{
    const double duration = timeline.duration;
    std::vector<TimelineRow> rows;
    std::vector<TimelineRow> soundOnly;
    for (const TimelineTrack& track : timeline.tracks)
        rows.push_back(trackRow(track, 0, 0, duration, 0));
    addClips(timeline.clips, 0, rows, soundOnly);
    for (const TimelineLayer& layer : timeline.layers) {
        // A layer without an out-time lasts until the scene ends; its tracks get the same end.
        const double end = layer.out.value_or(duration);
        rows.push_back({.kind = TimelineRowKind::layer,
                        .label = layer.id.value_or(u"*Layer"_qs),
                        .line = layer.line,
                        .depth = 0,
                        .start = layer.in,
                        .end = end,
                        .origin = layer.in,
                        .keys = {},
                        .clip = std::nullopt});
        for (const TimelineTrack& track : layer.tracks)
            rows.push_back(trackRow(track, 1, layer.in, end, layer.in));
        addClips(layer.clips, 1, rows, soundOnly);
    }
    rows.insert(rows.end(), std::make_move_iterator(soundOnly.begin()),
                std::make_move_iterator(soundOnly.end()));
    return rows;
}

TimelineSource resolveTimelineSource(const std::optional<QString>& entryText,
                                     const QString& activeText, const BuilderRegistry* registry)
{
    // Tried first, so a scene in the active text wins even when the entry text holds one too.
    if (std::optional<SceneTimeline> active = SceneTimeline::read(activeText, registry))
        return {std::move(active), activeText};
    // The text is returned even if no scene can be read from it.
    if (entryText && !entryText->isEmpty())
        return {SceneTimeline::read(*entryText, registry), *entryText};
    return {};
}

} // namespace quorl
