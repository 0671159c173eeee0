/*
 * Answers two tool calls about a motion scene: one reports its timeline as Markdown with a JSON
 * block, the other has a handler change one keyframe. Reading goes from the source text through
 * SceneTimeline::read to timelineJson, whose helpers nest from scene to layers to tracks to keys.
 * Editing starts in keyframeRequest, which gives either a request with its summary or a finished
 * refusal, and just the former reaches the handler. The `line` numbers the first tool writes are
 * what the second takes to name a key, so they must go out unchanged.
 */
#include "mcp_tools/scene_tools.h"

#include "analyzer/timeline/scene_timeline.h"
#include "base/json.h"
#include "base/value_map.h"
#include "base/value_text.h"
#include "mcp_tools/capture_tools.h"
#include "mcp_tools/md.h"
#include "mcp_tools/tool_args.h"

#include <cmath>
#include <variant>

namespace quorl {

// Named rather than anonymous: the unity build compiles the tools together.
namespace scene_reply {

using namespace tool_args;

// A whole number of seconds is written as an integer (5, not 5.0).
Value numberValue(double number)
{
    // The bound comes before the cast because converting a double outside the int64 range is
    // undefined, and below 1e15 whole doubles are exact. So 5.0 becomes 5, while 1.4, 1e15,
    // infinities and NaN stay doubles.
    if (std::isfinite(number) && number == std::trunc(number) && std::abs(number) < 1e15)
        return Value(std::int64_t(number));
    return Value(number);
}

// Goes through numberValue so the prose and the JSON block treat a number alike.
QString numberText(double number)
{
    return valueToText(numberValue(number));
}

// Chained builder for one JSON object. take() moves the map out, so it must be the last call on a
// builder.
class JsonMap {
public:
    JsonMap& put(const QString& key, Value value)
    {
        m_map.toMap()->insert(Value(key), std::move(value));
        return *this;
    }
    Value take() { return std::move(m_map); }

private:
    Value m_map = Value::map();
};

// A key without its own curve gets no `curve` entry at all, rather than a null one.
Value keyJson(const TimelineKeyframe& key)
{
    JsonMap map;
    map.put(u"at"_qs, numberValue(key.at)).put(u"v"_qs, key.v);
    if (key.curve)
        map.put(u"curve"_qs, Value(*key.curve));
    return map.put(u"line"_qs, Value(std::int64_t(key.line))).take();
}

Value trackJson(const TimelineTrack& track)
{
    JsonMap map;
    if (track.value)
        map.put(u"value"_qs, Value(*track.value));
    if (track.curve)
        map.put(u"curve"_qs, Value(*track.curve));
    ValueList keys;
    for (const TimelineKeyframe& key : track.keys)
        keys.push_back(keyJson(key));
    return map.put(u"line"_qs, Value(std::int64_t(track.line)))
        .put(u"keys"_qs, Value::list(std::move(keys)))
        .take();
}

Value tracksJson(const std::vector<TimelineTrack>& tracks)
{
    ValueList list;
    for (const TimelineTrack& track : tracks)
        list.push_back(trackJson(track));
    return Value::list(std::move(list));
}

// `id` and `out` are left out when the layer has none, so a reader must test for them; `in`,
// `line` and `tracks` are written in every case, `tracks` as an empty list if need be.
Value layerJson(const TimelineLayer& layer)
{
    JsonMap map;
    if (layer.id)
        map.put(u"id"_qs, Value(*layer.id));
    map.put(u"in"_qs, numberValue(layer.in));
    if (layer.out)
        map.put(u"out"_qs, numberValue(*layer.out));
    return map.put(u"line"_qs, Value(std::int64_t(layer.line)))
        .put(u"tracks"_qs, tracksJson(layer.tracks))
        .take();
}

Value markerJson(const TimelineMarker& marker)
{
    JsonMap map;
    if (marker.id)
        map.put(u"id"_qs, Value(*marker.id));
    return map.put(u"at"_qs, numberValue(marker.at))
        .put(u"line"_qs, Value(std::int64_t(marker.line)))
        .take();
}

Value timelineJson(const SceneTimeline& timeline)
{
    JsonMap map;
    map.put(u"duration"_qs, numberValue(timeline.duration))
        .put(u"fps"_qs, numberValue(timeline.fps))
        .put(u"line"_qs, Value(std::int64_t(timeline.line)));
    // Scene-level tracks appear when there are some, whereas `layers` and `markers` below are
    // written even when empty.
    if (!timeline.tracks.empty())
        map.put(u"tracks"_qs, tracksJson(timeline.tracks));
    ValueList layers;
    for (const TimelineLayer& layer : timeline.layers)
        layers.push_back(layerJson(layer));
    ValueList markers;
    for (const TimelineMarker& marker : timeline.markers)
        markers.push_back(markerJson(marker));
    return map.put(u"layers"_qs, Value::list(std::move(layers)))
        .put(u"markers"_qs, Value::list(std::move(markers)))
        .take();
}

// Failures of the keyframe tool carry a JSON object, {"error": "…"}, as their text, unlike the
// timeline tool, which uses mdErrorResult.
Value keyframeError(const QString& message)
{
    Value error = Value::map();
    error.toMap()->insert(Value(u"error"_qs), Value(message));
    return mdResult(encodeJson(error).value_or(QString()), true);
}

} // namespace scene_reply

using namespace scene_reply;

Value callTimelineTool(const SourceToolSettings& settings, const Value& args)
{
    const QString path = text(args, u"path").value_or(QString()).trimmed();
    if (path.isEmpty())
        return mdErrorResult(u"quorl_timeline: pass `path` — the scene file to read."_qs);
    const ProjectFiles project = settings.project();
    const std::optional<QString> file = project.resolve(path);
    // A path that does not resolve and a file that cannot be read both leave `source` empty, so
    // they share one reply. The reply quotes the path as the caller gave it, trimmed, not the
    // resolved one.
    const std::optional<QString> source = file ? project.read(*file) : std::nullopt;
    if (!source)
        return mdErrorResult(u"quorl_timeline: file not found: "_qs + path);
    const std::optional<SceneTimeline> timeline = SceneTimeline::read(*source, nullptr);
    // A file without a scene is an ordinary answer, not an error: the read worked and there was
    // nothing to report.
    if (!timeline)
        return mdResult(u"`"_qs + path +
                        u"` has no `*Scene`, so there is no timeline to read. A scene is the "
                        u"root of one.");
    const QString json = encodeJson(timelineJson(*timeline), JsonStyle::Pretty).value_or(QString());
    return mdResult(mdSections(
        {mdH(u"Timeline of "_qs + path),
         mdBullets({numberText(timeline->duration) + u"s at " + numberText(timeline->fps) + u" fps",
                    QString::number(timeline->layers.size()) + u" layer(s), " +
                        QString::number(timeline->markers.size()) + u" marker(s)"}),
         u"```json\n"_qs + json + u"\n```"}));
}

namespace scene_reply {

// The handler's request and the reply's account of it, or the refusal.
struct KeyframeRequest {
    Value request;
    QString done;
};

// Checks the arguments in order and stops at the first failure, returned as a complete reply in
// the Value alternative. The handler is tested for presence here but not called.
std::variant<KeyframeRequest, Value> keyframeRequest(const ToolArgsHandler& handler,
                                                     const Value& args)
{
    const QString path = text(args, u"path").value_or(QString()).trimmed();
    if (path.isEmpty())
        return keyframeError(u"quorl_keyframe: pass `path` — the scene file."_qs);
    const std::optional<std::int64_t> line = whole(args, u"line");
    if (!line)
        return keyframeError(u"quorl_keyframe: pass `line` — the line the key stands on "
                             u"(`quorl_timeline` reports it)."_qs);
    std::optional<double> at;
    // Keeps a missing `at` apart from an unreadable one: the first means no change of moment, the
    // second is refused instead of being dropped silently.
    if (!arg(args, u"at").isNull()) {
        at = readSeconds(arg(args, u"at"));
        if (!at)
            return keyframeError(u"quorl_keyframe: `at` must be seconds (1.4) or a duration "
                                 u"(\"800ms\"), got "_qs +
                                 valueToText(arg(args, u"at")));
    }
    const std::optional<QString> value = nonBlankText(args, u"v");
    const std::optional<QString> curve = nonBlankText(args, u"curve");
    const std::optional<double> pause = number(args, u"pause");
    const std::optional<double> arc = number(args, u"arc");
    // Path and line just name the key, so at least one change is needed. The test is for presence,
    // not for a nonzero number: a `pause` of 0 counts as a change.
    if (!at && !value && !curve && !pause && !arc)
        return keyframeError(u"quorl_keyframe: nothing to change — give `at`, `v`, `curve`, "
                             u"`pause` or `arc`."_qs);
    // Tested after the arguments, so a malformed call hears about its own mistake even when there
    // is no editor.
    if (!handler)
        return keyframeError(u"quorl_keyframe: no editor to apply the change through."_qs);
    // Fields the caller did not give stay out of the request, which lets the handler tell "leave
    // as is" from a new value. Each field added to the request also adds its phrase to `changes`,
    // so keep the two together.
    JsonMap request;
    request.put(u"path"_qs, Value(path)).put(u"line"_qs, Value(*line));
    QStringList changes;
    if (at) {
        request.put(u"at"_qs, Value(*at));
        changes << u"moment → "_qs + numberText(*at) + u's';
    }
    if (value) {
        request.put(u"v"_qs, Value(*value));
        changes << u"value → "_qs + *value;
    }
    if (curve) {
        request.put(u"curve"_qs, Value(*curve));
        changes << u"curve → "_qs + *curve;
    }
    if (pause) {
        request.put(u"pause"_qs, Value(*pause));
        changes << u"pause → "_qs + numberText(*pause) + u's';
    }
    if (arc) {
        request.put(u"arc"_qs, Value(*arc));
        changes << u"arc → "_qs + numberText(*arc);
    }
    return KeyframeRequest{request.take(), u"`"_qs + path + u"` line " + QString::number(*line) +
                                               u": " + changes.join(u", ") + u'.'};
}

} // namespace scene_reply

// Both parameters are taken by value so that they live in the coroutine's frame across the
// co_await; references could outlive the caller's objects.
Task<Value> callKeyframeTool(ToolArgsHandler handler, Value args)
{
    std::variant<KeyframeRequest, Value> checked = keyframeRequest(handler, args);
    if (Value* refused = std::get_if<Value>(&checked))
        co_return std::move(*refused);
    KeyframeRequest edit = std::get<KeyframeRequest>(std::move(checked));
    // Moves out the request alone; `edit.done` must stay intact for the reply after the wait.
    auto applying = handler(std::move(edit.request));
    const std::optional<Value> answer = co_await std::move(applying);
    if (!answer)
        co_return keyframeError(u"quorl_keyframe: the editor did not apply the change."_qs);
    if (const std::optional<QString> error = answerError(*answer))
        co_return keyframeError(*error);
    // The summary describes what was asked, since it was built before the edit ran; a `line` in
    // the handler's answer is not reported.
    co_return mdResult(edit.done);
}

} // namespace quorl
