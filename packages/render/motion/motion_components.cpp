/*
 * Gives motion components their behaviour: scenes and derived clocks supply time, tracks turn that
 * time into values, animated values ease towards changing targets, and chain components pad, fill
 * or bracket the painting of a child. Scenes and animated values share one life cycle:
 * publishResting() sets the first state once, onSourceChanged() takes up a new command or target,
 * arm() stamps the start, and tick() advances until it returns false. Tracks keep no running
 * position; they evaluate whatever their clock reads, so time may jump either way. Results leave
 * through markup variables, mostly written when they change.
 */
#include "render/motion/motion_components.h"

#include "render/builders/element_outputs.h"
#include "render/builder_kinds.h"
#include "render/motion/paint_props.h"
#include "render/motion/quorl_path.h"
#include "render/values/enum_parsers.h"

#include "base/value_map.h"
#include "element_parser/expressions/argument_scope.h"
#include "element_parser/expressions/callback_variable.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/subscribe_variable.h"

#include "toolkit/animation/curves.h"
#include "toolkit/painting/canvas.h"
#include "toolkit/painting/paint.h"
#include "toolkit/painting/shader.h"

#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quorl {

namespace {


std::vector<double> numbersOf(const Value& value)
{
    return motion::numListOfParam(value);
}

// None instead of 0 for anything but a number, so the interpolation can tell a missing entry from
// a zero.
std::optional<double> numberOrNone(const Value& value)
{
    return value.isNumber() ? std::optional(value.toNumber()) : std::nullopt;
}

} // namespace

// Stretches or shrinks a list to n entries by linear interpolation, keeping both ends when n is at
// least 2. Entries that are not numbers count as 0, and an empty list stays empty whatever n is.
std::vector<double> resampleList(const ValueList& list, int n)
{
    std::vector<double> out;
    if (n <= 0 || list.empty())
        return out;
    const auto entry = [&list](std::size_t i) { return numberOrNone(list[i]).value_or(0); };
    // A single entry has nothing to interpolate with, and n = 1 would divide by zero below; both
    // cases repeat the first entry.
    if (list.size() == 1 || n == 1)
        return std::vector<double>(std::size_t(n), entry(0));
    out.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        // The place of entry i as a fractional index into the old list: for [0, 10, 40] stretched
        // to 5 entries, i = 3 lands at 1.5 and gives 25.
        const double x = double(i) / double(n - 1) * double(list.size() - 1);
        const auto lo = std::size_t(std::floor(x));
        const auto hi = std::size_t(std::ceil(x));
        const double p = entry(lo);
        out.push_back(lo == hi ? p : p + (entry(hi) - p) * (x - double(lo)));
    }
    return out;
}

// The target decides the shape of the result: a list gives as many items as it has itself, a
// number gives a number, and any other kind of value jumps to the target at once, whatever t is.
Value lerpDynamic(const Value& a, const Value& b, double t)
{
    if (b.isList()) {
        const ValueList& to = *b.toList();
        std::vector<std::optional<double>> from;
        // Lists of equal length keep their gaps as none. A list of another length is resampled,
        // which turns gaps into 0, and a start that is no list leaves no start entries, so the
        // numbers of the target apply at once.
        if (a.isList() && a.toList()->size() == to.size()) {
            for (const Value& item : *a.toList())
                from.push_back(numberOrNone(item));
        } else {
            for (const double item :
                 resampleList(a.isList() ? *a.toList() : ValueList{}, int(to.size())))
                from.push_back(item);
        }
        ValueList items;
        items.reserve(to.size());
        for (std::size_t i = 0; i < to.size(); ++i) {
            const std::optional<double> ai = i < from.size() ? from[i] : std::nullopt;
            const std::optional<double> bi = numberOrNone(to[i]);
            // An entry of the target that is not a number leaves the start's number standing, so
            // [null, 50] moves only the second coordinate.
            if (!bi)
                items.push_back(ai ? Value(*ai) : Value());
            else if (!ai)
                items.push_back(to[i]);
            else
                items.push_back(Value(*ai + (*bi - *ai) * t));
        }
        return Value::list(std::move(items));
    }
    if (b.isNumber()) {
        const std::optional<double> from = numberOrNone(a);
        return from ? Value(*from + (b.toNumber() - *from) * t) : b;
    }
    return b;
}

// Compares lists entry by entry, nested ones included, so a list built anew with the same content
// does not count as a change and starts no animation.
bool deepEqualValue(const Value& a, const Value& b)
{
    if (a.isNumber() && b.isNumber())
        return a.toNumber() == b.toNumber();
    if (a.isList() && b.isList()) {
        const ValueList& x = *a.toList();
        const ValueList& y = *b.toList();
        if (x.size() != y.size())
            return false;
        for (std::size_t i = 0; i < x.size(); ++i)
            if (!deepEqualValue(x[i], y[i]))
                return false;
        return true;
    }
    return a == b;
}

