#pragma once

// HomeGeneration: what the home screen asks of the agent: start a conversation from a prompt,
// resume an earlier one, remove one. The agent bridge implements it; until then the editor uses
// ScratchHomeGeneration.
//
// ScratchHomeGeneration records each prompt as a new session of the home session store (with its
// scratch folder) and opens the home conversation on it; no agent runs. Resuming a session with a
// project opens that project; removing deletes the session and its folder.
//
// Engine thread only; the store, the conversation and the callbacks are borrowed and outlive it.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quorl {

class HomeConversationController;
class HomeSessionStore;

class HomeGeneration {
public:
    virtual ~HomeGeneration() = default;
    // The new home session's id, or none when the launch was refused.
    [[nodiscard]] virtual std::optional<QString> startHomeGeneration(const QString& prompt) = 0;
    // None for an unknown session and for one with a project (the project opens); else the
    // session's title, else its first prompt.
    [[nodiscard]] virtual std::optional<QString> resumeHomeSession(const QString& id) = 0;
    virtual void removeHomeSession(const QString& id) = 0;
};

class ScratchHomeGeneration final : public HomeGeneration {
public:
    struct Options {
        HomeSessionStore* sessions = nullptr;
        HomeConversationController* conversation = nullptr;
        // Opens a session's project folder.
        std::function<void(const QString& path)> openProject{};
        QString backendId = QStringLiteral("claude");
    };
    explicit ScratchHomeGeneration(Options options)
        : m_options(std::move(options))
    {}

    std::optional<QString> startHomeGeneration(const QString& prompt) override;
    std::optional<QString> resumeHomeSession(const QString& id) override;
    void removeHomeSession(const QString& id) override;

    // Every prompt started, in order.
    [[nodiscard]] const QStringList& prompts() const { return m_prompts; }

private:
    Options m_options;
    QStringList m_prompts;
};

} // namespace quorl
