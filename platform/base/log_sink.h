#pragma once

// Where the libraries below the application's logger send their log lines. They cannot include
// the logger (it lives above them), so the application sets one sink function at start-up that
// passes each line on to its logger; until then, and when reset, lines go to standard error.
//
// The sink is process-wide and may be set and called from any thread; the function set must be
// safe to call from any thread too (it is called on the thread that logs).

#include <QStringView>

namespace quorl {

enum class LogLevel { Debug, Info, Warning, Error };

// Receives one event: the tag names where it comes from ("microtask", "toolkit"), without
// brackets; the message is one line.
using LogSink = void (*)(LogLevel level, QStringView tag, QStringView message);

// Sets the sink; null restores the default (standard error). Returns the sink it replaced.
LogSink setLogSink(LogSink sink);

// Passes one event to the sink.
void logEvent(LogLevel level, QStringView tag, QStringView message);

// The default sink: "[tag] message" and a line break on standard error.
void writeLogEventToStandardError(LogLevel level, QStringView tag, QStringView message);

} // namespace quorl
