/*
 * Turns taps, hovers, wheel turns and drags into pointer events on a SyntheticInputTarget. A tap
 * is spread over the current call and a microtask. A drag keeps its state in a shared Drag, which
 * each post-frame callback hands on to the next until the up is sent, so only the pending callback
 * keeps it alive between frames.
 */
#include "editing/synthetic_pointer.h"

#include "editing/frame_scheduler.h"
#include "editing/synthetic_input_target.h"
#include "engine/engine_context.h"
#include "engine/microtask_queue.h"

#include <memory>

namespace quorl {

namespace {

// The engine's counter of pointer ids for taps and scrolls. It starts far above the ids that
// real devices get, and below the range of an int.
struct SyntheticPointerIds {
    int next = 1 << 30;
};

int nextPointerId()
{
    // The counter is a slot of the current EngineContext, so a context must be in scope when a tap
    // or a scroll is injected.
    SyntheticPointerIds& ids = EngineContext::require().slot<SyntheticPointerIds>();
    return ids.next++;
}

SyntheticPointerEvent pointerEvent(SyntheticPointerKind kind, int pointer, InputPoint at,
                                   int buttons = 0)
{
    SyntheticPointerEvent event;
    event.kind = kind;
    event.pointer = pointer;
    event.x = at.x;
    event.y = at.y;
    event.buttons = buttons;
    return event;
}

struct Drag {
    SyntheticInputTarget* target;
    InputPoint from;
    InputPoint to;
    InputPoint current;
    int steps;
    int step = 1;
};

void continueDrag(const std::shared_ptr<Drag>& drag);

void scheduleNextDragStep(const std::shared_ptr<Drag>& drag)
{
    FrameScheduler& frames = drag->target->frameScheduler();
    frames.addPostFrameCallback([drag] { continueDrag(drag); });
    frames.scheduleFrame();
}

void continueDrag(const std::shared_ptr<Drag>& drag)
{
    // Moves are numbered from 1 to `steps`, so the up comes one callback after the last move: with
    // 2 steps the callbacks send move, move, up. Nothing is scheduled after the up.
    if (drag->step > drag->steps) {
        drag->target->dispatchPointer(
            pointerEvent(SyntheticPointerKind::up, kSyntheticDragPointer, drag->current));
        return;
    }
    const double fraction = double(drag->step) / double(drag->steps);
    // Each point is worked out from the start, not from the previous point, so rounding errors do
    // not add up. From x = 0 to 10 in 4 steps the moves land on 2.5, 5, 7.5 and 10.
    const InputPoint next{drag->from.x + (drag->to.x - drag->from.x) * fraction,
                          drag->from.y + (drag->to.y - drag->from.y) * fraction};
    SyntheticPointerEvent move =
        pointerEvent(SyntheticPointerKind::move, kSyntheticDragPointer, next, kPrimaryMouseButton);
    // The delta is measured from the previous point, so it has to be taken before `current` moves
    // on.
    move.deltaX = next.x - drag->current.x;
    move.deltaY = next.y - drag->current.y;
    drag->target->dispatchPointer(move);
    drag->current = next;
    ++drag->step;
    scheduleNextDragStep(drag);
}

} // namespace

void injectTap(SyntheticInputTarget& target, InputPoint position)
{
    const int pointer = nextPointerId();
    target.dispatchPointer(pointerEvent(SyntheticPointerKind::hover, pointer, position));
    target.dispatchPointer(
        pointerEvent(SyntheticPointerKind::down, pointer, position, kPrimaryMouseButton));
    // The target is captured by reference and must still exist when the microtask runs.
    scheduleMicrotask([&target, pointer, position] {
        target.dispatchPointer(pointerEvent(SyntheticPointerKind::up, pointer, position));
        target.frameScheduler().scheduleFrame();
    });
}

void injectHover(SyntheticInputTarget& target, InputPoint position)
{
    target.dispatchPointer(
        pointerEvent(SyntheticPointerKind::hover, kSyntheticHoverPointer, position));
    target.frameScheduler().scheduleFrame();
}

void injectScroll(SyntheticInputTarget& target, InputPoint position, InputPoint delta)
{
    target.dispatchPointer(pointerEvent(SyntheticPointerKind::hover, nextPointerId(), position));
    SyntheticPointerEvent scroll =
        pointerEvent(SyntheticPointerKind::scroll, kSyntheticScrollPointer, position);
    scroll.scrollX = delta.x;
    scroll.scrollY = delta.y;
    target.dispatchPointer(scroll);
    target.frameScheduler().scheduleFrame();
}

void startDrag(SyntheticInputTarget& target, InputPoint from, InputPoint to, int steps)
{
    auto drag = std::make_shared<Drag>(Drag{&target, from, to, from, steps});
    target.dispatchPointer(
        pointerEvent(SyntheticPointerKind::down, kSyntheticDragPointer, from, kPrimaryMouseButton));
    scheduleNextDragStep(drag);
}

} // namespace quorl
