#include "engine/engine_context.h"

#include "base/checks.h"
#include "engine/clock.h"
#include "engine/engine_mailbox.h"
#include "engine/microtask_queue.h"
#include "engine/system_clock.h"

#include <QObject>

#include <atomic>

namespace quorl {

namespace {
thread_local EngineContext* t_current = nullptr;
std::atomic<EngineId> s_lastEngineId{0};
} // namespace

EngineContext::EngineContext()
    : EngineContext(Options{})
{}

EngineContext::EngineContext(Options options)
    : EngineContext(std::move(options), nullptr)
{}

EngineContext::EngineContext(Options options, std::shared_ptr<EngineMailbox> mailbox, EngineId id)
    : m_name(std::move(options.name))
    , m_id(id != 0 ? id : reserveId())
    , m_clock(options.clock ? std::move(options.clock) : std::make_shared<SystemClock>())
    , m_mailbox(mailbox ? std::move(mailbox) : EngineMailbox::create())
    , m_dispatcher(std::make_unique<QObject>())
    , m_microtasks(std::make_unique<MicrotaskQueue>(m_dispatcher.get()))
{
    m_mailbox->setEngine(this);
}

EngineContext::~EngineContext()
{
    // Nothing reaches the engine from other threads any more; then slots go, newest first, with
    // this engine current (they may still schedule or cancel work); then pending microtasks are
    // dropped.
    m_mailbox->close();
    Scope teardown(*this);
    while (!m_slotsInOrder.empty()) {
        std::unique_ptr<SlotHolder> last = std::move(m_slotsInOrder.back());
        m_slotsInOrder.pop_back();
        // Forget the slot before its destructor runs, so that nothing reaches a half-destroyed
        // object through slot<T>() meanwhile.
        m_slotValues.erase(last->key);
        last.reset();
    }
    m_microtasks->discardAll();
}

EngineId EngineContext::reserveId()
{
    return ++s_lastEngineId;
}

EngineContext* EngineContext::current()
{
    return t_current;
}

EngineContext& EngineContext::require()
{
    HARD_CHECK(t_current, u"No engine is current on this thread: create an EngineContext and an "
                          u"EngineContext::Scope");
    return *t_current;
}

void* EngineContext::findSlot(const void* key)
{
    auto it = m_slotValues.find(key);
    return it == m_slotValues.end() ? nullptr : it->second;
}

void EngineContext::addSlot(const void* key, void* value, std::unique_ptr<SlotHolder> holder)
{
    holder->key = key;
    m_slotValues[key] = value;
    m_slotsInOrder.push_back(std::move(holder));
}

EngineContext::Scope::Scope(EngineContext& engine)
    : m_previous(t_current)
{
    t_current = &engine;
}

EngineContext::Scope::~Scope()
{
    t_current = m_previous;
}

} // namespace quorl
