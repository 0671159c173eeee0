#pragma once

// The date functions of expressions. Dates travel as integers, milliseconds since the Unix epoch
// (or ISO-8601 text); every calendar question is answered in the local time zone.

#include <chrono>

namespace quorl {

// Registers the twelve date functions in their documented order.
void registerDateFunctions();

// The current date-time as now() and today() read it: the system clock.
[[nodiscard]] std::chrono::system_clock::time_point quorlDateClock();

} // namespace quorl
