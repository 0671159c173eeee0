// Keys: the order handlers see them in, shortcuts with exactly their modifiers (pressed with the
// key or as keys of their own, as synthetic input does), main and numpad Enter, the default
// activation, dismissal and traversal keys, and keys that make no sense.

#include "input_test_views.h"

#include "toolkit/services/logical_keys.h"
#include "toolkit/widgets/actions.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/shortcuts.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace tk {
namespace {

using testing::box;
using testing::node;

// Leaves the event's modifier flags unset, so a test that sends it has to press modifier keys as
// events of their own.
KeyEvent keyEvent(KeyEventKind kind, std::uint64_t physical, std::uint64_t logical,
                  bool synthesized = false)
{
    return {.kind = kind, .physical = physical, .logical = logical, .synthesized = synthesized};
}

TEST(Keys, GoToThePrimaryNodeFirstThenItsAncestorsUntilOneHandlesThem)
{
    ViewTester t;
    QStringList log;
    // Log entries are made for down events alone, so an up or repeat of the same key cannot add a
    // second entry for one press.
    auto handler = [&log](QString name, KeyEventResult result) {
        return [&log, name, result](FocusNode&, const KeyEvent& e) {
            if (e.kind == KeyEventKind::down)
                log << name;
            // The configured result applies to h and s; for other keys every handler answers
            // ignored, which is what lets x travel the whole path.
            return e.logical == u'h' || e.logical == u's' ? result : KeyEventResult::ignored;
        };
    };
    const FocusNodePtr leaf = node(u"leaf"_qs);
    t.pumpView(make<Focus>(
        {.child = make<Focus>(
             {.child = make<Focus>({.child = box(10, 10),
                                    .focusNode = leaf,
                                    .onKeyEvent = handler(u"leaf"_qs, KeyEventResult::ignored)}),
              .onKeyEvent = handler(u"middle"_qs, KeyEventResult::handled)}),
         .onKeyEvent = handler(u"outer"_qs, KeyEventResult::handled)}));
    // Focus is requested and a frame pumped before keys are sent, an order the other tests here
    // keep too.
    leaf->requestFocus();
    t.pump();

    // The leaf ignores h, middle handles it, and so sendKey reports true with two names logged.
    EXPECT_TRUE(t.sendKey(u'h'));
    EXPECT_EQ(log, QStringList({u"leaf"_qs, u"middle"_qs}))
        << "handled by middle: outer never sees it";
    log.clear();
    // With x all three handlers answer ignored: the walk runs out of ancestors and sendKey reports
    // false.
    EXPECT_FALSE(t.sendKey(u'x'));
    EXPECT_EQ(log, QStringList({u"leaf"_qs, u"middle"_qs, u"outer"_qs}));
}

TEST(Keys, HandlersAfterAncestorsRunOnlyWhenTheWholePathLetTheKeyPass)
{
    ViewTester t;
    QStringList log;
    const FocusNodePtr leaf = node(u"leaf"_qs);
    // Logs before it decides, so the log tells who was asked and not just who took the key.
    const auto logging = [&log](QString name, std::uint64_t takes) {
        return [&log, name, takes](FocusNode&, const KeyEvent& e) {
            if (e.kind != KeyEventKind::down)
                return KeyEventResult::ignored;
            log << name;
            return e.logical == takes ? KeyEventResult::handled : KeyEventResult::ignored;
        };
    };
    // The leaf registers for the later phase, so outer is asked first although it is further from
    // the focus. Had the leaf used onKeyEvent, Enter would be taken before outer saw it.
    t.pumpView(make<Focus>(
        {.child = make<Focus>({.child = box(10, 10),
                               .focusNode = leaf,
                               .onKeyEventAfterAncestors =
                                   logging(u"leaf after"_qs, LogicalKeyboardKey::enter)}),
         .onKeyEvent = logging(u"outer"_qs, u'h')}));
    leaf->requestFocus();
    t.pump();
    EXPECT_TRUE(t.sendKey(LogicalKeyboardKey::enter));
    EXPECT_EQ(log, QStringList({u"outer"_qs, u"leaf after"_qs})) << "the ancestor decides first";
    log.clear();
    EXPECT_TRUE(t.sendKey(u'h'));
    EXPECT_EQ(log, QStringList({u"outer"_qs})) << "taken by the ancestor: the leaf never sees it";
}

TEST(Keys, SkippingTheRemainingHandlersLeavesTheKeyUnhandled)
{
    ViewTester t;
    // Counts events of every kind, not just downs, so zero means that nothing of the key press
    // came through to the outer handler.
    int outer = 0;
    const FocusNodePtr leaf = node(u"leaf"_qs);
    // The leaf's answer stops the walk as handled would, but leaves the key reported as not taken,
    // as ignored would. The outer handler would return handled, so reaching it would also turn the
    // result of sendKey to true.
    t.pumpView(make<Focus>(
        {.child = make<Focus>(
             {.child = box(10, 10),
              .focusNode = leaf,
              .onKeyEvent = [](FocusNode&,
                               const KeyEvent&) { return KeyEventResult::skipRemainingHandlers; }}),
         .onKeyEvent = [&](FocusNode&, const KeyEvent&) {
             ++outer;
             return KeyEventResult::handled;
         }}));
    leaf->requestFocus();
    t.pump();
    EXPECT_FALSE(t.sendKey(LogicalKeyboardKey::space)) << "goes on to text input";
    EXPECT_EQ(outer, 0);
}

TEST(Shortcuts, SingleActivatorsNeedExactlyTheirModifiers)
{
    const SingleActivator ctrlK(u'k', {.control = true});
    const SingleActivator ctrlShiftS(u's', {.control = true, .shift = true});
    const SingleActivator enter(LogicalKeyboardKey::enter);
    // The empty braces ask for no modifiers; the false turns off the acceptance of repeats, which
    // ctrlK keeps by default.
    const SingleActivator noRepeats(u'r', {}, false);
    struct Case {
        const char* name;
        // A reference, so the activators above must outlive the table of cases.
        const SingleActivator& activator;
        KeyEventKind kind;
        std::uint64_t logical;
        int modifiers;
        bool accepts;
    };
    // Ctrl and Shift together fail for ctrlK, where Shift is one too many, and match for
    // ctrlShiftS. Ctrl alone does the reverse. A modifier missing and a modifier too many are thus
    // both refusals.
    const Case cases[] = {
        {"Ctrl+K", ctrlK, KeyEventKind::down, u'k', kControlModifier, true},
        {"Ctrl+K held down repeats", ctrlK, KeyEventKind::repeat, u'k', kControlModifier, true},
        {"Ctrl+K released", ctrlK, KeyEventKind::up, u'k', kControlModifier, false},
        {"Ctrl+Shift+K is not Ctrl+K", ctrlK, KeyEventKind::down, u'k',
         kControlModifier | kShiftModifier, false},
        {"Ctrl+Alt+K is not Ctrl+K", ctrlK, KeyEventKind::down, u'k',
         kControlModifier | kAltModifier, false},
        {"K alone is not Ctrl+K", ctrlK, KeyEventKind::down, u'k', 0, false},
        {"Meta+K is not Ctrl+K", ctrlK, KeyEventKind::down, u'k', kMetaModifier, false},
        {"Ctrl+Shift+S", ctrlShiftS, KeyEventKind::down, u's', kControlModifier | kShiftModifier,
         true},
        {"Ctrl+S is not Ctrl+Shift+S", ctrlShiftS, KeyEventKind::down, u's', kControlModifier,
         false},
        {"the main Enter", enter, KeyEventKind::down, LogicalKeyboardKey::enter, 0, true},
        {"numpad Enter is another key", enter, KeyEventKind::down, LogicalKeyboardKey::numpadEnter,
         0, false},
        {"Shift+Enter is not Enter", enter, KeyEventKind::down, LogicalKeyboardKey::enter,
         kShiftModifier, false},
        {"an activator without repeats", noRepeats, KeyEventKind::repeat, u'r', 0, false},
    };
    for (const Case& c : cases) {
        // The rows share one expectation, so the trace is what names the failing row.
        SCOPED_TRACE(c.name);
        // The activator is asked directly, without a view: focus and held keys play no part, and
        // the modifiers come from the flags alone. The physical key is left unset, so the match
        // rests on the logical one.
        const KeyEvent e{.kind = c.kind, .logical = c.logical, .modifiers = c.modifiers};
        EXPECT_EQ(c.activator.accepts(e), c.accepts);
    }
}

// Puts one focusable field under two callback bindings and logs the bindings that fire. Nothing
// has focus at the start, so a test must focus the field itself. The callbacks capture this
// fixture and write to its log.
class CallbackShortcutsTest : public ::testing::Test {
public:
    CallbackShortcutsTest()
    {
        t.pumpView(make<CallbackShortcuts>(
            {.bindings =
                 {{SingleActivator(u'k', {.control = true}), [this] { log << u"ctrl+k"_qs; }},
                  {SingleActivator(LogicalKeyboardKey::enter), [this] { log << u"enter"_qs; }}},
             .child = make<Focus>({.child = box(10, 10), .focusNode = field})}));
    }
    ViewTester t;
    QStringList log;
    // Declared after the constructor but initialized before its body runs, so the node exists when
    // the Focus view is given it.
    FocusNodePtr field = node(u"field"_qs);
};

TEST_F(CallbackShortcutsTest, FireOnlyWhileFocusIsInside)
{
    // The same chord is sent without focus and then with it, so focus is the one thing that
    // changes between the two results.
    EXPECT_FALSE(t.sendKey(u'k', 0x7000E, kControlModifier));
    EXPECT_TRUE(log.isEmpty()) << "nothing has focus";
    field->requestFocus();
    t.pump();
    EXPECT_TRUE(t.sendKey(u'k', 0x7000E, kControlModifier));
    EXPECT_FALSE(t.sendKey(u'k', 0x7000E, kControlModifier | kShiftModifier));
    EXPECT_TRUE(t.sendKey(LogicalKeyboardKey::enter, 0x70028));
    EXPECT_FALSE(t.sendKey(LogicalKeyboardKey::numpadEnter, 0x70058));
    // Five keys were sent and two fired: the unfocused chord, the one with Shift added and numpad
    // Enter left no entry.
    EXPECT_EQ(log, QStringList({u"ctrl+k"_qs, u"enter"_qs}));
}

TEST_F(CallbackShortcutsTest, ModifiersPressedAsKeysOfTheirOwnCount)
{
    field->requestFocus();
    t.pump();
    // As synthetic input sends Ctrl+K: the modifier is a record of its own, no flags on the key.
    const std::uint64_t ctrl = kUsbLeftControl, shift = kUsbLeftShift;
    // The result is not checked, as what counts is that Control is held from here until its up
    // event near the end.
    t.sendKeyEvent(keyEvent(KeyEventKind::down, ctrl, LogicalKeyboardKey::control, true));
    // This event carries no modifier flags, so the binding can match only because Control is held.
    EXPECT_TRUE(t.sendKeyEvent(keyEvent(KeyEventKind::down, 0x7000E, u'k', true)));
    // K is let go before it is pressed again, so that the next down is a new press and not a
    // second down of a held key.
    t.sendKeyEvent(keyEvent(KeyEventKind::up, 0x7000E, u'k', true));
    t.sendKeyEvent(keyEvent(KeyEventKind::down, shift, LogicalKeyboardKey::shift, true));
    // Control and Shift are now both held, which is one modifier more than the binding allows.
    EXPECT_FALSE(t.sendKeyEvent(keyEvent(KeyEventKind::down, 0x7000E, u'k', true)))
        << "Shift is held as well";
    t.sendKeyEvent(keyEvent(KeyEventKind::up, 0x7000E, u'k', true));
    t.sendKeyEvent(keyEvent(KeyEventKind::up, shift, LogicalKeyboardKey::shift, true));
    t.sendKeyEvent(keyEvent(KeyEventKind::up, ctrl, LogicalKeyboardKey::control, true));
    EXPECT_EQ(log, QStringList({u"ctrl+k"_qs}));
}

TEST_F(CallbackShortcutsTest, RepeatsAndUpsOfKeysThatAreNotDownAreNotDispatched)
{
    field->requestFocus();
    t.pump();
    // The field has focus and Enter is bound, so the refusal comes from the key not being down.
    // The same repeat is accepted further on, once a down has come before it.
    EXPECT_FALSE(
        t.sendKeyEvent(keyEvent(KeyEventKind::repeat, 0x70028, LogicalKeyboardKey::enter)));
    EXPECT_FALSE(t.sendKeyEvent(keyEvent(KeyEventKind::up, 0x70028, LogicalKeyboardKey::enter)));
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(t.sendKeyEvent(keyEvent(KeyEventKind::down, 0x70028, LogicalKeyboardKey::enter)));
    EXPECT_TRUE(t.sendKeyEvent(keyEvent(KeyEventKind::repeat, 0x70028, LogicalKeyboardKey::enter)));
    // One entry comes from the down and one from the repeat, as this activator accepts repeats.
    EXPECT_EQ(log, QStringList({u"enter"_qs, u"enter"_qs}));
}

TEST(DefaultShortcuts, EnterNumpadEnterAndSpaceActivateEscapeDismisses)
{
    ViewTester t;
    QStringList log;
    const FocusNodePtr button = node(u"button"_qs);
    // The tree has actions but no shortcuts of its own, so the step from key to intent comes from
    // the default bindings.
    t.pumpView(make<Actions>(
        {.actions =
             {bindAction<ActivateIntent>([&](const ActivateIntent&) -> std::optional<quorl::Value> {
                  log << u"activate"_qs;
                  // The action has no value to give; the key still counts as taken, as the
                  // expectations below show.
                  return std::nullopt;
              }),
              bindAction<DismissIntent>([&](const DismissIntent&) -> std::optional<quorl::Value> {
                  log << u"dismiss"_qs;
                  return std::nullopt;
              })},
         .child = make<Focus>({.child = box(10, 10), .focusNode = button})}));
    EXPECT_FALSE(t.sendKey(LogicalKeyboardKey::enter)) << "nothing focused: nothing to activate";
    button->requestFocus();
    t.pump();
    EXPECT_TRUE(t.sendKey(LogicalKeyboardKey::enter, 0x70028));
    EXPECT_TRUE(t.sendKey(LogicalKeyboardKey::numpadEnter, 0x70058));
    EXPECT_TRUE(t.sendKey(LogicalKeyboardKey::space, 0x7002C));
    EXPECT_TRUE(t.sendKey(LogicalKeyboardKey::escape, 0x70029));
    EXPECT_FALSE(t.sendKey(LogicalKeyboardKey::enter, 0x70028, kControlModifier))
        << "Ctrl+Enter is not the activation key";
    EXPECT_EQ(log, QStringList({u"activate"_qs, u"activate"_qs, u"activate"_qs, u"dismiss"_qs}));
}

TEST(Shortcuts, MapKeysToIntentsWhoseActionsAreFoundFromTheFocusedNode)
{
    // A type local to this test, so the map and the action below are the sole link between the key
    // and the save.
    struct SaveIntent : Intent {};
    ViewTester t;
    int saves = 0;
    bool enabled = true;
    const FocusNodePtr editor = node(u"editor"_qs);
    // The second callback is asked whether the action is enabled. It reads the flag through a
    // reference, so flipping it later needs no rebuild.
    auto save = std::make_shared<CallbackAction>(
        [&](const Intent&) -> std::optional<quorl::Value> {
            ++saves;
            return std::nullopt;
        },
        [&] { return enabled; });
    // Shortcuts lies above Actions. The lookup starts at the focused editor and goes up, so it
    // meets the save action; a lookup starting at the Shortcuts view would miss it, as the action
    // lies below.
    t.pumpView(make<Shortcuts>(
        {.shortcuts = {{std::make_shared<SingleActivator>(
                            u's', SingleActivator::Modifiers{.control = true}),
                        std::make_shared<SaveIntent>()},
                       {std::make_shared<SingleActivator>(LogicalKeyboardKey::escape),
                        std::make_shared<DoNothingIntent>()}},
         .child =
             make<Actions>({.actions = {{typeid(SaveIntent), save}},
                            .child = make<Focus>({.child = box(10, 10), .focusNode = editor})})}));
    editor->requestFocus();
    t.pump();
    EXPECT_TRUE(t.sendKey(u's', 0x70016, kControlModifier));
    enabled = false;
    EXPECT_FALSE(t.sendKey(u's', 0x70016, kControlModifier)) << "a disabled action takes no key";
    EXPECT_EQ(saves, 1);
    // The flag is still false here but belongs to the save action alone. No action for this intent
    // is set up in the tree, and the key is taken all the same.
    EXPECT_TRUE(t.sendKey(LogicalKeyboardKey::escape, 0x70029))
        << "a key bound to nothing is taken without an action";
}

} // namespace
} // namespace tk
