/*
 * Implements the calls into host functions and the one-time settling of pending results. complete
 * and fail both record the outcome and then run settle, which hands this object to the waiters
 * collected by whenSettled.
 */
#include "element_parser/expressions/invocable.h"

namespace quorl {

// ---- QuorlInvocable

Result<Value> QuorlInvocable::invoke(const ValueList& positional, const ValueMap& named) const
{
    // Calling an empty std::function would throw, so an invocable without a function answers a
    // default Value.
    if (!m_function)
        return Value();
    return m_function(positional, named);
}

QString QuorlInvocable::typeName() const
{
    return QStringLiteral("QuorlInvocable");
}

QString QuorlInvocable::toText() const
{
    return QStringLiteral("<function>");
}

// ---- QuorlPendingResult

std::shared_ptr<QuorlPendingResult> QuorlPendingResult::create()
{
    return std::make_shared<QuorlPendingResult>();
}

void QuorlPendingResult::complete(Value value)
{
    if (!isPending())
        return;
    // The state changes before the waiters run, so a waiter that calls whenSettled on this result
    // is answered at once and does not join the list being walked.
    m_state = State::Completed;
    m_value = std::move(value);
    settle();
}

void QuorlPendingResult::fail(Error error)
{
    if (!isPending())
        return;
    m_state = State::Failed;
    m_error = std::move(error);
    settle();
}

void QuorlPendingResult::whenSettled(Waiter waiter)
{
    if (!waiter)
        return;
    if (isPending())
        m_waiters.push_back(std::move(waiter));
    else
        waiter(*this);
}

void QuorlPendingResult::settle()
{
    // A waiter may drop the last reference to this result.
    std::shared_ptr<QuorlPendingResult> keepAlive = weak_from_this().lock();
    // The waiters move to a local list, so the result no longer holds them or what they captured
    // once they have run.
    std::vector<Waiter> waiters = std::move(m_waiters);
    m_waiters.clear();
    for (const Waiter& waiter : waiters)
        waiter(*this);
}

QString QuorlPendingResult::typeName() const
{
    return QStringLiteral("QuorlPendingResult");
}

} // namespace quorl
