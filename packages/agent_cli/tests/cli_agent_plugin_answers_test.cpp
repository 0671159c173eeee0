// The CLI back-end answering what the CLI asks, switching its mode and model and approving tools,
// against the fake CLI on the fake clock: the keys it typed are read back from the CLI's journal.

#include "agent_cli/cli_agent_plugin.h"
#include "agent_cli/cli_key_planners.h"

#include "agent_model/agent_approval_store.h"
#include "cli_plugin_fixture.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace testing_support;

// menu() ends each screen with this line; the opened free-text field further down is drawn without
// it.
const QString menuFooter = QStringLiteral("Enter to select · ↑/↓ to navigate · Esc to cancel\r\n");

// A select question drawn with the pointer on `cursor`.
QString menu(const QString& question, const QStringList& rows, int cursor)
{
    // Clears the screen and homes the cursor first, so each menu replaces the one before it
    // instead of being drawn below it.
    QString screen = QStringLiteral("\x1b[2J\x1b[H") + question + QStringLiteral("\r\n");
    // The drawn numbers start at 1 while cursor counts from 0: cursor 1 puts the pointer on "2.
    // Vue".
    for (int i = 0; i < rows.size(); ++i)
        screen += (i == cursor ? QStringLiteral("❯ ") : QStringLiteral("  ")) +
                  QString::number(i + 1) + QStringLiteral(". ") + rows[i] + QStringLiteral("\r\n");
    return screen + menuFooter;
}

// The last row is the one that opens free text. From row 0 it is two arrows down.
const QStringList frameworks{QStringLiteral("React"), QStringLiteral("Vue"),
                             QStringLiteral("Type something.")};

// One step of the fake CLI's script: the input to match, the screen to draw and, when given, the
// earlier input it has to follow. With `after` the same key can mean different things at different
// points, such as an Enter that opens a field and a later one that submits it.
QJsonObject rule(const QString& match, const QString& screen, const QString& after = QString())
{
    QJsonObject r{{QStringLiteral("match"), match}, {QStringLiteral("screen"), screen}};
    if (!after.isEmpty())
        r.insert(QStringLiteral("after"), after);
    return r;
}

// Brings the back-end to a pending question and remembers how much input the fake CLI had read by
// then, so that a test compares just the keys its own answers typed.
class CliAnswersTest : public CliAgentPluginTest {
protected:
    // A conversation with one answered prompt; then "/status" brings up the screen `question`,
    // followed by `rules`.
    void startWithQuestion(const QString& question, const QJsonArray& rules)
    {
        QJsonArray all{echoPastes(),
                       answerOnEnter(QStringLiteral("hello"),
                                     {assistantLine({textBlock(QStringLiteral("Hi"))},
                                                    QStringLiteral("end_turn"))}),
                       rule(QStringLiteral("/status\r"), question)};
        for (const QJsonValue& r : rules)
            all.append(r);
        start({{QStringLiteral("start"), emptyBox}, {QStringLiteral("rules"), all}});
        backend->setProjectPathForTests(project, SessionRegistry{});
        // A failed ASSERT_ returns from this helper only; the calling test goes on after it.
        ASSERT_TRUE(finish(backend->sendMessage(QStringLiteral("hello"), std::nullopt)));
        // The first turn has to be over before the command is sent. The two messages are the
        // prompt and its reply.
        ASSERT_TRUE(drive([&] { return turnOver() && backend->messages().size() == 2; }))
            << logText().toStdString();
        // Passed without its slash: the script's rule matches "/status\r", so the back-end adds
        // both the slash and the Enter.
        ASSERT_TRUE(finish(backend->sendSlashCommand(QStringLiteral("status"))));
        // The question is read off the screen, which takes time on the fake clock, so it is
        // awaited rather than checked at once.
        ASSERT_TRUE(drive([&] { return backend->state().pendingPicker.has_value(); }))
            << logText().toStdString();
        // Taken last, so that neither the prompt nor "/status" counts as a typed answer.
        typedBefore = inputRead().size();
    }

    // What the fake CLI read since the question came up.
    QByteArray typedSinceQuestion() const { return inputRead().mid(typedBefore); }

    // The newest message that carries options, or null. The pointer goes into the back-end's own
    // state, because the local list ends with the call. The tests call this again after each
    // answer instead of keeping the pointer.
    const AgentChatMessage* questionMessage() const
    {
        const AgentMessageList list = backend->messages();
        // The index is compared before it is lowered, so message 0 is still visited and an empty
        // list never enters the body.
        for (std::size_t i = list.size(); i-- > 0;) {
            if (list[i].clarificationOptions)
                return &backend->state().messages[i];
        }
        return nullptr;
    }

    qsizetype typedBefore = 0;
};

