/*
 * Runs a view tree on a fake clock inside an engine context of its own. Pointer and key events go
 * to the Binding and are followed by a microtask flush, while a frame is drawn when pump() has
 * advanced the clock and the scheduler wants one. A finder leads to one element, its render box
 * and its rectangle in root coordinates, from which the gestures take their positions. Images and
 * display list dumps come from the last scene, so a change shows in them after the next frame.
 */
#include "toolkit/testing/view_tester.h"

#include "toolkit/painting/display_list.h"
#include "toolkit/painting/rasterizer.h"
#include "toolkit/rendering/layout_dump.h"
#include "toolkit/rendering/render_box.h"
#include "toolkit/rendering/semantics.h"
#include "toolkit/scheduler/scheduler.h"
#include "toolkit/testing/fake_clipboard.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/component.h"
#include "toolkit/widgets/element.h"

#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace tk {

using quorl::Duration;

// The header knows EngineContext by name alone, and a nested class cannot be declared without the
// class around it. This wrapper gives the header a type that m_scope can point to.
struct ViewTester::ScopeHolder {
    explicit ScopeHolder(quorl::EngineContext& engine)
        : scope(engine)
    {}
    quorl::EngineContext::Scope scope;
};

ViewTester::ViewTester()
    : ViewTester(Options{})
{}

// Members are initialised in the order the header declares them, and the list relies on it: the
// clock exists before the engine whose options take it, and the engine before the scope that
// refers to it.
ViewTester::ViewTester(Options options)
    : m_options(options)
    , m_clock(std::make_shared<quorl::FakeClock>())
    , m_engine(std::make_unique<quorl::EngineContext>(
          quorl::EngineContext::Options{m_clock, QStringLiteral("view tester")}))
    , m_scope(std::make_unique<ScopeHolder>(*m_engine))
    , m_clipboard(std::make_shared<FakeClipboard>())
{
    // Set ahead of the first use of the Binding, so that issues reported during its setup are
    // collected too. The hook captures `this`, so the tester has to stay at one address.
    m_engine->slot<IssueSink>().setHook([this](const Issue& issue) { m_issues.push_back(issue); });
    binding().setViewConfiguration({m_options.size, m_options.devicePixelRatio});
    binding().setClipboard(m_clipboard);
}

ViewTester::~ViewTester()
{
    // Looked at before the engine ends, so an issue reported during the teardown below no longer
    // fails the test. ADD_FAILURE records the failure and lets the destructor go on.
    if (!m_issues.empty()) {
        QStringList messages;
        for (const Issue& issue : m_issues)
            messages << issueKindName(issue.kind) + u": " + issue.message;
        ADD_FAILURE() << "the toolkit reported issues the test did not take:\n"
                      << qPrintable(messages.join(u'\n'));
    }
    // The engine (and its Binding) ends while still current, then the scope is restored.
    m_engine.reset();
    m_scope.reset();
}

Binding& ViewTester::binding() const
{
    return m_engine->slot<Binding>();
}

// Pumping

void ViewTester::pumpView(ViewPtr view, std::optional<Size> size,
                          std::optional<double> devicePixelRatio)
{
    // A size or ratio given here is stored, so it stays in force for later pumpView() and
    // captureImage() calls that pass none.
    if (size)
        m_options.size = *size;
    if (devicePixelRatio)
        m_options.devicePixelRatio = *devicePixelRatio;
    binding().setViewConfiguration({m_options.size, m_options.devicePixelRatio});
    binding().attachRootView(std::move(view));
    pump();
}

void ViewTester::flushMicrotasks()
{
    m_clock->flush();
}

bool ViewTester::pump(Duration duration)
{
    // Time moves before the scheduler is asked, so a timer that falls due now can still request
    // the frame drawn below.
    m_clock->advance(duration);
    Scheduler& scheduler = binding().scheduler();
    if (!scheduler.shouldDrawFrame())
        return false;
    scheduler.drawFrame(Duration{m_clock->monotonicMicros()});
    // Runs the microtasks the frame has queued before the caller looks at the result. A frame they
    // request waits for the next pump().
    flushMicrotasks();
    return true;
}

// Pending timers keep the loop going just as scheduled frames do: with a lone timer 100 ms away it
// takes 7 steps, 112 ms, to get past it. The body runs at least once, so even a settled view sees
// 16 ms go by. The count covers drawn frames, not steps. Something that never settles is stopped
// after 625 steps, which make up the 10 s.
int ViewTester::pumpAndSettle()
{
    const Duration step = Duration::fromMilliseconds(16);
    const std::int64_t limit = m_clock->monotonicMicros() + Duration::fromSeconds(10).microseconds;
    int frames = 0;
    do {
        if (m_clock->monotonicMicros() >= limit) {
            ADD_FAILURE() << "pumpAndSettle: frames were still scheduled after 10 s of fake time";
            break;
        }
        if (pump(step))
            ++frames;
    } while (binding().scheduler().shouldDrawFrame() || m_clock->pendingTimers() > 0);
    return frames;
}

