#pragma once

// A headless harness for views: an engine with a fake clock and its own Binding on the test's
// thread, frames pumped on fake time, finders, synthetic pointer and key input, dumps of the
// element tree, the layout, the display list and the semantics tree, and captured images.
//
//   ViewTester tester;
//   tester.pumpView(make<Center>({.child = ...}));
//   tester.tap(Finder::byKey(Value(u"ok")));
//   tester.pump(Duration::fromMilliseconds(300));
//   EXPECT_EQ(tester.renderBox(Finder::byType<SizedBox>())->size(), (Size{10, 10}));
//
// Issues the toolkit reports are collected; a test takes the ones it expects with takeIssues(),
// and the tester fails the test when it is destroyed with issues nobody took.
//
// Create, use and destroy on one thread; one tester is current at a time (the newest).

#include "toolkit/foundation/issues.h"
#include "toolkit/gestures/pointer_event.h"
#include "toolkit/rendering/render_view.h"
#include "toolkit/services/key_event.h"
#include "toolkit/testing/finder.h"
#include "toolkit/widgets/view.h"

#include "base/value.h"

#include <QImage>

#include <memory>
#include <optional>
#include <vector>

namespace quorl {
class EngineContext;
class FakeClock;
} // namespace quorl

namespace tk {

class Binding;
class FakeClipboard;
class RenderBox;
class StateBase;

class ViewTester {
public:
    struct Options {
        Size size = {800, 600};
        double devicePixelRatio = 1.0;
    };

    ViewTester();
    explicit ViewTester(Options options);
    ~ViewTester();
    ViewTester(const ViewTester&) = delete;
    ViewTester& operator=(const ViewTester&) = delete;

    // Pumping
    // Shows `view` as the root (replacing the previous one) and pumps a frame.
    void pumpView(ViewPtr view, std::optional<Size> size = {},
                  std::optional<double> devicePixelRatio = {});
    // Advances fake time (firing timers and microtasks on the way), then runs the scheduled
    // frame, if any. Returns whether a frame ran.
    bool pump(quorl::Duration duration = {});
    // Pumps frames 16 ms apart until none is scheduled; fails the test after 10 s of fake time.
    // Returns the number of frames pumped.
    int pumpAndSettle();

    // Finding
    std::vector<Element*> findAll(const Finder& finder) const;
    // The only match; fails the test (and returns null) when there is none or more than one.
    Element* element(const Finder& finder) const;
    template <class S> S* state(const Finder& finder) const
    {
        return dynamic_cast<S*>(stateOf(finder));
    }
    RenderBox* renderBox(const Finder& finder) const;
    // The match's box in root coordinates (empty when it has no box).
    Rect globalRect(const Finder& finder) const;

    // Input (through the Binding's entry points, as the window host sends it; events carry the
    // fake time)
    void tap(const Finder& finder);
    void tapAt(Offset position, int buttons = kPrimaryButton);
    // Holds the pointer down for the long-press time (and a little more), pumping frames.
    void longPress(const Finder& finder);
    // Moves the pointer by `by` in `steps` moves 16 ms apart, pumping a frame after each.
    void drag(const Finder& finder, Offset by, int steps = 10);
    void dragFrom(Offset start, Offset by, int steps = 10);
    // A quick drag released at `speed` pixels per second.
    void fling(const Finder& finder, Offset by, double speed);
    // The device that drag() and fling() use (a mouse unless set: mouse drags do not scroll).
    void setDragDevice(PointerDeviceKind kind) { m_dragDevice = kind; }
    void hover(Offset position);
    // The mouse leaves the window.
    void removeMouse();
    void scroll(Offset position, Offset delta);
    void sendPointer(const PointerEvent& event);
    // A key press (down then up) with the given modifiers; returns whether it was handled.
    bool sendKey(std::uint64_t logical, std::uint64_t physical = 0, int modifiers = 0);
    bool sendKeyEvent(const KeyEvent& event);

    // Dumps and images
    QString dumpElements() const;
    QString dumpLayout() const;
    QString dumpDisplayList() const;
    // The semantics tree, one node per line (rendering/semantics.h); unset flags are not
    // written.
    QString dumpSemantics() const;
    // The last frame rasterised at the ratio (the view's ratio by default).
    QImage captureImage(std::optional<double> devicePixelRatio = {}) const;
    // Only the match's area of it.
    QImage captureImage(const Finder& finder, std::optional<double> devicePixelRatio = {}) const;

    // Issues
    std::vector<Issue> takeIssues();
    const std::vector<Issue>& issues() const { return m_issues; }

    Binding& binding() const;
    quorl::FakeClock& clock() const { return *m_clock; }
    // The clipboard the views copy to.
    FakeClipboard& clipboard() const { return *m_clipboard; }
    quorl::EngineContext& engine() const { return *m_engine; }

private:
    StateBase* stateOf(const Finder& finder) const;
    void flushMicrotasks();
    int nextPointerId() { return m_nextPointer++; }
    PointerEvent pointerEvent(PointerEventKind kind, int pointer, Offset position,
                              int buttons = 0) const;
    Offset centerOf(const Finder& finder, const char* action);
    // An event of the current drag pointer with the drag device.
    PointerEvent dragEvent(PointerEventKind kind, Offset position, int buttons) const;

    Options m_options;
    std::shared_ptr<quorl::FakeClock> m_clock;
    std::unique_ptr<quorl::EngineContext> m_engine;
    struct ScopeHolder;
    std::unique_ptr<ScopeHolder> m_scope;
    std::shared_ptr<FakeClipboard> m_clipboard;
    std::vector<Issue> m_issues;
    int m_nextPointer = 1;
    // The mouse's current pointer id (hovers carry it; each press takes a new one).
    int m_mousePointer = 0;
    PointerDeviceKind m_dragDevice = PointerDeviceKind::mouse;
};

} // namespace tk