// The pointer starts on "React", so "Vue" is one arrow down. The script moves the pointer when it
// reads that arrow and takes the menu away on an Enter that follows it; only then is the answer
// stored.
TEST_F(CliAnswersTest, AnOptionIsChosenWithOneArrowPerRowAndTheAnswerCommitsWhenTheMenuIsGone)
{
    startWithQuestion(menu(QStringLiteral("Which framework?"), frameworks, 0),
                      {rule(QStringLiteral("\x1b[B"),
                            menu(QStringLiteral("Which framework?"), frameworks, 1),
                            QStringLiteral("/status\r")),
                       rule(QStringLiteral("\r"), QString(working + emptyBox),
                            QStringLiteral("\x1b[B"))});
    ASSERT_TRUE(questionMessage());
    EXPECT_EQ(questionMessage()->text, QStringLiteral("Which framework?"));
    EXPECT_EQ(questionMessage()->clarificationOptions, frameworks);
    EXPECT_TRUE(backend->state().turnInProgress) << "a question opens a turn of its own";

    // Not on the menu: nothing typed, the question stays.
    ASSERT_TRUE(finish(backend->answerPickerOption(QStringLiteral("Angular"))));
    EXPECT_TRUE(backend->state().pendingPicker.has_value());

    // Two answers at once: the first takes the question, the second finds none.
    std::optional<Result<void>> first;
    // Both tasks are started before drive() lets the clock move on, so the second call arrives
    // while the first is still at work. The keepers hold the tasks until both results are in.
    auto firstKeeper = storeInto(backend->answerPickerOption(QStringLiteral("Vue")), &first);
    std::optional<Result<void>> second;
    auto secondKeeper = storeInto(backend->answerPickerOption(QStringLiteral("React")), &second);
    ASSERT_TRUE(drive([&] { return first && second; }));
    // One arrow and one Enter in all: had "React" been taken as well, more keys would follow.
    EXPECT_EQ(typedSinceQuestion(), cli_keys::down + cli_keys::enter);
    ASSERT_TRUE(questionMessage());
    EXPECT_EQ(questionMessage()->clarificationAnswer, QStringLiteral("Vue"));
    // The log counts rows from 0, unlike the numbers drawn in the menu.
    EXPECT_TRUE(logText().contains(QStringLiteral("Picker answer: \"Vue\" (row 0→1)")));
    EXPECT_EQ(backend->messages().back().role, AgentMessageRole::agent)
        << "the reply goes on below the answered question";
    EXPECT_TRUE(backend->messages().back().text.isEmpty());
}

// With no rules of its own the script never redraws the menu. An answer counts only when the menu
// has left the screen, so the key is sent but nothing is recorded.
TEST_F(CliAnswersTest, AnAnswerThatDoesNotLandLeavesTheQuestionPending)
{
    // The Enter changes nothing on screen.
    startWithQuestion(menu(QStringLiteral("Which framework?"), frameworks, 1), {});
    ASSERT_TRUE(finish(backend->answerPickerOption(QStringLiteral("Vue"))));
    EXPECT_EQ(typedSinceQuestion(), cli_keys::enter) << "on the cursor's row: Enter only";
    ASSERT_TRUE(questionMessage());
    EXPECT_FALSE(questionMessage()->clarificationAnswer.has_value());
    EXPECT_TRUE(logText().contains(
        QStringLiteral("Picker answer \"Vue\" did not land — the menu is still on screen")))
        << logText().toStdString();
    EXPECT_TRUE(backend->state().pendingQuestionMessageId.has_value())
        << "the card can be answered again";
}

// The free-text row has to turn into an input field before any text is sent. This script never
// draws one, so "Solid" must be held back: its letters would go to a menu that is still open.
TEST_F(CliAnswersTest, FreeTextIsTypedOnlyAfterTheFieldOpened)
{
    startWithQuestion(menu(QStringLiteral("Which framework?"), frameworks, 0), {});
    // The menu does not open its field: nothing but the way to the row is typed.
    ASSERT_TRUE(finish(backend->answerPickerText(QStringLiteral("Solid"))));
    EXPECT_EQ(typedSinceQuestion(), cli_keys::down + cli_keys::down + cli_keys::enter);
    EXPECT_TRUE(logText().contains(QStringLiteral("Free-text field did not open for \"Solid\"")))
        << logText().toStdString();
    EXPECT_FALSE(questionMessage()->clarificationAnswer.has_value());
}

TEST_F(CliAnswersTest, FreeTextIsOneLineWithoutControls)
{
    // The opened field, as the script draws it: the pointer stays on row 3, but the label "Type
    // something." is gone.
    const QString field = QStringLiteral("\x1b[2J\x1b[HWhich framework?\r\n  1. React\r\n  2. "
                                         "Vue\r\n❯ 3. \r\n");
    // Two rules match Enter, and `after` tells them apart: the first Enter opens the field, the
    // one that follows "Solid" submits it.
    startWithQuestion(menu(QStringLiteral("Which framework?"), frameworks, 2),
                      {rule(QStringLiteral("\r"), field, QStringLiteral("/status\r")),
                       rule(QStringLiteral("\r"), QString(working + emptyBox),
                            QStringLiteral("Solid"))});
    // The ESC is dropped while the printable "[A" after it stays, the CR and LF together become
    // one space, and the emoji passes unchanged. A CR left inside the text would act as Enter and
    // submit the field early.
    ASSERT_TRUE(finish(backend->answerPickerText(QStringLiteral("Solid\x1b[A\r\nand 🎉"))));
    EXPECT_EQ(typedSinceQuestion(),
              cli_keys::enter + QStringLiteral("Solid[A and 🎉").toUtf8() + cli_keys::enter);
    ASSERT_TRUE(questionMessage());
    // The stored answer is the cleaned text that was typed, not the text passed in.
    EXPECT_EQ(questionMessage()->clarificationAnswer, QStringLiteral("Solid[A and 🎉"));
}

