/*
 * Checks the stepper's arithmetic on its own through StepperRules, then the mounted QuorlStepper
 * through taps, drags and typed text. The view fixture puts recording callbacks into the
 * properties: changed collects the values reported along the way, committed those reported when an
 * action is finished. The tests do not pass a reported value back as a property, yet the field
 * follows a step, so the stepper shows its own latest value.
 */
#include "design_tokens/quorl_editor_theme.h"
#include "editor_ui/kit/quorl_stepper.h"

#include "toolkit/services/logical_keys.h"
#include "toolkit/testing/golden/image_golden.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/editable_text.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/text_editing_controller.h"
#include "toolkit/widgets/text_views.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorl {
namespace {

TEST(StepperRulesTest, ShownKeptSteppedAndScrubbed)
{
    const StepperRules whole{.min = 0, .max = 10, .step = 1, .decimals = 0};
    EXPECT_EQ(whole.shown(2.5), u"3"_s) << "halves away from zero";
    // Showing only formats and does not clamp: -3 appears although the minimum is 0.
    EXPECT_EQ(whole.shown(-2.5), u"-3"_s);
    EXPECT_EQ(whole.stepped(2.5, +1), 3.5) << "no decimals: kept unrounded";
    EXPECT_EQ(whole.stepped(0, -1), 0) << "clamped at the minimum";
    EXPECT_EQ(whole.stepped(10, +1), 10);
    EXPECT_EQ(whole.scrubbed(0, 10), 3) << "10 px is 2.5 steps, so 3";
    EXPECT_EQ(whole.scrubbed(0, 9), 2);
    // Scrubbing counts one step per 4 px and rounds halves away from zero: -10 px is -2.5 steps,
    // so -3, and 5 becomes 2.
    EXPECT_EQ(whole.scrubbed(5, -10), 2);
    EXPECT_EQ(whole.scrubbed(5, 0), 5) << "back at the start, the start value";

    // Without bounds nothing is clamped, so these results show the rounding to two decimals alone.
    const StepperRules fine{.min = std::nullopt, .max = std::nullopt, .step = 0.05, .decimals = 2};
    EXPECT_EQ(fine.shown(1.5), u"1.50"_s);
    EXPECT_EQ(fine.kept(1.234), 1.23);
    EXPECT_EQ(fine.stepped(0.1, +1), 0.15) << "rounded to the decimals, not 0.15000000000000002";

    struct Parse {
        QString text;
        std::optional<double> number;
    };
    // Surrounding spaces and an exponent are accepted; a decimal comma, an empty text and infinity
    // give no number.
    for (const Parse& p :
         {Parse{u" 1e2 "_s, 100.0}, Parse{u"-3.5"_s, -3.5}, Parse{u"1,5"_s, std::nullopt},
          Parse{u"abc"_s, std::nullopt}, Parse{u""_s, std::nullopt}, Parse{u"inf"_s, std::nullopt}})
        EXPECT_EQ(StepperRules::parse(p.text), p.number) << qPrintable(p.text);
}

class StepperViewTest : public ::testing::Test {
protected:
    // Takes the properties by value because it replaces both callbacks; handlers set by a caller
    // would be lost. The two lists are not cleared here, so a test that shows a second stepper
    // clears them itself.
    void showStepper(QuorlStepper::Props props,
                     const QuorlEditorTheme& theme = QuorlEditorTheme::dark())
    {
        props.onChanged = [this](double v) { changed.push_back(v); };
        props.onCommitted = [this](double v) { committed.push_back(v); };
        tester.pumpView(EditorThemeScope::wrap(
            theme, tk::make<tk::ColoredBox>(
                       {.color = theme.colors().backgroundPage,
                        .child = tk::make<tk::Center>({.child = tk::make<QuorlStepper>(props)})})));
        tester.pump();
    }
    // Reads the text being edited, not the stepper's number; the two can differ, as with "1e2x"
    // while the value is 50.
    QString fieldText() const
    {
        const auto* field = dynamic_cast<const tk::EditableText*>(
            &tester.element(tk::Finder::byType<tk::EditableText>())->view());
        return field ? field->props().controller->text() : QString();
    }

