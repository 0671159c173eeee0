/*
 * Ties a view's state to the variables its view lists. One shared listener hears them all; the
 * first change queues a microtask and raises a flag that swallows further changes until the
 * microtask runs and hands over to the subclass. The listener moves along when the view's list
 * changes and is taken off on disposal.
 */
#include "render/subscriptions_view.h"

#include "element_parser/expressions/subscribe_variable.h"
#include "engine/microtask_queue.h"

namespace quorl {

namespace {

// The same names with identical variables, in any order.
bool sameSubscriptions(const QuorlSubscriptionsWidget::Subscriptions& a,
                       const QuorlSubscriptionsWidget::Subscriptions& b)
{
    // With equal sizes, an extra name in b cannot slip past the loop, which only walks a.
    if (a.size() != b.size())
        return false;
    for (const auto& [name, variable] : a) {
        const auto match = std::find_if(
            b.begin(), b.end(), [&name = name](const auto& entry) { return entry.first == name; });
        if (match == b.end() || match->second != variable)
            return false;
    }
    return true;
}

} // namespace

void QuorlSubscriptionsWidgetState::initState()
{
    // The listener must exist before subscribing, and the same one is kept for every later
    // removal.
    m_listener = makeQuorlListener([this] { onChangeValue(); });
    subscribe(subscriptionsView().subscriptions());
}

void QuorlSubscriptionsWidgetState::didUpdateView(const tk::View& oldView)
{
    const auto& old = static_cast<const QuorlSubscriptionsWidget&>(oldView).subscriptions();
    const auto& now = subscriptionsView().subscriptions();
    if (sameSubscriptions(old, now))
        return;
    // The state already points at the new view here, so the old variables can be reached only
    // through oldView.
    unsubscribe(old);
    subscribe(now);
}

void QuorlSubscriptionsWidgetState::dispose()
{
    unsubscribe(subscriptionsView().subscriptions());
}

void QuorlSubscriptionsWidgetState::subscribe(
    const QuorlSubscriptionsWidget::Subscriptions& subscriptions)
{
    for (const auto& entry : subscriptions) {
        if (entry.second)
            entry.second->addListener(m_listener);
    }
}

void QuorlSubscriptionsWidgetState::unsubscribe(
    const QuorlSubscriptionsWidget::Subscriptions& subscriptions)
{
    for (const auto& entry : subscriptions) {
        if (entry.second)
            entry.second->removeListener(m_listener);
    }
}

void QuorlSubscriptionsWidgetState::onChangeValue()
{
    if (m_applyPending)
        return;
    m_applyPending = true;
    // The microtask may run after the state is gone, so the anchor is asked before anything is
    // called through this.
    scheduleMicrotask([this, alive = anchor()] {
        if (alive.mounted())
            onChangeSubscriptions();
    });
}

void QuorlSubscriptionsWidgetState::onChangeSubscriptions()
{
    // Lowered before the subclass runs, so that a change it makes itself is not swallowed by
    // onChangeValue().
    m_applyPending = false;
    // A state taken out of the tree in this frame (deactivated, disposed at the frame's end)
    // applies nothing.
    if (!mounted() || !context().mounted())
        return;
    onSubscriptionsChanged();
}

} // namespace quorl
