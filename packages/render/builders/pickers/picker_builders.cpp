/*
 * Maps three wheel picker elements onto the toolkit's Cupertino pickers and carries their events
 * back to the document. makePickerBuilder chooses a builder by element name; its build reads the
 * parameters and installs a listener that does nothing unless the document supplies a callback
 * variable. When a pick arrives, the listener packs it under a single argument name (index, value
 * or duration) and passes it to quorlCallWithArguments. Years and fractional-type dates are
 * clamped before they are narrowed, so huge numbers saturate instead of overflowing.
 */
#include "render/builders/pickers/picker_builders.h"

#include "render/builders/callback_arguments.h"
#include "render/builders/frame/slot_views.h"
#include "render/pipeline.h"
#include "render/quorl_params.h"

#include "toolkit/cupertino/cupertino_picker.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace quorl {

namespace {

// "initialDateTime": a whole number of milliseconds; anything else counts as none.
std::optional<std::int64_t> wholeMilliseconds(const QuorlParams& p)
{
    const Value value = p.get<Value>(Value(u"initialDateTime"_qs)).value_or(Value());
    // An integer goes on unchanged, however large. Only the double branch below has to clamp,
    // because casting a double outside the 64-bit range is undefined.
    if (value.isInt())
        return value.toInt();
    // A double counts only when it is finite and equals its own floor: 1500.0 gives 1500, 1500.5
    // gives none. Infinity also equals its floor, so the isfinite test is what keeps it out, while
    // a finite 1e300 passes and is clamped to the limit.
    if (value.isDouble()) {
        const double number = value.toDouble();
        constexpr double kLimit = double(tk::CupertinoDatePicker::kMaxEpochMilliseconds);
        // Beyond the representable dates the picker's own clamp decides.
        if (std::isfinite(number) && number == std::floor(number))
            return std::int64_t(std::clamp(number, -kLimit, kLimit));
    }
    return std::nullopt;
}

// Reads the year in 64 bits and clamps it to int: 3000000000 becomes 2147483647, where a plain
// narrowing would typically wrap to a negative year. A missing year stays empty so that each
// caller can choose its own default.
std::optional<int> yearParam(const QuorlParams& p, const QString& key)
{
    const std::optional<std::int64_t> year = p.get<std::int64_t>(Value(key));
    if (!year)
        return std::nullopt;
    return int(std::clamp<std::int64_t>(*year, std::numeric_limits<int>::min(),
                                        std::numeric_limits<int>::max()));
}

} // namespace

// ---- CupertinoPicker

tk::ViewPtr QuorlCupertinoPickerBuilder::build(const QuorlParamsRef& params,
                                               const std::vector<QuorlElementRef>& children) const
{
    const QuorlParams& p = *params;
    // The test below is written as a negated comparison so that NaN, which compares false with
    // everything, is turned away along with zero and negative extents.
    const std::optional<double> itemExtent = p.get<double>(Value(u"itemExtent"_qs));
    // A wheel needs rows of some height: without one (or with none above 0) there is no picker.
    if (!itemExtent || !(*itemExtent > 0))
        return nullptr;
    std::vector<tk::ViewPtr> items;
    for (const QuorlElementRef& child : children) {
        if (!quorlHasNoId(child))
            continue;
        // A child that builds to nothing adds no row, so the reported index counts the rows kept
        // here, not the element's children. With children A, B and C where B yields no view, C is
        // reported as index 1.
        if (tk::ViewPtr view = buildWidgetFromQuorlElement(child))
            items.push_back(std::move(view));
    }
    std::function<void(int)> onChanged = [](int) {};
    if (auto callback = p.getCallbackVariable(Value(u"onSelectedItemChanged"_qs))) {
        // The callback is copied into the closure because picks arrive after build has returned.
        // The index is passed on unchanged.
        onChanged = [callback](int index) {
            quorlCallWithArguments(callback, {{u"index"_qs, Value(index)}});
        };
    }
    return tk::make<tk::CupertinoPicker>({
        .key = p.getWidgetKey(),
        .itemExtent = *itemExtent,
        .diameterRatio = p.getValue<double>(Value(u"diameterRatio"_qs), 1.07),
        .squeeze = p.getValue<double>(Value(u"squeeze"_qs), 1.45),
        .backgroundColor = p.getColor(Value(u"backgroundColor"_qs)),
        .looping = p.getValue<bool>(Value(u"looping"_qs), false),
        .onSelectedItemChanged = std::move(onChanged),
        .children = std::move(items),
    });
}

// ---- CupertinoDatePicker

tk::CupertinoDatePickerMode QuorlCupertinoDatePickerBuilder::parseDatePickerMode(QStringView word)
{
    // Words are matched exactly and with case, so "Time" falls through to date.
    if (word == u"time")
        return tk::CupertinoDatePickerMode::time;
    if (word == u"dateAndTime")
        return tk::CupertinoDatePickerMode::dateAndTime;
    return tk::CupertinoDatePickerMode::date;
}

