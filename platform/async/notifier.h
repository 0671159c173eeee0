#pragma once

// Synchronous change notification, for state that views read directly: a ChangeNotifier calls its
// listeners inside notifyListeners(); a ValueNotifier holds one value and notifies when it changes.
// Listeners may cancel themselves or others, or add new ones, while being notified: a cancelled
// listener is not called, and one added during a notification waits for the next.
//
// Used on one engine's thread only.

#include "async/subscription.h"

#include <functional>
#include <memory>
#include <vector>

namespace quorl {

class ChangeNotifier {
public:
    ChangeNotifier() = default;
    virtual ~ChangeNotifier();
    ChangeNotifier(const ChangeNotifier&) = delete;
    ChangeNotifier& operator=(const ChangeNotifier&) = delete;

    [[nodiscard]] Subscription addListener(std::function<void()> listener);
    void notifyListeners();
    bool hasListeners() const;

private:
    struct Entry {
        std::function<void()> fn;
        bool active = true;
    };
    struct Listeners {
        std::vector<std::shared_ptr<Entry>> entries;
    };
    std::shared_ptr<Listeners> m_listeners = std::make_shared<Listeners>();
};

template <class T> class ValueNotifier : public ChangeNotifier {
public:
    explicit ValueNotifier(T initial = T())
        : m_value(std::move(initial))
    {}

    const T& value() const { return m_value; }
    // Stores the value and notifies, unless it equals the current one.
    void setValue(T value)
    {
        if (value == m_value)
            return;
        m_value = std::move(value);
        notifyListeners();
    }

private:
    T m_value;
};

} // namespace quorl
