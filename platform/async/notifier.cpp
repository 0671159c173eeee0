/*
 * Listeners live in shared entries whose active flag outlasts removal from the list, so a
 * cancellation also counts for a notification already under way.
 */
#include "async/notifier.h"

#include <algorithm>

namespace quorl {

ChangeNotifier::~ChangeNotifier()
{
    // A snapshot still being walked shares these entries, so a listener that destroys the notifier
    // silences those after it.
    for (auto& entry : m_listeners->entries)
        entry->active = false;
}

Subscription ChangeNotifier::addListener(std::function<void()> listener)
{
    auto entry = std::make_shared<Entry>();
    entry->fn = std::move(listener);
    m_listeners->entries.push_back(entry);
    // Weak, because a Subscription may outlive the notifier; cancelling then only clears the flag.
    std::weak_ptr<Listeners> weak = m_listeners;
    return Subscription([weak, entry] {
        entry->active = false;
        if (auto listeners = weak.lock()) {
            auto& v = listeners->entries;
            v.erase(std::remove(v.begin(), v.end(), entry), v.end());
        }
    });
}

void ChangeNotifier::notifyListeners()
{
    // A copy, so that listeners may add or cancel registrations while we walk it.
    const auto snapshot = m_listeners->entries;
    for (const auto& entry : snapshot) {
        if (entry->active)
            entry->fn();
    }
}

bool ChangeNotifier::hasListeners() const
{
    return !m_listeners->entries.empty();
}

} // namespace quorl
