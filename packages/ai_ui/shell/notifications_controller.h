#pragma once

// NotificationsController: the in-app notifications of one window, newest first. A post
// replaces an earlier notification with the same id; records are replaced, never changed in
// place. Nothing is stored: a window starts with none.
//
// One per editor window (the editor plug-in makes it); engine thread only. Notifies its
// listeners synchronously on every change, and only then.

#include "async/notifier.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <vector>

namespace quorl {

struct AppNotification {
    QString id;
    QString title;
    QString body;
    QDateTime time;
    // A shell action run when the person opens it; may be empty.
    QString action;
    bool read = false;

    // The same notification, read.
    [[nodiscard]] AppNotification copyWith() const;
    friend bool operator==(const AppNotification&, const AppNotification&) = default;
};

class NotificationsController final : public ChangeNotifier {
public:
    // The clock defaults to the local time of now.
    explicit NotificationsController(std::function<QDateTime()> now = {});

    void post(const QString& action, const QString& body, const QString& id, const QString& title);
    [[nodiscard]] std::vector<AppNotification> items() const { return m_items; }
    [[nodiscard]] int unread() const;
    // The notification with the id, or null.
    [[nodiscard]] const AppNotification* find(const QString& id) const;
    void markRead(const QString& id);
    void markAllRead();

private:
    std::function<QDateTime()> m_now;
    std::vector<AppNotification> m_items;
};

} // namespace quorl
