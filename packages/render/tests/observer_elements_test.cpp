// The viewport, pointer and clock observers through the page pipeline on the tester's fake
// clock: the viewport's values and when they are heard, hover and pointer offsets, the local
// time's values, the refresh period and the ticker's start, stop and restart.

#include "text_input_fixture.h"

#include "render/builders/observers/clock_elements.h"
#include "render/builders/observers/viewport_observers.h"

#include "engine/fake_clock.h"

#include "toolkit/gestures/pointer_event.h"
#include "toolkit/widgets/text_views.h"

#include <QTimeZone>

namespace quorl::testing {
namespace {

// The tests show a document whose observer elements write into its variables, move the window, the
// pointer or the fake clock, and then read the variables. Values alone cannot tell a write that
// changed nothing from no notification, so hear() counts listener calls per variable, starting
// when it is called. It is therefore called after show(), which leaves the writes of the first
// build out of the count. Time passes through run(), which advances the clock before it pumps a
// frame.
class ObserverElementsTest : public TextInputTest {
protected:
    // Counts the listener calls of each variable from now on.
    void hear(const QString& name)
    {
        // The first call for a name creates its counter at 0 and raises it to 1; a name never
        // heard reads as 0. The listener is kept in m_listeners until the fixture goes.
        QuorlListener listener = makeQuorlListener([this, name] { ++heard[name]; });
        variable(name)->addListener(listener);
        m_listeners.push_back(std::move(listener));
    }
    // One step may fire a repeating timer several times: 200 milliseconds at a period of 100 give
    // two ticks.
    void run(Duration by)
    {
        tester.clock().advance(by);
        tester.pump();
    }