namespace {

// The way between two key values: the plain difference for numbers, the straight-line distance for
// number lists of equal length, so [0, 0] to [3, 4] is 5, and 0 for whatever cannot be measured.
double lengthBetween(const Value& a, const Value& b)
{
    if (a.isNumber() && b.isNumber())
        return std::abs(b.toNumber() - a.toNumber());
    const std::vector<double> x = numbersOf(a);
    const std::vector<double> y = numbersOf(b);
    // The raw sizes are compared because numbersOf() drops entries that are not numbers; a list
    // with a gap has no length. The emptiness test comes first, as it also rules out values that
    // are no list before toList() is used.
    if (x.empty() || x.size() != y.size() || a.toList()->size() != x.size() ||
        b.toList()->size() != y.size())
        return 0;
    double sum = 0;
    for (std::size_t i = 0; i < x.size(); ++i)
        sum += (y[i] - x[i]) * (y[i] - x[i]);
    return std::sqrt(sum);
}

// Direction is judged by a number itself or by the first entry of a list, so for points the x
// coordinate decides.
std::optional<double> comparableOf(const Value& value)
{
    if (value.isNumber())
        return value.toNumber();
    if (value.isList() && !value.toList()->empty() && value.toList()->front().isNumber())
        return value.toList()->front().toNumber();
    return std::nullopt;
}

// Zero stands for no direction, either because nothing moves or because the values cannot be
// compared; callers then keep the heading they had.
int signBetween(const Value& a, const Value& b)
{
    const std::optional<double> x = comparableOf(a);
    const std::optional<double> y = comparableOf(b);
    if (!x || !y || *x == *y)
        return 0;
    return *y > *x ? 1 : -1;
}

// A curve by name; unknown names ease out.
const tk::Curve& curveByName(const QString& name)
{
    static const tk::DecelerateCurve easeOut;
    // Answered before the address comparison below, which takes the parser's linear curve as the
    // sign of an unknown name and would turn an explicit "linear" into easing out.
    if (name == u"linear")
        return QuorlValueParser::parseCurve(name);
    const tk::Curve& parsed = QuorlValueParser::parseCurve(name);
    static const tk::Curve& linear = QuorlValueParser::parseCurve(u"linear");
    return &parsed == &linear ? static_cast<const tk::Curve&>(easeOut) : parsed;
}

// Writes a markup variable: plain variables only, equal values change nothing.
void writeOutput(const QuorlParams& params, const QString& key, const Value& value, bool silent)
{
    const std::shared_ptr<QuorlSubscribeVariable> variable =
        quorlRequiredOutputVariable(params, key);
    if (!variable)
        return;
    if (silent)
        quorlWriteSilently(variable, value);
    else
        quorlWriteNotifying(variable, value);
}

tk::Rect areaOf(const QuorlEdgeInsets& insets, tk::Size size)
{
    return tk::Rect::fromLTWH(insets.left, insets.top, size.width, size.height);
}

} // namespace

// ---- Readers

std::shared_ptr<QuorlListenable> quorlReactiveSourceOf(const Value& raw)
{
    if (std::shared_ptr<QuorlSubscribeVariable> variable = quorlVariableOf(raw))
        return variable;
    // An expression counts as a source only when it is reactive; any other gives none here, like a
    // plain value.
    if (auto expression = raw.isHost() ? raw.hostAs<QuorlExpressionContext>() : nullptr;
        expression && expression->isReactive())
        return expression;
    return nullptr;
}

// Durations are converted and plain numbers are taken as seconds already: 250 ms gives 0.25 and
// the number 2 gives 2.
std::optional<double> quorlSecondsOf(const Value& value)
{
    if (value.isDuration())
        return double(value.toDuration().microseconds) / 1e6;
    if (value.isNumber())
        return value.toNumber();
    return std::nullopt;
}

// ---- Base

std::optional<tk::Offset> QuorlComponent::childOffset(int index) const
{
    // Where the paint walk puts the child: a group's offsets, a chain's insets, an effect's own
    // origin.
    switch (kind()) {
    case Kind::multi:
        // An index without a stored offset gives none instead of reading past the list.
        if (index >= 0 && std::size_t(index) < childOffsets.size())
            return childOffsets[std::size_t(index)];
        return std::nullopt;
    case Kind::single:
        return laidInsets.offset();
    case Kind::leaf:
    case Kind::effect:
        return std::nullopt;
    }
    return std::nullopt;
}

std::shared_ptr<QuorlElement> QuorlComponent::element() const
{
    return m_params ? m_params->element() : nullptr;
}

double QuorlComponent::number(const char16_t* key, double fallback) const
{
    return m_params ? m_params->getValue<double>(Value(QString::fromUtf16(key)), fallback)
                    : fallback;
}

std::optional<double> QuorlComponent::optionalNumber(const char16_t* key) const
{
    return m_params ? m_params->get<double>(Value(QString::fromUtf16(key))) : std::nullopt;
}

// ---- Scene

QuorlScene::QuorlScene(QuorlParamsRef params, std::map<QString, double> markers)
    : QuorlComponent(std::move(params))
    , m_markers(std::move(markers))
{}

double QuorlScene::fps() const
{
    const double value = number(u"fps", 30);
    return value > 0 && std::isfinite(value) ? value : 30;
}

double QuorlScene::durationSeconds() const
{
    // A missing duration counts as 5 seconds. Zero is passed on as it is, and tick() then treats
    // the scene as having no end.
    const Duration duration =
        params()->get<Duration>(Value(u"duration"_qs)).value_or(Duration::fromSeconds(5));
    return double(duration.microseconds) / 1e6;
}

bool QuorlScene::isExternal() const
{
    // Declaring "seek" is enough, whatever it holds: tick() and arm() then do nothing and the time
    // follows the seek source.
    return params()->declares(u"seek"_qs);
}

