/*
 * Drives the custom size row through real taps and keys and checks what its two fields show and
 * what it reports. The fixture pumps the row with a width and height, reads a field's text through
 * its controller and keeps the last reported pair. Showing the row again with other values stands
 * for a change from outside, and the parsing of one side is checked apart from the widget.
 */
#include "preview/custom_size_row.h"

#include "toolkit/services/logical_keys.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/editable_text.h"
#include "toolkit/widgets/text_editing_controller.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

class CustomSizeRowTest : public ::testing::Test {
protected:
    // Pumping again on the same tester updates the row in place, which is how a test keeps typed
    // text across new values.
    void show(double width, double height)
    {
        tester.pumpView(tk::make<CustomSizeRow>(
            {.width = width, .height = height, .onChanged = [this](double w, double h) {
                 reported = std::make_pair(w, h);
             }}));
    }
    // The key sits on a wrapper, so the editable text is looked up beneath it; a field that is not
    // found reads as an empty string.
    QString textOf(const QString& key)
    {
        auto* field = tester.element(tk::Finder::descendant(
            tk::Finder::byKey(Value(key)), tk::Finder::byType<tk::EditableText>()));
        return field
                   ? static_cast<const tk::EditableText&>(field->view()).props().controller->text()
                   : QString();
    }

    tk::ViewTester tester;
    std::optional<std::pair<double, double>> reported;
};

TEST_F(CustomSizeRowTest, ShowsIntegerPartsAndReplacesOnlyTheValueThatChanged)
{
    show(375.9, 667);
    EXPECT_EQ(textOf(u"custom-width"_qs), u"375"_qs);
    EXPECT_EQ(textOf(u"custom-height"_qs), u"667"_qs);

    // The person typed in the height field; a new width from outside leaves it alone.
    tester.tap(tk::Finder::byKey(Value(u"custom-height"_qs)));
    // The caret goes behind the last digit first, so the backspace turns 667 into 66.
    tester.sendKey(tk::LogicalKeyboardKey::end);
    tester.sendKey(tk::LogicalKeyboardKey::backspace);
    show(400, 667);
    EXPECT_EQ(textOf(u"custom-width"_qs), u"400"_qs);
    EXPECT_EQ(textOf(u"custom-height"_qs), u"66"_qs);
}

TEST_F(CustomSizeRowTest, SubmittingReportsBothSidesClampedAndAnEmptySideKeepsItsValue)
{
    show(375, 667);
    tester.tap(tk::Finder::byKey(Value(u"custom-height"_qs)));
    tester.sendKey(tk::LogicalKeyboardKey::end);
    tester.sendKey(tk::LogicalKeyboardKey::backspace);
    tester.sendKey(tk::LogicalKeyboardKey::enter);
    tester.pump();
    ASSERT_TRUE(reported);
    EXPECT_EQ(*reported, std::make_pair(375.0, 100.0)) << "66 is below the smallest side";

    // The field still reads 66, as the row was not shown again with the reported 100; two
    // backspaces empty it, and the height falls back to the 667 it was given.
    reported.reset();
    for (int i = 0; i < 2; ++i)
        tester.sendKey(tk::LogicalKeyboardKey::backspace);
    tester.sendKey(tk::LogicalKeyboardKey::enter);
    tester.pump();
    ASSERT_TRUE(reported);
    EXPECT_EQ(*reported, std::make_pair(375.0, 667.0)) << "an empty side keeps the current one";
}

// Both ends of the range, 100 and 7680, are accepted as they are; 50 rises to 100, 9000 falls to
// 7680, and empty text gives no side at all.
TEST(CustomSideTest, ClampsToTheRowsRange)
{
    const struct {
        const char16_t* text;
        std::optional<double> side;
    } cases[] = {{u"50", 100.0}, {u"9000", 7680.0}, {u"640", 640.0}, {u"", std::nullopt},
                 {u"100", 100.0}, {u"7680", 7680.0}};
    for (const auto& c : cases)
        EXPECT_EQ(customSideOf(QString::fromUtf16(c.text)), c.side) << QString::fromUtf16(c.text).toStdString();
}

} // namespace
} // namespace quorl
