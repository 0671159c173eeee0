#include "render/builders/interaction/gesture_builders.h"

#include "render/builders/builder_reads.h"
#include "render/builders/callback_arguments.h"
#include "render/pipeline.h"
#include "render/quorl_params.h"
#include "render/values/button_style_parsers.h"
#include "render/values/enum_parsers.h"
#include "render/values/geometry_parsers.h"

#include "element_parser/expressions/callback_variable.h"

#include "toolkit/material/ink_well.h"
#include "toolkit/painting/outlined_borders.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/hero.h"
#include "toolkit/widgets/pointer_views.h"
#include "toolkit/widgets/routes.h"

#include <QHash>

#include <functional>

namespace quorl {

using namespace builderReads;
using namespace QuorlValueParser;

namespace {

using Callback = std::shared_ptr<QuorlCallbackVariable>;

Callback gestureCallback(const QuorlParams& params, const QString& key)
{
    return params.getCallbackVariable(Value(key));
}

// A handler without arguments run from the place the builder view gives.
std::function<void()> runFromPlace(tk::BuildContext& context, const QuorlVoidCallback& handler)
{
    if (!handler)
        return {};
    return [place = &context, handler] { handler(*place); };
}

// The event's details turned into the argument map and handed to the callback; none without a
// callback.
template <class Details, class Arguments>
std::function<void(const Details&)> passing(const Callback& callback, Arguments arguments)
{
    if (!callback)
        return {};
    return [callback, arguments](const Details& details) {
        quorlCallWithArguments(callback, arguments(details));
    };
}

template <class Details> QuorlNamedArguments pressPoint(const Details& details)
{
    return {{u"localX"_qs, Value(details.localPosition.dx)},
            {u"localY"_qs, Value(details.localPosition.dy)},
            {u"globalX"_qs, Value(details.globalPosition.dx)},
            {u"globalY"_qs, Value(details.globalPosition.dy)}};
}

std::optional<tk::HitTestBehavior> behaviorOf(const QuorlParams& params, const QString& key)
{
    return optionalEnum(params, key, parseHitTestBehavior);
}

// What InkWell and InkResponse share: the three handlers, the colours and the shapes.
struct InkParams {
    QuorlVoidCallback onTap;
    QuorlVoidCallback onDoubleTap;
    QuorlVoidCallback onLongPress;
    tk::InkResponse::Props props;
};

InkParams inkParams(const QuorlParams& p)
{
    InkParams ink{
        .onTap = p.getVoidCallback(Value(u"onTap"_qs)),
        .onDoubleTap = p.getVoidCallback(Value(u"onDoubleTap"_qs)),
        .onLongPress = p.getVoidCallback(Value(u"onLongPress"_qs)),
        .props = {},
    };
    tk::InkResponse::Props& props = ink.props;
    props.key = p.getWidgetKey();
    props.splashColor = p.getColor(Value(u"splashColor"_qs));
    props.highlightColor = p.getColor(Value(u"highlightColor"_qs));
    props.hoverColor = p.getColor(Value(u"hoverColor"_qs));
    props.focusColor = p.getColor(Value(u"focusColor"_qs));
    if (const QuorlParamsRef radius = object(p, u"borderRadius"_qs))
        props.borderRadius = parseBorderRadius(*radius);
    if (const QuorlParamsRef border = object(p, u"customBorder"_qs))
        props.customBorder = parseOutlinedBorder(*border);
    return ink;
}

template <class Ink> tk::ViewPtr inkView(InkParams ink, const tk::ViewPtr& child)
{
    ink.props.child = child;
    return tk::make<tk::Builder>({.builder = [ink](tk::BuildContext& context) -> tk::ViewPtr {
        tk::InkResponse::Props props = ink.props;
        props.onTap = runFromPlace(context, ink.onTap);
        props.onDoubleTap = runFromPlace(context, ink.onDoubleTap);
        props.onLongPress = runFromPlace(context, ink.onLongPress);
        return tk::make<Ink>(std::move(props));
    }});
}

} // namespace

tk::DismissDirection parseDismissDirection(QStringView text)
{
    static const QHash<QString, tk::DismissDirection> directions = {
        {u"horizontal"_qs, tk::DismissDirection::horizontal},
        {u"vertical"_qs, tk::DismissDirection::vertical},
        {u"up"_qs, tk::DismissDirection::up},
        {u"down"_qs, tk::DismissDirection::down},
        {u"endToStart"_qs, tk::DismissDirection::endToStart},
        {u"startToEnd"_qs, tk::DismissDirection::startToEnd},
        {u"none"_qs, tk::DismissDirection::none},
    };
    return directions.value(text.toString(), tk::DismissDirection::down);
}

// ---- GestureDetector

tk::ViewPtr QuorlGestureDetectorBuilder::build(const QuorlParamsRef& params,
                                               const tk::ViewPtr& child) const
{
    const QuorlParams& p = *params;
    const QuorlVoidCallback onTap = p.getVoidCallback(Value(u"onTap"_qs));
    const QuorlVoidCallback onDoubleTap = p.getVoidCallback(Value(u"onDoubleTap"_qs));
    const QuorlVoidCallback onLongPress = p.getVoidCallback(Value(u"onLongPress"_qs));
    const Callback onTapDown = gestureCallback(p, u"onTapDown"_qs);
    const Callback onTapUp = gestureCallback(p, u"onTapUp"_qs);
    const Callback onLongPressStart = gestureCallback(p, u"onLongPressStart"_qs);
    const Callback onPanUpdate = gestureCallback(p, u"onPanUpdate"_qs);
    const Callback onPanEnd = gestureCallback(p, u"onPanEnd"_qs);
    return tk::make<tk::Builder>({.builder = [=](tk::BuildContext& context) -> tk::ViewPtr {
        const QuorlParams& inner = *params;
        tk::GestureDetector::Props props{
            .key = inner.getWidgetKey(),
            .child = child,
            .behavior = behaviorOf(inner, u"behavior"_qs),
        };
        props.onTap = runFromPlace(context, onTap);
        props.onDoubleTap = runFromPlace(context, onDoubleTap);
        props.onLongPress = runFromPlace(context, onLongPress);
        props.onTapDown = passing<tk::TapDownDetails>(onTapDown, pressPoint<tk::TapDownDetails>);
        props.onTapUp = passing<tk::TapUpDetails>(onTapUp, pressPoint<tk::TapUpDetails>);
        props.onLongPressStart = passing<tk::LongPressStartDetails>(
            onLongPressStart, pressPoint<tk::LongPressStartDetails>);
        props.onPanUpdate =
            passing<tk::DragUpdateDetails>(onPanUpdate, [](const tk::DragUpdateDetails& d) {
                return QuorlNamedArguments{{u"dx"_qs, Value(d.delta.dx)},
                                           {u"dy"_qs, Value(d.delta.dy)},
                                           {u"localX"_qs, Value(d.localPosition.dx)},
                                           {u"localY"_qs, Value(d.localPosition.dy)}};
            });
        props.onPanEnd = passing<tk::DragEndDetails>(onPanEnd, [](const tk::DragEndDetails& d) {
            return QuorlNamedArguments{{u"velocityX"_qs, Value(d.velocity.dx)},
                                       {u"velocityY"_qs, Value(d.velocity.dy)}};
        });
        return tk::make<tk::GestureDetector>(std::move(props));
    }});
}

// ---- Listener and MouseRegion

tk::ViewPtr QuorlListenerBuilder::build(const QuorlParamsRef& params,
                                        const tk::ViewPtr& child) const
{
    const QuorlParams& p = *params;
    tk::PointerCallbacks callbacks;
    callbacks.onPointerDown = passing<tk::PointerEvent>(
        gestureCallback(p, u"onPointerDown"_qs), [](const tk::PointerEvent& e) {
            return QuorlNamedArguments{{u"x"_qs, Value(e.localPosition.dx)},
                                       {u"y"_qs, Value(e.localPosition.dy)},
                                       {u"globalX"_qs, Value(e.position.dx)},
                                       {u"globalY"_qs, Value(e.position.dy)}};
        });
    callbacks.onPointerUp = passing<tk::PointerEvent>(
        gestureCallback(p, u"onPointerUp"_qs), [](const tk::PointerEvent& e) {
            return QuorlNamedArguments{{u"x"_qs, Value(e.localPosition.dx)},
                                       {u"y"_qs, Value(e.localPosition.dy)}};
        });
    callbacks.onPointerMove = passing<tk::PointerEvent>(
        gestureCallback(p, u"onPointerMove"_qs), [](const tk::PointerEvent& e) {
            return QuorlNamedArguments{{u"x"_qs, Value(e.localPosition.dx)},
                                       {u"y"_qs, Value(e.localPosition.dy)},
                                       {u"dx"_qs, Value(e.delta.dx)},
                                       {u"dy"_qs, Value(e.delta.dy)}};
        });
    callbacks.onPointerCancel =
        passing<tk::PointerEvent>(gestureCallback(p, u"onPointerCancel"_qs),
                                  [](const tk::PointerEvent&) { return QuorlNamedArguments{}; });
    return tk::make<tk::Listener>({
        .key = p.getWidgetKey(),
        .callbacks = std::move(callbacks),
        .behavior = behaviorOf(p, u"behavior"_qs).value_or(tk::HitTestBehavior::deferToChild),
        .child = child,
    });
}

tk::ViewPtr QuorlMouseRegionBuilder::build(const QuorlParamsRef& params,
                                           const tk::ViewPtr& child) const
{
    const QuorlParams& p = *params;
    // "x" and "y" are global here, local in Listener.
    const auto mouseAt = [](const tk::PointerEvent& e) {
        return QuorlNamedArguments{{u"x"_qs, Value(e.position.dx)},
                                   {u"y"_qs, Value(e.position.dy)},
                                   {u"localX"_qs, Value(e.localPosition.dx)},
                                   {u"localY"_qs, Value(e.localPosition.dy)}};
    };
    return tk::make<tk::MouseRegion>({
        .key = p.getWidgetKey(),
        .onEnter = passing<tk::PointerEvent>(gestureCallback(p, u"onEnter"_qs), mouseAt),
        .onHover = passing<tk::PointerEvent>(gestureCallback(p, u"onHover"_qs), mouseAt),
        .onExit = passing<tk::PointerEvent>(gestureCallback(p, u"onExit"_qs), mouseAt),
        .cursor = enumOr(p, u"cursor"_qs, parseMouseCursor, tk::MouseCursor::defer),
        .opaque = p.getValue<bool>(Value(u"opaque"_qs), true),
        .hitTestBehavior = behaviorOf(p, u"hitTestBehavior"_qs),
        .child = child,
    });
}

// ---- Ink

tk::ViewPtr QuorlInkWellBuilder::build(const QuorlParamsRef& params, const tk::ViewPtr& child) const
{
    return inkView<tk::InkWell>(inkParams(*params), child);
}

tk::ViewPtr QuorlInkResponseBuilder::build(const QuorlParamsRef& params,
                                           const tk::ViewPtr& child) const
{
    InkParams ink = inkParams(*params);
    ink.props.containedInkWell = params->getValue<bool>(Value(u"containedInkWell"_qs), false);
    ink.props.radius = params->get<double>(Value(u"radius"_qs));
    return inkView<tk::InkResponse>(std::move(ink), child);
}

// ---- Dismissible

tk::ViewPtr QuorlDismissibleBuilder::build(const QuorlParamsRef& params,
                                           const std::vector<QuorlElementRef>& children) const
{
    const QuorlParams& p = *params;
    const QuorlVoidCallback onDismissed = p.getVoidCallback(Value(u"onDismissed"_qs));
    const auto isBackground = [](const QuorlElementRef& element) {
        return getChildById({element}, Value(u"background"_qs)) ||
               getChildById({element}, Value(u"secondaryBackground"_qs));
    };
    QuorlElementRef swiped;
    for (const QuorlElementRef& element : children) {
        if (!isBackground(element)) {
            swiped = element;
            break;
        }
    }
    if (!swiped && !children.empty())
        swiped = children.front();
    const auto built = [&](const QuorlElementRef& element) -> tk::ViewPtr {
        return element ? buildWidgetFromQuorlElement(element) : nullptr;
    };
    // Unkeyed, it starts afresh whenever its element is rebuilt.
    const tk::KeyPtr key = p.declares(u"key"_qs) ? p.getWidgetKey() : tk::uniqueKey();
    tk::Dismissible::Props props{
        .child = childOrEmptyBox(built(swiped)),
        .background = built(getChildById(children, Value(u"background"_qs))),
        .secondaryBackground = built(getChildById(children, Value(u"secondaryBackground"_qs))),
        .direction =
            enumOr(p, u"direction"_qs, parseDismissDirection, tk::DismissDirection::horizontal),
    };
    props.movementDuration =
        p.get<Duration>(Value(u"movementDuration"_qs)).value_or(Duration::fromMilliseconds(200));
    props.resizeDuration =
        p.get<Duration>(Value(u"resizeDuration"_qs)).value_or(Duration::fromMilliseconds(300));
    props.crossAxisEndOffset = p.getValue<double>(Value(u"crossAxisEndOffset"_qs), 0.0);
    return tk::make<tk::Builder>(
        {.key = key, .builder = [props, onDismissed](tk::BuildContext& context) {
             tk::Dismissible::Props placed = props;
             if (onDismissed)
                 placed.onDismissed = [place = &context, onDismissed](tk::DismissDirection) {
                     onDismissed(*place);
                 };
             return tk::make<tk::Dismissible>(std::move(placed));
         }});
}

// ---- Hit testing and routes

tk::ViewPtr QuorlAbsorbPointerBuilder::build(const QuorlParamsRef& params,
                                             const tk::ViewPtr& child) const
{
    return tk::make<tk::AbsorbPointer>(
        {.key = params->getWidgetKey(),
         .absorbing = params->getValue<bool>(Value(u"absorbing"_qs), true),
         .child = child});
}

tk::ViewPtr QuorlIgnorePointerBuilder::build(const QuorlParamsRef& params,
                                             const tk::ViewPtr& child) const
{
    return tk::make<tk::IgnorePointer>(
        {.key = params->getWidgetKey(),
         .ignoring = params->getValue<bool>(Value(u"ignoring"_qs), true),
         .child = child});
}

tk::ViewPtr QuorlPopScopeBuilder::build(const QuorlParamsRef& params,
                                        const tk::ViewPtr& child) const
{
    return tk::make<tk::PopScope>({.key = params->getWidgetKey(),
                                   .canPop = params->getValue<bool>(Value(u"canPop"_qs), true),
                                   .child = childOrEmptyBox(child)});
}

tk::ViewPtr QuorlHeroBuilder::build(const QuorlParamsRef& params, const tk::ViewPtr& child) const
{
    const QString tag = params->get<QString>(Value(u"tag"_qs))
                            .value_or(params->getValue<QString>(Value(0), u""_qs));
    return tk::make<tk::Hero>(
        {.key = params->getWidgetKey(), .tag = tag, .child = childOrEmptyBox(child)});
}

QuorlElementBuilderRef makeGestureBuilder(const QString& name)
{
    static const QHash<QString, std::function<QuorlElementBuilderRef()>> builders = {
        {u"GestureDetector"_qs, [] { return std::make_shared<QuorlGestureDetectorBuilder>(); }},
        {u"Listener"_qs, [] { return std::make_shared<QuorlListenerBuilder>(); }},
        {u"MouseRegion"_qs, [] { return std::make_shared<QuorlMouseRegionBuilder>(); }},
        {u"InkWell"_qs, [] { return std::make_shared<QuorlInkWellBuilder>(); }},
        {u"InkResponse"_qs, [] { return std::make_shared<QuorlInkResponseBuilder>(); }},
        {u"Dismissible"_qs, [] { return std::make_shared<QuorlDismissibleBuilder>(); }},
        {u"AbsorbPointer"_qs, [] { return std::make_shared<QuorlAbsorbPointerBuilder>(); }},
        {u"IgnorePointer"_qs, [] { return std::make_shared<QuorlIgnorePointerBuilder>(); }},
        {u"PopScope"_qs, [] { return std::make_shared<QuorlPopScopeBuilder>(); }},
        {u"Hero"_qs, [] { return std::make_shared<QuorlHeroBuilder>(); }},
    };
    const auto make = builders.find(name);
    return make == builders.end() ? nullptr : make.value()();
}

} // namespace quorl
