#pragma once

// The clock elements, each showing its child unchanged (the empty box when there is none):
//
//   TimeData   publishes the local date and time ("hour", "minute", "second", "weekday" 1 for
//              Monday to 7, "day", "month", "year", and "timestamp" in milliseconds since the
//              epoch) when made and then every "tick" (60 s by default), from the moment it was
//              made, not aligned to the clock
//   Ticker     once its "notifier" changes, calls "onTick" every "duration" (1 s by default)
//              while the callback returns exactly true; a change restarts the period
//
// A period under 16 ms (zero and negatives included) runs every 16 ms, so markup cannot spin the
// engine's loop; it is reported as a coerced parameter. Time comes from the engine's clock.
// Engine thread only.

#include "render/builder_kinds.h"

#include "base/value.h"

#include <QDateTime>
#include <QString>

#include <utility>
#include <vector>

namespace quorl {

class QuorlTimeDataBuilder final : public QuorlWidgetBuilder, public QuorlNonVisualMixin {
public:
    tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override;
};

class QuorlTickerBuilder final : public QuorlWidgetBuilder {
public:
    tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override;
};

// The shortest period a clock element runs at.
inline constexpr Duration kQuorlShortestTick = Duration::fromMilliseconds(16);

// The eight values TimeData publishes for one reading of the clock, by output name, in
// publication order; all but "timestamp" in the time zone of `local`.
[[nodiscard]] std::vector<std::pair<QString, Value>> quorlTimeValues(const QDateTime& local);

// The clock builder of the element name, or null when the name is neither.
[[nodiscard]] QuorlElementBuilderRef makeClockBuilder(const QString& name);

} // namespace quorl
