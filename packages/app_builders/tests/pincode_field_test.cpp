// The PIN code field: cells drawn by the project's macro, digits typed, deleted and pasted into
// the hidden field, what reaches the enclosing form, focus, and a field without a template.

#include "app_builders/app_router.h"
#include "app_builders/pincode_field.h"

#include "render/action_intents.h"
#include "render/element_register.h"
#include "render/quorl_actions.h"
#include "render/quorl_builder.h"

#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"

#include "toolkit/services/key_event.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/testing/fake_clipboard.h"
#include "toolkit/testing/finder.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/app_root.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/element.h"
#include "toolkit/widgets/focus_manager.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/text_views.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace pincode_field_test {

// Every test drives the field through show, type and key, then reads two results: the texts of the
// cells and the log in heard. Since takeHeard empties the log, each expectation covers only what
// was sent since the previous call.
class PincodeFieldTest : public ::testing::Test {
protected:
    // The builders are registered before the markup is parsed and pumped. A second call swaps root
    // but keeps the same tester and log.
    void show(const QString& markup)
    {
        registerAppBuilders();
        root = QuorlElementParser::fromString(markup);
        pump();
    }
    // Puts the markup under action bindings that stand in for the enclosing form. Each binding
    // writes one line to heard and returns a value.
    void pump()
    {
        tester.pumpView(tk::make<tk::AppRoot>(
            {.child = tk::make<QuorlActions>(
                 {.onAction = [](const QString&) { return false; },
                  .actions = {tk::bindAction<QuorlFormSaveActionIntent>(
                                  [this](const QuorlFormSaveActionIntent& intent) {
                                      // Name and value are joined, so typing 1 and then 2 into the
                                      // field named code logs "save code=1" and "save code=12".
                                      heard << u"save "_qs + intent.name() + u'=' + intent.value();
                                      return std::optional<Value>(Value(true));
                                  }),
                              tk::bindAction<QuorlFormClearActionIntent>(
                                  [this](const QuorlFormClearActionIntent& intent) {
                                      heard << u"clear "_qs + intent.name();
                                      return std::optional<Value>(Value(true));
                                  }),
                              tk::bindAction<QuorlFormSubmitActionIntent>(
                                  [this](const QuorlFormSubmitActionIntent&) {
                                      heard << u"submit"_qs;
                                      return std::optional<Value>(Value(true));
                                  })},
                  .child = tk::make<QuorlBuilder>({.root = root})})}));
        settle();
    }
    // A focused field's caret blinks for ever: a few frames, not until nothing is scheduled.
    void settle()
    {
        for (int i = 0; i < 3; ++i)
            tester.pump(quorl::Duration::fromMilliseconds(16));
    }
    // The whole string arrives as one commit, not as a key press per character, so "456" can cause
    // one save at most.
    void type(const QString& text)
    {
        tester.binding().handleTextInput({.commit = text});
        settle();
    }
    void key(std::uint64_t logical, int modifiers = 0)
    {
        tester.sendKey(logical, 0, modifiers);
        settle();
    }
    // The texts the cells show, in order.
    QStringList cells() const
    {
        // Collects every Text in the tree, not just those of the field, so a test that counts
        // cells must not add other texts. The cast relies on the finder's type filter.
        QStringList shown;
        for (tk::Element* element : tester.findAll(tk::Finder::byType<tk::Text>()))
            shown << static_cast<const tk::Text&>(element->view()).props().data;
        return shown;
    }
    // Hands over the log and leaves an empty one behind in a single step.
    QStringList takeHeard() { return std::exchange(heard, {}); }

    tk::ViewTester tester;
    std::shared_ptr<QuorlRootElement> root;
    QStringList heard;
};

// The macro prints its three parameters in the order value, isCurrent, focused. "[1|false|true]"
// is therefore a cell holding 1 that is not current, in a focused field.
QString field(int length = 6)
{
    return u"APincodeField name:'code' length:"_qs + QString::number(length) +
           u"\n  @Macros id:cell focused:false isCurrent:false value:''\n"
           "    Text $'[${value}|${isCurrent}|${focused}]'\n"_qs;
}

TEST_F(PincodeFieldTest, TypingFillsTheCellsSavesAndSubmitsOnce)
{
    show(field());
    // The hidden field takes focus at once: every cell says so, the first is current.
    EXPECT_EQ(cells(),
              (QStringList{u"[|true|true]"_qs, u"[|false|true]"_qs, u"[|false|true]"_qs,
                           u"[|false|true]"_qs, u"[|false|true]"_qs, u"[|false|true]"_qs}));
    type(u"1"_qs);
    type(u"2"_qs);
    type(u"3"_qs);
    EXPECT_EQ(takeHeard(),
              (QStringList{u"save code=1"_qs, u"save code=12"_qs, u"save code=123"_qs}));
    EXPECT_EQ(cells(),
              (QStringList{u"[1|false|true]"_qs, u"[2|false|true]"_qs, u"[3|false|true]"_qs,
                           u"[|true|true]"_qs, u"[|false|true]"_qs, u"[|false|true]"_qs}));
    // Three digits in one commit complete the code: one save with the full value, then the submit,
    // in that order.
    type(u"456"_qs);
    EXPECT_EQ(takeHeard(), (QStringList{u"save code=123456"_qs, u"submit"_qs}));
    // A seventh digit is refused; moving the caret changes the selection only: no second submit.
    type(u"7"_qs);
    key(tk::LogicalKeyboardKey::arrowLeft);
    key(tk::LogicalKeyboardKey::arrowLeft);
    EXPECT_TRUE(takeHeard().isEmpty());
    // Deleting saves the shorter code; completing it again submits again.
    key(tk::LogicalKeyboardKey::end);
    // The two left arrows put the caret between 4 and 5. Without End, backspace would take the 4
    // and leave 12356.
    key(tk::LogicalKeyboardKey::backspace);
    EXPECT_EQ(takeHeard(), (QStringList{u"save code=12345"_qs}));
    type(u"6"_qs);
    EXPECT_EQ(takeHeard(), (QStringList{u"save code=123456"_qs, u"submit"_qs}));
    // The code shrinks through 12345, 1234, 123, 12 and 1, which gives five saves; the sixth
    // backspace empties it and gives a clear.
    for (int i = 0; i < 6; ++i)
        key(tk::LogicalKeyboardKey::backspace);
    const QStringList heardNow = takeHeard();
    // Stops the test here if nothing was heard, because back() needs a non-empty list.
    ASSERT_FALSE(heardNow.isEmpty());
    EXPECT_EQ(heardNow.back(), u"clear code"_qs);
    EXPECT_EQ(heardNow.size(), 6);
}

