#include "shell/http_byte_budget.h"

#include "engine/engine_context.h"
#include "engine/microtask_queue.h"

#include <algorithm>

namespace quorl {

struct HttpByteBudget::Share::State {
    qint64 maxBytes = 0;
    qint64 held = 0;
    // The shares under way, oldest first.
    std::list<Share*> shares;

    bool isOldest(const Share* share) const { return !shares.empty() && shares.front() == share; }

    // Wakes every waiting share; each tries again and waits again when there is still no room.
    void wakeWaiting()
    {
        // An engine that is ending runs no exchange any more.
        if (!EngineContext::current())
            return;
        for (Share* share : shares) {
            if (!share->m_waiting)
                continue;
            share->m_waiting = false;
            // Not from inside the exchange that gave the bytes back; nothing once the waiting
            // share is gone.
            scheduleMicrotask([weak = std::weak_ptr<State>(shared()), share] {
                const std::shared_ptr<State> state = weak.lock();
                if (!state || std::find(state->shares.begin(), state->shares.end(), share) ==
                                  state->shares.end())
                    return;
                if (share->m_onRoom)
                    share->m_onRoom();
            });
        }
    }

    std::shared_ptr<State> shared() const { return self.lock(); }
    std::weak_ptr<State> self;
};

HttpByteBudget::HttpByteBudget(qint64 maxBytes)
    : m_state(std::make_shared<Share::State>())
{
    m_state->maxBytes = std::max<qint64>(0, maxBytes);
    m_state->self = m_state;
}

std::unique_ptr<HttpByteBudget::Share> HttpByteBudget::open()
{
    std::unique_ptr<Share> share(new Share(m_state));
    m_state->shares.push_back(share.get());
    return share;
}

qint64 HttpByteBudget::maxBytes() const
{
    return m_state->maxBytes;
}

qint64 HttpByteBudget::heldBytes() const
{
    return m_state->held;
}

HttpByteBudget::Share::~Share()
{
    m_state->held -= m_held;
    const bool wasOldest = m_state->isOldest(this);
    m_state->shares.remove(this);
    // Room came free, or another share became the oldest, which never waits.
    if (m_held > 0 || wasOldest)
        m_state->wakeWaiting();
}

bool HttpByteBudget::Share::take(qint64 bytes)
{
    if (!m_state->isOldest(this) && m_state->held + bytes > m_state->maxBytes) {
        m_waiting = true;
        return false;
    }
    force(bytes);
    return true;
}

void HttpByteBudget::Share::force(qint64 bytes)
{
    m_held += bytes;
    m_state->held += bytes;
}

void HttpByteBudget::Share::giveBack(qint64 bytes)
{
    bytes = std::clamp<qint64>(bytes, 0, m_held);
    m_held -= bytes;
    m_state->held -= bytes;
    if (bytes > 0)
        m_state->wakeWaiting();
}

void HttpByteBudget::Share::startOver()
{
    giveBack(m_held);
    const bool wasOldest = m_state->isOldest(this);
    m_state->shares.remove(this);
    m_state->shares.push_back(this);
    if (wasOldest)
        m_state->wakeWaiting();
}

} // namespace quorl
