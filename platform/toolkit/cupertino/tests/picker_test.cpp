// CupertinoPicker, CupertinoDatePicker and CupertinoTimerPicker: items and bad extents, the
// index after a fling, date wheels in English and Russian, 29 February only in leap years, the
// year range, time wheels, and the timer picker's modes.

#include "toolkit/cupertino/cupertino_date_picker.h"
#include "toolkit/cupertino/cupertino_picker.h"
#include "toolkit/cupertino/cupertino_timer_picker.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/list_wheel_scroll_view.h"
#include "toolkit/widgets/localizations.h"
#include "toolkit/widgets/text_views.h"

#include <gtest/gtest.h>

namespace tk {
namespace cupertino_picker_test {

using quorl::Duration;

// Turns the wheels of item, date and timer pickers and checks what the pickers report. Each picker
// is mounted at a fixed size under a Localizations, whose language decides the words and, for
// dates, the order of the wheels. Tests reach the date and timer wheels through wheelControllers
// and address them by position from the left. They move a wheel, let the tree settle, then compare
// the last reported value or the item at rest. Items count from zero, so month item 1 is February.
ViewPtr pickerPage(ViewPtr picker, const QString& language = u"en"_qs)
{
    return make<Localizations>(
        {.locale = Locale{language, {}},
         .child = make<Align>({.alignment = Alignment::topLeft(),
                               .child = make<SizedBox>(
                                   {.width = 320, .height = 216, .child = std::move(picker)})})});
}

// The wheels' controllers, left to right.
std::vector<FixedExtentScrollControllerPtr> wheelControllers(ViewTester& tester)
{
    // These are the controllers the mounted wheels use, so moving one turns the picker itself.
    // Tests fetch the list once and keep it across rebuilds, which relies on the picker holding on
    // to the same controllers.
    std::vector<FixedExtentScrollControllerPtr> out;
    for (Element* e : tester.findAll(Finder::byType<ListWheelScrollView>()))
        out.push_back(static_cast<const ListWheelScrollView&>(e->view()).props().controller);
    return out;
}

// Looks for the text among the views that are built; it does not tell whether the text stands
// under the band.
bool shows(ViewTester& tester, const QString& text)
{
    return !tester.findAll(Finder::byText(text)).empty();
}

TEST(CupertinoPickerTest, ItemsReportTheIndexUnderTheBandAfterAFling)
{
    ViewTester tester;
    std::vector<int> reported;
    std::vector<ViewPtr> items;
    for (int i = 0; i < 30; ++i)
        items.push_back(make<Text>({.data = u"Item "_qs + QString::number(i)}));
    auto controller = std::make_shared<FixedExtentScrollController>();
    tester.pumpView(pickerPage(
        make<CupertinoPicker>({.itemExtent = 32,
                               .controller = controller,
                               .onSelectedItemChanged = [&](int i) { reported.push_back(i); },
                               .children = items})));
    EXPECT_TRUE(shows(tester, u"Item 0"_qs));
    // Item 20 lies 20 * 32 = 640 below the band, while the picker is only 216 high.
    EXPECT_FALSE(shows(tester, u"Item 20"_qs)) << "items far from the band are not built";
    tester.fling(Finder::byType<CupertinoPicker>(), {0, -100}, 1200);
    tester.pumpAndSettle();
    ASSERT_FALSE(reported.empty());
    // The drag of 100 alone covers about three items of 32 and the fling carries on from there.
    // The exact item depends on the scroll physics, so only a lower bound is checked.
    EXPECT_GT(reported.back(), 2);
    // Items passed on the way may be reported too; what counts is that the last report matches the
    // item at rest.
    EXPECT_EQ(reported.back(), controller->selectedItem());
}

TEST(CupertinoPickerTest, ExtentNotAboveZeroBuildsNothingAndIsReported)
{
    // NaN compares false with everything, so a test for "zero or less" would let it through; the
    // extent has to be checked as "not above zero".
    for (double extent : {0.0, -4.0, std::nan("")}) {
        SCOPED_TRACE(extent);
        ViewTester tester;
        tester.pumpView(pickerPage(make<CupertinoPicker>(
            {.itemExtent = extent, .children = {make<Text>({.data = u"a"_qs})}})));
        EXPECT_FALSE(shows(tester, u"a"_qs));
        EXPECT_TRUE(tester.findAll(Finder::byType<ListWheelScrollView>()).empty());
        EXPECT_FALSE(tester.takeIssues().empty());
    }
}

TEST(CupertinoPickerTest, EmptyPickerShowsOnlyItsBand)
{
    ViewTester tester;
    // An empty picker with a valid extent still has its wheel, unlike the one with a bad extent.
    // The fling checks that a wheel without any item to land on comes to rest as well.
    tester.pumpView(pickerPage(make<CupertinoPicker>({.itemExtent = 32})));
    tester.fling(Finder::byType<CupertinoPicker>(), {0, -100}, 1200);
    tester.pumpAndSettle();
    EXPECT_EQ(wheelControllers(tester).size(), 1u);
}

// Builds the value in the machine's local time zone. Initial and expected values both come from
// here, so the comparisons do not depend on the zone.
QDateTime localTime(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

TEST(CupertinoDatePickerTest, DateWheelsInEnglishAndRussian)
{
    // English orders the wheels month, day, year and Russian day, month, year, which puts the
    // month in column 0 or 1.
    struct Case {
        QString language;
        QString month;
        QString otherMonth;
        // The month wheel's place among the three.
        std::size_t monthColumn;
    };
    for (const Case& c : {Case{u"en"_qs, u"February"_qs, u"March"_qs, 0},
                          Case{u"ru"_qs, u"февраль"_qs, u"март"_qs, 1}}) {
        SCOPED_TRACE(qPrintable(c.language));
        ViewTester tester;
        std::vector<QDateTime> picked;
        tester.pumpView(
            pickerPage(make<CupertinoDatePicker>(
                           {.initialDateTime = localTime(2024, 2, 10, 9, 30),
                            .onDateTimeChanged = [&](const QDateTime& d) { picked.push_back(d); }}),
                       c.language));
        EXPECT_TRUE(shows(tester, c.month));
        EXPECT_TRUE(shows(tester, u"2024"_qs));
        const auto wheels = wheelControllers(tester);
        ASSERT_EQ(wheels.size(), 3u);
        EXPECT_EQ(wheels[c.monthColumn]->selectedItem(), 1);
        // Item 2 is March; the turn is animated, so the result is read only after settling.
        wheels[c.monthColumn]->animateToItem(2, Duration::fromMilliseconds(100));
        tester.pumpAndSettle();
        EXPECT_TRUE(shows(tester, c.otherMonth));
        // Fatal, since back() on an empty vector is undefined.
        ASSERT_FALSE(picked.empty());
        // The time of day stays as it was in date mode.
        EXPECT_EQ(picked.back(), localTime(2024, 3, 10, 9, 30));
    }
}

TEST(CupertinoDatePickerTest, TwentyNinthOfFebruaryOnlyInLeapYears)
{
    ViewTester tester;
    std::vector<QDateTime> picked;
    tester.pumpView(pickerPage(make<CupertinoDatePicker>(
        {.initialDateTime = localTime(2024, 2, 29),
         .onDateTimeChanged = [&](const QDateTime& d) { picked.push_back(d); }})));
    // The default range begins with year 1, so a year's item is the year minus one, just as with
    // days and months. The same three controllers serve for the whole test.
    auto wheels = wheelControllers(tester); // month, day, year
    EXPECT_EQ(wheels[1]->selectedItem(), 28);
    // 2023 has no 29 February: the picked date is the 28th and the day wheel turns back.
    wheels[2]->jumpToItem(2023 - 1);
    tester.pumpAndSettle();
    ASSERT_FALSE(picked.empty());
    EXPECT_EQ(picked.back().date(), QDate(2023, 2, 28));
    EXPECT_EQ(wheels[1]->selectedItem(), 27);
    // Turning the day wheel to 29 or 31 in 2023 still picks the 28th.
    for (int day : {29, 31}) {
        // Day 29 is item 28 and day 31 is item 30. The wheel keeps the days February lacks, so
        // they can be turned to, and the correction follows afterwards.
        wheels[1]->jumpToItem(day - 1);
        tester.pumpAndSettle();
        EXPECT_EQ(picked.back().date(), QDate(2023, 2, 28));
        EXPECT_EQ(wheels[1]->selectedItem(), 27);
    }
    // A turn that comes to rest on the 30th turns back to the 28th.
    wheels[1]->animateToItem(29, Duration::fromMilliseconds(200));
    // Item 29 is the 30th. The wheel has to reach its rest and then turn back, and settling covers
    // both movements.
    tester.pumpAndSettle();
    EXPECT_EQ(wheels[1]->selectedItem(), 27);
    EXPECT_EQ(picked.back().date(), QDate(2023, 2, 28));
    // Turning through the missing days on to the 2nd is not pulled back on the way.
    wheels[1]->animateToItem(1, Duration::fromMilliseconds(300));
    tester.pumpAndSettle();
    EXPECT_EQ(wheels[1]->selectedItem(), 1);
    EXPECT_EQ(picked.back().date(), QDate(2023, 2, 2));
    // In 2028 the 29th is there.
    wheels[2]->jumpToItem(2028 - 1);
    tester.pumpAndSettle();
    // The year must have settled on 2028 first; while 2023 is selected, the jump to the 29th would
    // be turned back to the 28th.
    wheels[1]->jumpToItem(28);
    tester.pumpAndSettle();
    EXPECT_EQ(picked.back().date(), QDate(2028, 2, 29));
    EXPECT_EQ(wheels[1]->selectedItem(), 28);
}

TEST(CupertinoDatePickerTest, YearRangeAndInitialValuesOutsideIt)
{
    // With a maximum below the minimum, the minimum wins and the range shrinks to one year. The
    // next two cases show that a missing maximum means 9999 and that a minimum below 1 is raised
    // to 1.
    EXPECT_EQ(CupertinoDatePicker::yearRange(2000, 1990), (std::pair{2000, 2000}));
    EXPECT_EQ(CupertinoDatePicker::yearRange(1, std::nullopt), (std::pair{1, 9999}));
    EXPECT_EQ(CupertinoDatePicker::yearRange(-5, 3), (std::pair{1, 3}));
    // Beyond the representable range either way: clamped, still valid.
    EXPECT_TRUE(CupertinoDatePicker::fromEpochMilliseconds(INT64_MAX).isValid());
    EXPECT_EQ(CupertinoDatePicker::fromEpochMilliseconds(INT64_MAX).toMSecsSinceEpoch(),
              CupertinoDatePicker::kMaxEpochMilliseconds);
    // Zero is a valid time, the epoch itself, and must pass unchanged rather than count as "not
    // set".
    EXPECT_EQ(CupertinoDatePicker::fromEpochMilliseconds(0).toMSecsSinceEpoch(), 0);

    ViewTester tester;
    std::vector<QDateTime> picked;
    // The range collapses to the year 2000 alone, and the initial date lies before it.
    tester.pumpView(pickerPage(make<CupertinoDatePicker>(
        {.initialDateTime = localTime(1850, 6, 1),
         .minimumYear = 2000,
         .maximumYear = 1990,
         .onDateTimeChanged = [&](const QDateTime& d) { picked.push_back(d); }})));
    const auto wheels = wheelControllers(tester);
    // The whole date is clamped, not just its year: 1 June 1850 becomes the first day of the
    // range, so the month wheel stands on January and not on June.
    EXPECT_EQ(wheels[0]->selectedItem(), 0) << "clamped to 1 January 2000";
    EXPECT_EQ(wheels[1]->selectedItem(), 0);
    EXPECT_TRUE(shows(tester, u"2000"_qs));
    EXPECT_FALSE(shows(tester, u"2001"_qs)) << "the maximum year became the minimum";
}

TEST(CupertinoDatePickerTest, TimeWheelsIn24And12HourFormats)
{
    {
        ViewTester tester;
        std::vector<QDateTime> picked;
        tester.pumpView(pickerPage(make<CupertinoDatePicker>(
            {.mode = CupertinoDatePickerMode::time,
             .initialDateTime = localTime(2024, 5, 1, 23, 5),
             .use24hFormat = true,
             .onDateTimeChanged = [&](const QDateTime& d) { picked.push_back(d); }})));
        const auto wheels = wheelControllers(tester);
        // Hour and minute only; the 24 hour format needs no AM/PM wheel.
        ASSERT_EQ(wheels.size(), 2u);
        // In this format the item equals the hour, with no offset.
        EXPECT_EQ(wheels[0]->selectedItem(), 23);
        EXPECT_TRUE(shows(tester, u"05"_qs));
        wheels[1]->jumpToItem(45);
        tester.pumpAndSettle();
        // Only the minute changes; the hour and the date, which has no wheel in this mode, come
        // from the initial value.
        EXPECT_EQ(picked.back(), localTime(2024, 5, 1, 23, 45));
    }
    {
        ViewTester tester;
        std::vector<QDateTime> picked;
        tester.pumpView(pickerPage(make<CupertinoDatePicker>(
            {.mode = CupertinoDatePickerMode::time,
             .initialDateTime = localTime(2024, 5, 1, 9, 0),
             .onDateTimeChanged = [&](const QDateTime& d) { picked.push_back(d); }})));
        const auto wheels = wheelControllers(tester);
        // Hour, minute and AM/PM, in that order.
        ASSERT_EQ(wheels.size(), 3u);
        EXPECT_TRUE(shows(tester, u"AM"_qs));
        EXPECT_TRUE(shows(tester, u"12"_qs));
        wheels[2]->jumpToItem(1);
        tester.pumpAndSettle();
        // Item 1 of the last wheel is PM. The hour wheel still stands on 9, so the result is 9 +
        // 12 = 21.
        EXPECT_EQ(picked.back(), localTime(2024, 5, 1, 21, 0));
        wheels[0]->jumpToItem(0); // "12" in the afternoon is noon
        tester.pumpAndSettle();
        // "12" is item 0 and counts as hour 0 of its half of the day: 0 + 12 = 12. Adding 12 to
        // the label itself would give 24.
        EXPECT_EQ(picked.back(), localTime(2024, 5, 1, 12, 0));
    }
}

TEST(CupertinoDatePickerTest, DateAndTimeShowsADayWheelInTheLanguage)
{
    for (const auto& [language, label] :
         {std::pair{u"en"_qs, u"Wed Dec 18"_qs}, std::pair{u"ru"_qs, u"ср 18 дек."_qs}}) {
        ViewTester tester;
        std::vector<QDateTime> picked;
        tester.pumpView(
            pickerPage(make<CupertinoDatePicker>(
                           {.mode = CupertinoDatePickerMode::dateAndTime,
                            .initialDateTime = localTime(2024, 12, 18, 14, 30),
                            .onDateTimeChanged = [&](const QDateTime& d) { picked.push_back(d); }}),
                       language));
        EXPECT_TRUE(shows(tester, label)) << qPrintable(language);
        const auto wheels = wheelControllers(tester);
        // The day is one wheel, followed by hour, minute and AM/PM, as the 24 hour format is not
        // requested.
        ASSERT_EQ(wheels.size(), 4u);
        // The move is relative because the item that stands for the initial day is the picker's
        // own affair. Fourteen days after 18 December is 1 January, so the month and the year both
        // have to roll over while 14:30 stays.
        wheels[0]->jumpToItem(wheels[0]->selectedItem() + 14);
        tester.pumpAndSettle();
        EXPECT_EQ(picked.back(), localTime(2025, 1, 1, 14, 30));
    }
}

TEST(CupertinoTimerPickerTest, ModesAndPickedDurationsInWholeSeconds)
{
    ViewTester tester;
    std::vector<std::int64_t> picked;
    tester.pumpView(pickerPage(
        make<CupertinoTimerPicker>({.initialTimerDuration = Duration::fromMilliseconds(90000),
                                    .onTimerDurationChanged = [&](Duration d) {
                                        // Durations hold microseconds; the integer division gives
                                        // whole seconds.
                                        picked.push_back(d.microseconds / 1000000);
                                    }})));
    auto wheels = wheelControllers(tester);
    ASSERT_EQ(wheels.size(), 3u);
    // 90000 ms are 90 seconds, split over the wheels as 0 hours, 1 minute and 30 seconds.
    EXPECT_EQ(wheels[0]->selectedItem(), 0);
    EXPECT_EQ(wheels[1]->selectedItem(), 1);
    EXPECT_EQ(wheels[2]->selectedItem(), 30);
    EXPECT_TRUE(shows(tester, u"hours"_qs));
    // English says "1 hour", never "1 hours".
    EXPECT_TRUE(shows(tester, u"hour"_qs));
    EXPECT_TRUE(shows(tester, u"sec."_qs));
    wheels[1]->jumpToItem(2);
    wheels[2]->jumpToItem(0);
    tester.pumpAndSettle();
    // Each jump reports once with the other wheels as they stand: 2 * 60 + 30 = 150, then 2 * 60 +
    // 0 = 120. Comparing the whole list also rules out a report for the initial value or a repeat
    // on settling.
    EXPECT_EQ(picked, (std::vector<std::int64_t>{150, 120}));
    wheels[0]->jumpToItem(1);
    tester.pumpAndSettle();
    // 1 * 3600 + 2 * 60 + 0 = 3720.
    EXPECT_EQ(picked.back(), 3720);

    for (auto [mode, count] : {std::pair{CupertinoTimerPickerMode::hm, 2u},
                               std::pair{CupertinoTimerPickerMode::ms, 2u}}) {
        ViewTester other;
        other.pumpView(pickerPage(
            make<CupertinoTimerPicker>(
                {.mode = mode, .initialTimerDuration = Duration::fromSeconds(3 * 3600 + 61)}),
            u"ru"_qs));
        const auto modeWheels = wheelControllers(other);
        ASSERT_EQ(modeWheels.size(), count);
        // The duration is 3 h 1 min 1 s. The first wheel shows hours in hm mode, so 3. In ms mode
        // it shows minutes, and the hours are dropped rather than turned into 181 minutes, so 1.
        EXPECT_EQ(modeWheels[0]->selectedItem(), mode == CupertinoTimerPickerMode::hm ? 3 : 1);
        // Both modes have a minute wheel, so the Russian label for minutes must appear in either.
        EXPECT_TRUE(shows(other, u"мин"_qs));
    }
}

} // namespace cupertino_picker_test
} // namespace tk
