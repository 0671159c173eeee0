/*
 * Turns the parameters and children of dialog elements into toolkit views. The Material builders
 * share one reading of the surface looks, and the two Cupertino action builders share one reading
 * of an action's properties. Builders with several parts pick them from the children by slot id,
 * so a part's place among the other children does not matter. A plain dialog takes one of two
 * paths: it is built where it stands, or, when it has an id, handed to the view that declares it
 * under that name.
 */
#include "render/builders/overlays/dialog_builders.h"

#include "render/builders/builder_reads.h"
#include "render/builders/callback_arguments.h"
#include "render/builders/overlays/declared_dialog.h"
#include "render/builders/overlays/overlay_slots.h"
#include "render/quorl_params.h"
#include "render/values/enum_parsers.h"

#include "toolkit/cupertino/cupertino_dialogs.h"
#include "toolkit/material/dialog.h"

namespace quorl {

using namespace builderReads;

namespace {

// The looks every Material dialog shares; no clipping unless the element asks for it.
tk::DialogSurface dialogSurfaceOf(const QuorlParams& p)
{
    return {
        .backgroundColor = p.getColor(Value(u"backgroundColor"_qs)),
        .elevation = p.get<double>(Value(u"elevation"_qs)),
        .shadowColor = p.getColor(Value(u"shadowColor"_qs)),
        .surfaceTintColor = p.getColor(Value(u"surfaceTintColor"_qs)),
        .shape = quorlShapeParam(p),
        .clipBehavior = enumOr(p, u"clipBehavior"_qs, QuorlValueParser::parseClip, tk::Clip::none),
    };
}

// An empty result tells the toolkit dialog that no padding was given, which stays distinct from a
// padding written as zero.
std::optional<tk::EdgeInsetsGeometry> dialogInsetsOf(const QuorlParams& p, const QString& key)
{
    if (auto read = insets(p, key))
        return tk::EdgeInsetsGeometry(*read);
    return std::nullopt;
}

// A Cupertino action's press: the callback called with an empty argument map; an action text or
// any other value counts as none.
std::function<void()> cupertinoPressOf(const QuorlParams& p)
{
    // The lambda captures the callback by value, so a press needs neither the parameters nor this
    // local, both of which belong to the build.
    if (auto callback = p.getCallbackVariable(Value(u"onPressed"_qs)))
        return [callback] { quorlCallWithArguments(callback, {}); };
    return {};
}

// Leaves onPressed empty when the element has no callback. Each caller decides what that means for
// its kind of button, so don't fill it in here.
tk::CupertinoActionProps cupertinoActionOf(const QuorlParams& p, const tk::ViewPtr& child)
{
    return {
        .key = p.getWidgetKey(),
        .onPressed = cupertinoPressOf(p),
        .isDefaultAction = p.getValue<bool>(Value(u"isDefaultAction"_qs), false),
        .isDestructiveAction = p.getValue<bool>(Value(u"isDestructiveAction"_qs), false),
        .child = childOrEmptyBox(child),
    };
}

} // namespace

tk::ViewPtr QuorlDialogBuilder::build(const QuorlParamsRef& params, const tk::ViewPtr& child) const
{
    const QuorlParams& p = *params;
    const QString id = p.getValue<QString>(Value(u"id"_qs));
    // A missing id reads as an empty string and takes the in-place path below. With an id, only
    // the id, the scope and the child are passed on; the surface parameters are read for the
    // in-place dialog alone. The unique key equals no sibling's key, so state cannot pass between
    // two declared dialogs.
    if (!id.isEmpty())
        return tk::make<QuorlDeclaredDialog>(
            {.key = tk::uniqueKey(), .id = id, .scopeId = p.scopeId(), .child = child});
    return tk::make<tk::Dialog>(
        {.key = p.getWidgetKey(), .surface = dialogSurfaceOf(p), .child = child});
}

// Icon, title and content each take the first child with that id, while every child with the id
// "action" becomes an action, in document order. A child with another id, or with none, is not
// shown.
tk::ViewPtr QuorlAlertDialogBuilder::build(const QuorlParamsRef& params,
                                           const std::vector<QuorlElementRef>& children) const
{
    const QuorlParams& p = *params;
    return tk::make<tk::AlertDialog>({
        .key = p.getWidgetKey(),
        .icon = quorlSlotView(children, u"icon"_qs),
        .title = quorlSlotView(children, u"title"_qs),
        .content = quorlSlotView(children, u"content"_qs),
        .actions = quorlSlotViews(children, u"action"_qs),
        .titlePadding = dialogInsetsOf(p, u"titlePadding"_qs),
        .contentPadding = dialogInsetsOf(p, u"contentPadding"_qs),
        .actionsPadding = dialogInsetsOf(p, u"actionsPadding"_qs),
        .actionsAlignment =
            optionalEnum(p, u"actionsAlignment"_qs, QuorlValueParser::parseMainAxisAlignment),
        .surface = dialogSurfaceOf(p),
    });
}

// Every child that is not a title lands in the list, whatever its id. With the children title, A,
// title, B the first title is shown, the list is A, B, and the second title appears nowhere.
tk::ViewPtr QuorlSimpleDialogBuilder::build(const QuorlParamsRef& params,
                                            const std::vector<QuorlElementRef>& children) const
{
    const QuorlParams& p = *params;
    return tk::make<tk::SimpleDialog>({
        .key = p.getWidgetKey(),
        .title = quorlSlotView(children, u"title"_qs),
        .children = quorlViewsExceptSlot(children, u"title"_qs),
        .titlePadding = dialogInsetsOf(p, u"titlePadding"_qs),
        .contentPadding = dialogInsetsOf(p, u"contentPadding"_qs),
        .surface = dialogSurfaceOf(p),
    });
}

// Reads nothing but the key from the parameters: the surface and padding parameters of the
// Material dialogs have no effect here.
tk::ViewPtr
QuorlCupertinoAlertDialogBuilder::build(const QuorlParamsRef& params,
                                        const std::vector<QuorlElementRef>& children) const
{
    return tk::make<tk::CupertinoAlertDialog>({
        .key = params->getWidgetKey(),
        .title = quorlSlotView(children, u"title"_qs),
        .content = quorlSlotView(children, u"content"_qs),
        .actions = quorlSlotViews(children, u"action"_qs),
    });
}

// The cancel button has a slot of its own and so never appears among the actions, wherever it is
// written.
tk::ViewPtr
QuorlCupertinoActionSheetBuilder::build(const QuorlParamsRef& params,
                                        const std::vector<QuorlElementRef>& children) const
{
    return tk::make<tk::CupertinoActionSheet>({
        .key = params->getWidgetKey(),
        .title = quorlSlotView(children, u"title"_qs),
        .message = quorlSlotView(children, u"message"_qs),
        .actions = quorlSlotViews(children, u"action"_qs),
        .cancelButton = quorlSlotView(children, u"cancel"_qs),
    });
}

// Without a callback the action keeps an empty onPressed, unlike the sheet action below.
tk::ViewPtr QuorlCupertinoDialogActionBuilder::build(const QuorlParamsRef& params,
                                                     const tk::ViewPtr& child) const
{
    return tk::make<tk::CupertinoDialogAction>(cupertinoActionOf(*params, child));
}

tk::ViewPtr QuorlCupertinoActionSheetActionBuilder::build(const QuorlParamsRef& params,
                                                          const tk::ViewPtr& child) const
{
    tk::CupertinoActionProps props = cupertinoActionOf(*params, child);
    // A sheet action without a handler still shows pressed; it just does nothing.
    if (!props.onPressed)
        props.onPressed = [] {};
    return tk::make<tk::CupertinoActionSheetAction>(std::move(props));
}

} // namespace quorl