std::optional<tk::Size> QuorlScene::declaredSize() const
{
    const Value size = params()->get<Value>(Value(u"size"_qs)).value_or(Value());
    if (!size.isList() || size.toList()->size() < 2)
        return std::nullopt;
    const Value& width = (*size.toList())[0];
    const Value& height = (*size.toList())[1];
    // Entries that are not numbers fail loudly, while a missing list or a side of zero or less
    // only means that the scene has no frame.
    if (!width.isNumber() || !height.isNumber())
        throw QuorlBuildFailure(u"the scene's \"size\" must hold two numbers"_qs);
    if (width.toNumber() <= 0 || height.toNumber() <= 0)
        return std::nullopt;
    return tk::Size{width.toNumber(), height.toNumber()};
}

std::optional<tk::Size> QuorlScene::frameWithin(tk::Size size) const
{
    const std::optional<tk::Size> declared = declaredSize();
    if (!declared || size.width <= 0 || size.height <= 0)
        return std::nullopt;
    // A declared 1920 x 1080 inside 960 x 960 has the scales 0.5 and about 0.89; the smaller one
    // wins and the frame is 960 x 540.
    const double scale = std::min(size.width / declared->width, size.height / declared->height);
    return tk::Size{declared->width * scale, declared->height * scale};
}

void QuorlScene::write(double seconds)
{
    // Set before the variables, because their writes notify and a listener may read the clock
    // back.
    m_seconds = seconds;
    writeOutput(*params(), u"time"_qs, Value(seconds), false);
    // The frame number is rounded down, so a frame lasts until the next one begins: 1.99 s at 30
    // frames a second is frame 59.
    if (params()->declares(u"frame"_qs))
        writeOutput(*params(), u"frame"_qs,
                    Value(std::int64_t(std::floor(seconds * fps()))), false);
}

bool QuorlScene::tick(double ms)
{
    if (isExternal() || !m_playing)
        return false;
    // A run that was not armed counts from its first tick, so no time has passed at that point.
    if (!m_startStamp)
        m_startStamp = ms;
    // Always computed from the base and the stamp, not added up tick by tick, so late ticks cost
    // no time and rounding does not pile up. With base 2 s, stamp 1000 and reverse direction, the
    // tick at 1500 gives 1.5 s.
    double d = m_baseTime + m_direction * (ms - *m_startStamp) / 1000.0;
    const double duration = durationSeconds();
    const bool loop = params()->getValue<bool>(Value(u"loop"_qs), false);
    // The marker is tested before the ends and the loop, and its own time is written, so a tick
    // that oversteps it still stops exactly there.
    if (m_target && ((m_direction > 0 && d >= *m_target) || (m_direction < 0 && d <= *m_target))) {
        write(*m_target);
        m_playing = false;
        m_target.reset();
        return false;
    }
    if (d <= 0 && m_direction < 0) {
        if (loop && duration > 0) {
            // Rounding down also wraps negative times: -0.5 in a scene of 5 s becomes 4.5.
            d = d - std::floor(d / duration) * duration;
        } else {
            write(0);
            m_playing = false;
            return false;
        }
    } else if (duration > 0 && d >= duration) {
        // Without a loop the end itself is written even when the tick has passed it, so the last
        // state does not depend on the tick rate.
        if (!loop) {
            write(duration);
            m_playing = false;
            return false;
        }
        d = d - std::floor(d / duration) * duration;
    } else if (d < 0) {
        // Reached only when running forward from a time below zero; the clock shows 0 until the
        // run gets there.
        d = 0;
    }
    write(d);
    return true;
}

void QuorlScene::arm(double ms)
{
    if (isExternal())
        return;
    // Stamp and base move together. A new stamp with the old base would throw away the time
    // already played, and a new base with the old stamp would count it twice.
    m_startStamp = ms;
    m_baseTime = m_seconds;
}

void QuorlScene::seekTo(double seconds)
{
    // A seek ends any run and drops its marker, so no later tick moves the time away. With the
    // stamp cleared, a run started afterwards measures from its own first tick.
    m_target.reset();
    m_playing = false;
    m_startStamp.reset();
    write(seconds);
    m_baseTime = seconds;
}

std::optional<double> QuorlScene::seekSeconds() const
{
    return quorlSecondsOf(params()->get<Value>(Value(u"seek"_qs)).value_or(Value()));
}

std::vector<std::shared_ptr<QuorlListenable>> QuorlScene::animatedSources() const
{
    std::vector<std::shared_ptr<QuorlListenable>> sources;
    for (const QString& key : {u"seek"_qs, u"controller"_qs}) {
        // The raw parameter is read because the variable or expression itself is wanted for
        // listening, not its present value.
        const Value raw = params()->rawValue(Value(key));
        if (std::shared_ptr<QuorlSubscribeVariable> variable = quorlVariableOf(raw))
            sources.push_back(std::move(variable));
        else if (auto expression = raw.isHost() ? raw.hostAs<QuorlExpressionContext>() : nullptr;
                 expression && expression->isReactive())
            sources.push_back(std::move(expression));
    }
    return sources;
}

bool QuorlScene::onSourceChanged()
{
    if (!isExternal()) {
        if (!params()->declares(u"controller"_qs))
            return false;
        const QString command = params()->getValue<QString>(Value(u"controller"_qs));
        // A command that is merely announced again does nothing; to repeat it, the controller has
        // to hold another command in between.
        if (command == m_lastCommand)
            return false;
        apply(command, true);
        return true;
    }
    const std::optional<double> s = seekSeconds();
    if (!s || *s == m_seconds)
        return false;
    write(*s);
    return true;
}

