/*
 * Turns the parameters and children of six scrolling elements into toolkit views.
 * makeScrollViewBuilder picks a builder by element name; its build() then reads the parameters,
 * partly through the shared scrollReads helpers, and returns a new view. The two builders of many
 * children receive elements and have them built here, as slivers or as ordinary children, while
 * the other four receive one finished child view. Callbacks are looked up during a build but run
 * later, so the closures hold them by value. Where a view needs its place in the tree, a
 * tk::Builder puts the work off until there is a context.
 */
#include "render/builders/scrolling/scroll_view_builders.h"

#include "render/builders/builder_reads.h"
#include "render/builders/callback_arguments.h"
#include "render/builders/repeat_children.h"
#include "render/builders/scrolling/scroll_view_reads.h"
#include "render/builders/scrolling/sliver_slots.h"
#include "render/pipeline.h"
#include "render/quorl_params.h"
#include "render/values/enum_parsers.h"
#include "render/values/geometry_parsers.h"

#include "element_parser/expressions/callback_variable.h"
#include "element_parser/expressions/invocable.h"

#include "toolkit/material/refresh_indicator.h"
#include "toolkit/widgets/directionality.h"
#include "toolkit/widgets/interactive_viewer.h"
#include "toolkit/widgets/page_view.h"
#include "toolkit/widgets/scroll_views.h"
#include "toolkit/widgets/scrollbar.h"

#include <QHash>

#include <functional>

