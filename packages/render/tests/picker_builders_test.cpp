// The wheel pickers through the page pipeline: no wheel without a usable item extent, items
// from the children without an id, the date picker's start and mode, and the values the
// document's callbacks receive.

#include "frame_test_support.h"

#include "render/builders/pickers/picker_builders.h"

#include "toolkit/cupertino/cupertino_date_picker.h"
#include "toolkit/cupertino/cupertino_picker.h"
#include "toolkit/cupertino/cupertino_timer_picker.h"

#include <QTimeZone>

namespace quorl::testing {
namespace {

class PickerBuildersTest : public FramePageTest {};

TEST_F(PickerBuildersTest, APickerWithoutAnExtentAbove0ShowsNothing)
{
    // Four ways to lack a usable extent: none given, zero, negative, and a text that is no number.
    // The children are there each time, so an empty result can only come from the extent.
    for (const char* extent : {"", "itemExtent:0", "itemExtent:-4", "itemExtent:'tall'"}) {
        showPage(u"Column\n  CupertinoPicker key:'wheel' %1\n    Text 'a' key:'a'\n"
                 "    Text 'b'"_qs.arg(QString::fromUtf8(extent)));
        EXPECT_TRUE(viewsOf<tk::CupertinoPicker>().empty()) << extent;
        EXPECT_FALSE(shows(u"a"_qs)) << extent;
    }
}

TEST_F(PickerBuildersTest, ItemsAreTheChildrenWithoutAnIdAndTheWheelReportsTheIndex)
{
    // The variable starts at -1, an index that no item has, so a later 1 must have come from the
    // callback.
    showPage(u"@picked:-1\nSizedBox height:200\n"
             "  CupertinoPicker itemExtent:40 onSelectedItemChanged:(index) {picked = index}\n"
             "    Text 'Apple'\n    Text 'Pear' id:null\n    Text 'Plum'\n"
             "    Text 'not an item' id:header key:'header'"_qs);
    const auto pickers = viewsOf<tk::CupertinoPicker>();
    ASSERT_EQ(pickers.size(), 1u);
    // Apple, Pear and Plum: an id written as null counts as no id, while the child with the id
    // header is left out of the wheel.
    EXPECT_EQ(pickers[0]->props().children.size(), 3u);
    EXPECT_EQ(pickers[0]->props().itemExtent, 40);
    EXPECT_FALSE(shows(u"header"_qs));

    // One row up: the second item comes under the band.
    tester.scroll({200, 100}, {0, 40});
    // The drag of 40 equals one itemExtent, so the index moves from 0 to 1. The wheel has to come
    // to rest before the variable is checked.
    tester.pumpAndSettle();
    EXPECT_EQ(valueOf(u"picked"_qs), Value(1));
}

TEST_F(PickerBuildersTest, TheDatePickerStartsAtTheEpochMillisecondsInLocalTime)
{
    const struct {
        const char* initial;
        // Whether the picker should get a start at all. Zero is a real start and must not be taken
        // for a missing one; 1.5 and a text are dropped as if nothing had been written.
        bool given;
    } cases[] = {{"initialDateTime:0", true},
                 {"initialDateTime:86400000", true},
                 {"initialDateTime:1.5", false},
                 {"initialDateTime:'yesterday'", false},
                 {"", false}};
    for (const auto& c : cases) {
        showPage(u"CupertinoDatePicker %1"_qs.arg(QString::fromUtf8(c.initial)));
        const auto pickers = viewsOf<tk::CupertinoDatePicker>();
        ASSERT_EQ(pickers.size(), 1u) << c.initial;
        // An optional is compared here, so a rejected value shows as no start instead of some
        // default date.
        const std::optional<QDateTime>& initial = pickers[0]->props().initialDateTime;
        EXPECT_EQ(initial.has_value(), c.given) << c.initial;
        if (initial) {
            EXPECT_EQ(initial->timeSpec(), Qt::LocalTime) << c.initial;
        }
    }
    showPage(u"CupertinoDatePicker initialDateTime:0"_qs);
    // Milliseconds since the epoch name the same instant in every time zone, so this check does
    // not depend on the machine's zone.
    EXPECT_EQ(viewsOf<tk::CupertinoDatePicker>()[0]->props().initialDateTime->toMSecsSinceEpoch(),
              0);
}

TEST_F(PickerBuildersTest, DateAndTimerModesReadTheirWordsWithDefaults)
{
    using D = tk::CupertinoDatePickerMode;
    // A known word gives its own mode. An unknown one falls back without failing: "week" gives
    // date here, and "hours" gives hms for the timer below.
    EXPECT_EQ(QuorlCupertinoDatePickerBuilder::parseDatePickerMode(u"time"), D::time);
    EXPECT_EQ(QuorlCupertinoDatePickerBuilder::parseDatePickerMode(u"dateAndTime"), D::dateAndTime);
    EXPECT_EQ(QuorlCupertinoDatePickerBuilder::parseDatePickerMode(u"date"), D::date);
    EXPECT_EQ(QuorlCupertinoDatePickerBuilder::parseDatePickerMode(u"week"), D::date);
    using T = tk::CupertinoTimerPickerMode;
    EXPECT_EQ(QuorlCupertinoTimerPickerBuilder::parseTimerPickerMode(u"hm"), T::hm);
    EXPECT_EQ(QuorlCupertinoTimerPickerBuilder::parseTimerPickerMode(u"ms"), T::ms);
    EXPECT_EQ(QuorlCupertinoTimerPickerBuilder::parseTimerPickerMode(u"hours"), T::hms);

    showPage(u"CupertinoDatePicker mode:dateAndTime use24hFormat:true minimumYear:2000 "
             "maximumYear:2030"_qs);
    const auto& props = viewsOf<tk::CupertinoDatePicker>().at(0)->props();
    EXPECT_EQ(props.mode, D::dateAndTime);
    EXPECT_TRUE(props.use24hFormat);
    EXPECT_EQ(props.minimumYear, 2000);
    EXPECT_EQ(props.maximumYear, 2030);
}

TEST_F(PickerBuildersTest, CallbacksGetMillisecondsAndWholeSeconds)
{
    // Both variables start at -1, so each value checked below must have been written by a
    // callback.
    showPage(u"@at:-1\n@seconds:-1\nColumn\n"
             "  CupertinoDatePicker initialDateTime:0 onDateTimeChanged:(value) {at = value}\n"
             "  CupertinoTimerPicker initialTimerDuration:90000 "
             "onTimerDurationChanged:(duration) {seconds = duration}"_qs);
    const auto timers = viewsOf<tk::CupertinoTimerPicker>();
    ASSERT_EQ(timers.size(), 1u);
    // The markup gives the duration in milliseconds: 90000 becomes 90 seconds.
    EXPECT_EQ(timers[0]->props().initialTimerDuration, Duration::fromSeconds(90));
    // The callback is called directly, as the picker would after a turn of its wheels, and the
    // document's function receives plain seconds.
    timers[0]->props().onTimerDurationChanged(Duration::fromSeconds(120));
    EXPECT_EQ(valueOf(u"seconds"_qs), Value(120));
    // 150.9 seconds in microseconds. The document gets 150, so the fraction is cut off; rounding
    // would give 151.
    timers[0]->props().onTimerDurationChanged(Duration{150'900'000});
    EXPECT_EQ(valueOf(u"seconds"_qs), Value(150));

    const auto dates = viewsOf<tk::CupertinoDatePicker>();
    ASSERT_EQ(dates.size(), 1u);
    // Built in UTC and handed over in local time: the instant is the same, so the document must
    // get the same number in any zone. The trailing 123 shows that milliseconds survive, and the
    // number is too large for 32 bits.
    const QDateTime picked = QDateTime::fromMSecsSinceEpoch(1'700'000'000'123, QTimeZone::utc());
    dates[0]->props().onDateTimeChanged(picked.toLocalTime());
    EXPECT_EQ(valueOf(u"at"_qs), Value(std::int64_t(1'700'000'000'123)));

    // The untouched pickers still take a change: nothing is reported.
    showPage(u"Column\n  CupertinoDatePicker\n  CupertinoTimerPicker"_qs);
    EXPECT_TRUE(viewsOf<tk::CupertinoDatePicker>()[0]->props().onDateTimeChanged);
    EXPECT_TRUE(viewsOf<tk::CupertinoTimerPicker>()[0]->props().onTimerDurationChanged);
}

} // namespace
} // namespace quorl::testing