// From "Alpha" one arrow leads to "Beta", where Enter ticks the box; one more arrow leads to
// "Submit", where Enter sends the choice. "Gamma" is on no row, so no key is pressed for it, yet
// it stays in the recorded answer.
TEST_F(CliAnswersTest, MultiSelectTicksTheKnownRowsThenSubmits)
{
    const QStringList rows{QStringLiteral("[ ] Alpha"), QStringLiteral("[ ] Beta"),
                           QStringLiteral("Submit")};
    // Both the tick and the submission are an Enter. The menu may go away only on the second, so
    // the rule waits for the tick's Enter and the arrow after it.
    startWithQuestion(menu(QStringLiteral("Which?"), rows, 0),
                      {rule(QStringLiteral("\r"), QString(working + emptyBox),
                            QStringLiteral("\r\x1b[B"))});
    ASSERT_TRUE(backend->state().pendingPicker);
    ASSERT_TRUE(finish(backend->answerPickerMultiSelect(
        {QStringLiteral("Beta"), QStringLiteral("Gamma")})));
    EXPECT_EQ(typedSinceQuestion(),
              cli_keys::down + cli_keys::enter + cli_keys::down + cli_keys::enter);
    EXPECT_EQ(questionMessage()->clarificationAnswer, QStringLiteral("Beta, Gamma"));
}

// Without a "Submit" row the right arrow leads out of the list and Enter confirms. Nothing is
// chosen here, so no row is ticked, and the answer is recorded as a dash instead of an empty text.
TEST_F(CliAnswersTest, AMultiSelectWithoutSubmitRowPressesRightAndEnter)
{
    const QStringList rows{QStringLiteral("[ ] Alpha"), QStringLiteral("[ ] Beta")};
    startWithQuestion(menu(QStringLiteral("Which?"), rows, 0),
                      {rule(QStringLiteral("\r"), QString(working + emptyBox),
                            QStringLiteral("\x1b[C"))});
    ASSERT_TRUE(finish(backend->answerPickerMultiSelect({})));
    EXPECT_EQ(typedSinceQuestion(), cli_keys::right + cli_keys::enter);
    EXPECT_EQ(questionMessage()->clarificationAnswer, QStringLiteral("—"));
}

// approvePlan() looks for its row by the text, not by the position. The first row of this menu
// would grant more than was asked for, so with the wanted row absent no key may be pressed.
TEST_F(CliAnswersTest, ThePlanMenuRowIsPressedOnlyWhenItIsThere)
{
    const QStringList rows{QStringLiteral("Yes, and bypass permissions"),
                           QStringLiteral("No, keep planning")};
    startWithQuestion(menu(QStringLiteral("Would you like to proceed?"), rows, 0), {});
    ASSERT_TRUE(finish(backend->approvePlan()));
    EXPECT_TRUE(typedSinceQuestion().isEmpty());
    // The message says that the menu has no such row and then lists the rows that are there.
    EXPECT_TRUE(logText().contains(
        QStringLiteral("В меню нет строки \"Yes, and use auto mode\" (есть: Yes, and bypass "
                       "permissions | No, keep planning)")))
        << logText().toStdString();
}

// The wanted row is the second of three, so approving takes one arrow and Enter.
TEST_F(CliAnswersTest, ApprovingThePlanPressesItsRow)
{
    const QStringList rows{QStringLiteral("Yes, and bypass permissions"),
                           QStringLiteral("Yes, and use auto mode"),
                           QStringLiteral("Tell Claude what to change")};
    // No rule reacts to the keys, so the menu stays as drawn and one question serves both calls
    // below.
    startWithQuestion(menu(QStringLiteral("Would you like to proceed?"), rows, 0), {});
    ASSERT_TRUE(finish(backend->approvePlan()));
    EXPECT_EQ(typedSinceQuestion(), cli_keys::down + cli_keys::enter);
    // The menu is still drawn with the pointer on the first row: refining goes two rows down,
    // and a blank text sends no prompt.
    ASSERT_TRUE(finish(backend->refinePlan(QStringLiteral("  "))));
    // The input adds up over both calls: the first two keys belong to approvePlan(), the last
    // three to refinePlan().
    EXPECT_EQ(typedSinceQuestion(), cli_keys::down + cli_keys::enter + cli_keys::down +
                                        cli_keys::down + cli_keys::enter);
    EXPECT_EQ(pastes().size(), 1) << "only the first prompt was pasted";
}

