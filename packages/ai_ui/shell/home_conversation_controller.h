#pragma once

// HomeConversationController: the agent conversation started from the home screen (its session
// id and first prompt) and whether the home screen is on screen. StorageAccess: whether the
// projects folder can be used.
//
// One of each per editor window (the editor plug-in makes them); engine thread only. Both notify
// their listeners synchronously on every change, and only then.

#include "async/notifier.h"

#include <QString>

#include <optional>

namespace quorl {

class HomeConversationController final : public ChangeNotifier {
public:
    [[nodiscard]] const std::optional<QString>& id() const { return m_id; }
    [[nodiscard]] const QString& prompt() const { return m_prompt; }
    void open(const QString& id, const QString& prompt);
    void close();

    [[nodiscard]] bool homeVisible() const { return m_homeVisible; }
    void setHomeVisible(bool visible);

private:
    std::optional<QString> m_id;
    QString m_prompt;
    bool m_homeVisible = false;
};

class StorageAccess final : public ChangeNotifier {
public:
    [[nodiscard]] bool granted() const { return m_granted; }
    void restored();
    void refused();

private:
    bool m_granted = true;
};

} // namespace quorl
