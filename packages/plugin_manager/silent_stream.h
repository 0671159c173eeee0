#pragma once

// A broadcast stream that never delivers anything: what a back-end without such a stream offers.
// Any number of listeners may subscribe; listening costs an entry in a list and nothing more.

#include "async/stream.h"

namespace quorl {

template <class T> [[nodiscard]] Stream<T> silentStream()
{
    // One per thread and type: a controller belongs to one engine thread, and this one never
    // adds an event or closes, so it never touches the engine.
    thread_local StreamController<T> controller;
    return controller.stream();
}

} // namespace quorl
