#pragma once

// Host functions as expression values. QuorlInvocable wraps a function of the host (a service
// method, a namespace method) that expressions invoke as callee(a, key: b). A host function may
// answer at once or with a QuorlPendingResult that settles later on the same engine loop.
//
// Both are shared by whoever holds them as values and used on their engine's thread only.

#include "base/result.h"
#include "base/value.h"
#include "base/value_map.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace quorl {

class QuorlInvocable : public HostObject {
public:
    // Takes the positional values and the named values (text keys); answers a value (possibly a
    // QuorlPendingResult) or fails.
    using Function =
        std::function<Result<Value>(const ValueList& positional, const ValueMap& named)>;

    explicit QuorlInvocable(Function function)
        : m_function(std::move(function))
    {}

    [[nodiscard]] Result<Value> invoke(const ValueList& positional, const ValueMap& named) const;

    QString typeName() const override;
    // "<function>": a page that prints a function shows that it is one.
    QString toText() const override;

private:
    Function m_function;
};

// The result of an asynchronous host call: pending until it completes with a value or fails, then
// it tells every waiter once, in the order they started waiting. A waiter that starts waiting
// after it settled is told at once.
class QuorlPendingResult : public HostObject,
                           public std::enable_shared_from_this<QuorlPendingResult> {
public:
    using Waiter = std::function<void(const QuorlPendingResult& settled)>;

    [[nodiscard]] static std::shared_ptr<QuorlPendingResult> create();

    bool isPending() const { return m_state == State::Pending; }
    bool hasFailed() const { return m_state == State::Failed; }
    // The value once completed (null before, and after a failure).
    const Value& value() const { return m_value; }
    // The failure once failed.
    const Error& error() const { return m_error; }

    // Settles the result; later calls change nothing.
    void complete(Value value);
    void fail(Error error);
    void whenSettled(Waiter waiter);

    QString typeName() const override;

private:
    enum class State { Pending, Completed, Failed };

    void settle();

    State m_state = State::Pending;
    Value m_value;
    Error m_error;
    std::vector<Waiter> m_waiters;
};

} // namespace quorl