// The child is left unnamed because it is not used: a child given to this element is not shown.
tk::ViewPtr QuorlCupertinoDatePickerBuilder::build(const QuorlParamsRef& params,
                                                   const tk::ViewPtr&) const
{
    const QuorlParams& p = *params;
    // Stays empty unless wholeMilliseconds accepts the parameter, which leaves the starting date
    // to the picker.
    std::optional<QDateTime> initial;
    if (const std::optional<std::int64_t> milliseconds = wholeMilliseconds(p))
        initial = tk::CupertinoDatePicker::fromEpochMilliseconds(*milliseconds);
    std::function<void(const QDateTime&)> onChanged = [](const QDateTime&) {};
    if (auto callback = p.getCallbackVariable(Value(u"onDateTimeChanged"_qs))) {
        // Reports milliseconds since the epoch, the unit that "initialDateTime" is read in, so a
        // document can store the value and pass it back as a later start. Changing the unit on one
        // side only would break that round trip.
        onChanged = [callback](const QDateTime& picked) {
            quorlCallWithArguments(
                callback, {{u"value"_qs, Value(std::int64_t(picked.toMSecsSinceEpoch()))}});
        };
    }
    // The year bounds differ when missing: the minimum falls back to 1, while the maximum is
    // passed on empty.
    return tk::make<tk::CupertinoDatePicker>({
        .key = p.getWidgetKey(),
        .mode = parseDatePickerMode(p.getValue<QString>(Value(u"mode"_qs))),
        .initialDateTime = initial,
        .use24hFormat = p.getValue<bool>(Value(u"use24hFormat"_qs), false),
        .minimumYear = yearParam(p, u"minimumYear"_qs).value_or(1),
        .maximumYear = yearParam(p, u"maximumYear"_qs),
        .backgroundColor = p.getColor(Value(u"backgroundColor"_qs)),
        .onDateTimeChanged = std::move(onChanged),
    });
}

// ---- CupertinoTimerPicker

tk::CupertinoTimerPickerMode
QuorlCupertinoTimerPickerBuilder::parseTimerPickerMode(QStringView word)
{
    if (word == u"hm")
        return tk::CupertinoTimerPickerMode::hm;
    if (word == u"ms")
        return tk::CupertinoTimerPickerMode::ms;
    return tk::CupertinoTimerPickerMode::hms;
}

// Follows the date picker's pattern, with the child unused as well. Without an
// "initialTimerDuration" the wheel gets a default-constructed Duration.
tk::ViewPtr QuorlCupertinoTimerPickerBuilder::build(const QuorlParamsRef& params,
                                                    const tk::ViewPtr&) const
{
    const QuorlParams& p = *params;
    std::function<void(Duration)> onChanged = [](Duration) {};
    if (auto callback = p.getCallbackVariable(Value(u"onTimerDurationChanged"_qs))) {
        onChanged = [callback](Duration picked) {
            // The division drops any fraction of a second instead of rounding: 90500000
            // microseconds are reported as 90.
            const std::int64_t seconds = picked.microseconds / 1'000'000;
            quorlCallWithArguments(callback, {{u"duration"_qs, Value(seconds)}});
        };
    }
    return tk::make<tk::CupertinoTimerPicker>({
        .key = p.getWidgetKey(),
        .mode = parseTimerPickerMode(p.getValue<QString>(Value(u"mode"_qs))),
        .initialTimerDuration =
            p.get<Duration>(Value(u"initialTimerDuration"_qs)).value_or(Duration{}),
        .backgroundColor = p.getColor(Value(u"backgroundColor"_qs)),
        .onTimerDurationChanged = std::move(onChanged),
    });
}

QuorlElementBuilderRef makePickerBuilder(const QString& name)
{
    using Make = std::function<QuorlElementBuilderRef()>;
    // The table holds factories rather than builders, so each successful lookup returns a new
    // builder and callers share none. It is filled once, on the first call, and is only read
    // afterwards. A new picker needs an entry here to be found by its name.
    static const QHash<QString, Make> builders = {
        {u"CupertinoDatePicker"_qs,
         [] { return std::make_shared<QuorlCupertinoDatePickerBuilder>(); }},
        {u"CupertinoPicker"_qs, [] { return std::make_shared<QuorlCupertinoPickerBuilder>(); }},
        {u"CupertinoTimerPicker"_qs,
         [] { return std::make_shared<QuorlCupertinoTimerPickerBuilder>(); }},
    };
    const auto found = builders.constFind(name);
    // The end test has to come before the call, since dereferencing the end iterator is invalid;
    // an unknown name therefore gives null without creating anything.
    return found == builders.constEnd() ? nullptr : (*found)();
}

} // namespace quorl
