#pragma once

// The two small interfaces through which the markup runtime talks about change notification.
//
// QuorlListenable is everything an element parameter can subscribe to (reactive variables, member
// views, expressions). QuorlNotifiable is a variable whose listeners can be told that it changed;
// the notification batches of QuorlDeferredNotify hold such variables until the outermost batch
// closes. The reactive variables of the expression engine implement both.

#include <functional>
#include <memory>

namespace quorl {

// A listener is a function without arguments. Listeners are compared by identity: adding the
// same handle twice keeps one entry, and removing needs the handle that was added.
using QuorlListener = std::shared_ptr<const std::function<void()>>;

[[nodiscard]] inline QuorlListener makeQuorlListener(std::function<void()> function)
{
    return std::make_shared<const std::function<void()>>(std::move(function));
}

class QuorlListenable {
public:
    virtual ~QuorlListenable() = default;

    virtual void addListener(const QuorlListener& listener) = 0;
    virtual void removeListener(const QuorlListener& listener) = 0;
};

class QuorlNotifiable {
public:
    virtual ~QuorlNotifiable() = default;

    // Calls the variable's listeners, as a change of its value does outside a batch.
    virtual void notifyListeners() = 0;
};

} // namespace quorl
