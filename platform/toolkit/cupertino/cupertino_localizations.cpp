/*
 * Holds the English and Russian wording for date and time pickers and chooses between them by
 * language. A lookup goes from the build context to its locale and ends at one of two constant
 * tables, returned by reference and not copied. The name lists start at index 0, with Monday as
 * the first weekday, while dayLabel counts from 1.
 */
#include "toolkit/cupertino/cupertino_localizations.h"

namespace tk {

namespace {

const CupertinoStrings kEnglishCupertino{
    .months = {u"January"_qs, u"February"_qs, u"March"_qs, u"April"_qs, u"May"_qs, u"June"_qs,
               u"July"_qs, u"August"_qs, u"September"_qs, u"October"_qs, u"November"_qs,
               u"December"_qs},
    .shortMonths = {u"Jan"_qs, u"Feb"_qs, u"Mar"_qs, u"Apr"_qs, u"May"_qs, u"Jun"_qs, u"Jul"_qs,
                    u"Aug"_qs, u"Sep"_qs, u"Oct"_qs, u"Nov"_qs, u"Dec"_qs},
    .shortWeekdays = {u"Mon"_qs, u"Tue"_qs, u"Wed"_qs, u"Thu"_qs, u"Fri"_qs, u"Sat"_qs, u"Sun"_qs},
    .anteMeridiem = u"AM"_qs,
    .postMeridiem = u"PM"_qs,
    .dateOrder = DatePickerOrder::monthDayYear,
    .hourLabel = u"hours"_qs,
    .oneHourLabel = u"hour"_qs,
    .minuteLabel = u"min."_qs,
    .secondLabel = u"sec."_qs,
};

const CupertinoStrings kRussianCupertino{
    .months = {u"январь"_qs, u"февраль"_qs, u"март"_qs, u"апрель"_qs, u"май"_qs, u"июнь"_qs,
               u"июль"_qs, u"август"_qs, u"сентябрь"_qs, u"октябрь"_qs, u"ноябрь"_qs,
               u"декабрь"_qs},
    .shortMonths = {u"янв."_qs, u"февр."_qs, u"мар."_qs, u"апр."_qs, u"мая"_qs, u"июн."_qs,
                    u"июл."_qs, u"авг."_qs, u"сент."_qs, u"окт."_qs, u"нояб."_qs, u"дек."_qs},
    .shortWeekdays = {u"пн"_qs, u"вт"_qs, u"ср"_qs, u"чт"_qs, u"пт"_qs, u"сб"_qs, u"вс"_qs},
    .anteMeridiem = u"AM"_qs,
    .postMeridiem = u"PM"_qs,
    .dateOrder = DatePickerOrder::dayMonthYear,
    .hourLabel = u"ч"_qs,
    .oneHourLabel = u"ч"_qs,
    .minuteLabel = u"мин"_qs,
    .secondLabel = u"с"_qs,
};

} // namespace

// Only the language code counts, and everything except ru gets English, so there is always a
// result.
const CupertinoStrings& CupertinoStrings::forLocale(const Locale& locale)
{
    return locale.languageCode == u"ru" ? kRussianCupertino : kEnglishCupertino;
}

const CupertinoStrings& CupertinoStrings::of(BuildContext& context)
{
    return forLocale(Localizations::localeOf(context));
}

// Weekday and month are clamped to stay inside the arrays, so weekday 0 reads as Monday; the day
// is printed as given. Weekday 3, month 5, day 7 gives "Wed May 7" in English and "ср 7 мая" in
// Russian.
QString CupertinoStrings::dayLabel(int weekday, int month, int day) const
{
    const QString weekdayName = shortWeekdays[std::size_t(std::clamp(weekday, 1, 7) - 1)];
    const QString monthName = shortMonths[std::size_t(std::clamp(month, 1, 12) - 1)];
    if (dateOrder == DatePickerOrder::dayMonthYear)
        return weekdayName + u' ' + QString::number(day) + u' ' + monthName;
    return weekdayName + u' ' + monthName + u' ' + QString::number(day);
}

} // namespace tk
