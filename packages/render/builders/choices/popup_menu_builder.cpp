/*
 * Builds a button whose menu entries are made later, when the toolkit asks for them. The build
 * reads the button's settings and view, then hands over a closure that keeps the children, the
 * item count and the values. Each call of that closure runs buildItems over the kept children,
 * which expands the template, leaves out hidden items and returns the entries. Count and values
 * thus date from the last build, while visibility is read at the opening.
 */
#include "render/builders/choices/popup_menu_builder.h"

#include "render/builders/builder_reads.h"
#include "render/builders/callback_arguments.h"
#include "render/builders/choices/choice_builders.h"
#include "render/pipeline.h"
#include "render/quorl_macros_builder.h"
#include "render/quorl_params.h"
#include "render/values/button_style_parsers.h"
#include "render/values/geometry_parsers.h"

#include "element_parser/markup/element_kinds.h"

namespace quorl {

using namespace builderReads;
using namespace QuorlValueParser;

namespace {

bool writtenIdIs(const QuorlElementRef& child, QStringView id)
{
    const Value written = quorlWrittenParam(child, u"id"_qs);
    return written.isString() && written.toString() == id;
}

tk::ViewPtr childWithId(const std::vector<QuorlElementRef>& children, const QString& id)
{
    // Null both when there is no such child and when the child builds to nothing, so the caller's
    // fallback covers the two cases.
    const QuorlElementRef child = getChildById(children, Value(id));
    return child ? buildWidgetFromQuorlElement(child) : nullptr;
}

} // namespace

std::vector<tk::PopupMenuItem>
QuorlPopupMenuButtonBuilder::buildItems(const std::vector<QuorlElementRef>& children,
                                        std::int64_t itemCount, const ListRef& values)
{
    std::vector<tk::PopupMenuItem> items;
    for (const QuorlElementRef& child : children) {
        // The kind is tested before the id, which is what makes the static cast below valid. A
        // macro with another id goes on to the checks for plain items.
        if (child->kind() == QuorlElementKind::Macros && writtenIdIs(child, u"itemBuilder")) {
            auto templateElement = std::static_pointer_cast<QuorlMacrosElement>(child);
            for (std::int64_t index = 0; index < itemCount; ++index) {
                // Values may be shorter than the count: with itemCount 3 and the values a and b
                // the entries carry a, b and the number 2. Surplus values are ignored, and a count
                // of zero or less gives no entries. The template receives the index in each case,
                // not the value.
                const bool fromValues = values && std::int64_t(values->size()) > index;
                items.push_back({.value = fromValues ? (*values)[std::size_t(index)] : Value(index),
                                 .child = tk::make<QuorlMacrosBuilder>(
                                     {.macroTemplate = templateElement,
                                      .params = {{u"index"_qs, Value(index)}}})});
            }
            continue;
        }
        if (!writtenIdIs(child, u"item"))
            continue;
        // An item without "visible" skips the resolving altogether and is shown.
        if (child->params().contains(Value(u"visible"_qs))) {
            // Read now, so the entry follows the state at the moment the menu opens.
            (void)child->setMountedToWidgetTree();
            if (!QuorlParams::fromElement(child)->getValue<bool>(Value(u"visible"_qs), true))
                continue;
        }
        tk::ViewPtr view = buildWidgetFromQuorlElement(child);
        items.push_back(
            {.value = quorlWrittenParam(child, u"value"_qs), .child = view ? view : emptyBox()});
    }
    return items;
}

tk::ViewPtr QuorlPopupMenuButtonBuilder::build(const QuorlParamsRef& params,
                                               const std::vector<QuorlElementRef>& children) const
{
    const QuorlParams& p = *params;
    // A count that cannot be had becomes 0, so the template adds nothing while plain items still
    // appear.
    const std::int64_t itemCount = p.getCount(Value(u"itemCount"_qs), 0).value_or(0);
    const ListRef values = p.get<ListRef>(Value(u"values"_qs)).value_or(nullptr);
    tk::ViewPtr button = childWithId(children, u"child"_qs);
    // The icon is looked for only when "child" gave no view. If both fail, the null button is
    // passed on.
    if (!button)
        button = childWithId(children, u"icon"_qs);
    std::function<void(const Value&)> onSelected;
    if (auto callback = p.getCallbackVariable(Value(u"onSelected"_qs))) {
        onSelected = [callback](const Value& value) {
            quorlCallWithArguments(callback, {{u"value"_qs, value}});
        };
    }
    tk::Offset offset;
    if (auto written = p.get<Value>(Value(u"offset"_qs)))
        offset = parseOffset(*written);
    // A missing position or "over" puts the menu over the button. Any other text, not just
    // "under", selects under.
    const std::optional<QString> position = p.get<QString>(Value(u"position"_qs));
    // The menu keeps the toolkit's surface (colour, elevation, shape, corners, padding) and the
    // button its glyph; these are read for documents written for a platform that draws them.
    (void)object(p, u"borderRadius"_qs);
    (void)p.get<double>(Value(u"iconSize"_qs));
    (void)p.getColor(Value(u"iconColor"_qs));
    (void)p.get<QString>(Value(u"tooltip"_qs));
    (void)p.get<double>(Value(u"elevation"_qs));
    (void)p.getColor(Value(u"color"_qs));
    (void)object(p, u"shape"_qs);
    (void)object(p, u"padding"_qs);
    // The closure copies the children vector, since it runs after this build has returned and a
    // reference to the parameter would dangle by then.
    return tk::make<tk::PopupMenuButton>({
        .key = p.getWidgetKey(),
        .itemBuilder = [children, itemCount, values](
                           tk::BuildContext&) { return buildItems(children, itemCount, values); },
        .onSelected = std::move(onSelected),
        .child = button,
        .position = !position || *position == u"over" ? tk::PopupMenuPosition::over
                                                      : tk::PopupMenuPosition::under,
        .offset = offset,
        .enabled = p.getValue<bool>(Value(u"enabled"_qs), true),
    });
}

} // namespace quorl
