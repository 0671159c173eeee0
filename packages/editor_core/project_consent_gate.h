#pragma once

// Asks the person before an agent creates, opens or downloads a project, or pushes, pulls or
// clones with git: a consent card in the chat of the first agent names the act and the folder,
// and the act runs only when the person agrees. One question waits at a time.
//
// The agent is answered at once (the card is on screen, or why no card could be shown); the
// person's decision reaches it later as a turn of its own, only when it says something: a
// refusal, or a failure of the act. A successful act speaks for itself.
//
// Owned by the window's editor plug-in; engine thread only.

#include "agent_model/agent_chat_message.h"
#include "async/task.h"
#include "base/result.h"
#include "base/value.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorl {

enum class ConsentAct { create, open, download, push, pull, clone };

// "create", "open", ... as the consent card names the act.
[[nodiscard]] QString consentActName(ConsentAct act);

class ProjectConsentGate {
public:
    using Run = std::function<Task<Result<void>>()>;

    struct Options {
        // Shows the card through the first agent; false when no chat can show it.
        std::function<bool(const AgentProjectConsent& consent)> show{};
        // Records the decision on the card.
        std::function<void(const QString& id, bool approved)> lock{};
        // Tells the agent what became of its request.
        std::function<void(const QString& outcome)> deliver{};
    };
    explicit ProjectConsentGate(Options options);
    ProjectConsentGate(const ProjectConsentGate&) = delete;
    ProjectConsentGate& operator=(const ProjectConsentGate&) = delete;

    // Shows the card for the act on the folder (resolved to an absolute path) and keeps `run`
    // until the person decides. Answers {"asked": true, "consent": "pending", "text"}, or
    // {"error"} when a card is already waiting, no chat can show one, or the path holds a control
    // character. A push or pull names where the work goes as `destination`: the card and the
    // agent's texts then name the folder, " → " and the destination.
    [[nodiscard]] Value ask(ConsentAct act, const QString& path, Run run,
                            std::optional<QString> name = std::nullopt,
                            std::optional<QString> templateName = std::nullopt,
                            std::optional<QString> destination = std::nullopt);
    // The person's answer to the waiting card with that id (any other id, or a second answer,
    // does nothing): the card is locked with it; yes runs the act and tells the agent only of a
    // failure; no tells the agent it was declined.
    [[nodiscard]] Task<> decide(QString id, bool accepted);
    // Drops the waiting question as not allowed, telling the agent nothing.
    void abandon();

    // The id of the waiting card; none when nothing waits.
    [[nodiscard]] std::optional<QString> pendingId() const;

private:
    struct Pending {
        QString id;
        ConsentAct act;
        QString path;
        Run run;
    };

    Options m_options;
    std::optional<Pending> m_pending;
};

// The texts the agent is told.
[[nodiscard]] QString consentPendingText(ConsentAct act, const QString& path);
[[nodiscard]] QString consentFailureText(ConsentAct act, const QString& path, const QString& error);
[[nodiscard]] QString consentDeclinedText(ConsentAct act, const QString& path);

} // namespace quorl