void QuorlScene::publishResting()
{
    // Runs once, so publishing again does not throw a scene in progress back to its start.
    if (m_published)
        return;
    m_published = true;
    m_seconds = m_baseTime = 0;
    // A number already in the time variable becomes the resting time, so a scene built over an
    // existing variable goes on from there instead of from 0.
    if (const std::shared_ptr<QuorlSubscribeVariable> time =
            quorlRequiredOutputVariable(*params(), u"time"_qs);
        time && time->value().isNumber())
        m_seconds = m_baseTime = time->value().toNumber();
    // "seek" goes before "controller", and "controller" before "autoplay", which is read only when
    // neither of the others is declared.
    if (isExternal()) {
        write(seekSeconds().value_or(m_seconds));
        return;
    }
    if (params()->declares(u"controller"_qs)) {
        apply(params()->getValue<QString>(Value(u"controller"_qs)), false);
        return;
    }
    write(m_seconds);
    m_playing = params()->getValue<bool>(Value(u"autoplay"_qs), true);
}

// Carries out a controller command or the name of a marker. With rewind the command is a live
// change and may jump to an end of the scene; without it this is the resting command, which keeps
// the present time and resets stamp and base itself. After a live command, arm() is what sets
// those two.
void QuorlScene::apply(const QString& command, bool rewind)
{
    m_lastCommand = command;
    if (rewind)
        m_target.reset();
    const double duration = durationSeconds();
    if (command == u"forward" || command == u"reverse") {
        m_direction = command == u"forward" ? 1 : -1;
        m_playing = true;
    } else if (command == u"fromStartToEnd" || command == u"fromEndToStart") {
        m_direction = command == u"fromStartToEnd" ? 1 : -1;
        if (rewind)
            write(m_direction > 0 ? 0 : duration);
        m_playing = true;
    } else if (command == u"reset") {
        m_direction = 1;
        if (rewind)
            write(0);
        // Markers are looked up after the built-in commands, so a marker called "reset" cannot be
        // reached by its name.
        m_playing = false;
    } else if (const auto marker = m_markers.find(command); marker != m_markers.end()) {
        m_target = marker->second;
        // The run heads for the marker from either side: from 3 s to a marker at 1 s it goes in
        // reverse. Standing on it already, the scene does not play.
        m_direction = m_seconds <= marker->second ? 1 : -1;
        m_playing = m_seconds != marker->second;
    } else {
        // Any other text, an empty one included, pauses the scene where it is.
        m_playing = false;
    }
    if (!rewind) {
        write(m_seconds);
        m_startStamp.reset();
        m_baseTime = m_seconds;
    }
}

// ---- Derived clocks

QuorlDerivedClock::QuorlDerivedClock(QuorlParamsRef params, const QuorlSceneClock* parent,
                                     bool layer)
    : QuorlComponent(std::move(params))
    , m_parent(parent)
    , m_layer(layer)
{}

std::optional<double> QuorlDerivedClock::depth() const
{
    // Only a layer has a depth; a delay gives none even when it declares "z".
    return m_layer ? optionalNumber(u"z") : std::nullopt;
}

double QuorlDerivedClock::seconds() const
{
    const char16_t* key = m_layer ? u"in" : u"by";
    const double shift =
        quorlSecondsOf(params()->get<Value>(Value(QString::fromUtf16(key))).value_or(Value()))
            .value_or(0);
    // A layer with in:2s reads 1 when its parent reads 3, and -1 when the parent reads 1: the time
    // before the start is negative, not held at 0.
    return parentSeconds() - shift;
}

bool QuorlDerivedClock::isLive() const
{
    if (!m_layer)
        return true;
    const double t = parentSeconds();
    const double startsAt =
        quorlSecondsOf(params()->get<Value>(Value(u"in"_qs)).value_or(Value())).value_or(0);
    const std::optional<double> endsAt =
        quorlSecondsOf(params()->get<Value>(Value(u"out"_qs)).value_or(Value()));
    // The start belongs to the interval and the end does not, both in the parent's time. A layer
    // with out:6s and another with in:6s are therefore not live together at 6.
    if (t < startsAt)
        return false;
    return !endsAt || t < *endsAt;
}

// ---- Tracks

QuorlKeyframe QuorlKeyframeNode::keyframe() const
{
    const QuorlParams& p = *params();
    QuorlKeyframe frame;
    frame.at = quorlSecondsOf(p.get<Value>(Value(u"at"_qs)).value_or(Value())).value_or(0);
    frame.value = p.get<Value>(Value(u"v"_qs)).value_or(Value());
    frame.curve = p.get<QString>(Value(u"curve"_qs));
    frame.pause = quorlSecondsOf(p.get<Value>(Value(u"pause"_qs)).value_or(Value())).value_or(0);
    // Read only when declared, so a keyframe without an arc keeps none, while a declared arc that
    // is no number fails instead of being ignored.
    if (p.declares(u"arc"_qs)) {
        const Value arc = p.get<Value>(Value(u"arc"_qs)).value_or(Value());
        if (!arc.isNumber())
            throw QuorlBuildFailure(u"a keyframe's \"arc\" must be a number"_qs);
        frame.arc = arc.toNumber();
    }
    return frame;
}

