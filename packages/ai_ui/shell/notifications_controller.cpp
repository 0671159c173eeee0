/*
 * Keeps a window's notifications in a vector with the newest at the front and tells listeners when
 * it changes. Posting puts an unread entry first, and marking swaps an entry for a read copy; the
 * unread count is computed from the entries on demand, so it cannot drift from them.
 */
#include "ai_ui/shell/notifications_controller.h"

#include <algorithm>

namespace quorl {

AppNotification AppNotification::copyWith() const
{
    AppNotification copy = *this;
    copy.read = true;
    return copy;
}

// An empty clock is replaced here, so post can call m_now without a check.
NotificationsController::NotificationsController(std::function<QDateTime()> now)
    : m_now(now ? std::move(now) : [] { return QDateTime::currentDateTime(); })
{}

void NotificationsController::post(const QString& action, const QString& body, const QString& id,
                                   const QString& title)
{
    // Removing the old entry first keeps ids unique, which lets find and markRead stop at the
    // first match. A repeated id comes back unread and at the front.
    std::erase_if(m_items, [&](const AppNotification& n) { return n.id == id; });
    m_items.insert(m_items.begin(), AppNotification{.id = id,
                                                    .title = title,
                                                    .body = body,
                                                    .time = m_now(),
                                                    .action = action,
                                                    .read = false});
    notifyListeners();
}

int NotificationsController::unread() const
{
    return int(std::count_if(m_items.begin(), m_items.end(),
                             [](const AppNotification& n) { return !n.read; }));
}

const AppNotification* NotificationsController::find(const QString& id) const
{
    const auto it = std::find_if(m_items.begin(), m_items.end(),
                                 [&](const AppNotification& n) { return n.id == id; });
    // Points into m_items, so the next post may invalidate it.
    return it != m_items.end() ? &*it : nullptr;
}

void NotificationsController::markRead(const QString& id)
{
    const auto it = std::find_if(m_items.begin(), m_items.end(),
                                 [&](const AppNotification& n) { return n.id == id; });
    if (it == m_items.end() || it->read)
        return;
    *it = it->copyWith();
    notifyListeners();
}

void NotificationsController::markAllRead()
{
    if (unread() == 0)
        return;
    for (AppNotification& notification : m_items)
        notification = notification.copyWith();
    notifyListeners();
}

} // namespace quorl