// Two questions are open at once: the menu on the CLI's screen and the card made by
// showQuestion(). An answer given through the picker call has to go to the card; "Blue" is not
// even a row of the menu.
TEST_F(CliAnswersTest, AnOpenAskCardTakesThePickerAnswerAndNothingIsTyped)
{
    startWithQuestion(menu(QStringLiteral("Which framework?"), frameworks, 0), {});
    AskQuestion asked;
    asked.question = QStringLiteral("Colour?");
    asked.options = {QStringLiteral("Red"), QStringLiteral("Blue")};
    ASSERT_TRUE(backend->showQuestion({asked}));
    ASSERT_TRUE(finish(backend->answerPickerOption(QStringLiteral("Blue"))));
    EXPECT_TRUE(typedSinceQuestion().isEmpty()) << "the terminal is not touched";
    EXPECT_TRUE(logText().contains(QStringLiteral("quorl_ask_user answered: \"Blue\"")));
    // The card was added last, so its answer is looked for in the last message.
    EXPECT_EQ(backend->state().messages[backend->state().messages.size() - 1].clarificationAnswer,
              QStringLiteral("Blue"));
}

// The prompt's Enter only makes the script show the CLI at work, so the turn stays open until the
// test itself sends \x05. Both replies given in between have to wait, and there is room for one:
// "large" takes the place of "small".
TEST_F(CliAgentPluginTest, AskCardRepliesWaitForTheTurnAndTheLaterReplacesTheEarlier)
{
    start({{QStringLiteral("start"), emptyBox},
           {QStringLiteral("rules"),
            QJsonArray{echoPastes(), rule(QStringLiteral("\r"), working, QStringLiteral("long job")),
                       // The person's key in the terminal lets the turn finish.
                       QJsonObject{{QStringLiteral("match"), QStringLiteral("\x05")},
                                   {QStringLiteral("transcript"),
                                    QJsonArray{assistantLine({textBlock(QStringLiteral("Done"))},
                                                             QStringLiteral("end_turn"))}},
                                   {QStringLiteral("screen"), emptyBox}},
                       answerOnEnter(QStringLiteral("large"), {})}}});
    backend->setProjectPathForTests(project, SessionRegistry{});
    EXPECT_FALSE(backend->showQuestion({})) << "no card without questions";
    ASSERT_TRUE(finish(backend->sendMessage(QStringLiteral("long job"), std::nullopt)));
    ASSERT_TRUE(backend->state().turnInProgress);
    AskQuestion asked;
    asked.question = QStringLiteral("Size?");
    // The card offers no options, so any text can be its answer.
    ASSERT_TRUE(backend->showQuestion({asked}));
    // Two ways to reply are covered: one question by its index here, and a list of answers for the
    // whole card below.
    ASSERT_TRUE(finish(backend->answerQuestion(0, QStringLiteral("small"))));
    ASSERT_TRUE(backend->showQuestion({asked}));
    ASSERT_TRUE(finish(backend->answerQuestions({QStringLiteral("large")})));
    // The single paste is the prompt. Both answer calls have ended by now, yet their text is still
    // held back.
    ASSERT_EQ(pastes().size(), 1) << "nothing sent during the turn";

    // The turn ends, and the newer reply goes out.
    backend->terminalSession()->write(QByteArray("\x05"));
    // ESC[201~ closes a bracketed paste, so a second one means that the whole text of the reply
    // has been read.
    ASSERT_TRUE(drive([&] { return inputRead().count("\x1b[201~") == 2; }))
        << logText().toStdString();
    // pastes() holds one character per byte. Going back through Latin-1 restores the UTF-8 bytes,
    // so the Cyrillic text compares as written.
    EXPECT_EQ(QString::fromUtf8(pastes()[1].toLatin1()), QStringLiteral("Ответ на «Size?»: large"));
    // The reply is submitted with Enter and the CLI takes it; the submission ends at the next look
    // at the screen, so nothing is left half-sent when the test ends.
    EXPECT_TRUE(drive([&] {
        // Only a CR behind the last paste counts, because the Enter of the first prompt is in the
        // same input.
        const QByteArray input = inputRead();
        return input.mid(input.lastIndexOf("\x1b[201~")).contains('\r') &&
               backend->state().turnInProgress;
    })) << logText().toStdString();
    (void)drive([] { return false; }, 2000);
}

// ---- Permission modes, slash commands, approvals

