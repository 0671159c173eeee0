#pragma once

// Waiting for the calling thread's events without spinning.
//
// QCoreApplication::processEvents(flags, maxtime) returns at once when no event is pending, so a
// loop around it that waits for a child process, a worker or a file keeps a core busy the whole
// time, a core the awaited work then lacks. processEventsOrWait handles the pending events and,
// when there are none, sleeps until one comes (a timer, a socket, a process's output, an event
// posted from another thread) or until `maxMillis` have passed, whichever is first.

namespace quorl {

void processEventsOrWait(int maxMillis);

} // namespace quorl
