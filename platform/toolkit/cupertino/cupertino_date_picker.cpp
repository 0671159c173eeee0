/*
 * Builds a row of wheels and keeps one picked date and time behind them. The state holds that
 * value in m_date and m_time, and a scroll controller for each kind of wheel. A wheel's change
 * callback turns its item index into a date or time, and pickDate or pickTime passes it to update,
 * which stores it, rebuilds and reports it. When a wheel comes to rest, the day wheel may be
 * turned back to a day the month has. The static helpers at the end bound the years and the
 * starting value, and initState has to apply them before it works out any index.
 */
#include "toolkit/cupertino/cupertino_date_picker.h"

#include "toolkit/cupertino/cupertino_localizations.h"
#include "toolkit/cupertino/cupertino_picker.h"
#include "toolkit/cupertino/cupertino_theme.h"
#include "toolkit/foundation/issues.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/list_wheel_scroll_view.h"
#include "toolkit/widgets/text_views.h"

#include "engine/clock.h"
#include "engine/engine_context.h"

#include <algorithm>

namespace tk {

namespace {

// The upper bound of both ends in yearRange, which also keeps the item count of the day list well
// within an int.
constexpr int kLastYear = 9999;

// One wheel of the picker: its share of the width and the picker itself.
struct DateColumn {
    int flex = 1;
    ViewPtr picker;
};

// Pads with a leading zero: 7 becomes "07", while 12 stays as it is.
QString twoDigits(int value)
{
    return QString::number(value).rightJustified(2, u'0');
}

// Prefers the engine's clock, so the picker follows the engine's idea of now, and falls back to
// the system clock when no engine context is current.
QDateTime currentLocalTime()
{
    const quorl::EngineContext* engine = quorl::EngineContext::current();
    const std::int64_t now =
        engine ? engine->clock().wallClockMillis() : QDateTime::currentMSecsSinceEpoch();
    return CupertinoDatePicker::fromEpochMilliseconds(now);
}

class CupertinoDatePickerState final : public State<CupertinoDatePicker> {
public:
    // The starting value and the year range are read here once; after that the wheels own the
    // value. The range comes first because the clamp and the year and day indices are counted from
    // m_minYear.
    void initState() override
    {
        const CupertinoDatePicker::Props& p = view().props();
        std::tie(m_minYear, m_maxYear) =
            CupertinoDatePicker::yearRange(p.minimumYear, p.maximumYear);
        // An invalid date counts as absent. A valid one is converted to local time before its
        // parts are read, as the wheels show local values.
        QDateTime initial = p.initialDateTime && p.initialDateTime->isValid()
                                ? p.initialDateTime->toLocalTime()
                                : currentLocalTime();
        initial = CupertinoDatePicker::clampedInto(initial, m_minYear, m_maxYear);
        // Clearing the seconds once is enough for the time modes, since pickTime carries the
        // stored second forward.
        if (p.mode != CupertinoDatePickerMode::date)
            initial.setTime(QTime(initial.time().hour(), initial.time().minute()));
        m_date = initial.date();
        m_time = initial.time();
        m_wantedDay = m_date.day();
        const auto controllerAt = [](int item) {
            return std::make_shared<FixedExtentScrollController>(item);
        };
        // Items count from zero. With m_minYear 2020, 18 December 2024 gives month item 11, day
        // item 17, year item 4 and item 1813 in the list of days. All controllers are made
        // whatever the mode, though only those of the wheels on show are used.
        m_month = controllerAt(m_date.month() - 1);
        m_day = controllerAt(m_date.day() - 1);
        m_year = controllerAt(m_date.year() - m_minYear);
        m_days = controllerAt(int(firstDate().daysTo(m_date)));
        const int hour = m_time.hour();
        // On a 12-hour wheel 15:00 becomes item 3 with the meridiem at 1, and midnight becomes
        // item 0, which is labelled 12.
        m_hour = controllerAt(p.use24hFormat ? hour : hour % 12);
        m_minute = controllerAt(m_time.minute());
        m_meridiem = controllerAt(hour >= 12 ? 1 : 0);
    }

    // The flex numbers share out the width: in date mode the month gets three sixths, the year two
    // and the day one. The order of the columns has to agree with the cap flags the wheels choose,
    // which mark the outer ends of the row.
    ViewPtr build(BuildContext& context) override
    {
        const CupertinoDatePicker::Props& p = view().props();
        const CupertinoStrings& strings = CupertinoStrings::of(context);
        const CupertinoThemeData theme = CupertinoTheme::of(context);
        std::vector<DateColumn> columns;
        if (p.mode == CupertinoDatePickerMode::date) {
            DateColumn month{3, monthWheel(strings)};
            DateColumn day{1, dayWheel(strings, theme)};
            DateColumn year{2, yearWheel()};
            if (strings.dateOrder == DatePickerOrder::dayMonthYear)
                columns = {day, month, year};
            else
                columns = {month, day, year};
        } else {
            if (p.mode == CupertinoDatePickerMode::dateAndTime)
                columns.push_back({4, daysWheel(strings)});
            columns.push_back({1, hourWheel()});
            columns.push_back({1, minuteWheel()});
            if (!p.use24hFormat)
                columns.push_back({1, meridiemWheel(strings)});
        }
        std::vector<ViewPtr> row;
        for (const DateColumn& column : columns)
            row.push_back(make<Expanded>({.flex = column.flex, .child = column.picker}));
        ViewPtr result = make<SizedBox>(
            {.height = ios::kPickerHeight,
             .child = make<Padding>(
                 {.padding = EdgeInsets::symmetric(ios::kDatePickerColumnPadding / 2, 0),
                  .child = make<Row>({.children = std::move(row)})})});
        if (p.backgroundColor)
            result = make<ColoredBox>({.color = *p.backgroundColor, .child = std::move(result)});
        return result;
    }

private:
    QDate firstDate() const { return QDate(m_minYear, 1, 1); }
    QDate lastDate() const { return QDate(m_maxYear, 12, 31); }

