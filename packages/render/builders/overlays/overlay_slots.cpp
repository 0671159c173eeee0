/*
 * Picks the children of an overlay element by their id and runs the picked ones through the
 * pipeline. Children that are not picked are not built here.
 */
#include "render/builders/overlays/overlay_slots.h"

#include "render/builders/builder_reads.h"
#include "render/builders/choices/choice_builders.h"
#include "render/pipeline.h"
#include "render/values/button_style_parsers.h"

#include "toolkit/painting/outlined_borders.h"

namespace quorl {

bool quorlHasSlotId(const QuorlElementRef& child, const QString& id)
{
    // An id that is not written as a string matches nothing: a number 1 does not equal the slot id
    // "1".
    const Value written = quorlWrittenParam(child, u"id"_qs);
    return written.isString() && written.toString() == id;
}

tk::ViewPtr quorlSlotView(const std::vector<QuorlElementRef>& children, const QString& id)
{
    // Only the first match counts. If it yields no view the slot stays empty, even when a later
    // child has the same id.
    const QuorlElementRef child = getChildById(children, Value(id));
    return child ? buildWidgetFromQuorlElement(child) : nullptr;
}

std::vector<tk::ViewPtr> quorlSlotViews(const std::vector<QuorlElementRef>& children,
                                        const QString& id)
{
    std::vector<tk::ViewPtr> views;
    for (const QuorlElementRef& child : children) {
        if (!quorlHasSlotId(child, id))
            continue;
        // Null views are dropped here, so the result may be shorter than the number of matching
        // children and callers need no null checks.
        if (tk::ViewPtr view = buildWidgetFromQuorlElement(child))
            views.push_back(std::move(view));
    }
    return views;
}

std::vector<tk::ViewPtr> quorlViewsExceptSlot(const std::vector<QuorlElementRef>& children,
                                              const QString& id)
{
    std::vector<tk::ViewPtr> views;
    for (const QuorlElementRef& child : children) {
        if (quorlHasSlotId(child, id))
            continue;
        if (tk::ViewPtr view = buildWidgetFromQuorlElement(child))
            views.push_back(std::move(view));
    }
    return views;
}

std::shared_ptr<const tk::ShapeBorder> quorlShapeParam(const QuorlParams& params)
{
    if (const QuorlParamsRef shape = builderReads::object(params, u"shape"_qs))
        return QuorlValueParser::parseOutlinedBorder(*shape);
    return nullptr;
}

} // namespace quorl