QuorlTrack::QuorlTrack(QuorlParamsRef params, const QuorlSceneClock* clock,
                       std::vector<QuorlKeyframe> keyframes, bool silent)
    : QuorlComponent(std::move(params))
    , m_clock(clock)
    , m_keyframes(std::move(keyframes))
    , m_silent(silent)
{
    // Read through this->, because the constructor argument of the same name has been moved from.
    const Value speed = this->params()->get<Value>(Value(u"speed"_qs)).value_or(Value());
    m_speed = speed.isNumber() && speed.toNumber() > 0 ? speed.toNumber() : 0;
    // With a speed the markup order is the path and "at" plays no part. Otherwise stateAt() needs
    // ascending times, and the stable sort keeps keyframes of equal time in their written order.
    if (m_speed <= 0)
        std::stable_sort(m_keyframes.begin(), m_keyframes.end(),
                         [](const QuorlKeyframe& a, const QuorlKeyframe& b) { return a.at < b.at; });
}

// Works out once what stateAt() looks up: the distance covered before each keyframe, the span for
// which each one holds, and the first heading. Changes to the keyframes after that would not be
// noticed.
void QuorlTrack::prepare()
{
    if (m_prepared)
        return;
    m_prepared = true;
    const std::size_t n = m_keyframes.size();
    m_before.assign(n, 0);
    for (std::size_t i = 1; i < n; ++i)
        m_before[i] = m_before[i - 1] + lengthBetween(m_keyframes[i - 1].value, m_keyframes[i].value);
    m_spans.clear();
    double elapsed = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // At speed 100, the values 0, 200 and 100 with a pause of 1 s on the second give the spans
        // 0 to 0, 2 to 3 and 4 to 4.
        if (m_speed > 0) {
            if (i > 0)
                elapsed += lengthBetween(m_keyframes[i - 1].value, m_keyframes[i].value) / m_speed;
            m_spans.emplace_back(elapsed, elapsed + m_keyframes[i].pause);
            elapsed += m_keyframes[i].pause;
        } else {
            // Keyframes with times of their own hold for a single instant; their pause is not
            // used.
            m_spans.emplace_back(m_keyframes[i].at, m_keyframes[i].at);
        }
    }
    m_curve = params()->get<QString>(Value(u"curve"_qs));
    // Taken from the first pair that differs, so something that rests before it moves already
    // faces the way it will go; 1 when nothing ever moves.
    m_firstHeading = 1;
    for (std::size_t i = 0; i + 1 < n; ++i)
        if (const int d = signBetween(m_keyframes[i].value, m_keyframes[i + 1].value); d != 0) {
            m_firstHeading = d;
            break;
        }
}

// Depends only on t once prepared, so times may be asked for in any order, backwards included.
// Before the first keyframe and after the last one the nearest value is held.
QuorlTrackState QuorlTrack::stateAt(double t)
{
    prepare();
    const std::size_t n = m_keyframes.size();
    if (n == 0)
        return {.heading = m_firstHeading, .value = Value()};
    if (t <= m_spans[0].first)
        return {.heading = m_firstHeading, .value = m_keyframes[0].value};
    int h = m_firstHeading;
    for (std::size_t i = 0; i < n; ++i) {
        // Both ends of the span count. When two timed keyframes share an instant, the earlier one
        // answers exactly there and the later one from then on.
        if (m_spans[i].first <= t && t <= m_spans[i].second)
            return {.distance = m_before[i], .heading = h, .value = m_keyframes[i].value};
        if (i + 1 == n)
            break;
        const QuorlKeyframe& next = m_keyframes[i + 1];
        const int d = signBetween(m_keyframes[i].value, next.value);
        // A stretch without a direction of its own keeps the heading of the one before it.
        const int g = d != 0 ? d : h;
        const double leave = m_spans[i].second;
        const double arrive = m_spans[i + 1].first;
        // The strict comparisons imply that arrive lies after leave, so the division below cannot
        // be by zero.
        if (leave < t && t < arrive) {
            const double p = std::clamp((t - leave) / (arrive - leave), 0.0, 1.0);
            // The curve of a stretch belongs to the keyframe it leads to; the track's curve is the
            // fallback, and with neither the progress is linear.
            const std::optional<QString>& curveName = next.curve ? next.curve : m_curve;
            const double l = curveName ? curveByName(*curveName).transform(p) : p;
            Value v = lerpDynamic(m_keyframes[i].value, next.value, l);
            double lift = 0;
            if (next.arc && *next.arc != 0) {
                // A parabola that is 0 at both keyframes and the full arc halfway: an arc of 40
                // lifts by 30 at a quarter of the way. It is subtracted from the second entry, as
                // y grows downwards; a plain number stays as it is and the lift shows only in
                // "air".
                lift = *next.arc * 4 * l * (1 - l);
                if (v.isList() && v.toList()->size() > 1 && (*v.toList())[1].isNumber()) {
                    ValueList items = *v.toList();
                    items[1] = Value(items[1].toNumber() - lift);
                    v = Value::list(std::move(items));
                }
            }
            return {.air = lift,
                    .distance = m_before[i] + (m_before[i + 1] - m_before[i]) * l,
                    .heading = g,
                    .value = std::move(v)};
        }
        h = g;
    }
    return {.distance = m_before[n - 1], .heading = h, .value = m_keyframes[n - 1].value};
}

void QuorlTrack::set(const QString& key, const Value& value)
{
    writeOutput(*params(), key, value, m_silent);
}

