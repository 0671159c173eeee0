/*
 * Reads the first "*Scene" of a markup document into plain structures and writes those out as a
 * Value tree. read() parses the source, takes the flat, document-ordered list of elements and
 * walks it once from the scene on, remembering the current layer and track so that later elements
 * find their place. Small helpers turn parameters into numbers, seconds or text and give nothing
 * for any other type, which leaves the default to read(). Key times are worked out after the walk,
 * once the tracks have all their keys. toJson() nests the same structures through one writer
 * function per type.
 */
#include "analyzer/timeline/scene_timeline.h"

#include "analyzer/analysis_result.h"
#include "analyzer/analyzing_observer.h"
#include "analyzer/path_times.h"
#include "base/value_map.h"
#include "element_parser/markup/element.h"

#include <QRegularExpression>

#include <algorithm>

namespace quorl {

namespace {

// The parameters are keyed by Value, so the name is wrapped in one before the lookup.
Value param(const QuorlElement& element, const char16_t* name)
{
    return element.params().value(Value(QString::fromUtf16(name)));
}

// Accepts both number types, since markup may write 2 or 2.0 for the same parameter. Text,
// booleans and the rest give nothing rather than 0, so callers can tell "not a number" from a real
// zero.
std::optional<double> numberOfValue(const Value& value)
{
    if (value.isInt())
        return double(value.toInt());
    if (value.isDouble())
        return value.toDouble();
    return std::nullopt;
}

// A duration is held in microseconds, so 500 ms (500,000) gives 0.5. A bare number is taken to be
// seconds already.
std::optional<double> secondsOf(const Value& value)
{
    if (value.isDuration())
        return double(value.toDuration().microseconds) / 1'000'000.0;
    return numberOfValue(value);
}

// Unlike secondsOf(), this refuses a duration: an fps or a speed written as one counts as not
// given.
std::optional<double> numberOf(const Value& value)
{
    return numberOfValue(value);
}

std::optional<QString> textOf(const Value& value)
{
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

QString lineText(const QString& source, int line)
{
    int start = 0;
    for (int i = 0; i < line; ++i) {
        const qsizetype feed = source.indexOf(u'\n', start);
        if (feed < 0)
            return QString();
        start = int(feed + 1);
    }
    const qsizetype end = source.indexOf(u'\n', start);
    return source.mid(start, end < 0 ? -1 : end - start);
}

// Finds the variable a track is bound to from the raw text, for when the parsed parameter holds no
// usable name. Only the line on which the element starts is searched, and the "@" is left out:
// `value: @opacity` gives "opacity".
std::optional<QString> variableFromSource(const QString& source, int line)
{
    static const QRegularExpression pattern(
        QStringLiteral("\\bvalue:\\s*@([A-Za-z_][A-Za-z0-9_]*)"));
    const QRegularExpressionMatch match = pattern.match(lineText(source, line));
    return match.hasMatch() ? std::optional(match.captured(1)) : std::nullopt;
}

// Replaces the written times of a track's keys with times derived from its speed, the key values
// and the pauses.
void applyKeyTimes(TimelineTrack& track)
{
    // Written as a negated "greater than" so that NaN is turned away along with zero and negative
    // speeds. Such a track keeps the times its keys were given.
    if (!track.speed || !(*track.speed > 0))
        return;
    std::vector<Value> values;
    std::vector<double> pauses;
    for (const TimelineKeyframe& key : track.keys) {
        values.push_back(key.v);
        pauses.push_back(key.pause);
    }
    // The whole path is passed at once, with values and pauses matching key by key. When no times
    // come back, the written ones stay.
    const std::optional<std::vector<double>> times = pathKeyTimes(values, pauses, *track.speed);
    if (!times)
        return;
    for (std::size_t i = 0; i < track.keys.size() && i < times->size(); ++i)
        track.keys[i].at = (*times)[i];
}

// Absent text becomes a default Value, so the map still carries the key and its shape doesn't
// depend on what the markup gave.
Value optionalText(const std::optional<QString>& text)
{
    return text ? Value(*text) : Value();
}

Value optionalNumber(const std::optional<double>& number)
{
    return number ? Value(*number) : Value();
}

// Writes the items in order through `write`. An empty vector gives an empty list, not an empty
// Value, so readers can loop over it without a check.
template <class Item, class Write> Value listOf(const std::vector<Item>& items, Write write)
{
    auto list = std::make_shared<ValueList>();
    for (const Item& item : items)
        list->push_back(write(item));
    return Value(std::move(list));
}

// `v` goes out as it was parsed, whatever its type, while the times are plain seconds.
Value keyJson(const TimelineKeyframe& key)
{
    auto map = std::make_shared<ValueMap>();
    map->insert(QStringLiteral("at"), Value(key.at));
    map->insert(QStringLiteral("v"), key.v);
    map->insert(QStringLiteral("curve"), optionalText(key.curve));
    map->insert(QStringLiteral("pause"), Value(key.pause));
    map->insert(QStringLiteral("line"), Value(key.line));
    return Value(std::move(map));
}

Value trackJson(const TimelineTrack& track)
{
    auto map = std::make_shared<ValueMap>();
    map->insert(QStringLiteral("value"), optionalText(track.value));
    map->insert(QStringLiteral("curve"), optionalText(track.curve));
    map->insert(QStringLiteral("line"), Value(track.line));
    map->insert(QStringLiteral("keys"), listOf(track.keys, keyJson));
    map->insert(QStringLiteral("speed"), optionalNumber(track.speed));
    return Value(std::move(map));
}

// The start and end are already resolved against the layer and the scene, so they are plain
// numbers; only the source and the trim's end can be absent.
Value clipJson(const TimelineClip& clip)
{
    auto map = std::make_shared<ValueMap>();
    map->insert(QStringLiteral("kind"),
                Value(clip.kind == TimelineClipKind::audio ? QStringLiteral("audio")
                                                           : QStringLiteral("video")));
    map->insert(QStringLiteral("src"), optionalText(clip.src));
    map->insert(QStringLiteral("start"), Value(clip.start));
    map->insert(QStringLiteral("end"), Value(clip.end));
    map->insert(QStringLiteral("trimIn"), Value(clip.trimIn));
    map->insert(QStringLiteral("trimOut"), optionalNumber(clip.trimOut));
    map->insert(QStringLiteral("speed"), Value(clip.speed));
    map->insert(QStringLiteral("mute"), Value(clip.mute));
    map->insert(QStringLiteral("line"), Value(clip.line));
    return Value(std::move(map));
}

// `out` stays absent when the layer gives none, even though the clips inside carry the scene's
// duration as their end.
Value layerJson(const TimelineLayer& layer)
{
    auto map = std::make_shared<ValueMap>();
    map->insert(QStringLiteral("id"), optionalText(layer.id));
    map->insert(QStringLiteral("in"), Value(layer.in));
    map->insert(QStringLiteral("out"), optionalNumber(layer.out));
    map->insert(QStringLiteral("line"), Value(layer.line));
    map->insert(QStringLiteral("tracks"), listOf(layer.tracks, trackJson));
    map->insert(QStringLiteral("clips"), listOf(layer.clips, clipJson));
    return Value(std::move(map));
}

Value markerJson(const TimelineMarker& marker)
{
    auto map = std::make_shared<ValueMap>();
    map->insert(QStringLiteral("id"), optionalText(marker.id));
    map->insert(QStringLiteral("at"), Value(marker.at));
    map->insert(QStringLiteral("line"), Value(marker.line));
    return Value(std::move(map));
}

} // namespace

// The length on the timeline; trim and speed play no part in it. A layer that starts at 6 in a
// scene of 5 seconds gives its clip start 6 and end 5, hence 0 rather than -1.
double TimelineClip::durationSeconds() const
{
    return std::max(0.0, end - start);
}

std::optional<SceneTimeline> SceneTimeline::read(const QString& source,
                                                 const BuilderRegistry* registry)
{
    // Only the elements and their lines are read: the positioned parse gives them in document
    // order, as the full analysis would, without running its checks.
    Q_UNUSED(registry);
    // The entries and elements used below are reached through this result, so it has to live until
    // the walk is over.
    const AnalysisResult analysis = AnalyzingParser::parse(source);
    const std::vector<ElementRanges::Entry>& entries = analysis.ranges().entries();
    const auto sceneEntry = std::find_if(entries.begin(), entries.end(), [](const auto& entry) {
        return entry.element->name() == u"*Scene";
    });
    if (sceneEntry == entries.end())
        return std::nullopt;
    const auto lineOf = [&analysis](const ElementRanges::Entry& entry) {
        return analysis.locationForOffset(entry.span.start).line;
    };

    SceneTimeline timeline;
    const QuorlElement& scene = *sceneEntry->element;
    // Read before the walk because clips without an end of their own take the scene's duration.
    timeline.duration = secondsOf(param(scene, u"duration")).value_or(5);
    timeline.fps = numberOf(param(scene, u"fps")).value_or(30);
    timeline.line = lineOf(*sceneEntry);

    // Indexes rather than pointers: the lists grow while they are read.
    std::optional<std::size_t> layer;
    // Points at the track pushed last. It stays valid because each push to a track list sets it
    // anew and each new layer clears it.
    TimelineTrack* track = nullptr;
    for (auto it = std::next(sceneEntry); it != entries.end(); ++it) {
        const QuorlElement& element = *it->element;
        const QString& name = element.name();
        // An element without a parsed parent gets an empty name, which matches none of the parent
        // checks below.
        const QString parent = it->parsedParent ? it->parsedParent->name() : QString();
        const int line = lineOf(*it);
        if (name == u"*Layer") {
            timeline.layers.push_back(TimelineLayer{textOf(param(element, u"id")),
                                                    secondsOf(param(element, u"in")).value_or(0),
                                                    secondsOf(param(element, u"out")),
                                                    line,
                                                    {},
                                                    {}});
            layer = timeline.layers.size() - 1;
            // Without this reset, a keyframe could still be added to a track that came before this
            // layer.
            track = nullptr;
        } else if (name == u"*Track") {
            const Value value = param(element, u"value");
            std::optional<QString> variable;
            // A non-empty string names the variable, with one leading "@" or "$" removed: "$x" and
            // "x" both give "x". Otherwise the name is looked up in the source line.
            if (value.isString() && !value.toString().isEmpty()) {
                variable = value.toString();
                if (variable->startsWith(u'@') || variable->startsWith(u'$'))
                    variable->remove(0, 1);
            } else {
                variable = variableFromSource(source, line);
            }
            std::vector<TimelineTrack>& tracks =
                layer ? timeline.layers[*layer].tracks : timeline.tracks;
            tracks.push_back(TimelineTrack{variable,
                                           textOf(param(element, u"curve")),
                                           line,
                                           {},
                                           numberOf(param(element, u"speed"))});
            track = &tracks.back();
        } else if (name == u"*Keyframe") {
            // A keyframe counts only directly under a track; elsewhere it is dropped.
            if (parent == u"*Track" && track) {
                track->keys.push_back(
                    TimelineKeyframe{secondsOf(param(element, u"at")).value_or(0),
                                     param(element, u"v"), textOf(param(element, u"curve")),
                                     secondsOf(param(element, u"pause")).value_or(0), line});
            }
        } else if (name == u"*Marker") {
            timeline.markers.push_back(TimelineMarker{
                textOf(param(element, u"id")), secondsOf(param(element, u"at")).value_or(0), line});
        } else if (name == u"*Footage" || name == u"*Sound") {
            const bool inLayer = parent == u"*Layer" && layer;
            TimelineClip clip;
            clip.kind = name == u"*Sound" ? TimelineClipKind::audio : TimelineClipKind::video;
            clip.src = textOf(param(element, u"src"));
            // A clip has no times of its own and fills its container. In a 5-second scene, a layer
            // with in 2 and no out gives 2 to 5; a clip outside a layer gets 0 to 5.
            clip.start = inLayer ? timeline.layers[*layer].in : 0;
            clip.end = inLayer ? timeline.layers[*layer].out.value_or(timeline.duration)
                               : timeline.duration;
            const Value trim = param(element, u"trim");
            // `[2, 6]` sets trimIn 2 and trimOut 6. With one item trimOut stays absent, and
            // anything but a list leaves both at their defaults.
            if (trim.isList()) {
                const ValueList& entries = *trim.toList();
                if (!entries.empty())
                    clip.trimIn = secondsOf(entries[0]).value_or(0);
                if (entries.size() >= 2)
                    clip.trimOut = secondsOf(entries[1]);
            }
            clip.speed = numberOf(param(element, u"speed")).value_or(1);
            const Value mute = param(element, u"mute");
            // Only a real boolean true mutes; the text "true" does not.
            clip.mute = mute.isBool() && mute.toBool();
            clip.line = line;
            (inLayer ? timeline.layers[*layer].clips : timeline.clips).push_back(std::move(clip));
        }
    }
    // Runs after the walk because the times depend on a track's full list of keys.
    for (TimelineTrack& own : timeline.tracks)
        applyKeyTimes(own);
    for (TimelineLayer& each : timeline.layers) {
        for (TimelineTrack& inLayer : each.tracks)
            applyKeyTimes(inLayer);
    }
    return timeline;
}

// Tracks and clips at the top level are those kept on the scene itself; a layer's own are nested
// inside that layer.
Value SceneTimeline::toJson() const
{
    auto map = std::make_shared<ValueMap>();
    map->insert(QStringLiteral("duration"), Value(duration));
    map->insert(QStringLiteral("fps"), Value(fps));
    map->insert(QStringLiteral("line"), Value(line));
    map->insert(QStringLiteral("tracks"), listOf(tracks, trackJson));
    map->insert(QStringLiteral("layers"), listOf(layers, layerJson));
    map->insert(QStringLiteral("markers"), listOf(markers, markerJson));
    map->insert(QStringLiteral("clips"), listOf(clips, clipJson));
    return Value(std::move(map));
}

} // namespace quorl
