// The focus and keyboard elements through the page pipeline: key combinations as parameter keys,
// named actions reached from views below and from the action function, the focus outputs and
// the traversal elements without a child.

#include "text_input_fixture.h"

#include "render/builders/interaction/focus_builders.h"
#include "render/document_render.h"
#include "render/quorl_actions.h"

#include "toolkit/services/key_event.h"
#include "toolkit/widgets/app_root.h"
#include "toolkit/widgets/focus_manager.h"
#include "toolkit/widgets/focus_traversal.h"
#include "toolkit/widgets/focus_views.h"
#include "toolkit/widgets/layout_views.h"

namespace quorl::testing {
namespace {

using tk::LogicalKeyboardKey;

class FocusBuildersTest : public TextInputTest {
protected:
    // Places the document below a handler that accepts every action. An action taken by an element
    // inside the document stops there; any other arrives here and is recorded in `heard`.
    void showInHost(const QString& markup)
    {
        // Parsing sets the root that the view below is built from, so it has to come first.
        parse(markup);
        tester.pumpView(tk::make<tk::AppRoot>(
                            {.child = tk::make<QuorlActions>({.onAction =
                                                                  [this](const QString& action) {
                                                                      heard << action;
                                                                      return true;
                                                                  },
                                                              .child = quorlDocumentView(root)})}),
                        tk::Size{400, 300});
        // Runs one more frame before a test sends keys or reads variables.
        tester.pump();
    }
    // The actions that reached the host, in order. Empty means that nothing was dispatched or that
    // an element below handled it.
    QStringList heard;
};

TEST_F(FocusBuildersTest, KeyCombinationsFireWithExactlyTheirModifiers)
{
    // Each binding appends its own word to the log, so a wrong binding or a double call shows in
    // the text. The focus element below the shortcuts takes the focus by itself; without a focused
    // view inside them the keys would not pass through the shortcuts.
    showInHost(u"@log:''\n"
               "CallbackShortcuts ctrl+shift+s:() {log = log + 'save;'} "
               "ctrl+1:() {log = log + 'one;'} ctrl+k:() {log = log + 'k;'} "
               "'cmd+enter':() {log = log + 'send;'} ctrl+e:'an action'\n"
               "  Focus autofocus:true\n    SizedBox width:10 height:10"_qs);
    struct Case {
        const char* name;
        std::uint64_t key;
        int modifiers;
        const char* log;
    };
    // The modifiers must match in both directions: control with S lacks the shift its binding asks
    // for, and control with alt and K has one too many. The "cmd" of a key name stands for the
    // meta modifier. The digit and the action text are written in the document but create no
    // binding.
    const Case cases[] = {
        {"control shift s", LogicalKeyboardKey::letter(u's'),
         tk::kControlModifier | tk::kShiftModifier, "save;"},
        {"control s without shift", LogicalKeyboardKey::letter(u's'), tk::kControlModifier, ""},
        {"a digit binds nothing", LogicalKeyboardKey::letter(u'1'), tk::kControlModifier, ""},
        {"control k", LogicalKeyboardKey::letter(u'k'), tk::kControlModifier, "k;"},
        {"control alt k", LogicalKeyboardKey::letter(u'k'), tk::kControlModifier | tk::kAltModifier,
         ""},
        {"quoted meta enter", LogicalKeyboardKey::enter, tk::kMetaModifier, "send;"},
        {"an action text binds nothing", LogicalKeyboardKey::letter(u'e'), tk::kControlModifier,
         ""},
    };
    // The log is emptied for each row, so the expected text is the effect of one key press.
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        set(u"log"_qs, Value(u""_qs));
        press(row.key, row.modifiers);
        EXPECT_EQ(valueOf(u"log"_qs), Value(QString::fromUtf8(row.log)));
    }
    // The text given to ctrl+e is not sent up as an action either.
    EXPECT_TRUE(heard.isEmpty());
}

TEST_F(FocusBuildersTest, ParameterKeysLoseTheirQuotes)
{
    EXPECT_EQ(quorlUnquotedParamKey(u"\"cmd+enter\""_qs), u"cmd+enter"_qs);
    EXPECT_EQ(quorlUnquotedParamKey(u"'save'"_qs), u"save"_qs);
    // A single quote character is opening and closing quote at once, the shortest input that
    // removing both ends has to cope with; it gives an empty text.
    EXPECT_EQ(quorlUnquotedParamKey(u"\""_qs), u""_qs);
    EXPECT_EQ(quorlUnquotedParamKey(u"ctrl+s"_qs), u"ctrl+s"_qs);
}

TEST_F(FocusBuildersTest, ActionsRunTheirCallbackOnceAndPassUnknownNamesOn)
{
    // The first two buttons dispatch a text as an action, and the last two call the action
    // function from a callback. Both ways must find the same "save" entry of the element above
    // them.
    showInHost(u"@saved:0\n@loaded:'?'\n"
               "Actions save:() {saved = saved + 1} other:'not a callback'\n"
               "  Column\n"
               "    ElevatedButton onPressed:'save' key:'save'\n      Text 'Save'\n"
               "    ElevatedButton onPressed:'other' key:'other'\n      Text 'Other'\n"
               "    ElevatedButton onPressed:() {loaded = action('load')} key:'load'\n"
               "      Text 'Load'\n"
               "    ElevatedButton onPressed:() {loaded = action('save')} key:'call'\n"
               "      Text 'Call'"_qs);
    tester.tap(tk::Finder::byKey(Value(u"save"_qs)));
    tester.pump();
    // The count went from 0 to 1, so one tap ran the callback once.
    EXPECT_EQ(valueOf(u"saved"_qs), Value(1));
    EXPECT_TRUE(heard.isEmpty()) << "the intent was handled by the element";

    tester.tap(tk::Finder::byKey(Value(u"load"_qs)));
    tester.pump();
    EXPECT_EQ(heard, QStringList{u"load"_qs}) << "unhandled, it reaches the next handler";

    heard.clear();
    tester.tap(tk::Finder::byKey(Value(u"call"_qs)));
    tester.pump();
    // The second way in adds one more to the 1 left by the tap above.
    EXPECT_EQ(valueOf(u"saved"_qs), Value(2));
    EXPECT_TRUE(heard.isEmpty());

    // Unlike "load", this name is listed on the element, only with a text instead of a callback.
    // The host does not hear it.
    tester.tap(tk::Finder::byKey(Value(u"other"_qs)));
    tester.pump();
    EXPECT_TRUE(heard.isEmpty()) << "a parameter that is no callback is no action";
}

TEST_F(FocusBuildersTest, FocusWritesItsFocusState)
{
    showInHost(u"@focused:'?'\nFocus isFocused:$focused key:'f'\n  SizedBox width:10 height:10"_qs);
    // The question mark is neither true nor false, so finding it unchanged proves that nothing is
    // written before the focus first changes.
    EXPECT_EQ(valueOf(u"focused"_qs), Value(u"?"_qs));
    // The node is looked up from a context upwards, so the search has to start at a view below the
    // focus element, here its box.
    tk::FocusNode* node = tk::Focus::maybeOf(*tester.element(tk::Finder::descendant(
        tk::Finder::byKey(Value(u"f"_qs)), tk::Finder::byType<tk::SizedBox>())));
    ASSERT_TRUE(node);
    node->requestFocus();
    // Focus changes are read after a frame; the same holds for the unfocus below.
    tester.pump();
    EXPECT_EQ(valueOf(u"focused"_qs), Value(true));
    node->unfocus();
    tester.pump();
    EXPECT_EQ(valueOf(u"focused"_qs), Value(false));
}

TEST_F(FocusBuildersTest, TheDetectorActivatesByTapAndKeysAndReportsHover)
{
    // Autofocus lets the later key presses reach the detector without a focus request from the
    // test.
    showInHost(u"@presses:0\n@hovered:'?'\n@focused:'?'\n"
               "Center\n"
               "  FocusableActionDetector autofocus:true onPressed:() {presses = presses + 1} "
               "isHovered:$hovered isFocused:$focused key:'d'\n"
               "    ColoredBox color:'#EEEEEE'\n      SizedBox width:50 height:50"_qs);
    tester.tap(tk::Finder::byKey(Value(u"d"_qs)));
    tester.pump();
    EXPECT_EQ(valueOf(u"presses"_qs), Value(1));
    press(LogicalKeyboardKey::enter);
    press(LogicalKeyboardKey::space);
    // The tap gave 1, and Enter and Space each add one.
    EXPECT_EQ(valueOf(u"presses"_qs), Value(3));
    tester.hover(rectOf(u"d"_qs).center());
    tester.pump();
    EXPECT_EQ(valueOf(u"hovered"_qs), Value(true));
    // The box is 50 by 50 in the middle of 400 by 300, so it covers 175 to 225 across and 125 to
    // 175 down. The point (1, 1) is well outside it.
    tester.hover({1, 1});
    tester.pump();
    EXPECT_EQ(valueOf(u"hovered"_qs), Value(false));
}

TEST_F(FocusBuildersTest, TheDetectorsIsFocusedFollowsTheFocusHighlight)
{
    showInHost(u"@focused:'?'\n"
               "FocusableActionDetector autofocus:true onPressed:'x' isFocused:$focused\n"
               "  SizedBox width:50 height:50"_qs);
    EXPECT_EQ(valueOf(u"focused"_qs), Value(true));
    // Touch input hides the highlight while the detector keeps the focus; a key shows it again.
    tester.binding().focusManager().notePointerDown(tk::PointerDeviceKind::touch);
    tester.pump();
    EXPECT_EQ(valueOf(u"focused"_qs), Value(false));
    // Only the focus manager is told of a key; none is pressed through the test, so the change
    // comes from the highlight alone.
    tester.binding().focusManager().noteKeyEvent();
    tester.pump();
    EXPECT_EQ(valueOf(u"focused"_qs), Value(true));
}

TEST_F(FocusBuildersTest, TheDetectorWithoutOnPressedIgnoresActivationButReportsHover)
{
    // The outer Enter binding serves as a witness: a key travels from the focused view outwards
    // and gets there only if the detector leaves it alone.
    showInHost(u"@hovered:'?'\n@log:''\n"
               "CallbackShortcuts enter:() {log = log + 'outer;'}\n"
               "  Center\n"
               "    FocusableActionDetector autofocus:true isHovered:$hovered key:'d'\n"
               "      ColoredBox color:'#EEEEEE'\n        SizedBox width:50 height:50"_qs);
    tester.tap(tk::Finder::byKey(Value(u"d"_qs)));
    tester.pump();
    press(LogicalKeyboardKey::enter);
    // The tap came first and added nothing, so the log holds the one entry of the key.
    EXPECT_EQ(valueOf(u"log"_qs), Value(u"outer;"_qs)) << "the key was not taken by the detector";
    tester.hover(rectOf(u"d"_qs).center());
    tester.pump();
    EXPECT_EQ(valueOf(u"hovered"_qs), Value(true));
}

TEST_F(FocusBuildersTest, TraversalElementsWithoutAChildGiveNoView)
{
    showInHost(u"Column\n  FocusTraversalOrder order:2\n  FocusTraversalGroup\n"
               "  FocusTraversalGroup policy:'ordered'\n    Text 'x'"_qs);
    EXPECT_TRUE(viewsOf<tk::FocusTraversalOrder>().empty());
    // Of the two groups only the one around the text is built.
    EXPECT_EQ(viewsOf<tk::FocusTraversalGroup>().size(), 1u);
}

TEST_F(FocusBuildersTest, TheOrderedPolicyFollowsTheOrderValues)
{
    // The row lists order 2 before order 1, so following the layout from left to right would focus
    // the wrong one first.
    showInHost(u"@first:false\n@second:false\n"
               "FocusTraversalGroup policy:'numerical'\n"
               "  Row\n"
               "    FocusTraversalOrder order:2\n"
               "      Focus isFocused:$second\n        SizedBox width:10 height:10\n"
               "    FocusTraversalOrder order:1\n"
               "      Focus isFocused:$first\n        SizedBox width:10 height:10"_qs);
    // Nothing has the focus yet. The first Tab goes to order 1, on the right, and the next one to
    // order 2, on the left.
    press(LogicalKeyboardKey::tab);
    EXPECT_EQ(valueOf(u"first"_qs), Value(true));
    EXPECT_EQ(valueOf(u"second"_qs), Value(false));
    press(LogicalKeyboardKey::tab);
    EXPECT_EQ(valueOf(u"second"_qs), Value(true));
}

} // namespace
} // namespace quorl::testing
