#pragma once

// The Cupertino components' own texts in the subtree's language (the Localizations above it):
// month and weekday names of the date picker, the AM and PM labels, the order of the date
// wheels, and the timer picker's unit labels. English and Russian are built in; other
// languages fall back to English.

#include "toolkit/widgets/localizations.h"

#include <QString>

#include <array>

namespace tk {

// The order of the date picker's day, month and year wheels.
enum class DatePickerOrder { monthDayYear, dayMonthYear };

struct CupertinoStrings {
    // The month wheel's names, January first.
    std::array<QString, 12> months;
    // Short month and weekday names of the date-and-time picker's day wheel (Monday first).
    std::array<QString, 12> shortMonths;
    std::array<QString, 7> shortWeekdays;
    QString anteMeridiem;
    QString postMeridiem;
    DatePickerOrder dateOrder = DatePickerOrder::monthDayYear;
    // The timer picker's labels after its numbers; the hour's beside 1 where the language has one.
    QString hourLabel;
    QString oneHourLabel;
    QString minuteLabel;
    QString secondLabel;

    static const CupertinoStrings& forLocale(const Locale& locale);
    static const CupertinoStrings& of(BuildContext& context);

    // The date-and-time picker's label of a day: "Wed Dec 18" in English, "ср 18 дек." in
    // Russian. `weekday` is 1 (Monday) to 7, `month` 1 to 12.
    [[nodiscard]] QString dayLabel(int weekday, int month, int day) const;
};

} // namespace tk
