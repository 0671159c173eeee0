/*
 * Turns the parameters of animated elements, fixed transitions and progress indicators into
 * toolkit views. The entry point is the name table at the end, which makes a builder whose build()
 * reads the parameters and returns a view. Implicitly animated elements return a deferred view,
 * because reduced motion can only be asked through a build context; the closure completes the
 * animation settings there. For most of them the timing is read up front into a Timing and
 * resolved later, with reduced motion applied before the delay. Transitions and indicators need no
 * context and return their view directly. The builders have no fields, so nothing is remembered
 * here between builds.
 */
#include "render/builders/interaction/animated_builders.h"

#include "render/builders/builder_reads.h"
#include "render/pipeline.h"
#include "render/quorl_params.h"
#include "render/values/enum_parsers.h"
#include "render/values/geometry_parsers.h"

#include "toolkit/animation/interval.h"
#include "toolkit/cupertino/cupertino_activity_indicator.h"
#include "toolkit/material/progress_indicator.h"
#include "toolkit/painting/decoration.h"
#include "toolkit/widgets/animated_switcher.h"
#include "toolkit/widgets/directionality.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/implicit_animations.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/media_query.h"
#include "toolkit/widgets/transitions.h"

#include <QHash>

#include <cmath>
#include <functional>

namespace quorl {

using namespace builderReads;
using namespace QuorlValueParser;

namespace {

// Used when "duration" is missing or does not read as a duration.
constexpr Duration kImplicitDefault = Duration::fromMilliseconds(300);

// The named curve as a shared curve; the named curves live as long as the program.
tk::CurvePtr curveNamed(const tk::Curve& curve)
{
    // The aliasing constructor with an empty owner gives a pointer that neither counts nor
    // deletes. It must therefore only be given curves that outlive every view; a reference to a
    // temporary curve would dangle once the closures below run.
    return tk::CurvePtr(tk::CurvePtr(), &curve);
}

// The fallback is held without ownership just like a parsed curve, so callers must pass a
// long-lived named curve and not one made on the spot.
tk::CurvePtr curveOf(const QuorlParams& p, const QString& key, const tk::Curve& absent)
{
    if (auto name = p.get<QString>(Value(key)))
        return curveNamed(parseCurve(*name));
    return curveNamed(absent);
}

// Also used directly by the cross-fade and the switcher, which have no single curve and so skip
// Timing.
Duration durationOf(const QuorlParams& p)
{
    return p.get<Duration>(Value(u"duration"_qs)).value_or(kImplicitDefault);
}

// What an implicitly animated element reads of its timing.
struct Timing {
    // The written length, before reduced motion and delay are applied.
    Duration duration;
    tk::CurvePtr curve;
    // Empty when the element takes no delay or none was written; both cases run at once.
    std::optional<Duration> delay;

