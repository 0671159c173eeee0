/*
 * Turns the parameters and child slots of four overlay elements into toolkit views. The banner,
 * sheet and tooltip builders read everything during build and hand over one filled property set;
 * the snack bar builder returns a Builder view whose closure does most of the reading later,
 * because its action has to be dispatched from a build context. Missing optional parameters are
 * largely passed on as empty optionals rather than replaced here, so a default appears in this
 * code only where a value is always needed.
 */
#include "render/builders/overlays/transient_builders.h"

#include "render/builders/builder_reads.h"
#include "render/builders/overlays/overlay_slots.h"
#include "render/quorl_params.h"
#include "render/values/enum_parsers.h"

#include "toolkit/material/bottom_sheet.h"
#include "toolkit/material/material_banner.h"
#include "toolkit/material/snack_bar.h"
#include "toolkit/material/tooltip.h"

namespace quorl {

using namespace builderReads;

namespace {

// Wraps the insets read under the key in the geometry type that the view properties take. The
// empty result keeps "nothing read" distinct from insets that were read and happen to be zero, so
// callers must not collapse the two.
std::optional<tk::EdgeInsetsGeometry> transientInsetsOf(const QuorlParams& p, const QString& key)
{
    if (auto read = insets(p, key))
        return tk::EdgeInsetsGeometry(*read);
    return std::nullopt;
}

// An empty optional compares unequal to every word, so a missing trigger needs no test of its own
// and ends at longPress together with unknown words. The comparison is case-sensitive: "tap" gives
// tap, while "Tap" gives longPress.
tk::TooltipTriggerMode tooltipTriggerOf(const std::optional<QString>& word)
{
    if (word == u"tap")
        return tk::TooltipTriggerMode::tap;
    if (word == u"manual")
        return tk::TooltipTriggerMode::manual;
    return tk::TooltipTriggerMode::longPress;
}

// The snack bar itself, built in the context of the builder view around it (from which its
// action is dispatched).
tk::ViewPtr buildSnackBar(tk::BuildContext& context, const QuorlParams& p,
                          const std::vector<QuorlElementRef>& children,
                          const std::optional<QString>& actionLabel,
                          const QuorlVoidCallback& onAction)
{
    // The label alone decides whether there is an action: a callback without a label leaves this
    // empty, and a label without a callback gives an action whose onPressed stays unset.
    std::optional<tk::SnackBarAction> action;
    if (actionLabel) {
        action = tk::SnackBarAction{.label = *actionLabel};
        // The context is kept by address and used only at the press, so this closure must not be
        // called once the Builder view's place in the tree is gone. The callback itself is copied,
        // as the reference parameter does not last until then.
        if (onAction)
            action->onPressed = [onAction, place = &context] { onAction(*place); };
    }
    // Built in place there is nothing to swipe the bar away: the direction is read for documents
    // written for a messenger, and has no effect here.
    (void)p.get<QString>(Value(u"dismissDirection"_qs));
    // Only the exact word "floating" selects the floating behavior; a missing or different word
    // gives fixed. A missing duration becomes 4000 ms, whereas elevation and width stay empty when
    // they are not given.
    return tk::make<tk::SnackBar>({
        .key = p.getWidgetKey(),
        .content = childOrEmptyBox(quorlSlotView(children, u"content"_qs)),
        .action = std::move(action),
        .duration =
            p.get<Duration>(Value(u"duration"_qs)).value_or(Duration::fromMilliseconds(4000)),
        .backgroundColor = p.getColor(Value(u"backgroundColor"_qs)),
        .elevation = p.get<double>(Value(u"elevation"_qs)),
        .padding = transientInsetsOf(p, u"padding"_qs),
        .margin = transientInsetsOf(p, u"margin"_qs),
        .shape = quorlShapeParam(p),
        .behavior = p.getValue<QString>(Value(u"behavior"_qs)) == u"floating"
                        ? tk::SnackBarBehavior::floating
                        : tk::SnackBarBehavior::fixed,
        .width = p.get<double>(Value(u"width"_qs)),
        .showCloseIcon = p.getValue<bool>(Value(u"showCloseIcon"_qs), false),
        .closeIconColor = p.getColor(Value(u"closeIconColor"_qs)),
    });
}

} // namespace

// Resolves the action's callback and label right away and leaves the remaining parameters to
// buildSnackBar, which runs each time the toolkit calls the closure. An empty callback is allowed
// here, since buildSnackBar tests it before wiring the press.
tk::ViewPtr QuorlSnackBarBuilder::build(const QuorlParamsRef& params,
                                        const std::vector<QuorlElementRef>& children) const
{
    QuorlVoidCallback onAction = params->getVoidCallback(Value(u"onAction"_qs));
    std::optional<QString> actionLabel = params->get<QString>(Value(u"actionLabel"_qs));
    // The closure runs after this method has returned, so it holds its own copies of the parameter
    // reference and the child list. Capturing either by reference would leave it reading arguments
    // that no longer exist.
    return tk::make<tk::Builder>(
        {.builder = [params, children, actionLabel = std::move(actionLabel),
                     onAction = std::move(onAction)](tk::BuildContext& context) {
            return buildSnackBar(context, *params, children, actionLabel, onAction);
        }});
}

tk::ViewPtr QuorlMaterialBannerBuilder::build(const QuorlParamsRef& params,
                                              const std::vector<QuorlElementRef>& children) const
{
    const QuorlParams& p = *params;
    // The "action" slot is collected as a list, while "content" and "leading" below are each read
    // as a single view.
    std::vector<tk::ViewPtr> actions = quorlSlotViews(children, u"action"_qs);
    // The banner needs at least one action; an empty box stands in.
    if (actions.empty())
        actions.push_back(emptyBox());
    // A missing content is replaced by an empty box, but leading is passed on just as the slot
    // lookup returned it, so the two must not be treated alike.
    return tk::make<tk::MaterialBanner>({
        .key = p.getWidgetKey(),
        .content = childOrEmptyBox(quorlSlotView(children, u"content"_qs)),
        .leading = quorlSlotView(children, u"leading"_qs),
        .actions = std::move(actions),
        .forceActionsBelow = p.getValue<bool>(Value(u"forceActionsBelow"_qs), false),
        .backgroundColor = p.getColor(Value(u"backgroundColor"_qs)),
        .elevation = p.get<double>(Value(u"elevation"_qs)),
        .shadowColor = p.getColor(Value(u"shadowColor"_qs)),
        .surfaceTintColor = p.getColor(Value(u"surfaceTintColor"_qs)),
        .dividerColor = p.getColor(Value(u"dividerColor"_qs)),
        .padding = transientInsetsOf(p, u"padding"_qs),
        .leadingPadding = transientInsetsOf(p, u"leadingPadding"_qs),
    });
}

// The closing handler does nothing: when the sheet reports that it is closing, no document state
// changes here, and removing the sheet stays with whatever shows the element. Dragging is on
// unless the document turns it off.
tk::ViewPtr QuorlBottomSheetBuilder::build(const QuorlParamsRef& params,
                                           const tk::ViewPtr& child) const
{
    const QuorlParams& p = *params;
    return tk::make<tk::BottomSheet>({
        .key = p.getWidgetKey(),
        .onClosing = [] {},
        .child = childOrEmptyBox(child),
        .backgroundColor = p.getColor(Value(u"backgroundColor"_qs)),
        .elevation = p.get<double>(Value(u"elevation"_qs)),
        .shadowColor = p.getColor(Value(u"shadowColor"_qs)),
        .shape = quorlShapeParam(p),
        .clipBehavior = optionalEnum(p, u"clipBehavior"_qs, QuorlValueParser::parseClip),
        .enableDrag = p.getValue<bool>(Value(u"enableDrag"_qs), true),
        .constraints = constraints(p, u"constraints"_qs, nullptr),
    });
}

// The text comes from "message" or, when that is empty, from the parameter under key 0: an empty
// "message" with "Save" under 0 shows "Save". With both empty the child is returned bare, without
// a Tooltip around it, and the element's widget key is not applied on that path.
tk::ViewPtr QuorlTooltipBuilder::build(const QuorlParamsRef& params, const tk::ViewPtr& child) const
{
    const QuorlParams& p = *params;
    QString message = p.getValue<QString>(Value(u"message"_qs));
    if (message.isEmpty())
        message = p.getValue<QString>(Value(0));
    if (message.isEmpty())
        return childOrEmptyBox(child);
    // preferBelow is read as an optional and so keeps three states: true, false and not given.
    // Reading it with a default would lose the last one.
    return tk::make<tk::Tooltip>({
        .key = p.getWidgetKey(),
        .message = std::move(message),
        .height = p.get<double>(Value(u"height"_qs)),
        .padding = transientInsetsOf(p, u"padding"_qs),
        .margin = transientInsetsOf(p, u"margin"_qs),
        .verticalOffset = p.get<double>(Value(u"verticalOffset"_qs)),
        .preferBelow = p.get<bool>(Value(u"preferBelow"_qs)),
        .textStyle = textStyle(p, u"textStyle"_qs),
        .decoration = decoration(p, u"decoration"_qs),
        .waitDuration = p.get<Duration>(Value(u"waitDuration"_qs)),
        .showDuration = p.get<Duration>(Value(u"showDuration"_qs)),
        .triggerMode = tooltipTriggerOf(p.get<QString>(Value(u"triggerMode"_qs))),
        .child = childOrEmptyBox(child),
    });
}

} // namespace quorl