    QHash<QString, int> heard;

private:
    std::vector<QuorlListener> m_listeners;
};

// ---- ViewportData

TEST_F(ObserverElementsTest, TheViewportValuesFollowTheWindow)
{
    struct Case {
        double width, height;
        const char* orientation;
        const char* formFactor;
    };
    // The rows sit on the borders: a square counts as portrait, a width of 599 is a phone and 600
    // a tablet, and at a width of 1200 a height of 899 is a tablet and 900 a desktop.
    for (const Case& row :
         {Case{1280, 720, "landscape", "tablet"}, Case{1920, 1080, "landscape", "desktop"},
          Case{400, 800, "portrait", "phone"}, Case{500, 500, "portrait", "phone"},
          Case{599, 1000, "portrait", "phone"}, Case{600, 1000, "portrait", "tablet"},
          Case{1200, 899, "landscape", "tablet"}, Case{1200, 900, "landscape", "desktop"}}) {
        SCOPED_TRACE(row.width);
        tk::MediaQueryData media;
        media.size = {row.width, row.height};
        const auto values = quorlViewportValues(media);
        // The values are read by position below, so their number is asserted first.
        ASSERT_EQ(values.size(), 11u);
        EXPECT_EQ(values[0], std::make_pair(u"width"_qs, Value(row.width)));
        EXPECT_EQ(values[1], std::make_pair(u"height"_qs, Value(row.height)));
        EXPECT_EQ(values[2].second, Value(QString::fromUtf8(row.orientation)));
        EXPECT_EQ(values[3].second, Value(QString::fromUtf8(row.formFactor)));
        EXPECT_EQ(values[4].second, Value(false));
        EXPECT_EQ(values[10], std::make_pair(u"textScale"_qs, Value(1.0)));
    }
}

TEST_F(ObserverElementsTest, ViewportDataIsReadBelowAtOnceAndHeardAfterAResize)
{
    // The variables start with values no window gives, so a text built before the first write
    // would show zeros and be noticed. Sizes are doubles and print as 1280.0.
    show(u"@w:0\n@h:0\n@form:''\n"
         "ViewportData width:$w height:$h formFactor:$form\n"
         "  Text {w + ' x ' + h + ' ' + form}"_qs,
         {1280, 720});
    EXPECT_FALSE(tester.findAll(tk::Finder::byText(u"1280.0 x 720.0 tablet"_qs)).empty())
        << "the views below read the values of the first build";
    hear(u"w"_qs);
    hear(u"h"_qs);
    hear(u"form"_qs);
    // Only the width changes. 1920 x 720 is still a tablet, since the height stays under 900, so
    // neither height nor form has anything new to report.
    resize({1920, 720});
    EXPECT_EQ(valueOf(u"w"_qs), Value(1920.0));
    EXPECT_EQ(heard.value(u"w"_qs), 1);
    EXPECT_EQ(heard.value(u"h"_qs), 0) << "an unchanged output is not notified";
    EXPECT_EQ(heard.value(u"form"_qs), 0);
    tester.pump();
    EXPECT_FALSE(tester.findAll(tk::Finder::byText(u"1920.0 x 720.0 tablet"_qs)).empty());
}

// ---- Hovered and PointerData

TEST_F(ObserverElementsTest, HoveredWritesOnEnteringAndLeavingOnly)
{
    show(u"@over:false\nCenter\n  Hovered hovered:$over key:'h'\n"
         "    ColoredBox color:'#EEEEEE'\n      SizedBox width:100 height:100"_qs);
    hear(u"over"_qs);
    const tk::Offset centre = rectOf(u"h"_qs).center();
    tester.hover(centre);
    // The box reaches 50 pixels from its centre, so both moves stay inside and must not write
    // again: three hovers, one call.
    tester.hover(centre + tk::Offset{10, 0});
    tester.hover(centre + tk::Offset{20, 5});
    tester.pump();
    EXPECT_EQ(valueOf(u"over"_qs), Value(true));
    EXPECT_EQ(heard.value(u"over"_qs), 1);
    tester.hover({1, 1});
    tester.pump();
    EXPECT_EQ(valueOf(u"over"_qs), Value(false));
    EXPECT_EQ(heard.value(u"over"_qs), 2);
}

TEST_F(ObserverElementsTest, PointerDataIsTheOffsetFromTheCentre)
{
    // The box covers 100 to 300 across and 100 to 200 down, so its centre is at 200, 150. x and y
    // start at 1 so that a written 0 can be told from no write.
    show(u"@x:1\n@y:1\nStack\n  Positioned left:100 top:100\n"
         "    PointerData x:$x y:$y key:'p'\n"
         "      ColoredBox color:'#EEEEEE'\n        SizedBox width:200 height:100"_qs);
    // The top left corner: 100 - 200 = -100 and 100 - 150 = -50.
    tester.hover({100, 100});
    tester.pump();
    EXPECT_EQ(valueOf(u"x"_qs), Value(-100.0));
    EXPECT_EQ(valueOf(u"y"_qs), Value(-50.0));
    tester.hover({200, 150});
    tester.pump();
    EXPECT_EQ(valueOf(u"x"_qs), Value(0.0));
    EXPECT_EQ(valueOf(u"y"_qs), Value(0.0));

    // With the button held the pointer drags: the values stay.
    tester.sendPointer({.kind = tk::PointerEventKind::down,
                        .pointer = 1,
                        .position = {200, 150},
                        .buttons = tk::kPrimaryButton});
    // Following the drag would give x = 50 here.
    tester.sendPointer({.kind = tk::PointerEventKind::move,
                        .pointer = 1,
                        .position = {250, 170},
                        .delta = {50, 20},
                        .buttons = tk::kPrimaryButton});
    tester.pump();
    EXPECT_EQ(valueOf(u"x"_qs), Value(0.0));
    tester.sendPointer({.kind = tk::PointerEventKind::up, .pointer = 1, .position = {250, 170}});
    // After the release hovering counts again: 260 - 200 = 60 and 170 - 150 = 20.
    tester.hover({260, 170});
    tester.pump();
    EXPECT_EQ(valueOf(u"x"_qs), Value(60.0));
    EXPECT_EQ(valueOf(u"y"_qs), Value(20.0));

    tester.hover({5, 5});
    tester.pump();
    EXPECT_EQ(valueOf(u"x"_qs), Value(0.0)) << "leaving resets both";
    EXPECT_EQ(valueOf(u"y"_qs), Value(0.0));
}

// ---- TimeData

TEST_F(ObserverElementsTest, TheTimeValuesOfOneReading)
{
    // The 600 milliseconds appear only in the timestamp; second stays 9. Weekdays count from
    // Monday as 1, so Wednesday is 3.
    const QDateTime wednesday(QDate(2025, 3, 5), QTime(14, 7, 9, 600), QTimeZone::utc());
    const auto values = quorlTimeValues(wednesday);
    const std::vector<std::pair<QString, Value>> expected = {
        {u"hour"_qs, Value(14)},   {u"minute"_qs, Value(7)},
        {u"second"_qs, Value(9)},  {u"weekday"_qs, Value(3)},
        {u"day"_qs, Value(5)},     {u"month"_qs, Value(3)},
        {u"year"_qs, Value(2025)}, {u"timestamp"_qs, Value(std::int64_t(1741183629600))},
    };
    // Names, values and their order are all compared.
    EXPECT_EQ(values, expected);
}

TEST_F(ObserverElementsTest, TimeDataRefreshesEveryTickFromWhenItWasMade)
{
    show(u"@s:-1\n@tick:60000\nTimeData second:$s tick:$tick\n  Text {s}"_qs);
    // What an up-to-date element would have written: the second of the fake clock's present time,
    // in local time.
    const auto secondNow = [this] {
        return Value(
            QDateTime::fromMSecsSinceEpoch(tester.clock().wallClockMillis()).time().second());
    };
    EXPECT_EQ(valueOf(u"s"_qs), secondNow()) << "written when made";
    hear(u"s"_qs);
    // Half a tick: nothing is written, and the clock's second has moved on by 30.
    run(Duration::fromSeconds(30));
    EXPECT_EQ(heard.value(u"s"_qs), 0);
    EXPECT_NE(valueOf(u"s"_qs), secondNow()) << "up to a tick behind the clock";
    // This completes the tick of 60000 milliseconds. The refresh writes the second it already had,
    // so no listener is called.
    run(Duration::fromSeconds(30));
    EXPECT_EQ(heard.value(u"s"_qs), 0) << "the second is the same a minute later";
    // Puts the clock 7 seconds past the last refresh, so that the write caused by the new tick can
    // be seen.
    run(Duration::fromSeconds(7));

    set(u"tick"_qs, Value(1000));
    EXPECT_EQ(valueOf(u"s"_qs), secondNow()) << "a new tick writes at once";
    // Read after the tick change, whose own write is thereby left out of the count.
    const int before = heard.value(u"s"_qs);
    run(Duration::fromMilliseconds(1000));
    EXPECT_EQ(valueOf(u"s"_qs), secondNow());
    EXPECT_EQ(heard.value(u"s"_qs), before + 1) << "then every second, heard";
}

TEST_F(ObserverElementsTest, TwoOutputsOnOneVariableTakeTheLastInOrder)
{
    // Both outputs write to v, year before timestamp, so the timestamp stays.
    show(u"@v:0\nTimeData year:$v timestamp:$v"_qs);
    EXPECT_EQ(valueOf(u"v"_qs), Value(std::int64_t(tester.clock().wallClockMillis())));
}

// ---- Ticker

TEST_F(ObserverElementsTest, ATickerStartsOnItsNotifierAndStopsUnlessTrue)
{
    // The handler's last expression, answer, is its result and decides whether the ticker goes on.
    show(u"@go:0\n@ticks:0\n@answer:true\n"
         "Ticker notifier:$go duration:100 onTick:() {ticks = ticks + 1; answer}"_qs);
    run(Duration::fromMilliseconds(500));
    EXPECT_EQ(valueOf(u"ticks"_qs), Value(0)) << "nothing before the notifier changes";
    set(u"go"_qs, Value(1));
    // 99 and then 1 milliseconds find the edge of the period: the first tick comes after a full
    // period, not at the start.
    run(Duration::fromMilliseconds(99));
    EXPECT_EQ(valueOf(u"ticks"_qs), Value(0));
    run(Duration::fromMilliseconds(1));
    // Two more periods, which makes three ticks in all.
    run(Duration::fromMilliseconds(200));
    EXPECT_EQ(valueOf(u"ticks"_qs), Value(3));

    // False, null and the string 'true' each stop the ticker; only the boolean true keeps it
    // running. At the end of each round answer is restored before go changes, and count + 10
    // differs from the last value of go, so the ticker starts afresh.
    for (const Value& last : {Value(false), Value(), Value(u"true"_qs)}) {
        set(u"answer"_qs, last);
        const std::int64_t count = valueOf(u"ticks"_qs).toInt();
        run(Duration::fromMilliseconds(100));
        EXPECT_EQ(valueOf(u"ticks"_qs), Value(count + 1)) << "that tick is the last";
        // Three more periods in which a ticker still running would have counted on.
        run(Duration::fromMilliseconds(300));
        EXPECT_EQ(valueOf(u"ticks"_qs), Value(count + 1));
        set(u"answer"_qs, Value(true));
        set(u"go"_qs, Value(count + 10));
    }
}

TEST_F(ObserverElementsTest, ChangingTheNotifierRestartsThePeriod)
{
    show(
        u"@go:0\n@ticks:0\nTicker notifier:$go duration:100 onTick:() {ticks = ticks + 1; true}"_qs);
    set(u"go"_qs, Value(1));
    run(Duration::fromMilliseconds(60));
    set(u"go"_qs, Value(2));
    // 120 milliseconds since the first change but 60 since the second, so a period that had not
    // been restarted would have ticked at 100.
    run(Duration::fromMilliseconds(60));
    EXPECT_EQ(valueOf(u"ticks"_qs), Value(0)) << "the period began again";
    run(Duration::fromMilliseconds(40));
    EXPECT_EQ(valueOf(u"ticks"_qs), Value(1));
}

TEST_F(ObserverElementsTest, WithoutOnTickTheFirstTickIsTheLastAndShortPeriodsRunAt16Ms)
{
    // Both durations are too short and both are reported. The second ticker is the one that
    // counts, and its 0 must not become a tick without pause.
    show(u"@go:0\n@ticks:0\n"
         "Column\n"
         "  Ticker notifier:$go duration:10\n"
         "  Ticker notifier:$go duration:0 onTick:() {ticks = ticks + 1; true}"_qs);
    EXPECT_EQ(takeReportedParams(), (QStringList{u"duration"_qs, u"duration"_qs}));
    set(u"go"_qs, Value(1));
    // 15 milliseconds bring no tick and the 16th brings the first; four more periods, 64
    // milliseconds, make five.
    run(Duration::fromMilliseconds(15));
    EXPECT_EQ(valueOf(u"ticks"_qs), Value(0));
    run(Duration::fromMilliseconds(1));
    EXPECT_EQ(valueOf(u"ticks"_qs), Value(1));
    run(Duration::fromMilliseconds(16 * 4));
    EXPECT_EQ(valueOf(u"ticks"_qs), Value(5));
}

} // namespace
} // namespace quorl::testing