// Finding

std::vector<Element*> ViewTester::findAll(const Finder& finder) const
{
    Element* root = binding().rootElement();
    return root ? finder.evaluate(*root) : std::vector<Element*>{};
}

// The failure does not end the test, so the caller goes on with a null pointer. stateOf() and
// renderBox() pass it on as null, and globalRect() as an empty rectangle.
Element* ViewTester::element(const Finder& finder) const
{
    const std::vector<Element*> found = findAll(finder);
    if (found.size() != 1) {
        ADD_FAILURE() << "expected one element for " << qPrintable(finder.description())
                      << ", found " << found.size();
        return nullptr;
    }
    return found.front();
}

StateBase* ViewTester::stateOf(const Finder& finder) const
{
    Element* e = element(finder);
    auto* stateful = dynamic_cast<StatefulElement*>(e);
    return stateful ? &stateful->state() : nullptr;
}

RenderBox* ViewTester::renderBox(const Finder& finder) const
{
    Element* e = element(finder);
    return e ? dynamic_cast<RenderBox*>(e->renderObject()) : nullptr;
}

Rect ViewTester::globalRect(const Finder& finder) const
{
    RenderBox* box = renderBox(finder);
    // A box that has not been laid out has no size to map, so it counts as empty, like a missing
    // one.
    if (!box || !box->hasSize())
        return {};
    return box->transformToRoot().transformRect(Rect::fromOffsetAndSize({}, box->size()));
}

// Input

void ViewTester::sendPointer(const PointerEvent& event)
{
    binding().handlePointer(event);
    flushMicrotasks();
}

PointerEvent ViewTester::pointerEvent(PointerEventKind kind, int pointer, Offset position,
                                      int buttons) const
{
    PointerEvent event;
    event.kind = kind;
    event.pointer = pointer;
    event.position = position;
    event.buttons = buttons;
    event.timeStamp = Duration{m_clock->monotonicMicros()};
    return event;
}

PointerEvent ViewTester::dragEvent(PointerEventKind kind, Offset position, int buttons) const
{
    // Taps and long presses use pointerEvent() directly, so setDragDevice() has no effect on them.
    PointerEvent event = pointerEvent(kind, m_mousePointer, position, buttons);
    event.deviceKind = m_dragDevice;
    return event;
}

// An empty rectangle is reported, yet its center is still returned, so longPress(), drag() and
// fling() send their events after the failure. tap() makes its own check and sends nothing.
Offset ViewTester::centerOf(const Finder& finder, const char* action)
{
    const Rect rect = globalRect(finder);
    if (rect.isEmpty())
        ADD_FAILURE() << "cannot " << action << ' ' << qPrintable(finder.description())
                      << ": it has no area";
    return rect.center();
}

// No fake time passes between the two events, and no frame is pumped. The new pointer id stays in
// m_mousePointer, where later hovers pick it up.
void ViewTester::tapAt(Offset position, int buttons)
{
    m_mousePointer = nextPointerId();
    sendPointer(pointerEvent(PointerEventKind::down, m_mousePointer, position, buttons));
    sendPointer(pointerEvent(PointerEventKind::up, m_mousePointer, position));
}

void ViewTester::tap(const Finder& finder)
{
    const Rect rect = globalRect(finder);
    if (rect.isEmpty()) {
        ADD_FAILURE() << "cannot tap " << qPrintable(finder.description()) << ": it has no area";
        return;
    }
    tapAt(rect.center());
}

void ViewTester::longPress(const Finder& finder)
{
    const Offset at = centerOf(finder, "long-press");
    m_mousePointer = nextPointerId();
    sendPointer(pointerEvent(PointerEventKind::down, m_mousePointer, at, kPrimaryButton));
    // A single pump for the whole hold: a timer due within the 600 ms fires before the pointer
    // goes up, and at most one frame is drawn.
    pump(Duration::fromMilliseconds(600));
    sendPointer(pointerEvent(PointerEventKind::up, m_mousePointer, at));
}

void ViewTester::dragFrom(Offset start, Offset by, int steps)
{
    steps = std::max(1, steps);
    m_mousePointer = nextPointerId();
    sendPointer(dragEvent(PointerEventKind::down, start, kPrimaryButton));
    Offset at = start;
    for (int i = 1; i <= steps; ++i) {
        // The pump comes before the move, so the last move and the release have had no frame yet
        // when this returns; the caller pumps to see their effect.
        pump(Duration::fromMilliseconds(16));
        // Computed from the start instead of by adding steps up, so rounding errors do not pile
        // up. Moving by 100 pixels in 10 steps gives moves of 10, the last one ending at `start +
        // by`.
        const Offset next = start + by * (double(i) / steps);
        PointerEvent move = dragEvent(PointerEventKind::move, next, kPrimaryButton);
        move.delta = next - at;
        at = next;
        sendPointer(move);
    }
    sendPointer(dragEvent(PointerEventKind::up, at, 0));
}

