// The CLI back-end answers the model's questions: the editor's own ask cards go back as the
// person's next prompt; the CLI's question pickers and its plan menu are answered by typing keys
// into the terminal, each answer checked for having landed.

#include "agent_cli/cli_agent_plugin.h"

#include "agent_cli/cli_key_typist.h"
#include "agent_cli/cli_pty_session.h"
#include "agent_cli/tui_menus.h"
#include "agent_cli/tui_reader.h"

#include "agent_cli/cli_key_planners.h"

namespace quorl {

// The controller is created on first use and works on the conversation's own message list. Its
// callback publishes that list again after a change, so a card needs no separate path to the chat.
AskCardController& CliAgentPlugin::askCards()
{
    if (!m_askCards)
        m_askCards = std::make_unique<AskCardController>(
            m_state.messages, [this] { m_messagesStream.add(m_state.messages); });
    return *m_askCards;
}

// The callback looks the process up at each call instead of keeping a pointer, and gives null once
// the back-end is gone. The second argument is the session live right now, the one the keys are
// meant for.
std::unique_ptr<CliKeyTypist> CliAgentPlugin::typistForLiveSession()
{
    const LifetimeWatch alive = m_lifetime.watch();
    return std::make_unique<CliKeyTypist>(CliKeyTypist::forSession(
        [this, alive]() -> CliPtySession* { return alive.alive() ? m_pty.get() : nullptr; },
        m_pty.get()));
}

// ---- Ask cards

bool CliAgentPlugin::showQuestion(std::vector<AskQuestion> questions)
{
    // An empty list opens no card, and the caller learns it from false.
    if (questions.empty())
        return false;
    // Counted before the move below, which leaves the vector without dependable contents for the
    // log line.
    const qsizetype count = qsizetype(questions.size());
    askCards().show(m_conversation.newId(), std::move(questions));
    log(AgentLogLevel::info, QStringLiteral("question"),
        QStringLiteral("quorl_ask_user: %1 question(s)").arg(count));
    return true;
}

// Records one step and sends nothing until the controller hands back the full list of answers.
// With two questions, the first answer normally ends here with success and the second one goes on
// to answerQuestions.
Task<Result<void>> CliAgentPlugin::answerQuestion(int step, QString answer)
{
    const std::optional<QStringList> all = askCards().recordStep(step, answer);
    if (!all)
        co_return Result<void>{};
    auto answering = m_lifetime.guard(answerQuestions(*all));
    std::optional<Result<void>> answered = co_await std::move(answering);
    co_return answered.value_or(Result<void>{});
}

// Closes the card first and takes its questions from it, so the reply can be composed from
// questions and answers together. The card shows the answers joined, such as "Red · Large", or a
// dash when there are none.
Task<Result<void>> CliAgentPlugin::answerQuestions(QStringList answers)
{
    const std::optional<std::vector<AskQuestion>> questions =
        askCards().close(answers.isEmpty() ? QStringLiteral("—") : answers.join(u" · "));
    // No questions back means no card was open to close, so nothing is sent to the model.
    if (!questions)
        co_return Result<void>{};
    QStringList shown;
    for (const QString& answer : answers)
        shown << quotedText(answer);
    log(AgentLogLevel::info, QStringLiteral("question"),
        u"quorl_ask_user answered: " + shown.join(QStringLiteral(", ")));
    auto delivering = m_lifetime.guard(deliverAnswer(AskCardController::compose(*questions, answers)));
    std::optional<Result<void>> delivered = co_await std::move(delivering);
    co_return delivered.value_or(Result<void>{});
}

// Changes the card only. The ticks reach the CLI later, when the answer itself is given.
Task<Result<void>> CliAgentPlugin::toggleQuestionTick(int step, QString option)
{
    askCards().toggleTick(step, option);
    co_return Result<void>{};
}

// A reply that cannot go now waits for the turn's end; a later one replaces it.
Task<Result<void>> CliAgentPlugin::deliverAnswer(QString text)
{
    // A prompt goes out only between turns and to a ready CLI. Otherwise the text takes the single
    // queue slot and the caller gets success, since the answer is kept and not lost.
    if (m_state.turnInProgress || m_status != AgentModelStatus::ready) {
        m_queuedAnswer = text;
        co_return Result<void>{};
    }
    auto sending = m_lifetime.guard(sendMessage(text, std::nullopt));
    std::optional<Result<void>> sent = co_await std::move(sending);
    if (!sent)
        co_return Result<void>{};
    // A refused send puts the text back in the slot for the next flush. The error goes to the log
    // and not to the caller.
    if (!*sent) {
        m_queuedAnswer = text;
        log(AgentLogLevel::warning, QStringLiteral("question"),
            u"Ответ не ушёл, оставлен в очереди: " + sent->error().message);
    }
    co_return Result<void>{};
}

// Retries the kept answer through deliverAnswer, which may queue it once more if the CLI still
// cannot take it.
Task<> CliAgentPlugin::flushQueuedAnswer()
{
    if (!m_queuedAnswer)
        co_return;
    // The slot is emptied before the delivery, not after it: deliverAnswer may store the text
    // again, and clearing afterwards would erase it.
    const QString text = *std::exchange(m_queuedAnswer, std::nullopt);
    auto delivering = m_lifetime.guard(deliverAnswer(text));
    (void)co_await std::move(delivering);
}

// Lets the picker methods serve an ask card as well. An empty result tells them no card was open
// and they should turn to the CLI's menu.
Task<std::optional<Result<void>>> CliAgentPlugin::answerOpenQuestion(QString answer)
{
    // Tests the pointer directly, because askCards() would create a controller just to find that
    // it has no card.
    if (!m_askCards || !m_askCards->hasOpenCard())
        co_return std::nullopt;
    auto answering = m_lifetime.guard(answerQuestion(0, answer));
    std::optional<Result<void>> answered = co_await std::move(answering);
    co_return answered.value_or(Result<void>{});
}

// ---- The CLI's question pickers

void CliAgentPlugin::clearPendingPicker()
{
    // Both records of the question go together, the stored menu and the activity's mark. Callers
    // copy the menu beforehand, as they still need its rows and cursor.
    m_state.pendingPicker.reset();
    m_conversation.activity().clearQuestion();
}

// Called right before the key that answers: the menu's own redraws while the cursor moved to the
// row are not a sign that the answer failed, only what the screen shows after that key is.
void CliAgentPlugin::forgetOwnRedraws()
{
    // Leaves the activity's question mark alone, unlike clearPendingPicker.
    m_state.pendingPicker.reset();
}

// Tells whether an answer has failed to take the menu away. A picker recorded since the last reset
// counts at once; otherwise the screen is read and must show the same question with the same
// options. A menu that differs in either is not the answered one, and without a reader the result
// is false.
bool CliAgentPlugin::menuStillShown(const CliPendingPicker& answered) const
{
    if (m_state.pendingPicker)
        return true;
    const std::optional<TuiPicker> onScreen =
        m_reader ? extractPickerQuestion(m_reader->screenLines()) : std::nullopt;
    return onScreen && onScreen->question == answered.question &&
           onScreen->options == answered.options;
}

// Runs after the final key. The answer enters the conversation only when the menu is seen to be
// gone, so the chat does not show an answer the CLI never took.
Task<> CliAgentPlugin::commitWhenAnswered(QString answer, CliPendingPicker answered)
{
    std::unique_ptr<CliKeyTypist> typist = typistForLiveSession();
    auto landing = m_lifetime.guard(
        typist->answerLanded([this, answered] { return menuStillShown(answered); }));
    std::optional<bool> landed = co_await std::move(landing);
    if (!landed)
        co_return;
    if (*landed) {
        m_conversation.commitPickerAnswer(answer);
        co_return;
    }
    log(AgentLogLevel::warning, QStringLiteral("question"),
        u"Picker answer " + quotedText(answer) + u" did not land — the menu is still on screen");
    // The question is marked as waiting again, undoing what clearPendingPicker did before the keys
    // were typed.
    m_conversation.activity().questionPending();
}

// Tries an open ask card first, then the CLI's menu. For the menu it moves the cursor to the
// option's row, presses Enter and leaves commitWhenAnswered to check the result.
Task<Result<void>> CliAgentPlugin::answerPickerOption(QString option)
{
    auto routing = m_lifetime.guard(answerOpenQuestion(option));
    std::optional<std::optional<Result<void>>> routed = co_await std::move(routing);
    // Two layers are told apart here. An empty outer value means the back-end ended during the
    // wait; a filled inner one means an ask card took the answer. Only an empty inner value goes
    // on to the menu.
    if (!routed || *routed)
        co_return routed ? **routed : Result<void>{};
    if (!m_state.pendingPicker || !m_pty)
        co_return Result<void>{};
    // A copy, because clearPendingPicker resets the stored one while the row, the cursor and the
    // later check still depend on it.
    const CliPendingPicker picker = *m_state.pendingPicker;
    const int row = int(picker.options.indexOf(option));
    // Tested before anything is cleared, so an option that is not on the menu leaves the question
    // pending and can be answered again.
    if (row < 0) {
        log(AgentLogLevel::warning, QStringLiteral("question"),
            u"Picker answer " + quotedText(option.left(200)) + u" is not on the menu (" +
                picker.options.join(QStringLiteral(" | ")) + u") — nothing pressed");
        co_return Result<void>{};
    }
    clearPendingPicker();
    logUiAction(QStringLiteral("ui"), QStringLiteral("Picker answer: %1 (row %2→%3)")
                                          .arg(quotedText(option))
                                          .arg(picker.cursor)
                                          .arg(row));
    std::unique_ptr<CliKeyTypist> typist = typistForLiveSession();
    // Moves relative to the cursor last seen: with the cursor on row 0 and the option on row 2, it
    // goes two rows down.
    auto moving = m_lifetime.guard(typist->navigate(picker.cursor, row));
    if (!co_await std::move(moving))
        co_return Result<void>{};
    forgetOwnRedraws();
    typist->press(cli_keys::enter);
    auto committing = m_lifetime.guard(commitWhenAnswered(option, picker));
    (void)co_await std::move(committing);
    co_return Result<void>{};
}

// Enter ticks a row here instead of answering. With rows A, B, C, Submit and the cursor on 0,
// choosing A and C gives Enter on 0, a move to 2, Enter, a move to 3 and the final Enter.
Task<Result<void>> CliAgentPlugin::answerPickerMultiSelect(QStringList options)
{
    auto routing = m_lifetime.guard(answerOpenQuestion(options.join(QStringLiteral(", "))));
    std::optional<std::optional<Result<void>>> routed = co_await std::move(routing);
    if (!routed || *routed)
        co_return routed ? **routed : Result<void>{};
    // With no menu to type into, the choices go to the model as an ordinary prompt.
    if (!m_state.pendingPicker || !m_pty) {
        auto sending = m_lifetime.guard(sendMessage(options.join(QStringLiteral(", ")), std::nullopt));
        std::optional<Result<void>> sent = co_await std::move(sending);
        co_return sent.value_or(Result<void>{});
    }
    const CliPendingPicker picker = *m_state.pendingPicker;
    clearPendingPicker();
    logUiAction(QStringLiteral("ui"),
                u"Picker multi-select: " + options.join(QStringLiteral(", ")));
    std::unique_ptr<CliKeyTypist> typist = typistForLiveSession();
    int current = picker.cursor;
    for (const QString& option : options) {
        const int row = int(picker.options.indexOf(option));
        // An option the menu does not have is passed over, and the cursor position stays as it
        // was.
        if (row < 0)
            continue;
        auto moving = m_lifetime.guard(typist->navigate(current, row));
        if (!co_await std::move(moving))
            co_return Result<void>{};
        typist->press(cli_keys::enter);
        // Gives the terminal time to take the tick before the next move is typed.
        auto ticking = m_lifetime.guard(typist->pause(CliKeyTypist::kTickPause));
        if (!co_await std::move(ticking))
            co_return Result<void>{};
        // Each move starts from the row just ticked, so losing track here would shift all later
        // ticks.
        current = row;
    }
    const int submit = int(picker.options.indexOf(QStringLiteral("Submit")));
    if (submit >= 0) {
        auto moving = m_lifetime.guard(typist->navigate(current, submit));
        if (!co_await std::move(moving))
            co_return Result<void>{};
    } else {
        // A menu without a Submit row is left with the right arrow, and the Enter below then
        // confirms.
        typist->press(cli_keys::right);
        auto pausing = m_lifetime.guard(typist->pause(CliKeyTypist::kTickPause));
        if (!co_await std::move(pausing))
            co_return Result<void>{};
    }
    forgetOwnRedraws();
    typist->press(cli_keys::enter);
    auto committing = m_lifetime.guard(commitWhenAnswered(
        options.isEmpty() ? QStringLiteral("—") : options.join(QStringLiteral(", ")), picker));
    (void)co_await std::move(committing);
    co_return Result<void>{};
}

// Answers in the person's own words through the menu's free-text row: select the row, wait for the
// field, type the line, press Enter. Without such a row the text is sent as a prompt.
Task<Result<void>> CliAgentPlugin::answerPickerText(QString text)
{
    auto routing = m_lifetime.guard(answerOpenQuestion(text));
    std::optional<std::optional<Result<void>>> routed = co_await std::move(routing);
    if (!routed || *routed)
        co_return routed ? **routed : Result<void>{};
    const QString freeTextRow = QStringLiteral("Type something.");
    if (!m_state.pendingPicker || !m_pty || !m_state.pendingPicker->options.contains(freeTextRow)) {
        auto sending = m_lifetime.guard(sendMessage(text, std::nullopt));
        std::optional<Result<void>> sent = co_await std::move(sending);
        co_return sent.value_or(Result<void>{});
    }
    // One line: a line break would submit half of the answer, a control would type a key.
    const QString line = typedLineText(text);
    const CliPendingPicker picker = *m_state.pendingPicker;
    clearPendingPicker();
    logUiAction(QStringLiteral("ui"), u"Picker free-text: " + quotedText(line));
    std::unique_ptr<CliKeyTypist> typist = typistForLiveSession();
    auto moving =
        m_lifetime.guard(typist->navigate(picker.cursor, int(picker.options.indexOf(freeTextRow))));
    if (!co_await std::move(moving))
        co_return Result<void>{};
    // Needed before the check below as well, since menuStillShown takes any recorded picker as a
    // sign that the field has not opened.
    forgetOwnRedraws();
    typist->press(cli_keys::enter);
    // The field has opened once the menu with its "Type something." row is gone.
    auto opening = m_lifetime.guard(
        typist->fieldOpened([this, picker] { return menuStillShown(picker); }));
    std::optional<bool> opened = co_await std::move(opening);
    if (!opened)
        co_return Result<void>{};
    if (!*opened) {
        log(AgentLogLevel::warning, QStringLiteral("question"),
            u"Free-text field did not open for " + quotedText(line) +
                u" — the menu is still on screen; not typing, so the text cannot land in the "
                u"composer and interrupt the turn");
        m_conversation.activity().questionPending();
        co_return Result<void>{};
    }
    typist->typeText(line);
    // The text is given time to settle in the field before Enter submits it.
    auto pausing = m_lifetime.guard(typist->pause(CliKeyTypist::kMenuPause));
    if (!co_await std::move(pausing))
        co_return Result<void>{};
    typist->press(cli_keys::enter);
    auto committing = m_lifetime.guard(commitWhenAnswered(line, picker));
    (void)co_await std::move(committing);
    co_return Result<void>{};
}

// ---- The plan menu

Task<Result<void>> CliAgentPlugin::approvePlan()
{
    // The label has to match a row of the CLI's plan menu; when none matches, answerPlanMenu
    // presses nothing.
    auto answering = m_lifetime.guard(answerPlanMenu(QStringLiteral("Yes, and use auto mode")));
    (void)co_await std::move(answering);
    co_return Result<void>{};
}

Task<Result<void>> CliAgentPlugin::refinePlan(QString feedback)
{
    auto answering = m_lifetime.guard(answerPlanMenu(QStringLiteral("Tell Claude what to change")));
    if (!co_await std::move(answering))
        co_return Result<void>{};
    // Blank feedback only picks the menu row; there is no text to send after it.
    if (feedback.trimmed().isEmpty())
        co_return Result<void>{};
    auto sending = m_lifetime.guard(sendMessage(feedback.trimmed(), std::nullopt));
    std::optional<Result<void>> sent = co_await std::move(sending);
    co_return sent.value_or(Result<void>{});
}

// Reads the menu from the screen at this moment instead of using the pending picker, so the keys
// are worked out for the cursor and rows now shown.
Task<> CliAgentPlugin::answerPlanMenu(QString label)
{
    const std::optional<TuiPicker> menu =
        m_pty && m_reader ? extractPickerQuestion(m_reader->screenLines()) : std::nullopt;
    if (!menu) {
        log(AgentLogLevel::warning, QStringLiteral("plan"),
            QStringLiteral("Меню выхода из плана не на экране — нажимать нечего"));
        co_return;
    }
    const std::optional<std::vector<QByteArray>> keys = planMenuKeystrokes(*menu, label);
    if (!keys) {
        log(AgentLogLevel::warning, QStringLiteral("plan"),
            QStringLiteral("В меню нет строки %1 (есть: %2)")
                .arg(quotedText(label), menu->options.join(QStringLiteral(" | "))));
        co_return;
    }
    std::unique_ptr<CliKeyTypist> typist = typistForLiveSession();
    // The keys go one at a time with a pause between them, so that the menu can follow each one.
    auto pressing = m_lifetime.guard(typist->pressEach(*keys, CliKeyTypist::kMenuPause));
    (void)co_await std::move(pressing);
}

} // namespace quorl
