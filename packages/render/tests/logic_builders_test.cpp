// The logic elements State, Switcher, Initializes and Subscribes on a rendered page.

#include "element_test_support.h"

#include "element_parser/expressions/subscribe_variable.h"

#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/text_views.h"

namespace quorl::testing {
namespace {

// Renders small pages of markup and checks what the logic elements do with them: which child is on
// the page, how often a callback has run and what gets reported. Where state matters, the markup
// declares page variables; a test writes one through variable(), pumps a frame so that the page
// rebuilds, then reads the variables and the texts from shownTexts(). The callbacks write to page
// variables such as runs and seen, which is how their calls become visible.
class LogicBuildersTest : public ElementsTest {
protected:
    QStringList shownTexts() const
    {
        QStringList texts;
        for (const tk::RichText* paragraph : viewsOf<tk::RichText>())
            texts << paragraph->props().text.toPlainText();
        return texts;
    }
    std::shared_ptr<QuorlSubscribeVariable> variable(const QString& name) const
    {
        // Looks in the root's parameters by name. The tests use the result unchecked, so the name
        // must be one the page declares.
        return quorlVariableOf(root->params().value(Value(name)));
    }
};

TEST_F(LogicBuildersTest, SwitcherShowsTheChildWithTheIdElseTheFirst)
{
    struct Case {
        const char* value;
        const char* shown;
    };
    // 'b' is the second child's id. 'x' and the number 1 match no id, so both give the first
    // child; 1 is not a zero-based index, which would give B.
    for (const Case& row : {Case{"'b'", "B"}, Case{"'x'", "A"}, Case{"1", "A"}}) {
        SCOPED_TRACE(row.value);
        show(u"Switcher "_qs + QString::fromUtf8(row.value) +
             u"\n  Text 'A' id:'a'\n  Text 'B' id:'b'\n  Text 'C' id:'c'"_qs);
        // The whole list is compared, so another child left on the page fails the test too.
        EXPECT_EQ(shownTexts(), (QStringList{QString::fromUtf8(row.shown)}));
    }
}

TEST_F(LogicBuildersTest, StateShowsItsChild)
{
    show(u"State\n  Text 'inside'"_qs);
    EXPECT_EQ(shownTexts(), (QStringList{u"inside"_qs}));
}

TEST_F(LogicBuildersTest, InitializesRunsOncePerMount)
{
    show(u"@runs:0\n@tick:0\n@shown:true\n"
         "Column\n"
         "  Text {tick}\n"
         "  Initializes if:{shown} run:(){ runs = runs + 1; }\n"
         "    Text 'inside'"_qs);
    EXPECT_EQ(variable(u"runs"_qs)->value(), Value(1));
    // A rebuild around it is no new mount.
    variable(u"tick"_qs)->setValue(Value(1));
    // Writing tick changes what Text {tick} reads; the pump carries out that rebuild before the
    // count is checked again.
    tester.pump();
    EXPECT_EQ(variable(u"runs"_qs)->value(), Value(1));
    // Taken out, nothing runs; put back, it is mounted anew and runs again.
    variable(u"shown"_qs)->setValue(Value(false));
    tester.pump();
    EXPECT_FALSE(shownTexts().contains(u"inside"_qs));
    EXPECT_EQ(variable(u"runs"_qs)->value(), Value(1));
    variable(u"shown"_qs)->setValue(Value(true));
    tester.pump();
    EXPECT_TRUE(shownTexts().contains(u"inside"_qs));
    EXPECT_EQ(variable(u"runs"_qs)->value(), Value(2));
}

TEST_F(LogicBuildersTest, SubscribesRunsWhenWhatItReadsChangesNeverAtStart)
{
    show(u"@a:0\n@seen:0\n"
         "Subscribes run:(){ seen = a; }\n"
         "  Text 'child'"_qs);
    EXPECT_EQ(variable(u"seen"_qs)->value(), Value(0));
    EXPECT_EQ(shownTexts(), (QStringList{u"child"_qs}));
    variable(u"a"_qs)->setValue(Value(5));
    tester.pump();
    EXPECT_EQ(variable(u"seen"_qs)->value(), Value(5));
    // The second write checks that the subscription outlives its first run.
    variable(u"a"_qs)->setValue(Value(6));
    tester.pump();
    EXPECT_EQ(variable(u"seen"_qs)->value(), Value(6));
}

TEST_F(LogicBuildersTest, ARunThatIsNoCallbackIsReported)
{
    show(u"Initializes run:'hello'\n  Text 'child'"_qs);
    // Fatal, because the next lines index the first report.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].param, Value(u"run"_qs));
    EXPECT_EQ(reports[0].expectedType, u"callback — нужен `run:(){…}`"_qs);
    EXPECT_EQ(reports[0].element, std::nullopt);
}

} // namespace
} // namespace quorl::testing
