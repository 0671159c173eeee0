#pragma once

// Runs asynchronous operations one at a time, in the order they asked:
//
//   SerialTurns::Turn turn = co_await turns.next();   // waits while another holds a turn
//   ...                                               // the turn ends with `turn`
//
// A waiting operation resumes in a microtask after the turn before it ended. Used on one
// engine's event loop; the object must outlive every operation that waits on it (owners keep it
// in state that the operations share).

#include <coroutine>
#include <deque>

namespace quorl {

class SerialTurns {
public:
    class Turn {
    public:
        explicit Turn(SerialTurns* owner)
            : m_owner(owner)
        {}
        Turn(Turn&& other) noexcept
            : m_owner(other.m_owner)
        {
            other.m_owner = nullptr;
        }
        Turn& operator=(Turn&&) = delete;
        Turn(const Turn&) = delete;
        ~Turn()
        {
            if (m_owner)
                m_owner->release();
        }

    private:
        SerialTurns* m_owner;
    };

    class Awaiter {
    public:
        explicit Awaiter(SerialTurns& turns)
            : m_turns(turns)
        {}
        bool await_ready() const noexcept;
        void await_suspend(std::coroutine_handle<> waiting);
        Turn await_resume() noexcept { return Turn(&m_turns); }

    private:
        SerialTurns& m_turns;
    };

    [[nodiscard]] Awaiter next() { return Awaiter(*this); }
    bool busy() const { return m_busy; }

private:
    void release();

    bool m_busy = false;
    std::deque<std::coroutine_handle<>> m_waiting;
};

} // namespace quorl