    // The run at the context's place: no duration under reduced motion, the delay folded in.
    tk::ImplicitAnimation at(tk::BuildContext& context) const
    {
        // Only the length is zeroed, and this must come before the delay is folded in, or the
        // delay would be lost too. With 300 ms and a 200 ms delay the run is 500 ms starting to
        // move at 0.4; under reduced motion it is 200 ms with the interval starting at 200 / 200 =
        // 1, so the value holds and then jumps.
        const Duration length = quorlReducedMotion(context) ? Duration() : duration;
        const QuorlTimedCurve timed = quorlWithDelay(length, curve, delay);
        return {.duration = timed.duration, .curve = timed.curve};
    }
};

// The curve argument is the element's own default for a missing "curve". With takesDelay false the
// "delay" parameter is not read at all, which is how AnimatedDecoratedBox opts out.
Timing timingOf(const QuorlParams& p, const tk::Curve& curve, bool takesDelay)
{
    return {.duration = durationOf(p),
            .curve = curveOf(p, u"curve"_qs, curve),
            .delay = takesDelay ? p.get<Duration>(Value(u"delay"_qs)) : std::nullopt};
}

// Only a fixed alignment applies; a direction-dependent one counts as the centre.
tk::Alignment fixedAlignment(const QuorlParams& p, const QString& key, tk::Alignment absent)
{
    // An empty result means there is no alignment to use, and only then does the caller's default
    // apply.
    const std::optional<tk::AlignmentGeometry> written = alignment(p, key);
    if (!written)
        return absent;
    // A non-zero start component needs a text direction to resolve, and none is at hand here. The
    // whole value is replaced, so its y is dropped as well: start -1 with y -1 gives the centre,
    // not the top centre.
    if (written->start != 0)
        return tk::Alignment::center();
    return tk::Alignment{written->x, written->y};
}

// The view made at the build's place, so that it reads the reduced-motion setting there.
tk::ViewPtr atPlace(tk::KeyPtr key, std::function<tk::ViewPtr(tk::BuildContext&)> build)
{
    // The callers here pass a null key and put the element's key on the animated view inside. The
    // closure may run again whenever the place rebuilds, so it must own what it captures and leave
    // it unchanged.
    return tk::make<tk::Builder>({.key = std::move(key), .builder = std::move(build)});
}

tk::AnimationPtr fixedValue(double value)
{
    // A stopped animation reports the same value and never ticks, so a transition driven by it
    // stands still until a build hands it another value.
    return std::make_shared<tk::AlwaysStoppedAnimation>(value);
}

// ---- Implicit animations

class AnimatedContainerBuilder final : public QuorlWidgetBuilder {
public:
    // Everything is read from the parameters now and only the animation is left open; the closure
    // then works on copies and does not refer back to the parameters.
    tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override
    {
        const QuorlParams& p = *params;
        const Timing timing = timingOf(p, tk::Curves::linear, true);
        // Values that were not written stay empty instead of getting a default here, so the
        // container can tell a missing width from a width of 0.
        tk::AnimatedContainer::Props props{
            .alignment = alignment(p, u"alignment"_qs),
            .padding = insets(p, u"padding"_qs),
            .color = p.getColor(Value(u"color"_qs)),
            .decoration = decoration(p, u"decoration"_qs),
            .width = p.get<double>(Value(u"width"_qs)),
            .height = p.get<double>(Value(u"height"_qs)),
            .constraints = constraints(p, u"constraints"_qs, nullptr),
            .margin = insets(p, u"margin"_qs),
        };
        props.clipBehavior = enumOr(p, u"clipBehavior"_qs, parseClip, tk::Clip::none);
        props.child = child;
        return atPlace(nullptr, [props, timing, key = p.getWidgetKey()](tk::BuildContext& context) {
            // A fresh copy for each run: the captured props are const in the closure and must stay
            // intact for the next rebuild, while the copy is moved into the view.
            tk::AnimatedContainer::Props placed = props;
            placed.key = key;
            placed.animation = timing.at(context);
            return tk::make<tk::AnimatedContainer>(std::move(placed));
        });
    }
};

// Animates a decoration alone by reusing AnimatedContainer with the other properties left unset.
// It differs from its siblings in easing in and out by default and in taking no delay.
class AnimatedDecoratedBoxBuilder final : public QuorlWidgetBuilder {
public:
    tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override
    {
        const QuorlParams& p = *params;
        tk::DecorationPtr box = decoration(p, u"decoration"_qs);
        // A missing decoration becomes an empty one, so the container is given a decoration in
        // either case.
        if (!box)
            box = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{});
        const Timing timing = timingOf(p, tk::Curves::easeInOut, false);
        return atPlace(nullptr, [box, timing, child,
                                 key = p.getWidgetKey()](tk::BuildContext& context) {
            return tk::make<tk::AnimatedContainer>(
                {.key = key, .decoration = box, .child = child, .animation = timing.at(context)});
        });
    }
};

class AnimatedOpacityBuilder final : public QuorlWidgetBuilder {
public:
    tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override
    {
        const QuorlParams& p = *params;
        // Without "opacity" the child is fully opaque.
        const double opacity = p.getValue<double>(Value(u"opacity"_qs), 1.0);
        const Timing timing = timingOf(p, tk::Curves::linear, true);
        // The key is fetched while the closure is being made, so the closure keeps the key, child,
        // opacity and timing but no reference to the parameters.
        return atPlace(nullptr, [=, key = p.getWidgetKey()](tk::BuildContext& context) {
            return tk::make<tk::AnimatedOpacity>(
                {.key = key, .opacity = opacity, .child = child, .animation = timing.at(context)});
        });
    }
};

class AnimatedPositionedBuilder final : public QuorlWidgetBuilder, public QuorlParentDataMixin {
public:
    tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override
    {
        const QuorlParams& p = *params;
        // Sides and sizes that were not written stay empty, leaving that edge or extent
        // unconstrained instead of pinned at 0.
        tk::AnimatedPositioned::Props props{
            .key = p.getWidgetKey(),
            .left = p.get<double>(Value(u"left"_qs)),
            .top = p.get<double>(Value(u"top"_qs)),
            .right = p.get<double>(Value(u"right"_qs)),
            .bottom = p.get<double>(Value(u"bottom"_qs)),
            .width = p.get<double>(Value(u"width"_qs)),
            .height = p.get<double>(Value(u"height"_qs)),
            .child = childOrEmptyBox(child),
        };
        const Timing timing = timingOf(p, tk::Curves::linear, true);
        // The builder has no box of its own, so the positioned view still lies in its stack.
        return atPlace(nullptr, [props, timing](tk::BuildContext& context) {
            // The animation is the one field that depends on the place, so it is filled into a
            // copy and the shared props stay as read.
            tk::AnimatedPositioned::Props placed = props;
            placed.animation = timing.at(context);
            return tk::make<tk::AnimatedPositioned>(std::move(placed));
        });
    }
};

class AnimatedSizeBuilder final : public QuorlWidgetBuilder {
public:
    tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override
    {
        const QuorlParams& p = *params;
        const tk::Alignment align = fixedAlignment(p, u"alignment"_qs, tk::Alignment::center());
        const tk::Clip clip = enumOr(p, u"clipBehavior"_qs, parseClip, tk::Clip::hardEdge);
        const Timing timing = timingOf(p, tk::Curves::linear, true);
        // AnimatedSize takes its curve and duration as separate fields, so the resolved run is
        // unpacked. Both must come from the same run: with a delay, the longer duration is only
        // right together with the interval curve.
        return atPlace(nullptr, [=, key = p.getWidgetKey()](tk::BuildContext& context) {
            const tk::ImplicitAnimation run = timing.at(context);
            // The clip mode shrinks to a yes or no here: every mode but none just turns clipping
            // on, and the default is on.
            return tk::make<tk::AnimatedSize>({.key = key,
                                               .child = child,
                                               .alignment = align,
                                               .curve = run.curve,
                                               .duration = run.duration,
                                               .clip = clip != tk::Clip::none});
        });
    }
};

// Fades between two children picked by their ids, "first" and "second". Each has its own curve, so
// there is no shared Timing, and "delay" is not read.
class AnimatedCrossFadeBuilder final : public QuorlMultiWidgetBuilder {
public:
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override
    {
        const QuorlParams& p = *params;
        // An id without a matching child passes null on to childOrEmptyBox, so a missing side does
        // not stop the other from being built.
        const auto childWithId = [&](const QString& id) {
            const QuorlElementRef element = getChildById(children, Value(id));
            return childOrEmptyBox(element ? buildWidgetFromQuorlElement(element) : nullptr);
        };
        // Only the exact word "showSecond" selects the second child; a missing or unknown word
        // compares unequal and shows the first.
        tk::AnimatedCrossFade::Props props{
            .key = p.getWidgetKey(),
            .firstChild = childWithId(u"first"_qs),
            .secondChild = childWithId(u"second"_qs),
            .crossFadeState = p.get<QString>(Value(u"crossFadeState"_qs)) == u"showSecond"_qs
                                  ? tk::CrossFadeState::showSecond
                                  : tk::CrossFadeState::showFirst,
            .firstCurve = curveOf(p, u"firstCurve"_qs, tk::Curves::linear),
            .secondCurve = curveOf(p, u"secondCurve"_qs, tk::Curves::linear),
            .alignment = fixedAlignment(p, u"alignment"_qs, tk::Alignment::topCenter()),
        };
        const Duration duration = durationOf(p);
        return atPlace(nullptr, [props, duration](tk::BuildContext& context) {
            tk::AnimatedCrossFade::Props placed = props;
            // With no delay to fold in, reduced motion simply makes the duration zero.
            placed.duration = quorlReducedMotion(context) ? Duration() : duration;
            return tk::make<tk::AnimatedCrossFade>(std::move(placed));
        });
    }
};

// Takes one curve for the incoming and one for the outgoing child over a shared duration. Like the
// cross-fade it reads no "delay" and checks reduced motion in the closure.
class AnimatedSwitcherBuilder final : public QuorlWidgetBuilder {
public:
    tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override
    {
        const QuorlParams& p = *params;
        const tk::CurvePtr in = curveOf(p, u"switchInCurve"_qs, tk::Curves::linear);
        const tk::CurvePtr out = curveOf(p, u"switchOutCurve"_qs, tk::Curves::linear);
        const Duration duration = durationOf(p);
        return atPlace(nullptr, [=, key = p.getWidgetKey()](tk::BuildContext& context) {
            return tk::make<tk::AnimatedSwitcher>(
                {.key = key,
                 .child = child,
                 .duration = quorlReducedMotion(context) ? Duration() : duration,
                 .switchInCurve = in,
                 .switchOutCurve = out});
        });
    }
};

// ---- Fixed transitions

class FadeTransitionBuilder final : public QuorlWidgetBuilder {
public:
    // The value is fixed, so there is no duration to shorten and no need for a deferred view.
    tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override
    {
        return tk::make<tk::FadeTransition>(
            {.key = params->getWidgetKey(),
             .opacity = fixedValue(params->getValue<double>(Value(u"opacity"_qs), 1.0)),
             .child = child});
    }
};

class SlideTransitionBuilder final : public QuorlWidgetBuilder {
public:
    tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override
    {
        const tk::Offset offset{params->getValue<double>(Value(u"x"_qs), 0.0),
                                params->getValue<double>(Value(u"y"_qs), 0.0)};
        // Begin and end are the same offset, so the position value of 1 has no influence: with x
        // 0.5 and y 0, every point between the two ends is (0.5, 0). Changing only one of them
        // would make the result depend on that value.
        return tk::make<tk::SlideTransition>({.key = params->getWidgetKey(),
                                              .position = fixedValue(1.0),
                                              .begin = offset,
                                              .end = offset,
                                              .child = child});
    }
};

// Without "scale" the child keeps its size. The alignment is the point that stays put while
// scaling; a direction-dependent one falls back to the centre.
class ScaleTransitionBuilder final : public QuorlWidgetBuilder {
public:
    tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override
    {
        return tk::make<tk::ScaleTransition>(
            {.key = params->getWidgetKey(),
             .scale = fixedValue(params->getValue<double>(Value(u"scale"_qs), 1.0)),
             .alignment = fixedAlignment(*params, u"alignment"_qs, tk::Alignment::center()),
             .child = child});
    }
};

// Without "turns" the child is not rotated; the pivot follows the same fixed-alignment rule as in
// the scale transition.
class RotationTransitionBuilder final : public QuorlWidgetBuilder {
public:
    tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override
    {
        return tk::make<tk::RotationTransition>(
            {.key = params->getWidgetKey(),
             .turns = fixedValue(params->getValue<double>(Value(u"turns"_qs), 0.0)),
             .alignment = fixedAlignment(*params, u"alignment"_qs, tk::Alignment::center()),
             .child = child});
    }
};

// ---- Progress

class CircularProgressBuilder final : public QuorlWidgetBuilder {
public:
    // The child is ignored: an indicator has no content of its own.
    tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr&) const override
    {
        const QuorlParams& p = *params;
        // A missing "value" is passed on empty and not as 0, so that no known progress stays
        // distinct from progress of zero.
        tk::ViewPtr indicator = tk::make<tk::CircularProgressIndicator>({
            .key = p.getWidgetKey(),
            .value = p.get<double>(Value(u"value"_qs)),
            .color = p.getColor(Value(u"color"_qs)),
            .strokeWidth = p.getValue<double>(Value(u"strokeWidth"_qs), 4.0),
        });
        // Only a written "size" adds the square box around the indicator. The element's key stays
        // on the indicator inside and not on the box.
        if (const std::optional<double> side = p.get<double>(Value(u"size"_qs)))
            return tk::SizedBox::square(*side, std::move(indicator));
        return indicator;
    }
};

