#include "render/builders/lifecycle_slots.h"

#include "render/builders/builder_reads.h"
#include "render/pipeline.h"

#include "element_parser/markup/element_kinds.h"

namespace quorl {

namespace {

bool hasId(const QuorlElement& element)
{
    return !element.params().value(Value(u"id"_qs)).isNull();
}

// A macro template that carries the slot's id stands for its body.
QuorlElementRef shownElement(const QuorlElementRef& slot)
{
    if (slot->kind() == QuorlElementKind::Macros) {
        if (const QuorlElementRef& body = static_cast<const QuorlMacrosElement&>(*slot).child())
            return body;
    }
    return slot;
}

} // namespace

QuorlLifecycleSlots QuorlLifecycleSlots::fromChildren(const std::vector<QuorlElementRef>& children)
{
    QuorlLifecycleSlots slots;
    slots.loading = getChildById(children, Value(u"loading"_qs));
    slots.error = getChildById(children, Value(u"error"_qs));
    const QuorlElementRef ready = getChildById(children, Value(u"ready"_qs));
    slots.hasSlots = slots.loading || slots.error || ready;
    if (!slots.hasSlots) {
        slots.ready = children.empty() ? nullptr : children.front();
    } else if (ready) {
        slots.ready = ready;
    } else {
        for (const QuorlElementRef& child : children) {
            if (!hasId(*child)) {
                slots.ready = child;
                break;
            }
        }
    }
    return slots;
}

tk::ViewPtr buildLifecycleSlot(const QuorlLifecycleSlots& slots, QuorlAsyncState state)
{
    QuorlElementRef slot = slots.ready;
    if (slots.hasSlots && state == QuorlAsyncState::loading)
        slot = slots.loading;
    else if (slots.hasSlots && state == QuorlAsyncState::error)
        slot = slots.error;
    if (!slot)
        return builderReads::emptyBox();
    tk::ViewPtr view = buildWidgetFromQuorlElement(shownElement(slot));
    return view ? view : builderReads::emptyBox();
}

} // namespace quorl