    // The settle handler is attached to every wheel and not just the day wheel, because turning
    // the month or year can also leave the day wheel on a day that no longer exists.
    ViewPtr wheel(FixedExtentScrollControllerPtr controller, int count, bool looping,
                  ListWheelScrollView::ItemBuilder builder, std::function<void(int)> onChanged,
                  bool capStart, bool capEnd)
    {
        return make<CupertinoPicker>(
            {.itemExtent = ios::kPickerItemExtent,
             .looping = looping,
             .controller = std::move(controller),
             .onSelectedItemChanged = std::move(onChanged),
             // Once a wheel rests, a day the month lacks turns back to its last day.
             .onSettled = [this](int) { turnBackToAValidDay(); },
             .itemBuilder = std::move(builder),
             .childCount = count,
             .selectionOverlay = CupertinoPicker::defaultSelectionOverlay(capStart, capEnd)});
    }

    static ViewPtr label(const QString& text, std::optional<Color> color = {})
    {
        return make<Center>(
            {.child = make<Text>({.data = text, .style = TextStyle{.color = color}})});
    }

    // Passes the wanted day and not the shown one. Spinning from 31 January through February to
    // March without a rest gives the last day of February and then 31 March again. If the day
    // wheel reports another day in between, that one becomes the wanted day.
    ViewPtr monthWheel(const CupertinoStrings& strings)
    {
        const bool start = strings.dateOrder == DatePickerOrder::monthDayYear;
        return wheel(
            m_month, 12, true,
            [months = strings.months](BuildContext&, int i) { return label(months[i]); },
            [this](int i) { pickDate(m_date.year(), i + 1, m_wantedDay); }, start, false);
    }
    // Has 31 items in every month, so the wheel keeps its length and position when the month
    // changes. The number of valid days is taken at build time, and update rebuilds whenever the
    // month or year changes, which keeps the fading right.
    ViewPtr dayWheel(const CupertinoStrings& strings, const CupertinoThemeData& theme)
    {
        const int daysInMonth = m_date.daysInMonth();
        const Color faded = theme.resolveColor(ios::kTertiaryLabel);
        const bool start = strings.dateOrder == DatePickerOrder::dayMonthYear;
        return wheel(
            m_day, 31, true,
            [daysInMonth, faded](BuildContext&, int i) {
                return label(QString::number(i + 1),
                             i + 1 > daysInMonth ? std::optional(faded) : std::nullopt);
            },
            [this](int i) {
                // Stored before the date is limited: picking 30 in February 2023 leaves 30 wanted
                // while the date becomes the 28th.
                m_wantedDay = i + 1;
                pickDate(m_date.year(), m_date.month(), m_wantedDay);
            },
            start, false);
    }
    ViewPtr yearWheel()
    {
        const int first = m_minYear;
        // Both end years are included, so 2020 to 2024 makes 5 items. Leap days are handled in
        // pickDate: 29 February 2024 turned to 2023 becomes the 28th.
        return wheel(
            m_year, m_maxYear - m_minYear + 1, false,
            [first](BuildContext&, int i) { return label(QString::number(first + i)); },
            [this](int i) { pickDate(m_minYear + i, m_date.month(), m_wantedDay); }, false, true);
    }
    // One item for each day of the range, last day included: 365 for a single common year and
    // about 3.65 million for years 1 to 9999. Labels are computed from the index on request, so
    // nothing is stored per day. The strings are captured by value because the builder runs after
    // this method has returned.
    ViewPtr daysWheel(const CupertinoStrings& strings)
    {
        const QDate first = firstDate();
        return wheel(
            m_days, int(first.daysTo(lastDate())) + 1, false,
            [first, strings](BuildContext&, int i) {
                const QDate day = first.addDays(i);
                return label(strings.dayLabel(day.dayOfWeek(), day.month(), day.day()));
            },
            [this](int i) {
                const QDate day = firstDate().addDays(i);
                pickDate(day.year(), day.month(), day.day());
            },
            true, false);
    }
    ViewPtr hourWheel()
    {
        const bool h24 = view().props().use24hFormat;
        const bool alone = view().props().mode == CupertinoDatePickerMode::time;
        return wheel(
            m_hour, h24 ? 24 : 12, true,
            [h24](BuildContext&, int i) {
                return label(h24 ? twoDigits(i) : QString::number(i == 0 ? 12 : i));
            },
            [this, h24](int i) {
                // The half of the day comes from the current time when the wheel moves: at 15:20,
                // item 5 gives 17:20. Turning past 12 therefore does not switch between AM and PM;
                // only the meridiem wheel does.
                const int hour = h24 ? i : i + (m_time.hour() >= 12 ? 12 : 0);
                pickTime(hour, m_time.minute());
            },
            alone, false);
    }
    // Looping from 59 to 0 leaves the hour alone. The end cap belongs here only in 24-hour format,
    // where no meridiem wheel follows.
    ViewPtr minuteWheel()
    {
        const bool last = view().props().use24hFormat;
        return wheel(
            m_minute, 60, true, [](BuildContext&, int i) { return label(twoDigits(i)); },
            [this](int i) { pickTime(m_time.hour(), i); }, false, last);
    }
    ViewPtr meridiemWheel(const CupertinoStrings& strings)
    {
        return wheel(
            m_meridiem, 2, false,
            [am = strings.anteMeridiem, pm = strings.postMeridiem](BuildContext&, int i) {
                // Item 0 is the morning. Taking the hour modulo 12 first makes both directions
                // work: 15 becomes 3 for AM, and 0 becomes 12 for PM.
                return label(i == 0 ? am : pm);
            },
            [this](int i) { pickTime(m_time.hour() % 12 + (i == 1 ? 12 : 0), m_time.minute()); },
            false, true);
    }

