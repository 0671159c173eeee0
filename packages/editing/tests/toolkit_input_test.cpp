// Synthetic input driving real toolkit views through the window's Binding: the same results as
// the window host's input on the same views, typing into the focused editable text, and a forced
// frame while hidden.

#include "editing/hidden_frame.h"
#include "editing/synthetic_keys.h"
#include "editing/synthetic_pointer.h"
#include "editing/synthetic_text.h"
#include "editing/toolkit_input_target.h"

#include "toolkit/gestures/gesture_binding.h"
#include "toolkit/scheduler/scheduler.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/editable_text_client.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/focus_views.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/pointer_views.h"
#include "toolkit/widgets/shortcuts.h"
#include "toolkit/widgets/stack_views.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace quorl {
namespace {

using tk::make;
using tk::Offset;
using tk::ViewPtr;

ViewPtr solid(double width, double height)
{
    return make<tk::SizedBox>({.width = width,
                               .height = height,
                               .child = make<tk::ColoredBox>({.color = tk::Color(0xFF1565C0)})});
}

// `left` and `top` count from the corner of the enclosing Stack. The areas in `screen` do not
// overlap, so a position in a test belongs to one of them.
ViewPtr at(double left, double top, ViewPtr child)
{
    return make<tk::Positioned>({.left = left, .top = top, .child = std::move(child)});
}

// A screen with a tappable, draggable and hoverable area, a scrollable area and shortcuts around
// a focused node; everything it hears goes to `log`.
ViewPtr screen(tk::ViewTester& t, QStringList& log)
{
    // `what` is captured by value because the parameter is gone when the callback runs. `log` is
    // captured by reference, so the list must outlive the views.
    auto say = [&log](QString what) { return [&log, what] { log << what; }; };
    const tk::SingleActivator ctrlK(u'k', {.control = true});
    return make<tk::Stack>(
        {.fit = tk::StackFit::expand,
         .children = {
             at(0, 0,
                make<tk::MouseRegion>(
                    {.onEnter = [&log](const tk::PointerEvent&) { log << u"enter"_qs; },
                     .onExit = [&log](const tk::PointerEvent&) { log << u"exit"_qs; },
                     .child = make<tk::GestureDetector>(
                         {.child = solid(200, 200),
                          .onTap = say(u"tap"_qs),
                          .onDoubleTap = say(u"double tap"_qs),
                          .onPanStart =
                              [&log](const tk::DragStartDetails& d) {
                                  // The area sits at the window's origin, so the local position
                                  // equals the window position and the logged number can be
                                  // compared with the drag's coordinates.
                                  log << u"pan start at " + QString::number(d.localPosition.dx);
                              },
                          .onPanUpdate =
                              [&log](const tk::DragUpdateDetails& d) {
                                  log << u"pan by " + QString::number(d.delta.dx);
                              },
                          .onPanEnd =
                              [&log](const tk::DragEndDetails&) { log << u"pan end"_qs; }})})),
             at(300, 0,
                make<tk::Listener>(
                    {.callbacks = {.onPointerSignal =
                                       [&t, &log](const tk::PointerEvent& e) {
                                           // The listener does not log the scroll itself but
                                           // registers a handler, so an entry in the log shows
                                           // that the resolver called the handler and not merely
                                           // that the signal reached the listener.
                                           t.binding().gestures().signalResolver().registerHandler(
                                               e, [&log](const tk::PointerEvent& s) {
                                                   log << u"scroll " +
                                                              QString::number(s.scrollDelta.dy);
                                               });
                                       }},
                     .child = solid(100, 100)})),
             at(0, 300,
                make<tk::CallbackShortcuts>(
                    {.bindings = {{ctrlK, say(u"ctrl+k"_qs)},
                                  {tk::SingleActivator(tk::LogicalKeyboardKey::enter), say(u"enter"_qs)}},
                     .child = make<tk::Focus>({.child = solid(10, 10), .autofocus = true})})),
         }});
}

// Runs one script twice, on separate copies of the same screen, and compares the logs. Both lists
// are declared outside the blocks, so they outlive the testers whose views write to them; each
// tester is gone before the next part starts.
TEST(ToolkitInput, SyntheticInputGivesTheSameResultsAsTheWindowsInputOnTheSameViews)
{
    QStringList synthetic, host;
    {
        tk::ViewTester t;
        t.pumpView(screen(t, synthetic));
        t.pump();
        ToolkitInputTarget target(t.binding());
        injectHover(target, {50, 50});
        injectTap(target, {50, 50});
        // The second tap comes 100 ms after the first and 2 pixels away, so the pair counts as one
        // double tap and no "tap" is logged. The 400 ms pause after it keeps the drag's press from
        // being taken as another tap of the series.
        t.pump(Duration::fromMilliseconds(100));
        injectTap(target, {52, 50});
        t.pump(Duration::fromMilliseconds(400));
        // 100 pixels in four steps are moves of 25, to 75, 100, 125 and 150. The first move starts
        // the pan, which is logged at 75, and the other three are logged as updates.
        startDrag(target, {50, 50}, {150, 50}, 4);
        t.pumpAndSettle();
        // (-1, -1) lies outside every area, so the mouse region reports an exit before the scroll
        // moves the pointer to the second area.
        injectHover(target, {-1, -1});
        injectScroll(target, {350, 50}, {0, 40});
        ASSERT_TRUE(injectKeyPress(target, u"k"_qs, {.control = true}).value());
        // With shift held as well, the shortcut for control and k must not fire; the expected log
        // has a single "ctrl+k" for the two presses.
        ASSERT_TRUE(injectKeyPress(target, u"k"_qs, {.control = true, .shift = true}).value());
        // The upper-case name shows that `injectKeyPress` ignores case, which the plain lookup
        // does not do for letters.
        ASSERT_TRUE(injectKeyPress(target, u"ENTER"_qs, {}).value());
        t.pumpAndSettle();
    }
    {
        // The same, as the window host delivers a person's mouse and keyboard.
        tk::ViewTester t;
        t.pumpView(screen(t, host));
        t.pump();
        t.hover({50, 50});
        t.tapAt({50, 50});
        t.pump(Duration::fromMilliseconds(100));
        t.tapAt({52, 50});
        t.pump(Duration::fromMilliseconds(400));
        // `dragFrom` takes the distance to travel, not the end point: (50, 50) plus (100, 0) is
        // the (150, 50) given to `startDrag`.
        t.dragFrom({50, 50}, {100, 0}, 4);
        // Taking the mouse away is the host's counterpart of the hover at (-1, -1): both must end
        // in one "exit".
        t.removeMouse();
        t.scroll({350, 50}, {0, 40});
        // 0x7000E is the physical code of k, the same as the letter rule gives: 458659 + 107 =
        // 458766.
        t.sendKey(u'k', 0x7000E, tk::kControlModifier);
        t.sendKey(u'k', 0x7000E, tk::kControlModifier | tk::kShiftModifier);
        t.sendKey(tk::LogicalKeyboardKey::enter, 0x70028);
        t.pumpAndSettle();
    }
    // The log is checked against a written list first, because comparing the two runs alone would
    // also pass if both heard nothing.
    EXPECT_EQ(synthetic,
              QStringList({u"enter"_qs, u"double tap"_qs, u"pan start at 75"_qs, u"pan by 25"_qs,
                           u"pan by 25"_qs, u"pan by 25"_qs, u"pan end"_qs, u"exit"_qs,
                           u"scroll 40"_qs, u"ctrl+k"_qs, u"enter"_qs}));
    EXPECT_EQ(synthetic, host);
}

// An editable text stand-in: a focusable box whose state is the text client.
class Editable final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        tk::FocusNodePtr focusNode{};
    };
    TK_VIEW_CLASS(Editable)
    explicit Editable(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// State and text client are one object, so text sent to the client can be read back from the state
// that the test looks up in the view tree.
class EditableState final : public tk::State<Editable>, public tk::EditableTextClient {
public:
    tk::TextEditingValue currentEditingValue() const override { return value; }
    void updateEditingValue(const tk::TextEditingValue& next) override
    {
        // Takes the new value whole and counts the call, which lets the test tell one update from
        // several that end in the same text.
        value = next;
        ++changes;
    }
    void performAction(tk::TextInputAction action) override { actions.push_back(action); }
    ViewPtr build(tk::BuildContext&) override
    {
        // The test's own node is attached below this state. Focusing that node is what leads typed
        // text to this client.
        return make<tk::Focus>({.child = solid(100, 20), .focusNode = view().props().focusNode});
    }

    // The caret stands after "he", so an insertion that ignored the selection would show in the
    // resulting text.
    tk::TextEditingValue value{.text = u"hello"_qs, .selectionBase = 2, .selectionExtent = 2};
    int changes = 0;
    std::vector<tk::TextInputAction> actions;
};

// Defined down here because creating an `EditableState` needs the complete class, which in turn is
// built on `Editable`.
std::unique_ptr<tk::StateBase> Editable::createState() const
{
    return std::make_unique<EditableState>();
}

TEST(ToolkitInput, TypingGoesToTheEditableTextAroundTheFocusedNode)
{
    tk::ViewTester t;
    const auto node = std::make_shared<tk::FocusNode>();
    t.pumpView(make<Editable>({.focusNode = node}));
    ToolkitInputTarget target(t.binding());
    // The view is already on screen at this point; without focus, the injection must still report
    // false instead of picking the one text client there is.
    EXPECT_FALSE(injectText(target, u"abc"_qs, false)) << "nothing has focus";

    node->requestFocus();
    // The pump lets the focus request take effect before text is sent.
    t.pump();
    // The pointer belongs to the view tree, so it may be used only while `t` still shows this
    // view.
    auto* state = t.state<EditableState>(tk::Finder::byType<Editable>());
    ASSERT_TRUE(state);
    EXPECT_TRUE(injectText(target, u"abc"_qs, false));
    EXPECT_EQ(state->value.text, u"heabcllo");
    EXPECT_EQ(state->value.selectionBase, 5);
    // "abc" goes in as one update, not one per character: the count is 1 and the caret moves from
    // 2 to 5.
    EXPECT_EQ(state->changes, 1) << "through the one update path";
    EXPECT_TRUE(injectSubmit(target, TextInputAction::send));
    EXPECT_EQ(state->actions, (std::vector{tk::TextInputAction::send}));
}

TEST(ToolkitInput, AHiddenWindowDrawsAForcedFrameBeforeACapture)
{
    tk::ViewTester t;
    t.pumpView(solid(10, 10));
    ToolkitFrameScheduler frames(t.binding());
    EXPECT_TRUE(frames.producesFrames());
    bool done = false;
    auto shown = drawFrameWhileHidden(frames).then([&] { done = true; });
    EXPECT_TRUE(done);

    // Turning frames off in the scheduler is how the test hides the window; `producesFrames` reads
    // that state through the binding and so changes at once.
    t.binding().scheduler().setFramesEnabled(false);
    EXPECT_FALSE(frames.producesFrames());
    done = false;
    auto hidden = drawFrameWhileHidden(frames).then([&] { done = true; });
    EXPECT_FALSE(done);
    // Here a real pump ends the wait. No time is advanced, so `done` turns true through the forced
    // frame and not through the timeout.
    EXPECT_TRUE(t.pump()) << "the forced frame runs although frames are off";
    EXPECT_TRUE(done);
}

} // namespace
} // namespace quorl
