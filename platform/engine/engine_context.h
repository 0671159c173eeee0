#pragma once

// The state of one engine: what would be statics in a single-engine program (function tables,
// hooks, limits, counters, per-engine singletons), plus the engine's clock and microtask queue.
//
// Every engine (an editor window, the headless owner engine, a guest) runs on its own thread and
// owns one EngineContext, created and destroyed on that thread. Code reaches it through
// EngineContext::current(), a thread-local pointer set by EngineContext::Scope, so two engines
// never share state and tests can run several engines in one process, one after another or side
// by side on different threads.
//
// Per-engine state lives in slots: slot<T>() creates a T on first use and keeps it until the
// engine ends. Slots are destroyed in the reverse order of their creation, before the microtask
// queue and the clock: a slot that used another while being created (so was created after it)
// is destroyed before it, as with function-local statics.
//
// Each engine has a process-unique id (never 0, never reused) and a mailbox through which other
// threads post calls to it; the mailbox closes first when the engine ends, so later calls drop.

#include <QString>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class QObject;

namespace quorl {

class Clock;
class EngineMailbox;
class MicrotaskQueue;

// Identifies an engine within the process; 0 means "no engine" (the platform thread).
using EngineId = std::uint64_t;

class EngineContext {
public:
    struct Options {
        // The engine's clock; the system clock when not given. Tests pass a FakeClock.
        std::shared_ptr<Clock> clock;
        // A name for log lines, for example "window 1" or "owner".
        QString name;
    };

    EngineContext();
    explicit EngineContext(Options options);
    // With a mailbox made before the engine by whoever starts its thread (bound to this thread)
    // and, when not 0, an id reserved for it with reserveId().
    EngineContext(Options options, std::shared_ptr<EngineMailbox> mailbox, EngineId id = 0);

    // A fresh engine id, for starters that must name an engine before it exists.
    [[nodiscard]] static EngineId reserveId();
    ~EngineContext();
    EngineContext(const EngineContext&) = delete;
    EngineContext& operator=(const EngineContext&) = delete;

    // The engine of the calling thread, or null outside any engine.
    static EngineContext* current();
    // The engine of the calling thread; aborts when there is none (a programming error).
    static EngineContext& require();

    Clock& clock() const { return *m_clock; }
    const std::shared_ptr<Clock>& sharedClock() const { return m_clock; }
    MicrotaskQueue& microtasks() const { return *m_microtasks; }
    const QString& name() const { return m_name; }
    EngineId id() const { return m_id; }
    const std::shared_ptr<EngineMailbox>& mailbox() const { return m_mailbox; }

    // The engine's instance of T, default-constructed on first use.
    template <class T> T& slot()
    {
        if (void* existing = findSlot(slotKey<T>()))
            return *static_cast<T*>(existing);
        auto holder = std::make_unique<TypedSlot<T>>();
        T& value = holder->value;
        addSlot(slotKey<T>(), &value, std::move(holder));
        return value;
    }

    // The engine's instance of T, or null when it was never created.
    template <class T> T* findSlot() { return static_cast<T*>(findSlot(slotKey<T>())); }

    // Makes an engine current on this thread for the scope's lifetime; restores the previous one.
    class Scope {
    public:
        explicit Scope(EngineContext& engine);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        EngineContext* m_previous;
    };

private:
    struct SlotHolder {
        virtual ~SlotHolder() = default;
        const void* key = nullptr;
    };
    template <class T> struct TypedSlot final : SlotHolder {
        T value{};
    };
    template <class T> static const void* slotKey()
    {
        static const char key = 0;
        return &key;
    }

    void* findSlot(const void* key);
    void addSlot(const void* key, void* value, std::unique_ptr<SlotHolder> holder);

    QString m_name;
    EngineId m_id;
    std::shared_ptr<Clock> m_clock;
    std::shared_ptr<EngineMailbox> m_mailbox;
    std::unique_ptr<QObject> m_dispatcher;
    std::unique_ptr<MicrotaskQueue> m_microtasks;
    std::unordered_map<const void*, void*> m_slotValues;
    std::vector<std::unique_ptr<SlotHolder>> m_slotsInOrder;
};

} // namespace quorl