class LinearProgressBuilder final : public QuorlWidgetBuilder {
public:
    tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr&) const override
    {
        const QuorlParams& p = *params;
        tk::LinearProgressIndicator::Props props{
            .key = p.getWidgetKey(),
            .value = p.get<double>(Value(u"value"_qs)),
            .color = p.getColor(Value(u"color"_qs)),
            .backgroundColor = p.getColor(Value(u"backgroundColor"_qs)),
            .minHeight = p.get<double>(Value(u"minHeight"_qs)),
        };
        // The radius is set only when "borderRadius" is an object; otherwise the indicator's own
        // default stands.
        if (const QuorlParamsRef radius = object(p, u"borderRadius"_qs))
            props.borderRadius = parseBorderRadius(*radius);
        return tk::make<tk::LinearProgressIndicator>(std::move(props));
    }
};

// Spins unless "animating" is written as false, with a radius of 10 by default; a child is
// ignored.
class CupertinoActivityBuilder final : public QuorlWidgetBuilder {
public:
    tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr&) const override
    {
        const QuorlParams& p = *params;
        return tk::make<tk::CupertinoActivityIndicator>({
            .key = p.getWidgetKey(),
            .animating = p.getValue<bool>(Value(u"animating"_qs), true),
            .radius = p.getValue<double>(Value(u"radius"_qs), 10.0),
            .color = p.getColor(Value(u"color"_qs)),
        });
    }
};

} // namespace

