#pragma once

// The bytes that the answers under way of one HTTP client hold together. Each exchange holds a
// share: before it reads bytes off its reply it takes room for them, and it gives its bytes back
// when it ends (or starts over after a redirect). When the room is not there the exchange waits:
// it leaves the bytes in its reply, whose bounded read buffer then stops the socket, and it is
// woken (from a microtask) once another exchange has given bytes back. The oldest exchange under
// way never waits, so one of them always moves on and the budget is passed by at most what the
// oldest reads on its own.
//
// Used on one engine's thread; shared by the client and its exchanges.

#include <QtGlobal>

#include <functional>
#include <list>
#include <memory>

namespace quorl {

class HttpByteBudget {
public:
    explicit HttpByteBudget(qint64 maxBytes);

    // One exchange's share of the budget; gives its bytes back when destroyed.
    class Share {
    public:
        ~Share();
        Share(const Share&) = delete;
        Share& operator=(const Share&) = delete;

        // Takes room for `bytes`; false (and nothing taken) when the exchange has to wait.
        [[nodiscard]] bool take(qint64 bytes);
        // Takes room for bytes that are in memory already, whatever the budget says.
        void force(qint64 bytes);
        // Gives back `bytes` of what this share holds.
        void giveBack(qint64 bytes);
        // Gives back everything and queues up again as the youngest share: an exchange that
        // starts a new request (a redirect) waits behind the requests already under way, which
        // may hold the connections its new request needs.
        void startOver();
        [[nodiscard]] qint64 held() const { return m_held; }
        // Called (from a microtask) when room may have come free after take() failed.
        void onRoom(std::function<void()> callback) { m_onRoom = std::move(callback); }

    private:
        friend class HttpByteBudget;
        struct State;
        explicit Share(std::shared_ptr<State> state)
            : m_state(std::move(state))
        {}

        std::shared_ptr<State> m_state;
        qint64 m_held = 0;
        bool m_waiting = false;
        std::function<void()> m_onRoom;
    };

    // A share for an exchange that starts now (the youngest under way).
    [[nodiscard]] std::unique_ptr<Share> open();

    [[nodiscard]] qint64 maxBytes() const;
    // What the exchanges under way hold now.
    [[nodiscard]] qint64 heldBytes() const;

private:
    std::shared_ptr<Share::State> m_state;
};

} // namespace quorl