TEST_F(CliAgentPluginTest, PermissionModesArePressedAndTheStoredModeFollowsTheFooter)
{
    // The line under the input box names the mode. The script draws this screen at the third
    // Shift+Tab, so the stored mode can change only after the last press has been answered.
    const QString planFooter = QStringLiteral("\x1b[2J\x1b[H╭────╮\r\n ❯ \r\n╰────╯\r\n  ⏸ plan mode "
                                              "on (shift+tab to cycle)\r\n");
    start({{QStringLiteral("start"), emptyBox},
           {QStringLiteral("rules"),
            QJsonArray{echoPastes(),
                       answerOnEnter(QStringLiteral("hello"), {assistantLine(
                                                                  {textBlock(QStringLiteral("Hi"))},
                                                                  QStringLiteral("end_turn"))}),
                       QJsonObject{{QStringLiteral("match"), QStringLiteral("\x1b[Z")},
                                   {QStringLiteral("nth"), 3},
                                   {QStringLiteral("screen"), planFooter}}}}});
    backend->setProjectPathForTests(project, SessionRegistry{});
    EXPECT_EQ(backend->availablePermissionModes(),
              (QStringList{QStringLiteral("auto"), QStringLiteral("plan")}));
    // Collects each published mode in order, so an unwanted extra one would show in the comparison
    // at the end.
    QStringList published;
    Subscription modes =
        backend->permissionModeStream().listen([&](const QString& m) { published << m; });

    // No CLI yet: the next start's mode, nothing published.
    backend->setPermissionMode(QStringLiteral("acceptEdits"));
    // Refused with a log line of its own, unlike the call before it, which is logged as the
    // starting mode.
    backend->setPermissionMode(QStringLiteral("bypassPermissions"));
    backend->setPermissionMode(QStringLiteral("auto"));
    EXPECT_EQ(backend->permissionMode(), QStringLiteral("auto"));
    EXPECT_TRUE(logText().contains(QStringLiteral("Permission mode (стартовый): acceptEdits")));
    EXPECT_TRUE(logText().contains(QStringLiteral("Permission mode \"bypassPermissions\" is not one")));

    ASSERT_TRUE(finish(backend->sendMessage(QStringLiteral("hello"), std::nullopt)));
    ASSERT_TRUE(drive([&] { return turnOver(); }));
    // Marks the end of the first prompt's input, so that only the mode keys are compared below.
    const qsizetype before = inputRead().size();
    // Choosing the current mode needs zero presses, so this call adds nothing to the input.
    backend->setPermissionMode(QStringLiteral("auto"));
    EXPECT_TRUE(logText().contains(QStringLiteral("Permission mode: auto → auto (0 × shift+tab)")));
    backend->setPermissionMode(QStringLiteral("plan"));
    // Three presses for two offered modes: the key steps through the CLI's whole cycle, including
    // modes that the editor does not list.
    EXPECT_TRUE(logText().contains(QStringLiteral("Permission mode: auto → plan (3 × shift+tab)")));
    // The log line above comes as soon as the mode is asked for, but permissionMode() follows only
    // when the new footer has been read.
    ASSERT_TRUE(drive([&] { return backend->permissionMode() == u"plan"; }))
        << logText().toStdString();
    EXPECT_EQ(inputRead().mid(before), cli_keys::shiftTab + cli_keys::shiftTab + cli_keys::shiftTab);
    // Exactly one entry: neither the choices made before the start nor the repeated "auto" was
    // published.
    EXPECT_TRUE(drive([&] { return published == QStringList{QStringLiteral("plan")}; }));
    EXPECT_TRUE(logText().contains(QStringLiteral("Режим сессии: auto → plan")));
}

// A slash command goes into the live CLI as one typed line, and only when it is on the allowed
// list. A refused one has to leave the terminal untouched.
TEST_F(CliAgentPluginTest, OnlyTheAllowedSlashCommandsAreTypedAsOneLine)
{
    start({{QStringLiteral("start"), emptyBox},
           {QStringLiteral("rules"),
            QJsonArray{echoPastes(),
                       answerOnEnter(QStringLiteral("hello"), {assistantLine(
                                                                  {textBlock(QStringLiteral("Hi"))},
                                                                  QStringLiteral("end_turn"))})}}});
    backend->setProjectPathForTests(project, SessionRegistry{});
    // A new, empty conversation has nothing to run the command in.
    ASSERT_TRUE(finish(backend->sendSlashCommand(QStringLiteral("/help"))));
    EXPECT_TRUE(logText().contains(
        QStringLiteral("sendSlashCommand(\"/help\"): no active session and no sessionId — ignoring.")));

    // Gives the conversation a live session, so from here on a command is judged by its name and
    // no longer ignored for want of a session.
    ASSERT_TRUE(finish(backend->sendMessage(QStringLiteral("hello"), std::nullopt)));
    ASSERT_TRUE(drive([&] { return turnOver(); }));
    const qsizetype before = inputRead().size();
    // The third text carries a second command behind a CR. It is refused as a whole, although
    // "/compact" alone is allowed.
    for (const QString& refused : {QStringLiteral("/clear"), QStringLiteral("/login"),
                                   QStringLiteral("/clear\r/compact")})
        ASSERT_TRUE(finish(backend->sendSlashCommand(refused)));
    EXPECT_TRUE(logText().contains(QStringLiteral("sendSlashCommand: \"/clear\" not whitelisted")));
    EXPECT_TRUE(logText().contains(QStringLiteral("sendSlashCommand: \"/login\" not whitelisted")));
    EXPECT_EQ(inputRead().mid(before), QByteArray()) << "nothing typed for a refused command";

    // Given without the slash, which the back-end puts in front.
    ASSERT_TRUE(finish(backend->sendSlashCommand(QStringLiteral("compact"))));
    // The line feed becomes a space, so the argument cannot break the command into two lines.
    ASSERT_TRUE(finish(backend->sendSlashCommand(QStringLiteral("/model x\ny"))));
    ASSERT_TRUE(drive([&] { return inputRead().mid(before).contains("/model x y\r"); }));
    // Compared as a whole, so the order of the commands and the single CR after each of them count
    // too.
    EXPECT_EQ(inputRead().mid(before), QByteArray("/compact\r/model x y\r"));
    EXPECT_FALSE(backend->state().lastContextKey.has_value())
        << "the next prompt carries the editor context again";
}

