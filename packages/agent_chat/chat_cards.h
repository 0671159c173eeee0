#pragma once

// The cards under an agent message that wait for the person: a question with options or a free
// answer (ClarificationCard), several questions answered together (ClarificationGroup), a plan to
// approve or refine (PlanApprovalCard) and a project to open or create (ProjectConsentCard).
// Cards never talk to an agent: each calls what the message tile hands it, and locks at once on
// its own answer until the message comes back with the agent's record of it. Their texts, and the
// plan's "Tasks" heading, follow the editor's language. Engine thread only.

#include "agent_model/agent_chat_message.h"
#include "toolkit/widgets/component.h"

#include <functional>
#include <optional>

namespace quorl {

class EditorLocalizations;

// The options a card shows: the back-end picker's own entries ("Type something.", "Submit", ...)
// left out.
[[nodiscard]] QStringList filteredClarificationOptions(const QStringList& options);
// For Russian, every Markdown heading whose whole text is "Tasks" (any case) says "Задачи".
[[nodiscard]] QString localizedPlan(const QString& plan, bool russian);

// What the cards of one transcript call; the chat panel binds them to its agent.
struct ChatCardHandlers {
    std::function<void(const QString& option)> pickOption;
    std::function<void(const QString& text)> answerText;
    std::function<void(const QStringList& options)> pickOptions;
    std::function<void(const QStringList& answers)> answerQuestions;
    std::function<void()> approvePlan;
    std::function<void(const QString& feedback)> refinePlan;
    std::function<void(const QString& consentId, bool approved)> decideConsent;
};

class ClarificationCard final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        QString title{};
        QStringList options{};
        std::function<void(const QString&)> onPick{};
        std::function<void(const QString&)> onText{};
        std::function<void(const QStringList&)> onMulti{};
        bool multiSelect = false;
        // A pick or a typed answer locks the card at once.
        bool lockOnPick = true;
        // The answer the agent already holds.
        std::optional<QString> answer{};
    };
    TK_VIEW_CLASS(ClarificationCard)
    TK_VIEW_FACTORY(ClarificationCard)
    explicit ClarificationCard(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

class ClarificationGroup final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        std::vector<AskQuestion> questions{};
        std::function<void(const QStringList&)> onSubmit{};
        std::optional<QString> answer{};
    };
    TK_VIEW_CLASS(ClarificationGroup)
    TK_VIEW_FACTORY(ClarificationGroup)
    explicit ClarificationGroup(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

class PlanApprovalCard final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        QString plan{};
        bool isCreate = false;
        std::function<void()> onApprove{};
        std::function<void(const QString&)> onRefine{};
        // "approved" or "refined" as the agent recorded it.
        std::optional<QString> decision{};
    };
    TK_VIEW_CLASS(PlanApprovalCard)
    TK_VIEW_FACTORY(PlanApprovalCard)
    explicit PlanApprovalCard(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// Titles, buttons and done lines per action, in the catalogue's language.
struct ConsentWording {
    QString title;
    QString button;
    QString done;
};
[[nodiscard]] ConsentWording consentWording(const QString& action,
                                            const EditorLocalizations& texts);

class ProjectConsentCard final : public tk::StatelessView {
public:
    struct Props {
        tk::KeyPtr key{};
        AgentProjectConsent consent{};
        std::function<void(const QString&, bool)> onDecide{};
        std::optional<QString> decision{};
    };
    TK_VIEW_CLASS(ProjectConsentCard)
    TK_VIEW_FACTORY(ProjectConsentCard)
    explicit ProjectConsentCard(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    tk::ViewPtr build(tk::BuildContext& context) const override;

private:
    Props m_props;
};

// The cards of one message, in order: questions, consent, plan; none when it carries none.
[[nodiscard]] std::vector<tk::ViewPtr> messageCards(const AgentChatMessage& message,
                                                    const ChatCardHandlers& handlers);

} // namespace quorl
