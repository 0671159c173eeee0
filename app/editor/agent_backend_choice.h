#pragma once

// Which agent back-end the editor starts with: the person's last choice, kept in
// "~/.quorl/agent_backend" (the id alone), and otherwise the agent CLI's back-end when its CLI can
// be found, else the API back-end.

#include "async/task.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorl {

class AgentBackendRouter;
class AgentInterface;

class AgentBackendStore {
public:
    explicit AgentBackendStore(QString path);
    // HOME (else USERPROFILE, else ".") + "/.quorl/agent_backend".
    [[nodiscard]] static QString defaultPath();

    // The saved id, trimmed; none when the file is missing, empty or unreadable.
    [[nodiscard]] std::optional<QString> read() const;
    // Saves the trimmed id; a failure leaves the old choice in place.
    void write(const QString& id) const;

private:
    QString m_path;
};

// Switches the router to the saved back-end when it offers it and it is not already active;
// answers whether it switched.
bool restoreSavedBackend(AgentBackendRouter& router, const AgentBackendStore& store);

// Run once at start-up, before the agent is initialised. `agent` is the first agent plug-in: only
// a router has a choice. A saved choice the router offers wins; otherwise, while "claude" is
// active and "deepseek" is offered, `claudeAvailable` decides whether to fall back to
// "deepseek". Answers whether the active back-end changed.
[[nodiscard]] Task<bool> chooseStartingBackend(std::shared_ptr<AgentInterface> agent,
                                               std::function<Task<bool>()> claudeAvailable,
                                               AgentBackendStore store);

} // namespace quorl
