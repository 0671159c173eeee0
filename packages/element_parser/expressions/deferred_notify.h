#pragma once

// QuorlDeferredNotify batches change notifications of reactive variables. While a batch is open,
// a variable whose value changes is collected instead of notifying its listeners; the code that
// closes the outermost batch notifies the collected variables. Batches nest by a counter.
//
// Per engine: the counter and the pending set live in the calling thread's EngineContext, and a
// batch is opened and closed on that engine's thread.

#include <cstdint>
#include <memory>
#include <vector>

namespace quorl {

class QuorlNotifiable;

class QuorlDeferredNotify {
public:
    using Variables = std::vector<std::shared_ptr<QuorlNotifiable>>;

    // Opens a batch (the outermost one creates the pending set).
    static void begin();
    // Collects a changed variable while a pending set exists (once, in first-change order).
    // Returns whether it was collected; when not, the caller notifies at once.
    static bool add(const std::shared_ptr<QuorlNotifiable>& variable);
    // Whether changes are being collected now.
    static bool isBatching();
    // Closes a batch. The outermost close (also an unmatched one) hands back the collected
    // variables in first-change order and drops the set; inner closes hand back nothing.
    [[nodiscard]] static Variables end();
    // The nesting counter (negative after unmatched ends).
    static std::int64_t depth();

    // Opens a batch for its lifetime, and on every exit path closes it and notifies what was
    // collected when it was the outermost.
    class Batch {
    public:
        Batch();
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
    };
};

} // namespace quorl
