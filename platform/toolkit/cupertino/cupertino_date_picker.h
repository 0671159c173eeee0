#pragma once

// CupertinoDatePicker: iOS-style wheels for a date, a time, or both, in local time.
//
//   date         month, day and year wheels (day, month, year in Russian), month and day
//                looping; days a month lacks (30 February) show faded, and the day wheel
//                turns back to the month's last day when one is picked
//   time         hour and minute wheels, looping, and an AM/PM wheel unless use24hFormat
//   dateAndTime  one wheel of days ("Wed Dec 18"), then the time wheels
//
// The wheels start at `initialDateTime` (the current time when absent), clamped into the years
// minimumYear to maximumYear (9999 when absent; a maximum below the minimum counts as the
// minimum). Each change of a wheel reports the picked date and time through onDateTimeChanged;
// seconds and milliseconds are kept from the initial value in date mode and cleared otherwise.
//
// Engine thread only.

#include "toolkit/foundation/color.h"
#include "toolkit/widgets/component.h"

#include <QDateTime>

#include <functional>
#include <optional>

namespace tk {

enum class CupertinoDatePickerMode { time, date, dateAndTime };

class CupertinoDatePicker final : public StatefulView {
public:
    struct Props {
        KeyPtr key{};
        CupertinoDatePickerMode mode = CupertinoDatePickerMode::date;
        std::optional<QDateTime> initialDateTime{};
        bool use24hFormat = false;
        int minimumYear = 1;
        std::optional<int> maximumYear{};
        std::optional<Color> backgroundColor{};
        std::function<void(const QDateTime&)> onDateTimeChanged{};
    };
    TK_VIEW_CLASS(CupertinoDatePicker)
    TK_VIEW_FACTORY(CupertinoDatePicker)
    explicit CupertinoDatePicker(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<StateBase> createState() const override;

    // The largest distance from the epoch, either way, a date may have.
    static constexpr std::int64_t kMaxEpochMilliseconds = 8'640'000'000'000'000;
    // A local date and time from milliseconds since the epoch, clamped into the range above.
    [[nodiscard]] static QDateTime fromEpochMilliseconds(std::int64_t milliseconds);
    // The year range a picker shows: the maximum is at least the minimum.
    [[nodiscard]] static std::pair<int, int> yearRange(int minimumYear,
                                                       std::optional<int> maximumYear);
    // `value` clamped into the first moment of the first year and the last minute of the last.
    [[nodiscard]] static QDateTime clampedInto(const QDateTime& value, int minimumYear,
                                               int maximumYear);

private:
    Props m_props;
};

} // namespace tk