TEST_F(PincodeFieldTest, PastedLettersAreDroppedAndTheCodeIsCut)
{
    show(field(4));
    // Dropping the letters leaves 12345, and the length of 4 cuts that to 1234.
    tester.clipboard().setText(u"a1b2c3d4e5"_qs);
    key(u'v', tk::kControlModifier);
    EXPECT_EQ(takeHeard(), (QStringList{u"save code=1234"_qs, u"submit"_qs}));
    EXPECT_EQ(cells().first(), u"[1|false|true]"_qs);
    // Ten thousand letters pasted give nothing.
    show(field(4));
    takeHeard();
    // The same tester was pumped again, so the earlier code may still be in the field. Four
    // backspaces empty it either way.
    for (int i = 0; i < 4; ++i)
        key(tk::LogicalKeyboardKey::backspace);
    // Discards whatever the deletions sent, so that the next check sees the paste alone.
    takeHeard();
    tester.clipboard().setText(QString(10000, u'x'));
    key(u'v', tk::kControlModifier);
    // An empty code that stays empty is no change, so not even a clear is expected.
    EXPECT_TRUE(takeHeard().isEmpty());
    EXPECT_EQ(cells().first(), u"[|true|true]"_qs);
}

TEST_F(PincodeFieldTest, TappingFocusesAndLosingFocusUnsetsIt)
{
    show(field(2));
    // Relies on the field having taken focus in show, since primaryFocus() is dereferenced
    // directly.
    tester.binding().focusManager().primaryFocus()->unfocus();
    settle();
    // The first cell stays current without focus: isCurrent follows the position in the code, and
    // only focused changes.
    EXPECT_EQ(cells(), (QStringList{u"[|true|false]"_qs, u"[|false|false]"_qs}));
    // Anywhere on the field: the cells sit at its centre.
    tester.tapAt({400, 300});
    settle();
    EXPECT_EQ(cells(), (QStringList{u"[|true|true]"_qs, u"[|false|true]"_qs}));
}

TEST_F(PincodeFieldTest, WithoutATemplateItRendersAndSendsNothing)
{
    show(u"Column\n  APincodeField name:'code'\n  Text 'after'\n"_qs);
    EXPECT_EQ(cells(), QStringList{u"after"_qs});
    // With no macro there are no cells, and the typed digits must not reach the form unseen.
    type(u"123456"_qs);
    EXPECT_TRUE(takeHeard().isEmpty());
}

TEST_F(PincodeFieldTest, TheCellsFollowAChangedLength)
{
    // The length is bound to the variable n, so the test can change it in place without new
    // markup.
    show(u"@n:6\nAPincodeField name:'code' length:$n\n"
         "  @Macros id:cell focused:false isCurrent:false value:''\n"
         "    Text $'[${value}|${isCurrent}|${focused}]'\n"_qs);
    // Five of six digits leave the code incomplete, so it is the later shrinking that completes
    // it.
    type(u"12345"_qs);
    takeHeard();
    quorlVariableOf(root->params().value(Value(u"n"_qs)))->setValue(Value(3));
    settle();
    EXPECT_EQ(cells(),
              (QStringList{u"[1|false|true]"_qs, u"[2|false|true]"_qs, u"[3|false|true]"_qs}));
    // Shrinking to 3 cuts 12345 to 123, which is saved and, being full, submitted without any
    // typing.
    EXPECT_EQ(takeHeard(), (QStringList{u"save code=123"_qs, u"submit"_qs}));
    quorlVariableOf(root->params().value(Value(u"n"_qs)))->setValue(Value(4));
    settle();
    EXPECT_EQ(cells().size(), 4);
    // The 4 that was cut off does not come back when the field grows; the new cell is empty and
    // current.
    EXPECT_EQ(cells().back(), u"[|true|true]"_qs);
    type(u"4"_qs);
    // The log was not emptied after the growth, so this also proves that growing sends nothing.
    EXPECT_EQ(takeHeard(), (QStringList{u"save code=1234"_qs, u"submit"_qs}));
}

TEST(PincodeLength, OutOfRangeLengths)
{
    // Zero and negative lengths fall back to 6, while lengths above 32 are held at 32.
    EXPECT_EQ(pincodeLength(0), 6);
    EXPECT_EQ(pincodeLength(-3), 6);
    EXPECT_EQ(pincodeLength(4), 4);
    EXPECT_EQ(pincodeLength(33), 32);
    // The limit must apply before any narrowing: cut to 32 bits, this number becomes -727379968
    // and would give 6.
    EXPECT_EQ(pincodeLength(1'000'000'000'000LL), 32);
}

} // namespace pincode_field_test
} // namespace quorl::testing