    tk::ViewTester tester{{.size = {200, 60}}};
    std::vector<double> changed;
    std::vector<double> committed;
};

TEST_F(StepperViewTest, ButtonsStepAndReportBothCallbacks)
{
    showStepper({.value = 2.5, .min = 0, .step = 1, .decimals = 0, .suffix = u"px"_s});
    EXPECT_EQ(fieldText(), u"3"_s);
    // The step starts from the unrounded 2.5, not from the 3 on display: 2.5 + 1 = 3.5, which is
    // then shown as 4.
    tester.tap(tk::Finder::byKey(Value(u"stepper:plus"_s)));
    tester.pump();
    EXPECT_EQ(changed, std::vector<double>{3.5});
    EXPECT_EQ(committed, std::vector<double>{3.5});
    EXPECT_EQ(fieldText(), u"4"_s);

    changed.clear();
    committed.clear();
    // The new value 0 must replace the 3.5 left by the first part; otherwise minus would report
    // 2.5.
    showStepper({.value = 0, .min = 0, .step = 1});
    tester.tap(tk::Finder::byKey(Value(u"stepper:minus"_s)));
    EXPECT_EQ(changed, std::vector<double>{0}) << "at the minimum, still reported";
    EXPECT_EQ(committed, std::vector<double>{0});
}

TEST_F(StepperViewTest, DraggingAcrossTheNumberScrubsAndCommitsOnce)
{
    showStepper({.value = 5, .step = 1, .width = 120});
    const tk::Rect number = tester.globalRect(tk::Finder::byKey(Value(u"stepper:number"_s)));
    // A drag of 40 px is at most 40 / 4 = 10 steps, so from 5 the result lies above 5 and no
    // higher than 15. The test leaves the exact count open.
    tester.dragFrom(number.center(), {40, 0});
    tester.pump();
    ASSERT_FALSE(changed.empty());
    EXPECT_GT(changed.back(), 5);
    EXPECT_LE(changed.back(), 15) << "at most one step per 4 px";
    for (std::size_t i = 1; i < changed.size(); ++i)
        EXPECT_NE(changed[i], changed[i - 1]) << "only changes are reported";
    ASSERT_EQ(committed.size(), 1u);
    EXPECT_EQ(committed[0], changed.back());

    // A press that never moves is a tap: it focuses the number and commits nothing.
    committed.clear();
    tester.tap(tk::Finder::byKey(Value(u"stepper:number"_s)));
    tester.pump();
    EXPECT_TRUE(committed.empty());
}

TEST_F(StepperViewTest, TypedNumbersAreClampedButNotRoundedAndCommitOnSubmit)
{
    showStepper({.value = 1, .max = 50, .step = 1, .decimals = 0, .width = 120});
    tester.tap(tk::Finder::byKey(Value(u"stepper:number"_s)));
    tester.pump();
    // Empties the field first: End puts the cursor behind the "1" and Backspace deletes it, so the
    // typed text stands alone.
    tester.sendKey(tk::LogicalKeyboardKey::end);
    tester.sendKey(tk::LogicalKeyboardKey::backspace);
    tester.binding().handleTextInput({.commit = u"1e2"_s});
    tester.pump();
    ASSERT_FALSE(changed.empty());
    EXPECT_EQ(changed.back(), 50) << "1e2 is 100, clamped to 50";
    tester.binding().handleTextInput({.commit = u"x"_s});
    tester.pump();
    EXPECT_EQ(changed.back(), 50) << "text that is no number changes nothing";
    EXPECT_EQ(fieldText(), u"1e2x"_s) << "the field keeps what was typed";
    EXPECT_TRUE(committed.empty());
    // Removing the "x" leaves "1e2", a number again, and Enter then commits its clamped value 50
    // once.
    tester.sendKey(tk::LogicalKeyboardKey::backspace);
    tester.sendKey(tk::LogicalKeyboardKey::enter);
    tester.pump();
    EXPECT_EQ(committed, std::vector<double>{50});
}

TEST_F(StepperViewTest, MatchesItsGoldensInBothPalettes)
{
    for (const QuorlEditorTheme* theme : {&QuorlEditorTheme::dark(), &QuorlEditorTheme::light()}) {
        showStepper({.value = 12.5, .step = 0.5, .decimals = 1, .suffix = u"px"_s, .width = 140},
                    *theme);
        // The palette is recognised by address, which relies on dark() returning the same object
        // each time.
        const QString name =
            theme == &QuorlEditorTheme::dark() ? u"stepper_dark"_s : u"stepper_light"_s;
        const tk::GoldenResult result =
            tk::matchesGolden(tester.captureImage(), QStringLiteral(EDITOR_UI_GOLDEN_DIR), name);
        EXPECT_TRUE(result.matches) << qPrintable(result.message);
    }
}

} // namespace
} // namespace quorl