void QuorlTrack::write()
{
    if (m_keyframes.empty())
        return;
    const QuorlTrackState state = stateAt(m_clock ? m_clock->seconds() : 0);
    // Compared with the value written last, so a track that rests on a keyframe does not write to
    // its variable at every call.
    const bool sameValue =
        m_lastValue && (state.value.isNumber() && m_lastValue->isNumber()
                            ? state.value.toNumber() == m_lastValue->toNumber()
                            : state.value.isList() && m_lastValue->isList()
                                  ? state.value.toList() == m_lastValue->toList()
                                  : state.value == *m_lastValue);
    if (!sameValue) {
        m_lastValue = state.value;
        set(u"value"_qs, state.value);
    }
    // The last value is remembered even when the output is not declared, so the comparison comes
    // first and the lookup of the key is skipped while nothing changes.
    const auto publish = [this](std::optional<double>& last, const char16_t* key, double value) {
        if (last == value)
            return;
        last = value;
        if (params()->declares(QString::fromUtf16(key)))
            set(QString::fromUtf16(key), Value(value));
    };
    publish(m_lastDistance, u"distance", state.distance);
    // Handled apart from the others because the heading goes out as an integer.
    if (m_lastHeading != double(state.heading)) {
        m_lastHeading = state.heading;
        if (params()->declares(u"heading"_qs))
            set(u"heading"_qs, Value(std::int64_t(state.heading)));
    }
    publish(m_lastAir, u"air", state.air);
}

// ---- Bridged views

namespace {
// One host per thread, so a scope opened on one thread is not seen on another.
thread_local QuorlBridgeHost* t_bridgeHost = nullptr;
} // namespace

QuorlBridgeHost* QuorlBridgeHost::current()
{
    return t_bridgeHost;
}

// Scopes may nest: each puts back the host it found, so they have to end in the reverse order of
// their beginning.
QuorlBridgeHost::Scope::Scope(QuorlBridgeHost* host)
    : m_previous(t_bridgeHost)
{
    t_bridgeHost = host;
}

QuorlBridgeHost::Scope::~Scope()
{
    t_bridgeHost = m_previous;
}

// ---- Animated values

QuorlAnimated::QuorlAnimated(QuorlParamsRef params, std::shared_ptr<QuorlSubscribeVariable> output,
                             std::vector<std::shared_ptr<QuorlListenable>> sources)
    : QuorlComponent(std::move(params))
    , m_output(std::move(output))
    , m_sources(std::move(sources))
{}

Value QuorlAnimated::controllerTarget(const Value& command) const
{
    const double from = rangeFrom();
    const double to = rangeTo();
    if (command.isNumber())
        return Value(std::clamp(command.toNumber(), std::min(from, to), std::max(from, to)));
    const QString text = command.isString() ? command.toString() : QString();
    if (text == u"forward" || text == u"fromStartToEnd")
        return Value(to);
    if (text == u"reverse" || text == u"fromEndToStart" || text == u"reset")
        return Value(from);
    // An unknown command leaves the value where it is, or at the start of the range when there is
    // no number yet.
    return m_current.isNumber() ? m_current : Value(from);
}

Value QuorlAnimated::readSource() const
{
    if (controllerMode())
        return controllerTarget(params()->get<Value>(Value(u"controller"_qs)).value_or(Value()));
    return params()->get<Value>(Value(u"of"_qs)).value_or(Value());
}

void QuorlAnimated::write(const Value& value)
{
    // An equal value is not written again, and a new one is set without notifying the listeners of
    // the variable.
    if (m_output && !(m_output->value() == value))
        m_output->setValueWithoutNotify(value);
}

Value QuorlAnimated::interpolate(const Value& a, const Value& b, double e) const
{
    const Value raw = params()->rawValue(Value(u"lerp"_qs));
    if (auto callback = raw.isHost() ? raw.hostAs<QuorlCallbackVariable>() : nullptr) {
        auto arguments = std::make_shared<ValueMap>();
        arguments->insert(Value(u"from"_qs), a);
        arguments->insert(Value(u"to"_qs), b);
        arguments->insert(Value(u"t"_qs), Value(e));
        // The callback receives both ends and the eased progress. When the call fails, the value
        // jumps to the target instead of stopping the animation.
        if (Result<Value> result = callback->call(arguments))
            return *result;
        return b;
    }
    return lerpDynamic(a, b, e);
}

void QuorlAnimated::publishResting()
{
    if (m_published)
        return;
    m_published = true;
    // In controller mode the value rests at the start of the range whatever the command says; a
    // command that aims elsewhere then differs from the target and is taken up by
    // onSourceChanged().
    const Value v = controllerMode() ? Value(rangeFrom()) : readSource();
    m_target = m_current = v;
    write(v);
}

bool QuorlAnimated::onSourceChanged()
{
    const Value s = readSource();
    // While a change is pending, even a source equal to the present target is accepted: it has to
    // replace the pending one, or the next arm() would run to an outdated value.
    if (deepEqualValue(s, m_target) && !m_pending)
        return false;
    m_pendingTarget = s;
    m_pending = true;
    return true;
}

void QuorlAnimated::arm(double ms)
{
    if (!m_pending)
        return;
    // Starts from where the value is now, so a new target in the middle of a run causes no jump.
    // The old target and then the new one serve only when there is no current value.
    m_start = !m_current.isNull() ? m_current : !m_target.isNull() ? m_target : m_pendingTarget;
    m_target = m_pendingTarget;
    m_startStamp = ms;
    m_pending = false;
    m_running = true;
}