namespace quorl {

using namespace builderReads;
using scrollReads::KeyboardDismissal;

namespace {

// Any text but the three tested here, "right" included, gives the right side, so a misspelt side
// ends there without a report.
tk::ScrollbarSide scrollbarSideOf(QStringView text)
{
    if (text == u"left")
        return tk::ScrollbarSide::left;
    if (text == u"top")
        return tk::ScrollbarSide::top;
    if (text == u"bottom")
        return tk::ScrollbarSide::bottom;
    return tk::ScrollbarSide::right;
}

// The refresh: a callback runs and the spinner waits for the value it returns when that is still
// pending; an action or an expression runs and the refresh is done at once.
tk::RefreshIndicator::RefreshCallback refreshOf(const QuorlParamsRef& params,
                                                tk::BuildContext& context)
{
    // The callback variable is tried first because only its call hands back a value that can be
    // waited for. The plain handler further down is the fallback when there is none.
    if (auto callback = params->getCallbackVariable(Value(u"onRefresh"_qs))) {
        return [callback](std::function<void()> done) {
            const Result<Value> result = callback->call();
            // Null both for a failed call and for a value that is no QuorlPendingResult. Either
            // way done() runs at once, so the spinner does not wait for something that will never
            // settle.
            auto pending = result ? result->hostAs<QuorlPendingResult>() : nullptr;
            if (!pending) {
                done();
                return;
            }
            // The settled result is ignored: the spinner ends on any outcome. done moves into the
            // closure because it must outlive this call.
            pending->whenSettled([done = std::move(done)](const QuorlPendingResult&) { done(); });
        };
    }
    QuorlVoidCallback handler = params->getVoidCallback(Value(u"onRefresh"_qs));
    // With neither form of handler the result is an empty function, so a RefreshIndicator is still
    // built, only without a refresh to run.
    if (!handler)
        return {};
    // The indicator lives as long as the context it was built in; its refresh runs while mounted.
    return [handler = std::move(handler), &context](std::function<void()> done) {
        handler(context);
        done();
    };
}

} // namespace

tk::ViewPtr QuorlCustomScrollViewBuilder::build(const QuorlParamsRef& params,
                                                const std::vector<QuorlElementRef>& children) const
{
    // The always-scrollable physics is only the default: physicsOf returns it when "physics"
    // yields no kind, and a kind read from the document replaces it.
    tk::ScrollViewOptions options = scrollReads::scrollViewOptions(
        *params, KeyboardDismissal::Read, {.physics = tk::ScrollPhysics::alwaysScrollable()});
    // Always primary: an enclosing ScrollData offers its controller through the primary scope.
    options.primary = true;
    // The children go on as elements, not as views, since quorlBuildSlivers asks the element
    // whether it is a sliver before it decides on an adapter.
    return tk::make<tk::CustomScrollView>({.key = params->getWidgetKey(),
                                           .options = options,
                                           .slivers = quorlBuildSlivers(children)});
}

tk::ViewPtr QuorlPageViewBuilder::build(const QuorlParamsRef& params,
                                        const std::vector<QuorlElementRef>& children) const
{
    std::function<void(int)> onPageChanged;
    // Without a callback onPageChanged stays empty, and the page view receives no listener.
    if (auto callback = params->getCallbackVariable(Value(u"onPageChanged"_qs))) {
        onPageChanged = [callback](int page) {
            // The page number is widened to std::int64_t, the integer type the builders also read
            // from parameters, and is passed under the name "page".
            quorlCallWithArguments(callback, {{u"page"_qs, Value(std::int64_t(page))}});
        };
    }
    // Pages run horizontally by default, whereas the shared ScrollViewDefaults are vertical; this
    // builder therefore reads its parameters itself and takes only the physics from scrollReads.
    // No default physics is given, so an absent "physics" stays unset.
    return tk::make<tk::PageView>(
        {.key = params->getWidgetKey(),
         .scrollDirection = enumOr(*params, u"scrollDirection"_qs, QuorlValueParser::parseAxis,
                                   tk::Axis::horizontal),
         .reverse = params->getValue<bool>(Value(u"reverse"_qs), false),
         .physics = scrollReads::physicsOf(*params),
         .pageSnapping = params->getValue<bool>(Value(u"pageSnapping"_qs), true),
         .padEnds = params->getValue<bool>(Value(u"padEnds"_qs), true),
         .clipBehavior =
             enumOr(*params, u"clipBehavior"_qs, QuorlValueParser::parseClip, tk::Clip::hardEdge),
         .onPageChanged = std::move(onPageChanged),
         .delegate = tk::SliverChildDelegate::list(quorlBuildChildren(children))});
}

tk::ViewPtr QuorlSingleChildScrollViewBuilder::build(const QuorlParamsRef& params,
                                                     const tk::ViewPtr& child) const
{
    // With takesShrinkWrap off, a "shrinkWrap" written in the document is not read. The child is
    // passed on as it is, null included, without the empty box that the scroll bar and the refresh
    // indicator put in its place.
    return tk::make<tk::SingleChildScrollView>(
        {.key = params->getWidgetKey(),
         .options = scrollReads::scrollViewOptions(*params, KeyboardDismissal::Read,
                                                   {.takesShrinkWrap = false}),
         .padding = insets(*params, u"padding"_qs),
         .child = child});
}

tk::ViewPtr QuorlScrollbarBuilder::build(const QuorlParamsRef& params,
                                         const tk::ViewPtr& child) const
{
    // The options read with get() stay unset when absent, so that the toolkit can tell "not
    // written" from a written false or 0.
    return tk::make<tk::Scrollbar>(
        {.key = params->getWidgetKey(),
         .child = childOrEmptyBox(child),
         .thumbVisibility = params->get<bool>(Value(u"thumbVisibility"_qs)),
         .trackVisibility = params->get<bool>(Value(u"trackVisibility"_qs)),
         .thickness = params->get<double>(Value(u"thickness"_qs)),
         .radius = params->get<double>(Value(u"radius"_qs)),
         .scrollbarOrientation = optionalEnum(*params, u"scrollbarOrientation"_qs, scrollbarSideOf),
         .interactive = params->get<bool>(Value(u"interactive"_qs))});
}

tk::ViewPtr QuorlRefreshIndicatorBuilder::build(const QuorlParamsRef& params,
                                                const tk::ViewPtr& child) const
{
    // A builder view, so that the refresh runs with the indicator's own context.
    return tk::make<tk::Builder>(
        {.builder = [params, child = childOrEmptyBox(child)](tk::BuildContext& context) {
            // This runs after build() has returned, hence the copies of params and child in the
            // closure. The parameters are read anew each time the builder runs.
            return tk::make<tk::RefreshIndicator>(
                {.key = params->getWidgetKey(),
                 .child = child,
                 .onRefresh = refreshOf(params, context),
                 .color = params->getColor(Value(u"color"_qs)),
                 .backgroundColor = params->getColor(Value(u"backgroundColor"_qs)),
                 .displacement = params->getValue<double>(Value(u"displacement"_qs), 40.0),
                 .edgeOffset = params->getValue<double>(Value(u"edgeOffset"_qs), 0.0),
                 .strokeWidth = params->getValue<double>(Value(u"strokeWidth"_qs), 2.5)});
        }});
}

tk::ViewPtr QuorlInteractiveViewerBuilder::build(const QuorlParamsRef& params,
                                                 const tk::ViewPtr& child) const
{
    const std::optional<tk::AlignmentGeometry> written = alignment(*params, u"alignment"_qs);
    // Shared by both paths below, so that the viewer is the same whether or not its alignment has
    // to wait for a context.
    auto viewer = [params, child = childOrEmptyBox(child)](std::optional<tk::Alignment> resolved) {
        return tk::make<tk::InteractiveViewer>(
            {.key = params->getWidgetKey(),
             .minScale = params->getValue<double>(Value(u"minScale"_qs), 0.8),
             .maxScale = params->getValue<double>(Value(u"maxScale"_qs), 2.5),
             .constrained = params->getValue<bool>(Value(u"constrained"_qs), true),
             .panEnabled = params->getValue<bool>(Value(u"panEnabled"_qs), true),
             .scaleEnabled = params->getValue<bool>(Value(u"scaleEnabled"_qs), true),
             .clipBehavior = enumOr(*params, u"clipBehavior"_qs, QuorlValueParser::parseClip,
                                    tk::Clip::hardEdge),
             .alignment = resolved,
             .child = child});
    };
    // With a start part of 0 nothing depends on the reading direction: ltr and rtl resolve to the
    // same alignment, and ltr serves without a Builder. An alignment that is not written stays
    // unset rather than becoming a centre or a corner.
    if (!written || written->start == 0)
        return viewer(written ? std::optional(written->resolve(tk::TextDirection::ltr))
                              : std::nullopt);
    // A directional form ("topStart") follows the reading direction where the viewer stands.
    return tk::make<tk::Builder>({.builder = [viewer, written](tk::BuildContext& context) {
        return viewer(written->resolve(tk::Directionality::of(context)));
    }});
}

QuorlElementBuilderRef makeScrollViewBuilder(const QString& name)
{
    using Make = std::function<QuorlElementBuilderRef()>;
    // Filled once, on the first call, and only read afterwards. It holds factories, not builders,
    // so each successful lookup creates a new builder. Names must match exactly, including case:
    // "PageView" is found, "pageView" is not.
    static const QHash<QString, Make> builders = {
        {u"CustomScrollView"_qs, [] { return std::make_shared<QuorlCustomScrollViewBuilder>(); }},
        {u"InteractiveViewer"_qs, [] { return std::make_shared<QuorlInteractiveViewerBuilder>(); }},
        {u"PageView"_qs, [] { return std::make_shared<QuorlPageViewBuilder>(); }},
        {u"RefreshIndicator"_qs, [] { return std::make_shared<QuorlRefreshIndicatorBuilder>(); }},
        {u"Scrollbar"_qs, [] { return std::make_shared<QuorlScrollbarBuilder>(); }},
        {u"SingleChildScrollView"_qs,
         [] { return std::make_shared<QuorlSingleChildScrollViewBuilder>(); }},
    };
    const auto found = builders.constFind(name);
    return found == builders.constEnd() ? nullptr : (*found)();
}

} // namespace quorl
