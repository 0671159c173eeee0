#pragma once

// A thread-safe way into a thread's event loop: post() queues a call that runs later on the
// mailbox's thread, in the order posted, with the mailbox's engine current and its microtasks
// drained after each call. Once the mailbox is closed (its engine ended) posting fails and calls
// still queued are dropped without running; their captured state is destroyed on the closing
// thread.
//
// Every engine has one (EngineContext::mailbox()); the platform thread has one of its own. Method
// channels, message ports and the engine host reach other threads only through mailboxes, so a
// message for an engine that has ended is dropped instead of touching freed state.
//
// Created on any thread; bound to a thread before calls are posted (create() binds it to the
// calling thread, bindToThread() moves it to a thread that has not started yet). post() may be
// called from any thread; close() only on the mailbox's thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class QObject;
class QThread;

namespace quorl {

class EngineContext;

class EngineMailbox {
public:
    // A mailbox whose calls run on the calling thread.
    [[nodiscard]] static std::shared_ptr<EngineMailbox> create();
    ~EngineMailbox();
    EngineMailbox(const EngineMailbox&) = delete;
    EngineMailbox& operator=(const EngineMailbox&) = delete;

    // Moves delivery to `thread`, which must not be running its event loop yet.
    void bindToThread(QThread* thread);
    // The engine made current while a call runs; set on the mailbox's thread (EngineContext does).
    void setEngine(EngineContext* engine) { m_engine = engine; }

    // Queues `call`; returns false (and drops it) when the mailbox is closed.
    bool post(std::function<void()> call);
    // Stops delivery for good and drops queued calls. On the mailbox's thread.
    void close();
    bool isClosed() const;

private:
    class Receiver;
    EngineMailbox();
    void deliver(std::function<void()>& call);

    mutable std::mutex m_mutex;
    bool m_closed = false;
    std::unique_ptr<Receiver> m_receiver;
    EngineContext* m_engine = nullptr;
    bool m_delivering = false;
};

} // namespace quorl
