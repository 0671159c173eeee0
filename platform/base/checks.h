#pragma once

// The two levels of checking what should always hold.
//
// SOFT_CHECK(condition, message) is for what should not happen but can be survived: when the
// condition is false it logs the message with the failed condition and its place (through the log
// sink, tag "check") and yields false, so the caller takes its way out:
//
//     if (!SOFT_CHECK(row < rows.size(), u"a row past the table"))
//         return {};
//
// It yields true, and costs only the condition, when the condition holds. It checks in every build.
//
// HARD_CHECK(condition, message) is for invariants whose violation would corrupt data or read
// outside memory: when the condition is false it writes the message, the condition and its place
// to standard error and aborts the process, in every build. Expected failures are never checks:
// they are Result values.

#include <QStringView>

namespace quorl::checks {

// Logs a failed soft check; returns false for the macro's result.
bool softCheckFailed(const char* condition, QStringView message, const char* file, int line);

// Reports a failed hard check and aborts.
[[noreturn]] void hardCheckFailed(const char* condition, QStringView message, const char* file,
                                  int line);

} // namespace quorl::checks

#define SOFT_CHECK(condition, message)                                                             \
    (static_cast<bool>(condition) ||                                                               \
     ::quorl::checks::softCheckFailed(#condition, (message), __FILE__, __LINE__))

#define HARD_CHECK(condition, message)                                                             \
    do {                                                                                           \
        if (!static_cast<bool>(condition))                                                         \
            ::quorl::checks::hardCheckFailed(#condition, (message), __FILE__, __LINE__);           \
    } while (false)