// An "always" approval goes into the person's own store under the project's path, so a list that
// comes with the project folder grants nothing. The test approves one tool, ends the back-end, and
// starts a second one to see which tools reach the CLI's command line.
TEST_F(CliAgentPluginTest, AlwaysApprovalsLiveInThePersonsStoreNotInTheProject)
{
    // The project ships its own allowed-tools file: it must gain nothing from it.
    QDir(project).mkpath(QStringLiteral(".quorl"));
    QFile shipped(project + QStringLiteral("/.quorl/trusted_mcp.json"));
    ASSERT_TRUE(shipped.open(QIODevice::WriteOnly));
    shipped.write(R"({"trusted": ["Bash"]})");
    shipped.close();
    // The command line is searched for --allowedTools below, so the CLI has to count as one that
    // knows the flag.
    capabilities.supportsAllowedTools = true;

    start({{QStringLiteral("start"), emptyBox},
           {QStringLiteral("rules"),
            QJsonArray{echoPastes(),
                       answerOnEnter(QStringLiteral("hello"), {assistantLine(
                                                                  {textBlock(QStringLiteral("Hi"))},
                                                                  QStringLiteral("end_turn"))})}}});
    // The project arrives through the stream here, not through setProjectPathForTests(), and its
    // log line tells when the change has been taken in.
    StreamController<std::optional<QString>> paths;
    backend->setProjectPathStream(paths.stream());
    paths.add(project);
    ASSERT_TRUE(drive([&] { return logText().contains(QStringLiteral("Project changed to")); }));

    // Three names that are refused: one with a line feed inside, one of 201 characters and an
    // empty one.
    for (const QString& bad : {QStringLiteral("Bash(rm\n-rf)"), QString(201, u'x'), QString()})
        ASSERT_TRUE(finish(backend->approveToolAlways(bad)));
    EXPECT_EQ(logText().count(QStringLiteral("Not approving")), 3);
    ASSERT_TRUE(finish(backend->approveToolAlways(QStringLiteral("mcp__other__read"))));
    ASSERT_TRUE(finish(backend->approveToolAlways(QStringLiteral("mcp__other__read"))));
    // The second approval of the same tool must not add a second entry.
    EXPECT_EQ(backend->state().trustedTools.count(QStringLiteral("mcp__other__read")), 1);
    qsizetype notes = 0;
    const AgentMessageList messages = backend->messages();
    // A match adds 1 and any other message 0, so notes ends as the number of approval messages.
    for (std::size_t i = 0; i < messages.size(); ++i)
        notes += messages[i].text.startsWith(QStringLiteral("Tool mcp__other__read approved"));
    EXPECT_EQ(notes, 1) << "approving twice tells once";
    // A fresh store object on the same path finds the approval, so it was really written and not
    // just kept in memory.
    EXPECT_EQ(AgentApprovalStore(approvalStore()).alwaysAllowed(project),
              QStringList{QStringLiteral("mcp__other__read")});
    // Neither the group nor others may read the list of approvals.
    EXPECT_EQ(QFileInfo(approvalStore()).permissions() & (QFile::ReadGroup | QFile::ReadOther),
              QFile::Permissions());
    shipped.open(QIODevice::ReadOnly);
    EXPECT_EQ(shipped.readAll(), QByteArray(R"({"trusted": ["Bash"]})")) << "left alone";
    shipped.close();

    // Another window on the same project: the next start allows the person's tool, not "Bash".
    backend->setProjectPathStream(Stream<std::optional<QString>>());
    // The disposal has to end before the object it works on is destroyed in the next line.
    ASSERT_TRUE(finish(backend->dispose()));
    backend.reset();
    // A new back-end on the same store: what it knows of the approval can come only from the file.
    start({{QStringLiteral("start"), emptyBox},
           {QStringLiteral("rules"),
            QJsonArray{echoPastes(),
                       answerOnEnter(QStringLiteral("hello"), {assistantLine(
                                                                  {textBlock(QStringLiteral("Hi"))},
                                                                  QStringLiteral("end_turn"))})}}});
    StreamController<std::optional<QString>> again;
    backend->setProjectPathStream(again.stream());
    again.add(project);
    ASSERT_TRUE(drive([&] { return logText().contains(QStringLiteral("Project changed to")); }));
    // The CLI is started by the first prompt, so its arguments exist only after this call.
    ASSERT_TRUE(finish(backend->sendMessage(QStringLiteral("hello"), std::nullopt)));
    ASSERT_FALSE(startArguments().empty());
    // back() takes the most recent start.
    const QStringList args = startArguments().back();
    const qsizetype at = args.indexOf(QStringLiteral("--allowedTools"));
    ASSERT_GE(at, 0) << args.join(u' ').toStdString();
    // Everything behind the flag is joined, so the check holds whether the tools come as one
    // argument or as several.
    const QString allowed = args.mid(at + 1).join(u' ');
    EXPECT_TRUE(allowed.contains(QStringLiteral("mcp__other__read"))) << allowed.toStdString();
    EXPECT_FALSE(args.contains(QStringLiteral("Bash"))) << args.join(u' ').toStdString();
    EXPECT_TRUE(logText().contains(QStringLiteral("/.quorl/trusted_mcp.json alone")));
}

} // namespace
} // namespace quorl