void ViewTester::drag(const Finder& finder, Offset by, int steps)
{
    dragFrom(centerOf(finder, "drag"), by, steps);
}

void ViewTester::fling(const Finder& finder, Offset by, double speed)
{
    const Offset start = centerOf(finder, "fling");
    constexpr int kSteps = 5;
    // Equal steps at equal intervals, so the pointer moves at `speed` until released.
    const double seconds = by.distance() / std::max(1.0, speed);
    // A fling of 500 pixels at 1000 pixels per second lasts 0.5 s, so each of the 5 moves covers
    // 100 pixels in 100000 microseconds. The lower limit of 1 microsecond keeps the time stamps of
    // successive moves apart, and the one on the speed avoids a division by zero.
    const Duration step{std::max<std::int64_t>(1, std::int64_t(seconds * 1e6 / kSteps))};
    m_mousePointer = nextPointerId();
    sendPointer(dragEvent(PointerEventKind::down, start, kPrimaryButton));
    Offset at = start;
    for (int i = 1; i <= kSteps; ++i) {
        // Moves the clock without pump(), so no frame is drawn between the moves; the pump() after
        // the release draws the first one.
        m_clock->advance(step);
        const Offset next = start + by * (double(i) / kSteps);
        PointerEvent move = dragEvent(PointerEventKind::move, next, kPrimaryButton);
        move.delta = next - at;
        at = next;
        sendPointer(move);
    }
    sendPointer(dragEvent(PointerEventKind::up, at, 0));
    pump();
}

void ViewTester::hover(Offset position)
{
    sendPointer(pointerEvent(PointerEventKind::hover, m_mousePointer, position));
}

void ViewTester::removeMouse()
{
    sendPointer(pointerEvent(PointerEventKind::remove, m_mousePointer, {-1, -1}));
}

void ViewTester::scroll(Offset position, Offset delta)
{
    hover(position);
    PointerEvent signal = pointerEvent(PointerEventKind::scroll, m_mousePointer, position);
    signal.scrollDelta = delta;
    sendPointer(signal);
}

bool ViewTester::sendKeyEvent(const KeyEvent& event)
{
    const bool handled = binding().handleKey(event);
    flushMicrotasks();
    return handled;
}

bool ViewTester::sendKey(std::uint64_t logical, std::uint64_t physical, int modifiers)
{
    // The answer to the down event is the one returned. The up event is sent either way, so the
    // key is not left pressed.
    const bool handled = sendKeyEvent({.kind = KeyEventKind::down,
                                       .physical = physical,
                                       .logical = logical,
                                       .modifiers = modifiers});
    sendKeyEvent({.kind = KeyEventKind::up,
                  .physical = physical,
                  .logical = logical,
                  .modifiers = modifiers});
    return handled;
}

// Dumps and images

QString ViewTester::dumpElements() const
{
    Element* root = binding().rootElement();
    return root ? dumpElementTree(*root) : QString();
}

QString ViewTester::dumpLayout() const
{
    return dumpLayoutTree(binding().renderView());
}

QString ViewTester::dumpSemantics() const
{
    return dumpSemanticsTree(buildSemanticsTree(binding().renderView()));
}

QString ViewTester::dumpDisplayList() const
{
    const auto scene = binding().lastScene();
    return scene ? scene->dump() : QString();
}

QImage ViewTester::captureImage(std::optional<double> devicePixelRatio) const
{
    const auto scene = binding().lastScene();
    const double dpr = devicePixelRatio.value_or(m_options.devicePixelRatio);
    if (!scene)
        return {};
    // Draws the recorded scene again, so another ratio changes the number of pixels in the image
    // but not the layout.
    return rasterize(*scene, m_options.size, {.devicePixelRatio = dpr});
}

QImage ViewTester::captureImage(const Finder& finder, std::optional<double> devicePixelRatio) const
{
    // The ratio is settled once, so the full image and the area cut from it use the same scale.
    const double dpr = devicePixelRatio.value_or(m_options.devicePixelRatio);
    const Rect rect = globalRect(finder);
    const QImage full = captureImage(dpr);
    if (full.isNull() || rect.isEmpty())
        return {};
    const QRect area(int(std::floor(rect.left * dpr)), int(std::floor(rect.top * dpr)),
                     int(std::ceil(rect.width() * dpr)), int(std::ceil(rect.height() * dpr)));
    return full.copy(area);
}

std::vector<Issue> ViewTester::takeIssues()
{
    // Leaves the list empty, so the destructor has nothing to report unless new issues arrive.
    return std::exchange(m_issues, {});
}

} // namespace tk
