/*
 * Pins down which Enter presses SubmitOnEnter takes for itself and which it leaves to the text
 * field inside it. The fixture mounts a focused field and counts the submissions of the wrapper
 * and of the field separately, so the two counters tell who handled a key.
 */
#include "editor_ui/kit/submit_on_enter.h"

#include "toolkit/services/key_event.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/editable_text.h"
#include "toolkit/widgets/focus_manager.h"
#include "toolkit/widgets/text_editing_controller.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorl {
namespace {

class SubmitOnEnterTest : public ::testing::Test {
protected:
    // An empty maxLines means no limit and makes the field multi-line; 1 makes it single-line. The
    // focus is asserted because the keys must arrive at the field through the wrapper.
    void show(bool multiline)
    {
        focus = std::make_shared<tk::FocusNode>();
        tester.pumpView(tk::make<SubmitOnEnter>(
            {.onSubmit = [this] { ++submits; },
             .child = tk::make<tk::EditableText>(
                 {.controller = &text,
                  .focusNode = focus,
                  .autofocus = true,
                  .maxLines = multiline ? std::optional<int>() : std::optional<int>(1),
                  .onSubmitted = [this](const QString&) { ++fieldSubmits; }})}));
        tester.pump();
        ASSERT_TRUE(focus->hasPrimaryFocus());
    }
    // Follows a down or repeat with its up event, so that no key stays held for the next press; an
    // up is sent alone.
    void press(std::uint64_t key, int modifiers = 0, tk::KeyEventKind kind = tk::KeyEventKind::down)
    {
        tester.sendKeyEvent({.kind = kind, .logical = key, .modifiers = modifiers});
        if (kind != tk::KeyEventKind::up)
            tester.sendKeyEvent(
                {.kind = tk::KeyEventKind::up, .logical = key, .modifiers = modifiers});
        tester.pump();
    }

    tk::ViewTester tester{{.size = {300, 100}}};
    tk::TextEditingController text;
    tk::FocusNodePtr focus;
    int submits = 0;
    int fieldSubmits = 0;
};

TEST_F(SubmitOnEnterTest, TheMainEnterSubmitsAndGoesNoFurther)
{
    show(/*multiline=*/false);
    press(tk::LogicalKeyboardKey::enter);
    EXPECT_EQ(submits, 1);
    EXPECT_EQ(fieldSubmits, 0) << "the field never sees it";
    // Sent one by one, as press() would release the key between down and repeat. The count goes
    // from 1 to 3: down and repeat add one each, the up none.
    tester.sendKeyEvent({.kind = tk::KeyEventKind::down, .logical = tk::LogicalKeyboardKey::enter});
    tester.sendKeyEvent({.kind = tk::KeyEventKind::repeat, .logical = tk::LogicalKeyboardKey::enter});
    tester.sendKeyEvent({.kind = tk::KeyEventKind::up, .logical = tk::LogicalKeyboardKey::enter});
    EXPECT_EQ(submits, 3) << "a held key's repeats submit too";
}

TEST_F(SubmitOnEnterTest, TheKeypadEnterAndModifiedEnterReachTheField)
{
    show(/*multiline=*/false);
    press(tk::LogicalKeyboardKey::numpadEnter);
    EXPECT_EQ(submits, 0);
    EXPECT_EQ(fieldSubmits, 1);
    // In a single-line field Shift+Enter submits through the field itself, so only its counter
    // rises.
    press(tk::LogicalKeyboardKey::enter, tk::kShiftModifier);
    EXPECT_EQ(submits, 0);
    EXPECT_EQ(fieldSubmits, 2) << "Shift+Enter is the field's";
}

TEST_F(SubmitOnEnterTest, ShiftEnterStillBreaksALineInAMultiLineField)
{
    show(/*multiline=*/true);
    tester.binding().handleTextInput({.commit = u"ab"_s});
    press(tk::LogicalKeyboardKey::enter, tk::kShiftModifier);
    EXPECT_EQ(text.text(), u"ab\n"_s);
    // The unchanged text shows that the wrapper consumed the key before the field could add a
    // second line break.
    press(tk::LogicalKeyboardKey::enter);
    EXPECT_EQ(text.text(), u"ab\n"_s) << "the plain Enter submits instead";
    EXPECT_EQ(submits, 1);
}

} // namespace
} // namespace quorl