namespace quorl {
namespace {

using namespace testing_support;

// ---- The model

class CliModelSwitchTest : public CliAgentPluginTest {
protected:
    // The script does not write this file by itself: switchToSonnet() plays that part of the CLI.
    QString settingsPath() const { return config + QStringLiteral("/settings.json"); }

    void writeSettings(const QByteArray& text)
    {
        QFile file(settingsPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        // Readable by the owner only, so that a test can see whether a rewrite keeps these
        // permissions.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    QByteArray readSettings() const
    {
        QFile file(settingsPath());
        // A file that cannot be opened reads as empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A running, idle CLI whose "/model sonnet" asks the switch question with the pointer on the
    // accept row or on "No, go back".
    void startIdle(bool pointerOnYes)
    {
        // The pointer decides which keys accept the switch: on "Yes" Enter is enough, on "No, go
        // back" an arrow up has to come first.
        const QString question =
            QStringLiteral("\x1b[2J\x1b[HSwitch model?\r\n") +
            (pointerOnYes ? QStringLiteral("❯ 1. Yes, switch to Sonnet\r\n  2. No, go back\r\n")
                          : QStringLiteral("  1. Yes, switch to Sonnet\r\n❯ 2. No, go back\r\n")) +
            QStringLiteral("Enter to confirm · Esc to cancel\r\n");
        // The last rule brings back the empty box on an Enter after the command, whichever row the
        // pointer is on. The screen therefore does not prove the right choice; the tests compare
        // the typed keys for that.
        start({{QStringLiteral("start"), emptyBox},
               {QStringLiteral("rules"),
                QJsonArray{echoPastes(),
                           answerOnEnter(QStringLiteral("hello"),
                                         {assistantLine({textBlock(QStringLiteral("Hi"))},
                                                        QStringLiteral("end_turn"))}),
                           rule(QStringLiteral("/model sonnet\r"), question),
                           rule(QStringLiteral("\r"), emptyBox, QStringLiteral("/model sonnet\r"))}}});
        backend->setProjectPathForTests(project, SessionRegistry{});
        ASSERT_TRUE(finish(backend->sendMessage(QStringLiteral("hello"), std::nullopt)));
        ASSERT_TRUE(drive([&] { return turnOver(); }));
        // Read after the first turn, so that only the keys of the switch are compared.
        typedBefore = inputRead().size();
    }

    // Switches to "sonnet" while the CLI, like the real one, writes the model into the settings.
    void switchToSonnet(const std::optional<QByteArray>& writtenByCli)
    {
        backend->setSelectedModel(QStringLiteral("sonnet"));
        ASSERT_TRUE(drive([&] { return inputRead().contains("/model sonnet\r"); }));
        // The time of this write matters: the command has already been read, so the back-end has
        // seen the former settings, and the switch is not over yet, so it still has to put the
        // former model back.
        if (writtenByCli)
            writeSettings(*writtenByCli);
        // Once modelSwitching has fallen, the settings file can be checked.
        ASSERT_TRUE(drive([&] { return !backend->state().modelSwitching; }))
            << logText().toStdString();
    }

    qsizetype typedBefore = 0;
};

// The settings held no model before the switch. Putting the old state back therefore means
// removing the key that the CLI added, not storing some default in it.
TEST_F(CliModelSwitchTest, UpAndEnterWhenThePointerIsElsewhereAndTheMissingKeyIsRemovedAgain)
{
    writeSettings(R"({"theme": "dark"})");
    startIdle(false);
    switchToSonnet(QByteArray(R"({"theme": "dark", "model": "sonnet"})"));
    // The pointer is on the second row, so one arrow up leads to the accept row.
    EXPECT_EQ(inputRead().mid(typedBefore), "/model sonnet\r" + cli_keys::up + cli_keys::enter);
    EXPECT_EQ(backend->state().spawnedModel, QStringLiteral("sonnet"));
    const QByteArray restored = readSettings();
    EXPECT_FALSE(restored.contains("model")) << restored.toStdString();
    // The other member comes through the rewrite with its value.
    EXPECT_TRUE(restored.contains("\"theme\": \"dark\""));
    EXPECT_EQ(QFileInfo(settingsPath()).permissions() & (QFile::ReadGroup | QFile::ReadOther),
              QFile::Permissions())
        << "the file keeps its mode";
    EXPECT_TRUE(logText().contains(
        QStringLiteral("Модель по умолчанию в настройках CLI возвращена: (ключ убран)")));
}

// The CLI's write turns "opus" into "sonnet" and adds a member. Only the model goes back to its
// former value: restoring the whole earlier text would lose "added".
TEST_F(CliModelSwitchTest, EnterAloneOnTheAcceptRowAndTheFormerModelComesBack)
{
    writeSettings(R"({"model": "opus"})");
    startIdle(true);
    switchToSonnet(QByteArray(R"({"model": "sonnet", "added": 1})"));
    EXPECT_EQ(inputRead().mid(typedBefore), "/model sonnet\r" + cli_keys::enter);
    const QByteArray restored = readSettings();
    EXPECT_TRUE(restored.contains("\"model\": \"opus\"")) << restored.toStdString();
    EXPECT_TRUE(restored.contains("\"added\": 1")) << "what the file holds now is kept";
}

// None of the three texts is a JSON object, so there is no former model to put back. The switch
// itself still has to work, and the file has to keep its exact bytes.
TEST_F(CliModelSwitchTest, AnEmptyOrMalformedSettingsFileIsLeftAlone)
{
    for (const QByteArray& text : {QByteArray(""), QByteArray("[1, 2]"), QByteArray("{oops")}) {
        SCOPED_TRACE(text.toStdString());
        // The first round has no back-end yet; each later one ends the back-end of the round
        // before.
        if (backend) {
            finish(backend->dispose());
            backend.reset();
        }
        // inputRead() would otherwise still hold the "/model sonnet\r" of the round before, and
        // switchToSonnet() would stop waiting too early.
        QFile::remove(home.filePath(QStringLiteral("journal.jsonl")));
        writeSettings(text);
        startIdle(true);
        // Nothing is written on the CLI's behalf, so a changed file could come only from the
        // back-end.
        switchToSonnet(std::nullopt);
        EXPECT_EQ(backend->state().spawnedModel, QStringLiteral("sonnet"));
        EXPECT_EQ(readSettings(), text);
    }
}

// Covers three choices that must not reach the terminal: the model already in use, a name that is
// not offered, and an offered name with a second command behind a CR.
TEST_F(CliModelSwitchTest, DefaultTheSameModelAndUnofferedNamesTypeNothing)
{
    startIdle(true);
    backend->setSelectedModel(QStringLiteral("default"));
    backend->setSelectedModel(QStringLiteral("gpt-5"));
    backend->setSelectedModel(QStringLiteral("sonnet\r/clear"));
    // The condition is never met, so this only lets the clock run on, giving a late key the time
    // to show up.
    drive([] { return false; }, 1000);
    EXPECT_EQ(inputRead().mid(typedBefore), QByteArray());
    EXPECT_EQ(backend->selectedModel(), QStringLiteral("default"));
    // Two and not three: "default" is an offered name, and choosing it again is no refusal.
    EXPECT_EQ(logText().count(QStringLiteral("is not offered")), 2);
    EXPECT_EQ(backend->availableModels(),
              (QStringList{QStringLiteral("default"), QStringLiteral("sonnet"),
                           QStringLiteral("opus"), QStringLiteral("haiku")}));
}

// The prompt's Enter only makes the script show the CLI at work, so the turn is still open when
// the model is chosen. The choice has to be kept and typed once the turn is over.
TEST_F(CliModelSwitchTest, AChoiceMadeDuringATurnIsAppliedWhenItEnds)
{
    start({{QStringLiteral("start"), emptyBox},
           {QStringLiteral("rules"),
            QJsonArray{echoPastes(), rule(QStringLiteral("\r"), working, QStringLiteral("long")),
                       QJsonObject{{QStringLiteral("match"), QStringLiteral("\x05")},
                                   {QStringLiteral("transcript"),
                                    QJsonArray{assistantLine({textBlock(QStringLiteral("Done"))},
                                                             QStringLiteral("end_turn"))}},
                                   {QStringLiteral("screen"), emptyBox}}}}});
    backend->setProjectPathForTests(project, SessionRegistry{});
    ASSERT_TRUE(finish(backend->sendMessage(QStringLiteral("long"), std::nullopt)));
    backend->setSelectedModel(QStringLiteral("haiku"));
    // The message says that a turn is running and that the switch follows when the agent stops.
    EXPECT_TRUE(logText().contains(
        QStringLiteral("Модель haiku: идёт ход — переключу, когда агент остановится")));
    EXPECT_FALSE(inputRead().contains("/model"));
    // The script answers this byte with the closing reply and the empty box, which ends the turn.
    // The model is not chosen again, so the command that follows comes from the kept choice.
    backend->terminalSession()->write(QByteArray("\x05"));
    EXPECT_TRUE(drive([&] { return inputRead().contains("/model haiku\r"); }))
        << logText().toStdString();
}

} // namespace
} // namespace quorl
