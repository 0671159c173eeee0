/*
 * Checks the timing, nesting and sizes of scene elements. SceneCheck gathers the named elements in
 * walk order; finish then groups keys under their tracks, works out key times for tracks that have
 * a `speed`, and passes over the entries once more with checkElement. That pass carries a
 * WalkClock holding the current scene length, layer bounds and the moments already taken in the
 * current track, so entries must stay in document order. Elements are referred to by their
 * position in the entry list or by raw pointer, and the list must not change while it is being
 * judged.
 */
#include "analyzer/scene_validator.h"

#include "analyzer/analysis_result.h"
#include "analyzer/element_pass.h"
#include "analyzer/element_walk.h"
#include "analyzer/path_times.h"
#include "diagnostics/diagnostic.h"
#include "element_parser/markup/element.h"

#include <QHash>
#include <QLocale>
#include <QSet>
#include <QStringList>

#include <cmath>

namespace quorl {

namespace {

// A key past the layer's end by less than this still lands on its last frame.
constexpr double kLayerEndTolerance = 0.0005;
// Stands in when a scene's `duration` is absent or cannot be read as a time.
constexpr double kDefaultSceneSeconds = 5.0;

// The shared pointer keeps the element alive for the raw pointers that Tracks stores during the
// judging.
struct Entry {
    std::shared_ptr<QuorlElement> element;
    SourceRange range;
};

// Gives null when the key is absent. A key written with a null value may still come back as a null
// Value, so callers test the type too.
const Value* paramOf(const QuorlElement& element, const QString& key)
{
    return element.params().find(Value(key));
}

// A duration is converted from microseconds, so 250000 becomes 0.25; a plain number is taken as
// seconds already. Any other type gives nothing, which callers treat as unknown or replace with a
// default.
std::optional<double> secondsOf(const Value* value)
{
    if (!value)
        return std::nullopt;
    if (value->isDuration())
        return double(value->toDuration().microseconds) / 1000000.0;
    if (value->isNumber())
        return value->toNumber();
    return std::nullopt;
}

std::optional<double> secondsOf(const QuorlElement& element, const QString& key)
{
    return secondsOf(paramOf(element, key));
}

// To three decimals; whole values without a decimal point.
QString numberText(double value)
{
    // 2.34567 becomes 2.346, and 3.0 is printed as 3. The 1e15 bound keeps the cast to a 64-bit
    // integer in range.
    const double rounded = std::round(value * 1000.0) / 1000.0;
    if (rounded == std::floor(rounded) && std::abs(rounded) < 1e15)
        return QString::number(qint64(rounded));
    return QString::number(rounded, 'g', QLocale::FloatingPointShortest);
}

// Starts from the parent, so an element that is itself a macro definition does not count as being
// inside one.
bool isMacroDefinitionAbove(const AnalysisResult& result, const QuorlElement& element)
{
    for (const QuorlElement* at = lineParentOf(result, element); at;
         at = lineParentOf(result, *at)) {
        if (isMacroDefinitionElement(*at))
            return true;
    }
    return false;
}

bool hasAncestorNamed(const AnalysisResult& result, const QuorlElement& element,
                      const QString& name)
{
    for (const QuorlElement* at = lineParentOf(result, element); at;
         at = lineParentOf(result, *at)) {
        // The name is read only after hasName confirms there is one. The search starts above the
        // element, so a scene is not its own ancestor.
        if (at->hasName() && at->name() == name)
            return true;
    }
    return false;
}

// Sizes in scene units: a `viewBox` or `units` on the element or above it, up to the nearest
// surface; a macro body is judged where it is called, so it is given the benefit of the doubt.
bool measuredInUnits(const AnalysisResult& result, const QuorlElement& element)
{
    // Starts at the element itself. On each level the units test comes before the surface test, so
    // a `*Scene` with its own `viewBox` gives true, while one without it ends the search with
    // false even if something further up has a `viewBox`.
    for (const QuorlElement* at = &element; at; at = lineParentOf(result, *at)) {
        if (hasNonNullParam(*at, QStringLiteral("viewBox")) ||
            hasNonNullParam(*at, QStringLiteral("units")))
            return true;
        if (at->name() == QLatin1StringView("*Scene") ||
            at->name() == QLatin1StringView("*Artboard"))
            return false;
        // The `Macros` element does not end the search, unlike a macro definition with another
        // name.
        if (isMacroDefinitionElement(*at) && at->name() != QLatin1StringView("Macros"))
            return true;
    }
    return false;
}

// Keys whose `at` is missing or unreadable are skipped and do not break the order. Equal times
// pass: 0, 1, 1, 2 is ascending, while 0, 2, 1 is not. Equal moments are left to the collision
// check.
bool ascending(const std::vector<const QuorlElement*>& keys)
{
    std::optional<double> previous;
    for (const QuorlElement* key : keys) {
        const std::optional<double> at = secondsOf(*key, QStringLiteral("at"));
        if (!at)
            continue;
        if (previous && *at < *previous)
            return false;
        previous = at;
    }
    return true;
}

// Takes the code before the two messages, whereas Diagnostic wants it between the English and the
// Russian one.
Diagnostic sceneFinding(DiagnosticSeverity severity, const SourceRange& range, const QString& code,
                        QString message, QString messageRu)
{
    return Diagnostic{severity, range, std::move(message), code, std::move(messageRu)};
}

// ---- Messages

Diagnostic layerEndsBeforeStart(const SourceRange& range)
{
    return sceneFinding(
        DiagnosticSeverity::warning, range, QStringLiteral("layer_never_plays"),
        QStringLiteral("This layer ends at or before it starts, so it exists on no frame at all. "
                       "`out` is measured on the same clock as `in`, not counted from it."),
        QStringLiteral("Слой заканчивается раньше, чем начинается, — он не существует ни в одном "
                       "кадре. `out` отсчитывается по тем же часам, что и `in`, а не от него."));
}

// Shares its code with layerEndsBeforeStart, as either way the layer is on no frame. With `in` 6
// and a scene of 5 the text says the layer starts at 6s and the scene is only 5s long.
Diagnostic layerAfterScene(double in, double duration, const SourceRange& range)
{
    return sceneFinding(DiagnosticSeverity::warning, range, QStringLiteral("layer_never_plays"),
                        QStringLiteral("This layer starts at ") + numberText(in) +
                            QStringLiteral("s, and the scene is only ") + numberText(duration) +
                            QStringLiteral("s long — it plays on no frame at all."),
                        QStringLiteral("Слой начинается на ") + numberText(in) +
                            QStringLiteral(" с, а сцена длится ") + numberText(duration) +
                            QStringLiteral(" с — он не играет ни в одном кадре."));
}

Diagnostic trackSpeedAt(const SourceRange& range)
{
    return sceneFinding(
        DiagnosticSeverity::error, range, QStringLiteral("track_speed_at"),
        QStringLiteral("This track walks a path (`speed:`), so a key's moment comes from the "
                       "length of the way to it and the speed — the written `at:` does nothing. "
                       "Drop it; to start later put the track in `*Layer in:`, to stand still "
                       "give the key `pause:`."),
        QStringLiteral("Этот трек идёт по пути (`speed:`), и момент ключа выводится из длины пути "
                       "до него и скорости — написанное `at:` не действует. Уберите его; начать "
                       "позже — `*Layer in:`, постоять — `pause:` у ключа."));
}

Diagnostic pauseWithoutSpeed(const SourceRange& range)
{
    return sceneFinding(
        DiagnosticSeverity::warning, range, QStringLiteral("pause_without_speed"),
        QStringLiteral("`pause:` holds a key only on a track that walks a path (`speed:`); here "
                       "the moments are written, and the pause does nothing. Hold a value with a "
                       "second key of the same value."),
        QStringLiteral("`pause:` держит ключ только у трека-пути (`speed:`); здесь моменты "
                       "написаны, и пауза ничего не делает. Удержать значение — вторым ключом с "
                       "тем же значением."));
}

// The range is that of the later key in the document, while the message says it is the earlier one
// that loses.
Diagnostic keyframesCollide(double moment, const SourceRange& range)
{
    return sceneFinding(
        DiagnosticSeverity::warning, range, QStringLiteral("keyframes_collide"),
        QStringLiteral("Another key of this track already holds at ") + numberText(moment) +
            QStringLiteral("s. The later one wins outright, so the earlier takes part "
                           "in no frame — and nothing says so."),
        QStringLiteral("На ") + numberText(moment) +
            QStringLiteral(" с у этого трека уже есть ключ. Побеждает последний, "
                           "поэтому первый не участвует ни в одном кадре — и об этом "
                           "ничто не скажет."));
}

// Both numbers are on the layer's own clock: the moment counts from the layer's start, and the
// length is its `out` less its `in`.
Diagnostic keyframeAfterLayer(double moment, double length, const SourceRange& range)
{
    return sceneFinding(
        DiagnosticSeverity::warning, range, QStringLiteral("keyframe_after_layer"),
        QStringLiteral("This key stands at ") + numberText(moment) +
            QStringLiteral("s of a layer that lasts ") + numberText(length) +
            QStringLiteral("s, so it is never reached: the layer has stopped drawing "
                           "by then. Inside a layer the clock starts at zero."),
        QStringLiteral("Ключ стоит на ") + numberText(moment) +
            QStringLiteral(" с в слое длиной ") + numberText(length) +
            QStringLiteral(" с — до него не доходят: слой к этому времени уже не "
                           "рисуется. Внутри слоя часы идут от нуля."));
}

Diagnostic sceneInScene(const SourceRange& range)
{
    return sceneFinding(
        DiagnosticSeverity::error, range, QStringLiteral("scene_in_scene"),
        QStringLiteral("A `*Scene` inside another `*Scene` starts a SECOND clock, running on its "
                       "own. The frame stops being a function of the outer time, so the preview "
                       "looks nearly right and an export comes apart. To place a piece of "
                       "animation in time, use `*Layer in:`; to draw on a canvas of its own size, "
                       "use `*Artboard`."),
        QStringLiteral("`*Scene` внутри `*Scene` заводит ВТОРЫЕ часы, идущие сами по себе. Кадр "
                       "перестаёт быть функцией внешнего времени: в превью выглядит почти "
                       "правильно, на экспорте расходится. Чтобы поставить анимацию во времени, "
                       "возьмите `*Layer in:`; чтобы рисовать на полотне своего размера — "
                       "`*Artboard`."));
}

Diagnostic trackWithoutKeys(const SourceRange& range)
{
    return sceneFinding(
        DiagnosticSeverity::warning, range, QStringLiteral("track_without_keys"),
        QStringLiteral("A `*Track` with no `*Keyframe` children publishes nothing, so whatever "
                       "reads its variable renders the name as text. Give it at least one key."),
        QStringLiteral("У `*Track` нет ни одного `*Keyframe`, поэтому он ничего не публикует — и "
                       "тот, кто читает его переменную, нарисует на экране её имя. Нужен хотя бы "
                       "один ключ."));
}

Diagnostic keysUnordered(const SourceRange& range)
{
    return sceneFinding(
        DiagnosticSeverity::warning, range, QStringLiteral("keys_unordered"),
        QStringLiteral("The keys of this `*Track` are not in time order. The renderer sorts them "
                       "before drawing, so the picture is right and the source reads wrong — the "
                       "next person to move one will be reading a lie."),
        QStringLiteral("Ключи этого `*Track` идут не по возрастанию времени. Рендер сортирует их "
                       "перед отрисовкой, поэтому картинка верная, а исходник — нет: следующий, "
                       "кто будет двигать ключ, прочитает неправду."));
}

Diagnostic timeOutsideScene(const QString& name, const SourceRange& range)
{
    return sceneFinding(
        DiagnosticSeverity::warning, range, QStringLiteral("time_outside_scene"),
        u'`' + name +
            QStringLiteral("` reads a clock, and only `*Scene` publishes one. With no "
                           "scene above it there is no time for it to be a function "
                           "of, so it holds its first value forever."),
        u'`' + name +
            QStringLiteral("` читает часы, а публикует их только `*Scene`. Без сцены "
                           "выше нет времени, функцией которого он мог бы быть, — он "
                           "навсегда останется на первом значении."));
}

// One text serves both elements. The flag picks the phrase and the parameter name, so a `*Text` of
// size 48 is quoted as `size:48` and a `*Captions` style as `fontSize:48`.
Diagnostic textSizeInFractions(bool captions, double size, const SourceRange& range)
{
    const QString phrase = captions ? QStringLiteral("`*Captions` `#style fontSize:`")
                                    : QStringLiteral("`*Text size:`");
    const QString key = captions ? QStringLiteral("fontSize") : QStringLiteral("size");
    const QString value = numberText(size);
    return sceneFinding(
        DiagnosticSeverity::warning, range, QStringLiteral("text_size_in_fractions"),
        QStringLiteral("With no `viewBox` on its surface, ") + phrase +
            QStringLiteral(" is a fraction of the frame HEIGHT: `") + key + u':' + value +
            QStringLiteral("` asks for text ") + value +
            QStringLiteral(" frames tall, and nothing readable is drawn. Write it as a fraction "
                           "(`") +
            key +
            QStringLiteral(":0.08` is about 150 px of a 1920-high frame), or give the `*Scene` a "
                           "`viewBox:[W,H]` and write every coordinate in frame pixels."),
        QStringLiteral("Без `viewBox` на поверхности ") + phrase +
            QStringLiteral(" — доля ВЫСОТЫ кадра: `") + key + u':' + value +
            QStringLiteral("` просит текст высотой в ") + value +
            QStringLiteral(" кадров, и читаемого не рисуется ничего. Напишите долю (`") + key +
            QStringLiteral(":0.08` — около 150 px при высоте 1920) или дайте `*Scene` "
                           "`viewBox:[W,H]` и пишите все координаты в пикселях кадра."));
}

// The pieces are the offending sizes already joined, for example `w:96 h:96`, and are quoted as
// they stand.
Diagnostic spriteSizeInFractions(const QString& pieces, const SourceRange& range)
{
    return sceneFinding(
        DiagnosticSeverity::warning, range, QStringLiteral("sprite_size_in_fractions"),
        QStringLiteral("With no `viewBox` on its surface, `*Sprite` sizes are fractions of the "
                       "frame: `") +
            pieces +
            QStringLiteral("` asks for a picture many frames wide, and what shows is a magnified "
                           "corner of it. Write fractions (`w:0.09` is about 96 px of a 1080-wide "
                           "frame), or give the `*Scene` a `viewBox:[W,H]` and write every "
                           "coordinate in frame pixels."),
        QStringLiteral("Без `viewBox` на поверхности размеры `*Sprite` — доли кадра: `") + pieces +
            QStringLiteral("` просит картинку шириной во много кадров, и на экране — её "
                           "увеличенный угол. Напишите доли (`w:0.09` — около 96 px при ширине "
                           "1080) или дайте `*Scene` `viewBox:[W,H]` и пишите все координаты в "
                           "пикселях кадра."));
}

// The advice holds only if the picture is part of the film, which the check does not decide; the
// severity is info.
Diagnostic imageInScene(const SourceRange& range)
{
    return sceneFinding(
        DiagnosticSeverity::info, range, QStringLiteral("image_in_scene"),
        QStringLiteral("A picture bridged into a scene with `Image` is laid out in logical pixels "
                       "of the host box and ignores the scene's `viewBox`, so it lands somewhere "
                       "other than its coordinates say. If it is part of the film, draw it with "
                       "`*Sprite src:\"…\" x: y: w: h:` in scene units."),
        QStringLiteral("Картинка, поставленная в сцену мостом `Image`, раскладывается в "
                       "логических пикселях бокса и `viewBox` сцены не знает — ляжет не туда, "
                       "куда говорят координаты. Если это часть фильма, рисуйте её `*Sprite "
                       "src:\"…\" x: y: w: h:` в единицах сцены."));
}

// ---- The passes

bool isKeyOfTrack(const QuorlElement& element)
{
    // Goes by the element's direct parent, not the line parent that the ancestor searches use. A
    // keyframe with another element between it and the track is not a key here.
    const QuorlElement* parent = element.parent();
    return element.name() == QLatin1StringView("*Keyframe") && parent &&
           parent->name() == QLatin1StringView("*Track");
}

// Tells which keys belong to which track. Positions are indexes into the entry list, so these
// tables are valid only for the list they were built from.
struct Tracks {
    // Track position to its keys, in document order; tracks in the order first given keys.
    QHash<std::size_t, std::vector<const QuorlElement*>> keysOf;
    // Gives timePathTracks a fixed order to go through, which the hash does not. A track without
    // keys is not listed here.
    std::vector<std::size_t> order;
    // Key position to its track's position.
    QHash<std::size_t, std::size_t> trackOf;
    // Tracks with keys and a written `speed`, whether or not the key times could be worked out.
    QSet<std::size_t> pathTracks;
    // Holds a time only for keys of tracks whose path could be timed. A path key that is absent
    // here has an unknown moment, not a moment of zero.
    QHash<const QuorlElement*, double> pathKeyTime;
};

// Each key goes to the nearest track before it in the list. This relies on document order, where a
// track comes ahead of its own children.
void groupKeys(const std::vector<Entry>& entries, Tracks& tracks)
{
    std::optional<std::size_t> lastTrack;
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const QuorlElement& element = *entries[k].element;
        if (element.name() == QLatin1StringView("*Track")) {
            lastTrack = k;
        } else if (isKeyOfTrack(element) && lastTrack) {
            // Must run before the next line, because indexing the hash creates the entry this test
            // looks for.
            if (!tracks.keysOf.contains(*lastTrack))
                tracks.order.push_back(*lastTrack);
            tracks.keysOf[*lastTrack].push_back(&element);
            tracks.trackOf.insert(k, *lastTrack);
        }
    }
}

// Works out when each key of a path track is reached, from the key values, the pauses and the
// speed. It reads the order and the key lists, so groupKeys must have run.
void timePathTracks(const std::vector<Entry>& entries, Tracks& tracks)
{
    for (const std::size_t track : tracks.order) {
        const Value* speed = paramOf(*entries[track].element, QStringLiteral("speed"));
        // The second test accepts a `speed` that is not found among the plain params but that
        // hasNonNullParam still reports.
        const bool written = (speed && !speed->isNull()) ||
                             hasNonNullParam(*entries[track].element, QStringLiteral("speed"));
        if (!written)
            continue;
        // Marked before the speed is known to be a number. Such a track is still a path, so its
        // keys are judged by the path rules even though they get no times.
        tracks.pathTracks.insert(track);
        if (!speed || !speed->isNumber())
            continue;
        const std::vector<const QuorlElement*>& keys = tracks.keysOf[track];
        std::vector<Value> values;
        std::vector<double> pauses;
        for (const QuorlElement* key : keys) {
            const Value* v = paramOf(*key, QStringLiteral("v"));
            // A key without `v` adds an empty value, and one without `pause` adds zero, so both
            // lists stay in step with the keys by index.
            values.push_back(v ? *v : Value());
            pauses.push_back(secondsOf(*key, QStringLiteral("pause")).value_or(0.0));
        }
        const std::optional<std::vector<double>> moments =
            pathKeyTimes(values, pauses, speed->toNumber());
        // No times means the path could not be measured; the keys stay without an entry and
        // checkKey leaves their moments alone.
        if (!moments)
            continue;
        for (std::size_t k = 0; k < keys.size() && k < moments->size(); ++k)
            tracks.pathKeyTime.insert(keys[k], (*moments)[k]);
    }
}

// The clock state of the walk in document order.
struct WalkClock {
    // Empty until the first scene is met; layers before that are not compared with a scene length.
    std::optional<double> sceneDuration;
    std::optional<double> layerIn;
    std::optional<double> layerOut;
    bool inLayer = false;
    // The moments taken so far by the current track, emptied at each new track or layer. Values
    // match only when exactly equal, so 0.5 and a duration of 500 ms collide, but 0.5 and 0.5001
    // do not.
    QSet<double> trackMoments;
};

// Applies the rules for one key. A key on a path takes its moment from the path, another key from
// its `at`, and the moment is then compared with the track's other keys and with the layer's
// length.
void checkKey(const Entry& entry, std::size_t position, const Tracks& tracks, WalkClock& clock,
              std::vector<Diagnostic>& found)
{
    const QuorlElement& key = *entry.element;
    const auto track = tracks.trackOf.constFind(position);
    const bool onPath = track != tracks.trackOf.constEnd() && tracks.pathTracks.contains(*track);
    // The two parameters exclude each other by kind of track: `at` has no effect on a path, and
    // `pause` has none off it. Neither finding stops the checks below.
    if (onPath && hasNonNullParam(key, QStringLiteral("at")))
        found.push_back(trackSpeedAt(entry.range));
    else if (!onPath && hasNonNullParam(key, QStringLiteral("pause")))
        found.push_back(pauseWithoutSpeed(entry.range));
    double moment = 0;
    if (onPath) {
        const auto time = tracks.pathKeyTime.constFind(&key);
        // Without a known moment there is nothing to compare, so the rest is skipped.
        if (time == tracks.pathKeyTime.constEnd())
            return;
        moment = *time;
    } else {
        // A key with no `at` stands at zero, so two such keys on one track collide.
        moment = secondsOf(key, QStringLiteral("at")).value_or(0.0);
    }
    // Only written moments can be reported as colliding; path moments follow from the way walked
    // and are just recorded.
    if (!onPath && clock.trackMoments.contains(moment))
        found.push_back(keyframesCollide(moment, entry.range));
    else
        clock.trackMoments.insert(moment);
    if (clock.inLayer && clock.layerOut) {
        // A layer from 1 to 3 lasts 2 seconds, so a key at 2.5 is reported and one at 2.0004
        // passes within the tolerance. Without an `out` the length is unknown and the test is
        // skipped.
        const double length = *clock.layerOut - clock.layerIn.value_or(0.0);
        if (moment > length + kLayerEndTolerance)
            found.push_back(keyframeAfterLayer(moment, length, entry.range));
    }
}

// Judges whether a layer can play and makes it the current layer for the keys that follow. The
// bounds are stored even when the layer itself is reported.
void checkLayer(const Entry& entry, WalkClock& clock, std::vector<Diagnostic>& found)
{
    const QuorlElement& layer = *entry.element;
    const double in = secondsOf(layer, QStringLiteral("in")).value_or(0.0);
    const std::optional<double> out = secondsOf(layer, QStringLiteral("out"));
    clock.trackMoments.clear();
    // At most one of the two findings is given. Equal bounds count as empty, so `in:2 out:2` is
    // reported. A layer starting exactly at the scene's end is reported too: `in:5` in a scene of
    // the default length.
    if (out && *out <= in)
        found.push_back(layerEndsBeforeStart(entry.range));
    else if (clock.sceneDuration && in >= *clock.sceneDuration)
        found.push_back(layerAfterScene(in, *clock.sceneDuration, entry.range));
    clock.layerIn = in;
    clock.layerOut = out;
    clock.inLayer = true;
}

// Looks for sizes that seem to be written in pixels where the surface measures in fractions of the
// frame. Only plain numbers above 1 count, so a size of exactly 1 passes and a computed size is
// not judged.
void checkSizes(const AnalysisResult& result, const Entry& entry, std::vector<Diagnostic>& found)
{
    const QuorlElement& element = *entry.element;
    const QString& name = element.name();
    if (name == QLatin1StringView("*Text") || name == QLatin1StringView("*Captions")) {
        if (measuredInUnits(result, element))
            return;
        const Value* size = nullptr;
        // `*Text` carries its size itself, while `*Captions` has it in the `fontSize` of its
        // `style` object. With no such object the size stays null and nothing is reported.
        if (name == QLatin1StringView("*Text")) {
            size = paramOf(element, QStringLiteral("size"));
        } else if (const std::shared_ptr<QuorlElement> style =
                       objectParam(element, QStringLiteral("style"))) {
            size = paramOf(*style, QStringLiteral("fontSize"));
        }
        if (size && size->isNumber() && size->toNumber() > 1)
            found.push_back(textSizeInFractions(name == QLatin1StringView("*Captions"),
                                                size->toNumber(), entry.range));
    } else if (name == QLatin1StringView("*Sprite")) {
        if (measuredInUnits(result, element))
            return;
        // Both sides go into one warning: `w:96 h:0.2` gives just `w:96`, and `w:96 h:64` gives
        // both.
        QStringList pieces;
        for (const QString& key : {QStringLiteral("w"), QStringLiteral("h")}) {
            const Value* value = paramOf(element, key);
            if (value && value->isNumber() && value->toNumber() > 1)
                pieces.append(key + u':' + numberText(value->toNumber()));
        }
        if (!pieces.isEmpty())
            found.push_back(spriteSizeInFractions(pieces.join(u' '), entry.range));
    }
}

// The elements a name compares against are spelt as Latin-1 views: their length is known at
// compile time, where a UTF-16 literal is measured at each of the comparisons every element of
// a page goes through.
void checkElement(const AnalysisResult& result, const std::vector<Entry>& entries,
                  std::size_t position, const Tracks& tracks, WalkClock& clock,
                  std::vector<Diagnostic>& found)
{
    // The scene, layer and track branches update the clock before anything is judged against it,
    // so these steps must keep their order.
    const Entry& entry = entries[position];
    const QuorlElement& element = *entry.element;
    const QString& name = element.name();
    const QString scene = QStringLiteral("*Scene");
    if (name == scene) {
        clock.sceneDuration =
            secondsOf(element, QStringLiteral("duration")).value_or(kDefaultSceneSeconds);
        // A new scene drops the layer state, so its keys are not measured against a layer of an
        // earlier scene.
        clock.layerIn.reset();
        clock.layerOut.reset();
        clock.inLayer = false;
    }
    if (name == QLatin1StringView("*Layer"))
        checkLayer(entry, clock, found);
    // Keys of different tracks may share a moment; only those within one track compete.
    if (name == QLatin1StringView("*Track"))
        clock.trackMoments.clear();
    if (isKeyOfTrack(element))
        checkKey(entry, position, tracks, clock, found);
    // Looks through all ancestors, so a scene is found however deeply it is nested in the outer
    // one.
    if (name == scene && hasAncestorNamed(result, element, scene))
        found.push_back(sceneInScene(entry.range));
    if (name == QLatin1StringView("*Track")) {
        // Only tracks that were given a key have an entry, so a missing one means there are no
        // keys.
        const auto keys = tracks.keysOf.constFind(position);
        if (keys == tracks.keysOf.constEnd())
            found.push_back(trackWithoutKeys(entry.range));
        else if (!tracks.pathTracks.contains(position) && !ascending(*keys))
            found.push_back(keysUnordered(entry.range));
    }
    // Inside a macro definition the scene may stand above the call and not above the definition,
    // so nothing is reported there.
    if ((name == QLatin1StringView("*Track") || name == QLatin1StringView("*Captions") ||
         name == QLatin1StringView("*Layer") || name == QLatin1StringView("*Delay")) &&
        !isMacroDefinitionAbove(result, element) && !hasAncestorNamed(result, element, scene))
        found.push_back(timeOutsideScene(name, entry.range));
    checkSizes(result, entry, found);
    // The same exemption for macro bodies applies here, even when the definition itself lies
    // within a scene.
    if (name == QLatin1StringView("Image") && !isMacroDefinitionAbove(result, element) &&
        hasAncestorNamed(result, element, scene))
        found.push_back(imageInScene(entry.range));
}

// Gathers the named elements; the scene is judged once the walk is over, as a track's keys are
// read together.
class SceneCheck final : public ElementCheck {
public:
    explicit SceneCheck(const AnalysisResult& result)
        : m_result(result)
    {}