    // Limits the day to the length of the target month, so the date it builds is valid whatever
    // day is wanted.
    void pickDate(int year, int month, int wantedDay)
    {
        const int daysInMonth = QDate(year, month, 1).daysInMonth();
        update(QDate(year, month, std::min(wantedDay, daysInMonth)), m_time);
    }
    // The mode is tested first because only date mode shows the day wheel. With 30 picked in
    // February 2023, item 29 is past the month's 28 days, so the wheel runs back to item 27.
    void turnBackToAValidDay()
    {
        if (view().props().mode == CupertinoDatePickerMode::date &&
            m_day->selectedItem() + 1 > m_date.daysInMonth())
            m_day->animateToItem(m_date.daysInMonth() - 1, ios::kWheelStepDuration);
    }
    void pickTime(int hour, int minute) { update(m_date, QTime(hour, minute, m_time.second())); }

    void update(const QDate& date, const QTime& time)
    {
        // An unchanged value is neither stored nor reported. Picking 30 and then 29 in a 28-day
        // month therefore reports nothing more once the date is the 28th.
        if (date == m_date && time == m_time)
            return;
        setState([&] {
            m_date = date;
            m_time = time;
        });
        // Reported after the state is updated, so the callback runs with the new value already in
        // place.
        const QDateTime picked(m_date, m_time);
        if (const auto& changed = view().props().onDateTimeChanged)
            guarded(u"a CupertinoDatePicker's onDateTimeChanged"_qs, [&] { changed(picked); });
    }

    int m_minYear = 1;
    int m_maxYear = kLastYear;
    QDate m_date;
    QTime m_time;
    // The day last picked on the day wheel, kept while a shorter month shows its last day.
    int m_wantedDay = 1;
    // Kept by the state and not by the wheels, so scroll positions outlast the rebuild that
    // follows each pick.
    FixedExtentScrollControllerPtr m_month, m_day, m_year, m_days, m_hour, m_minute, m_meridiem;
};

} // namespace

// The bound is 100 million days either way, far beyond year 9999, so the result still has to go
// through clampedInto before it can index the wheels.
QDateTime CupertinoDatePicker::fromEpochMilliseconds(std::int64_t milliseconds)
{
    return QDateTime::fromMSecsSinceEpoch(
        std::clamp(milliseconds, -kMaxEpochMilliseconds, kMaxEpochMilliseconds), Qt::LocalTime);
}

std::pair<int, int> CupertinoDatePicker::yearRange(int minimumYear, std::optional<int> maximumYear)
{
    // Year 0 does not exist in the calendar the wheels show.
    const int first = std::clamp(minimumYear, 1, kLastYear);
    // Uses the already limited first year as the lower bound, so the pair is never reversed: 2030
    // with a maximum of 2020 gives 2030 to 2030.
    const int last = std::clamp(maximumYear.value_or(kLastYear), first, kLastYear);
    return {first, last};
}

// Expects years as yearRange returns them, in order and valid. An invalid value becomes the first
// moment, and the upper bound reaches the last millisecond of 31 December, so a time late on that
// day is kept.
QDateTime CupertinoDatePicker::clampedInto(const QDateTime& value, int minimumYear, int maximumYear)
{
    const QDateTime first(QDate(minimumYear, 1, 1), QTime(0, 0));
    const QDateTime last(QDate(maximumYear, 12, 31), QTime(23, 59, 59, 999));
    if (!value.isValid() || value < first)
        return first;
    return value > last ? last : value;
}

std::unique_ptr<StateBase> CupertinoDatePicker::createState() const
{
    return std::make_unique<CupertinoDatePickerState>();
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::CupertinoDatePicker)