QuorlTimedCurve quorlWithDelay(Duration duration, tk::CurvePtr curve, std::optional<Duration> delay)
{
    // A missing delay counts as 0 here, so the next test handles missing, zero, negative and
    // sub-millisecond delays alike.
    const std::int64_t delayMs = delay ? delay->inMilliseconds() : 0;
    // Returning early leaves the curve unwrapped and the duration at full precision. It also keeps
    // the division below sound: past this point the delay is at least 1, so with a duration of
    // zero or more the total cannot be 0.
    if (delayMs < 1)
        return {duration, std::move(curve)};
    const std::int64_t total = delayMs + duration.inMilliseconds();
    // The interval holds the curve at its start until delay / total and then plays it in full over
    // the rest. A 100 ms delay with 300 ms gives 400 ms and a start of 0.25, so the curve still
    // gets its 300 ms.
    return {Duration::fromMilliseconds(total),
            std::make_shared<tk::Interval>(double(delayMs) / double(total), 1.0, std::move(curve))};
}

bool quorlReducedMotion(tk::BuildContext& context)
{
    return tk::MediaQuery::disableAnimationsOf(context);
}

QuorlElementBuilderRef makeAnimatedBuilder(const QString& name)
{
    // Built once, at the first call. It stores factories, not builders, so each lookup that
    // succeeds makes a new builder; a new element class becomes reachable only through an entry
    // here.
    static const QHash<QString, std::function<QuorlElementBuilderRef()>> builders = {
        {u"AnimatedContainer"_qs, [] { return std::make_shared<AnimatedContainerBuilder>(); }},
        {u"AnimatedDecoratedBox"_qs,
         [] { return std::make_shared<AnimatedDecoratedBoxBuilder>(); }},
        {u"AnimatedOpacity"_qs, [] { return std::make_shared<AnimatedOpacityBuilder>(); }},
        {u"AnimatedPositioned"_qs, [] { return std::make_shared<AnimatedPositionedBuilder>(); }},
        {u"AnimatedSize"_qs, [] { return std::make_shared<AnimatedSizeBuilder>(); }},
        {u"AnimatedCrossFade"_qs, [] { return std::make_shared<AnimatedCrossFadeBuilder>(); }},
        {u"AnimatedSwitcher"_qs, [] { return std::make_shared<AnimatedSwitcherBuilder>(); }},
        {u"FadeTransition"_qs, [] { return std::make_shared<FadeTransitionBuilder>(); }},
        {u"SlideTransition"_qs, [] { return std::make_shared<SlideTransitionBuilder>(); }},
        {u"ScaleTransition"_qs, [] { return std::make_shared<ScaleTransitionBuilder>(); }},
        {u"RotationTransition"_qs, [] { return std::make_shared<RotationTransitionBuilder>(); }},
        {u"CircularProgressIndicator"_qs,
         [] { return std::make_shared<CircularProgressBuilder>(); }},
        {u"LinearProgressIndicator"_qs, [] { return std::make_shared<LinearProgressBuilder>(); }},
        {u"CupertinoActivityIndicator"_qs,
         [] { return std::make_shared<CupertinoActivityBuilder>(); }},
    };
    const auto make = builders.find(name);
    // The first pair of parentheses fetches the factory and the second runs it.
    return make == builders.end() ? nullptr : make.value()();
}

} // namespace quorl
