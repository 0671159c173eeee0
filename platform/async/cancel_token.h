#pragma once

// A one-shot cancellation signal: whoever holds the token may cancel it once; whoever runs the
// work checks isCancelled at its own safe points. Copies share one state, so the token can be
// handed to the work and kept by its starter. Thread-safe.

#include <atomic>
#include <memory>

namespace quorl {

class CancelToken {
public:
    CancelToken()
        : m_cancelled(std::make_shared<std::atomic<bool>>(false))
    {}

    // Cancels the token; later calls do nothing.
    void cancel() { m_cancelled->store(true); }
    [[nodiscard]] bool isCancelled() const { return m_cancelled->load(); }

private:
    std::shared_ptr<std::atomic<bool>> m_cancelled;
};

} // namespace quorl
