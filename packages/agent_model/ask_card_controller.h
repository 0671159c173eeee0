#pragma once

// The one open ask card of a back-end. The back-end owns its message list and this controller;
// the controller appends the card's message to that list and replaces it as the person answers,
// ticks and finally locks it, calling the back-end's change callback after every edit so that
// the list is published again.
//
// The back-ends call, in order: show() when the agent asks; toggleTick() for the options ticked
// on a multi-select step; recordStep() for each answered step; and, when recordStep() answers
// every answer, close() with the answers joined by " · ", sending compose() of the questions
// close() returned to the agent as the person's reply.
//
// Lives as long as its back-end, on the back-end's engine thread.

#include "agent_model/agent_chat_message.h"

#include <functional>
#include <optional>

namespace quorl {

class AskCardController {
public:
    AskCardController(AgentMessageList& messages, std::function<void()> onChange);

    // Opens a card: locks an open one with "—" first, then appends the card's agent message
    // (its text is the question when there is exactly one).
    void show(QString id, std::vector<AskQuestion> questions);
    // Sets the final answer of the first message with `id` ("—" for an empty answer).
    void lock(const QString& id, const QString& answer);
    // Closes the open card, locking it with `answer`; its questions, or nothing when no card was
    // open.
    std::optional<std::vector<AskQuestion>> close(const QString& answer);
    // Records the answer of the current step; every answer once the card is complete.
    std::optional<QStringList> recordStep(int step, const QString& answer);
    // Ticks or unticks an option of the current step.
    void toggleTick(int step, const QString& option);

    bool hasOpenCard() const { return m_open.has_value(); }

    // The person's reply: "Ответ на «question»: answer" per question, "—" for a missing answer,
    // one line each.
    [[nodiscard]] static QString compose(const std::vector<AskQuestion>& questions,
                                         const QStringList& answers);

private:
    struct OpenCard {
        QString id;
        std::vector<AskQuestion> questions;
    };

    std::optional<std::size_t> indexOf(const QString& id) const;
    // The open card's message when `step` is its current step.
    std::optional<std::size_t> currentStepMessage(int step) const;
    void replace(std::size_t index, AgentChatMessage message);

    AgentMessageList& m_messages;
    std::function<void()> m_onChange;
    std::optional<OpenCard> m_open;
};

} // namespace quorl