bool QuorlAnimated::tick(double ms)
{
    if (!m_running)
        return false;
    // Without an output there is nothing to write, and the run ends at its first tick.
    if (m_output) {
        const double duration = number(u"duration", 400);
        // The duration is in milliseconds, like the stamp: 100 ms into the default 400 is a
        // progress of 0.25. A duration of 0 or less goes straight to the target.
        const double p = duration > 0 ? (ms - m_startStamp) / duration : 1;
        if (p < 1) {
            const std::optional<QString> curve = params()->get<QString>(Value(u"curve"_qs));
            const double e = curveByName(curve.value_or(u"easeOut"_qs)).transform(std::clamp(p, 0.0, 1.0));
            m_current = interpolate(m_start, m_target, e);
            write(m_current);
            return true;
        }
        // The end is the target itself and not an interpolated value, so neither rounding nor a
        // custom callback can leave it slightly off.
        m_current = m_target;
        write(m_target);
    }
    m_running = false;
    return false;
}

// ---- Repeats

int QuorlRepeat::resolveRepeatData()
{
    const Value count = params()->get<Value>(Value(u"count"_qs)).value_or(Value());
    double n = 0;
    if (count.isNumber()) {
        // Fractions are cut off, so 3.9 repeats three times, and a count that is not finite
        // repeats not at all.
        n = std::isfinite(count.toNumber()) ? std::trunc(count.toNumber()) : 0;
    } else {
        Value list = params()->get<Value>(Value(u"values"_qs)).value_or(Value());
        // A declared "values" wins even when it holds no list, in which case the repeat is empty
        // and "over" is not tried.
        if (!params()->declares(u"values"_qs))
            list = params()->get<Value>(Value(u"over"_qs)).value_or(Value());
        n = list.isList() ? double(list.toList()->size()) : 0;
    }
    // A count above the limit gives no iterations rather than the limit. The test is made on the
    // double, before a huge number could overflow the int.
    m_count = n < 0 || n > kLimit ? 0 : int(n);
    return m_count;
}

// Puts the index and count of one iteration into the scope. It has to run before that iteration's
// parameters are read, and after resolveRepeatData(), whose result it passes on as "count".
void QuorlRepeat::setRepeatIteration(int i)
{
    if (!m_scope->values)
        m_scope->values = std::make_shared<ValueMap>();
    m_scope->values->insert(Value(u"index"_qs), Value(std::int64_t(i)));
    m_scope->values->insert(Value(u"count"_qs), Value(std::int64_t(m_count)));
}

// ---- Chain components

std::pair<std::optional<QuorlEdgeInsets>, std::optional<tk::Size>>
QuorlPadding::layout(const tk::BoxConstraints&)
{
    if (const std::optional<double> all = optionalNumber(u"all"))
        return {QuorlEdgeInsets::all(*all), std::nullopt};
    const std::optional<double> horizontal = optionalNumber(u"horizontal");
    const std::optional<double> vertical = optionalNumber(u"vertical");
    // One of the two is enough to rule out the single sides: horizontal:8 alone gives 8 left and
    // right and 0 above and below, even when "top" is set.
    if (horizontal || vertical) {
        const double x = horizontal.value_or(0);
        const double y = vertical.value_or(0);
        return {QuorlEdgeInsets{x, x, y, y}, std::nullopt};
    }
    return {QuorlEdgeInsets{number(u"left", 0), number(u"right", 0), number(u"top", 0),
                            number(u"bottom", 0)},
            std::nullopt};
}

namespace {

// Fills the area, with circular corners when "radius" is set (a radius that is not a number
// counts as set, and rounds by nothing).
void fillArea(tk::Canvas& canvas, const QuorlParams& params, const tk::Rect& rect,
              const tk::Paint& paint)
{
    const Value radius = params.get<Value>(Value(u"radius"_qs)).value_or(Value());
    const bool rounded = !radius.isNull() && !(radius.isNumber() && radius.toNumber() == 0);
    if (rounded) {
        const double r = radius.isNumber() ? radius.toNumber() : 0;
        canvas.drawRRect(tk::RRect::fromRectAndRadius(rect, tk::Radius::circular(r)), paint);
    } else {
        canvas.drawRect(rect, paint);
    }
}

} // namespace

void QuorlColored::paint(tk::Canvas& canvas, const QuorlEdgeInsets& insets, tk::Size size)
{
    const tk::Color color = params()->getColor(Value(u"color"_qs)).value_or(tk::Color(0));
    fillArea(canvas, *params(), areaOf(insets, size), tk::Paint::fill(color));
}

void QuorlGradient::paint(tk::Canvas& canvas, const QuorlEdgeInsets& insets, tk::Size size)
{
    const tk::Color from = params()->getColor(Value(u"from"_qs)).value_or(tk::Color(0));
    const tk::Color to = params()->getColor(Value(u"to"_qs)).value_or(tk::Color(0));
    const tk::Rect rect = areaOf(insets, size);
    tk::Paint paint = tk::Paint::fill(tk::Color(0xFF000000));
    // Built from the same rectangle that is filled, so the colours run across the component's own
    // area.
    paint.shader = std::make_shared<const tk::Shader>(
        quorlLinearGradient(rect, from, to, number(u"angle", 0)));
    fillArea(canvas, *params(), rect, paint);
}

void QuorlOpacity::paintBracketed(tk::Canvas& canvas, tk::Offset, tk::Size,
                                  const std::function<void()>& paintChild)
{
    const double value = std::clamp(number(u"value", 1), 0.0, 1.0);
    if (value <= 0)
        return;
    if (value >= 1) {
        paintChild();
        return;
    }
    // The child goes into a layer of its own that is faded as one picture, so its overlapping
    // parts do not show through each other. A value of 0.5 becomes an alpha of 128; fully hidden
    // and fully opaque children need no layer and were handled above.
    canvas.saveLayerAlpha(std::nullopt, int(std::lround(value * 255)));
    try {
        paintChild();
    } catch (...) {
        // The layer is closed on a failure too, or whatever is painted next would still land in
        // it.
        canvas.restore();
        throw;
    }
    canvas.restore();
}

