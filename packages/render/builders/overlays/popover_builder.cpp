/*
 * Collects what a popover needs, its two child views and its parameters, and hands them to the
 * view that shows and places the panel. The anchor decides whether there is anything to build at
 * all; the content may be missing.
 */
#include "render/builders/overlays/popover_builder.h"

#include "render/builders/builder_reads.h"
#include "render/builders/callback_arguments.h"
#include "render/builders/overlays/popover_view.h"
#include "render/pipeline.h"
#include "render/quorl_params.h"
#include "render/values/geometry_parsers.h"

#include "element_parser/markup/element.h"

namespace quorl {

using namespace builderReads;

namespace {

// Whether a written "constraints" object names a width limit.
bool constraintsNameAWidth(const Value& written)
{
    // The object may arrive as a plain map or as a nested element, so both forms are searched for
    // the same two keys. Anything else, including an absent value, names no width.
    const Value keys[] = {Value(u"maxWidth"_qs), Value(u"minWidth"_qs)};
    if (written.isMap())
        return written.toMap()->contains(keys[0]) || written.toMap()->contains(keys[1]);
    if (const QuorlElementRef nested = elementOf(written))
        return nested->params().contains(keys[0]) || nested->params().contains(keys[1]);
    return false;
}

} // namespace

// Only the presence of a key counts, so a width bound to a variable is enough. Null content
// declares none, which makes the popover fit its content's width.
bool QuorlPopoverBuilder::declaresWidth(const QuorlElementRef& content)
{
    if (!content)
        return false;
    const ValueMap& written = content->params();
    return written.contains(Value(u"width"_qs)) ||
           constraintsNameAWidth(written.value(Value(u"constraints"_qs)));
}

tk::ViewPtr QuorlPopoverBuilder::build(const QuorlParamsRef& params,
                                       const std::vector<QuorlElementRef>& children) const
{
    const QuorlElementRef anchorElement = getChildById(children, Value(u"anchor"_qs));
    tk::ViewPtr anchor = anchorElement ? buildWidgetFromQuorlElement(anchorElement) : nullptr;
    // Without an anchor view there is nothing to attach to, so the content is not even built.
    if (!anchor)
        return emptyBox();
    const QuorlElementRef contentElement = getChildById(children, Value(u"content"_qs));
    tk::ViewPtr content = contentElement ? buildWidgetFromQuorlElement(contentElement) : nullptr;

    const QuorlParams& p = *params;
    std::function<void()> onDismiss;
    // Left empty when no callback is given; the popover view tests it before each dismissal.
    if (auto callback = p.getCallbackVariable(Value(u"onDismiss"_qs)))
        onDismiss = [callback] { quorlCallWithArguments(callback, {}); };
    tk::Offset offset;
    if (auto written = p.get<Value>(Value(u"offset"_qs)))
        offset = QuorlValueParser::parseOffset(*written);
    // "open" is passed twice: the view follows the bound notifier while that holds a bool, and
    // falls back to the plain value otherwise. The "anchor" parameter names a side and is separate
    // from the child with the id "anchor"; any value but "above" means below.
    return tk::make<QuorlPopover>({
        .key = p.getWidgetKey(),
        .fitsContentWidth = !declaresWidth(contentElement),
        .openBinding = p.getValueNotifier(Value(u"open"_qs)),
        .openValue = p.getValue<bool>(Value(u"open"_qs), false),
        .above = p.getValue<QString>(Value(u"anchor"_qs)) == u"above",
        .align = p.getValue<QString>(Value(u"align"_qs), u"start"_qs),
        .matchAnchorWidth = p.getValue<bool>(Value(u"matchAnchorWidth"_qs), false),
        .offset = offset,
        .constraints = constraints(p, u"constraints"_qs, nullptr),
        .onDismiss = std::move(onDismiss),
        .content = std::move(content),
        .anchor = std::move(anchor),
    });
}

} // namespace quorl