    void element(const std::shared_ptr<QuorlElement>& element, const SourceRange& range,
                 std::vector<Diagnostic>&) override
    {
        // Positions used by the later passes count only the entries kept here, not every element
        // of the page.
        if (element->hasName() && !element->isObjectElement())
            m_entries.push_back(Entry{element, range});
    }

    void finish(std::vector<Diagnostic>& found) override
    {
        // Grouping comes first, then path timing, and the clock pass last, since each reads what
        // the one before has filled in. The tables and the clock live for this call only.
        Tracks tracks;
        groupKeys(m_entries, tracks);
        timePathTracks(m_entries, tracks);
        WalkClock clock;
        for (std::size_t k = 0; k < m_entries.size(); ++k)
            checkElement(m_result, m_entries, k, tracks, clock, found);
    }

private:
    // Kept by reference for the ancestor searches in finish, so the analysis result must outlive
    // the check.
    const AnalysisResult& m_result;
    std::vector<Entry> m_entries;
};

} // namespace

// Runs the check on its own over the whole page, walking and finishing in one call.
void SceneValidator::validate(AnalysisResult& result, const DocumentFacts&) const
{
    SceneCheck check(result);
    runElementCheck(result, check);
}

// Hands out the same check for a walk that the caller drives. The findings come only from finish,
// so a caller that never calls it gets none.
std::unique_ptr<ElementCheck> SceneValidator::elementCheck(const AnalysisResult& result,
                                                           const DocumentFacts&) const
{
    return std::make_unique<SceneCheck>(result);
}

} // namespace quorl