tk::Offset QuorlTransform::turnPoint(tk::Offset offset, tk::Size size) const
{
    const std::vector<tk::Offset> pivot =
        motion::pointListOfParam(params()->get<Value>(Value(u"pivot"_qs)).value_or(Value()));
    // A pivot is in scene units and goes before the origin, which is in fractions of the box:
    // origin [0, 1] is the bottom left corner, and [0.2] sets only x and leaves y in the middle.
    if (!pivot.empty())
        return QuorlCoordSpace::of(*params(), offset, size, space)
            .point(pivot.front().dx, pivot.front().dy);
    const Value origin = params()->get<Value>(Value(u"origin"_qs)).value_or(Value());
    const std::vector<double> fractions = numbersOf(origin);
    const double ox = !fractions.empty() ? fractions[0] : 0.5;
    const double oy = fractions.size() > 1 ? fractions[1] : 0.5;
    return {offset.dx + ox * size.width, offset.dy + oy * size.height};
}

QuorlTransform::Steps QuorlTransform::steps(tk::Offset offset, tk::Size size) const
{
    const std::optional<double> scale = optionalNumber(u"scale");
    // "scale" is only the default of both axes, so scale:2 with scaleX:1 stretches the height
    // alone.
    return {.scaleX = number(u"scaleX", scale.value_or(1)),
            .scaleY = number(u"scaleY", scale.value_or(1)),
            .radians = number(u"rotate", 0) * kQuorlRadiansPerDegree,
            .shiftX = number(u"translateX", 0),
            .shiftY = number(u"translateY", 0),
            .pivot = turnPoint(offset, size)};
}

tk::Matrix4 QuorlTransform::childMatrix(tk::Offset offset, tk::Size size) const
{
    // The same steps as the paint's, in the same order.
    const Steps s = steps(offset, size);
    // Applied to a point from right to left: first the shift, then scale and turn about the pivot,
    // so the shift is scaled and turned as well. With scale 2 and no turn, a translateX of 0.1 in
    // a box 200 wide moves the child by 40 pixels.
    return tk::Matrix4::translation(s.pivot.dx, s.pivot.dy) * tk::Matrix4::rotationZ(s.radians) *
           tk::Matrix4::diagonal3(s.scaleX, s.scaleY) *
           tk::Matrix4::translation(-s.pivot.dx, -s.pivot.dy) *
           tk::Matrix4::translation(s.shiftX * size.width, s.shiftY * size.height);
}

void QuorlTransform::paintBracketed(tk::Canvas& canvas, tk::Offset offset, tk::Size size,
                                    const std::function<void()>& paintChild)
{
    const Steps s = steps(offset, size);
    canvas.save();
    // Canvas calls build up in the same order as the product in childMatrix(), and a change to one
    // needs the same change in the other. Steps without effect are left out, which does not alter
    // the result.
    canvas.translate(s.pivot.dx, s.pivot.dy);
    if (s.radians != 0)
        canvas.transform(tk::Matrix4::rotationZ(s.radians));
    if (s.scaleX != 1 || s.scaleY != 1)
        canvas.scale(s.scaleX, s.scaleY);
    canvas.translate(-s.pivot.dx, -s.pivot.dy);
    if (s.shiftX != 0 || s.shiftY != 0)
        canvas.translate(s.shiftX * size.width, s.shiftY * size.height);
    try {
        paintChild();
    } catch (...) {
        canvas.restore();
        throw;
    }
    canvas.restore();
}

void QuorlClip::paintBracketed(tk::Canvas& canvas, tk::Offset offset, tk::Size size,
                               const std::function<void()>& paintChild)
{
    const tk::Rect box = tk::Rect::fromLTWH(offset.dx, offset.dy, size.width, size.height);
    const QString shape = params()->getValue<QString>(Value(u"shape"_qs), u"rect"_qs);
    canvas.save();
    if (shape == u"rrect") {
        // The radius is in scene units where a space in units is declared, and in pixels
        // otherwise.
        const double r =
            QuorlCoordSpace::of(*params(), offset, size, space).cornerRadius(number(u"radius", 0));
        canvas.clipRRect(tk::RRect::fromRectAndRadius(box, tk::Radius::circular(r)));
    } else if (const QString d = params()->getValue<QString>(Value(u"d"_qs));
               shape == u"path" && !d.isEmpty()) {
        canvas.clipPath(parseQuorlPath(d, QuorlCoordSpace::of(*params(), offset, size, space)));
    } else if (shape == u"circle") {
        // The largest circle that fits, centred: in a 300 x 200 box its diameter is 200 and it
        // begins 50 from the left.
        const double d = std::min(size.width, size.height);
        QPainterPath circle;
        circle.addEllipse(QRectF(offset.dx + (size.width - d) / 2,
                                 offset.dy + (size.height - d) / 2, d, d));
        canvas.clipPath(circle);
    } else {
        // Also reached by a "path" without data and by an unknown shape, which clip to the box
        // instead of hiding the child.
        canvas.clipRect(box);
    }
    try {
        paintChild();
    } catch (...) {
        // The clip is taken back on a failure as well, so it does not cut off what is painted
        // after this component.
        canvas.restore();
        throw;
    }
    canvas.restore();
}

} // namespace quorl
