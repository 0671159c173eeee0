// Stepper: the circle's mark per step state, header taps, the localised controls, horizontal
// layout, and a current step outside the steps.

#include "toolkit/material/buttons.h"
#include "toolkit/material/material.h"
#include "toolkit/material/stepper.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/icon.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/localizations.h"
#include "toolkit/widgets/text_views.h"

#include <gtest/gtest.h>

namespace tk {
namespace stepper_test {

using quorl::Value;

// Builds steppers from small keyed steps and checks what they show and report. stepOf() keys each
// content box by its title, so a test can tell whether that step's content is in the tree, while
// headers are found by their integer index. onMaterial() gives the stepper a surface and a fixed
// width. The tests pump a stepper, tap or pump again, then look at views, callback records or
// collected issues.
Step stepOf(const QString& title, StepState state, bool active = false)
{
    return {.title = make<Text>({.data = title}),
            .content = make<SizedBox>(
                {.key = valueKey(Value(title + u" content"_qs)), .width = 50, .height = 30}),
            .state = state,
            .isActive = active};
}

ViewPtr onMaterial(ViewPtr child)
{
    // Aligned to the top left with only the width set, so the stepper chooses its own height; the
    // last check reads a height of 0 from an empty one.
    return make<Material>(
        {.child = make<Align>({.alignment = Alignment::topLeft(),
                               .child = make<SizedBox>({.width = 600, .child = child})})});
}

// The glyph texts shown in the step circles: numbers and icon ligature names.
QStringList marks(const ViewTester& t)
{
    QStringList out;
    for (Element* e : t.findAll(Finder::byType<Icon>())) {
        const auto& icon = static_cast<const Icon&>(e->view());
        // An Icon may have no glyph set, so this is tested before it is dereferenced. Steps marked
        // by a number add nothing to the list.
        if (icon.props().icon)
            out << icon.props().icon->glyph;
    }
    return out;
}

TEST(Stepper, ShowsAMarkPerStateAndOnlyTheCurrentContent)
{
    ViewTester t;
    t.pumpView(onMaterial(make<Stepper>(
        {.steps = {stepOf(u"Plain"_qs, StepState::indexed, true),
                   stepOf(u"Edit"_qs, StepState::editing), stepOf(u"Done"_qs, StepState::complete),
                   stepOf(u"Off"_qs, StepState::disabled), stepOf(u"Bad"_qs, StepState::error)},
         .currentStep = 0})));
    // Five steps give three glyphs, in step order: editing, complete and error. The indexed and
    // the disabled step show their numbers, 1 and 4, as text instead.
    EXPECT_EQ(marks(t), (QStringList{u"edit"_qs, u"check"_qs, u"warning"_qs}));
    // Two matches for one number, because byText finds the Text view and also the paragraph it
    // builds.
    EXPECT_EQ(t.findAll(Finder::byText(u"1"_qs)).size(), 2u) << "the indexed step's number";
    EXPECT_EQ(t.findAll(Finder::byText(u"4"_qs)).size(), 2u) << "the disabled step's number";
    EXPECT_EQ(t.findAll(Finder::byKey(Value(u"Plain content"_qs))).size(), 1u);
    EXPECT_TRUE(t.findAll(Finder::byKey(Value(u"Edit content"_qs))).empty());
}

TEST(Stepper, HeaderTapsReportTheIndexExceptForDisabledSteps)
{
    ViewTester t;
    std::vector<int> tapped;
    int continued = 0;
    int cancelled = 0;
    t.pumpView(onMaterial(make<Stepper>(
        {.steps = {stepOf(u"A"_qs, StepState::indexed), stepOf(u"B"_qs, StepState::indexed),
                   stepOf(u"C"_qs, StepState::indexed), stepOf(u"D"_qs, StepState::disabled)},
         .onStepTapped = [&](int i) { tapped.push_back(i); },
         .onStepContinue = [&] { ++continued; },
         .onStepCancel = [&] { ++cancelled; }})));
    t.tap(Finder::byKey(Value(2)));
    // Step 3 is disabled, so this tap must leave the record with the 2 alone.
    t.tap(Finder::byKey(Value(3)));
    EXPECT_EQ(tapped, (std::vector<int>{2}));
    t.tap(Finder::byType<FilledButton>());
    t.tap(Finder::byType<TextButton>());
    EXPECT_EQ(continued, 1);
    EXPECT_EQ(cancelled, 1);
}

TEST(Stepper, ControlsSpeakTheAmbientLanguage)
{
    ViewTester t;
    t.pumpView(make<Localizations>(
        {.locale = Locale::fromTag(u"ru"_qs),
         .child = onMaterial(make<Stepper>({.steps = {stepOf(u"A"_qs, StepState::indexed)}}))}));
    EXPECT_EQ(t.findAll(Finder::byText(u"Продолжить"_qs)).size(), 2u);
    EXPECT_EQ(t.findAll(Finder::byText(u"Отмена"_qs)).size(), 2u);
}

TEST(Stepper, HorizontalHeadersShareARowAndBadIndexesAreClampedOnce)
{
    ViewTester t;
    // Changes only the current index between pumps, so the second pump updates the same stepper
    // and can show that a bad index isn't reported again.
    const auto stepper = [](int current) {
        return onMaterial(make<Stepper>(
            {.steps = {stepOf(u"A"_qs, StepState::indexed), stepOf(u"B"_qs, StepState::indexed)},
             .currentStep = current,
             .type = StepperType::horizontal}));
    };
    // With two steps, 7 is clamped to index 1, whose content is B's.
    t.pumpView(stepper(7));
    EXPECT_EQ(t.globalRect(Finder::byKey(Value(0))).top, t.globalRect(Finder::byKey(Value(1))).top);
    EXPECT_EQ(t.findAll(Finder::byKey(Value(u"B content"_qs))).size(), 1u) << "the last step";
    t.pumpView(stepper(8));
    const std::vector<Issue> issues = t.takeIssues();
    // Stops the test here if the count is wrong, as the next line reads issues[0]. Both 7 and 8
    // were out of range, yet one issue is expected.
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_TRUE(issues[0].message.contains(u"showing step 1"_qs)) << qPrintable(issues[0].message);

    // No steps: nothing.
    t.pumpView(onMaterial(make<Stepper>({})));
    EXPECT_EQ(t.globalRect(Finder::byType<Stepper>()).height(), 0);
}

} // namespace stepper_test
} // namespace tk
