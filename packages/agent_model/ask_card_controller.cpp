/*
 * Keeps an ask card's state in two places: the open card's id and questions here, and the recorded
 * answers and ticks in its message in the shared list. Edits find the message by id, build a
 * changed copy and store a new list through the held reference, then run the change callback. The
 * number of recorded answers is the current step, so calls for another step do nothing.
 */
#include "agent_model/ask_card_controller.h"

namespace quorl {

namespace {

const QString kNoAnswer = QStringLiteral("—");

} // namespace

AskCardController::AskCardController(AgentMessageList& messages, std::function<void()> onChange)
    : m_messages(messages)
    , m_onChange(std::move(onChange))
{}

void AskCardController::show(QString id, std::vector<AskQuestion> questions)
{
    // With a card already open, the callback runs twice: once for locking the old card and once
    // for adding the new one.
    if (m_open)
        lock(m_open->id, kNoAnswer);
    AgentChatMessage message(id, AgentMessageRole::agent,
                             questions.size() == 1 ? questions.front().question : QString());
    message.clarificationQuestions = questions;
    // Set before the message is added, so the callback already sees the new card as open. The
    // message has its own copy of the questions by now, which makes the move possible.
    m_open = OpenCard{std::move(id), std::move(questions)};
    m_messages = m_messages.pushBack(std::move(message));
    if (m_onChange)
        m_onChange();
}

void AskCardController::lock(const QString& id, const QString& answer)
{
    const std::optional<std::size_t> index = indexOf(id);
    if (!index)
        return;
    replace(*index, m_messages[*index].copyWith(
                        {.clarificationAnswer = answer.isEmpty() ? kNoAnswer : answer}));
}

std::optional<std::vector<AskQuestion>> AskCardController::close(const QString& answer)
{
    if (!m_open)
        return std::nullopt;
    // The card is moved out and m_open cleared before locking, so the callback run by lock() sees
    // no open card, and the id passed to it stays valid.
    OpenCard card = std::move(*m_open);
    m_open.reset();
    lock(card.id, answer);
    return std::move(card.questions);
}

std::optional<QStringList> AskCardController::recordStep(int step, const QString& answer)
{
    const std::optional<std::size_t> index = currentStepMessage(step);
    if (!index)
        return std::nullopt;
    QStringList answers = m_messages[*index].clarificationAnswers.value_or(QStringList());
    answers.push_back(answer);
    // Clearing the ticks together with adding the answer lets the next step start with none.
    replace(*index, m_messages[*index].copyWith(
                        {.clarificationAnswers = answers, .clarificationTicks = QStringList()}));
    // With two questions, step 0 leaves one answer and returns nothing, and step 1 returns both.
    // The callback has run by now and may have closed the card, so m_open is tested again. The
    // card stays open until close().
    if (m_open && std::size_t(answers.size()) >= m_open->questions.size())
        return answers;
    return std::nullopt;
}

void AskCardController::toggleTick(int step, const QString& option)
{
    const std::optional<std::size_t> index = currentStepMessage(step);
    if (!index)
        return;
    // Ticks keep the order in which they were made: ticking A, then B, then A again leaves just B.
    QStringList ticks = m_messages[*index].clarificationTicks.value_or(QStringList());
    const qsizetype at = ticks.indexOf(option);
    if (at >= 0)
        ticks.removeAt(at);
    else
        ticks.push_back(option);
    replace(*index, m_messages[*index].copyWith({.clarificationTicks = ticks}));
}

QString AskCardController::compose(const std::vector<AskQuestion>& questions,
                                   const QStringList& answers)
{
    QStringList lines;
    for (std::size_t i = 0; i < questions.size(); ++i) {
        // Goes by the questions: missing answers become the dash, and surplus answers are ignored.
        const QString& answer = i < std::size_t(answers.size()) ? answers[qsizetype(i)] : kNoAnswer;
        lines.push_back(u"Ответ на «" + questions[i].question + u"»: " + answer);
    }
    return lines.join(u'\n');
}

std::optional<std::size_t> AskCardController::indexOf(const QString& id) const
{
    for (std::size_t i = 0; i < m_messages.size(); ++i) {
        if (m_messages[i].id == id)
            return i;
    }
    return std::nullopt;
}

std::optional<std::size_t> AskCardController::currentStepMessage(int step) const
{
    if (!m_open)
        return std::nullopt;
    const std::optional<std::size_t> index = indexOf(m_open->id);
    if (!index)
        return std::nullopt;
    const auto& answers = m_messages[*index].clarificationAnswers;
    const int recorded = answers ? int(answers->size()) : 0;
    // Steps count from 0. With one answer recorded, step 1 is accepted, while a repeated step 0 or
    // an early step 2 gives nothing.
    return step == recorded ? index : std::nullopt;
}

void AskCardController::replace(std::size_t index, AgentChatMessage message)
{
    m_messages = m_messages.set(index, std::move(message));
    if (m_onChange)
        m_onChange();
}

} // namespace quorl
