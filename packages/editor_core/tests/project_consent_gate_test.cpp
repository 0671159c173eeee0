/*
 * Exercises the gate that holds an action back until a person answers a consent card. A call to
 * ask shows the card and keeps the action pending under an id, decide settles that id with yes or
 * no, and abandon drops the question. The fixture stands in for the chat: its callbacks record
 * cards shown, cards locked and texts delivered, and a counter tells whether the action ran. Tests
 * compare these records after each step.
 */
#include "editor_core/project_consent_gate.h"

#include "base/value_map.h"
#include "editor_core/tests/editor_core_test_support.h"

#include <QDir>
#include <QTemporaryDir>

namespace quorl {
namespace {

using editor_core_test::EngineTest;
using editor_core_test::finish;

class ProjectConsentGateTest : public EngineTest {
protected:
    // The callbacks capture the fixture, so several gates in one test write to the same lists, and
    // a count must allow for earlier gates. Returning false from show is how the chat reports that
    // there is nobody to ask.
    ProjectConsentGate makeGate()
    {
        return ProjectConsentGate(
            {.show =
                 [this](const AgentProjectConsent& consent) {
                     if (!chatAttached)
                         return false;
                     shown.push_back(consent);
                     return true;
                 },
             .lock = [this](const QString& id,
                            bool approved) { locked << id + (approved ? u":yes" : u":no"); },
             .deliver = [this](const QString& text) { delivered << text; }});
    }
    // The counter rises when the task body runs, not when the closure is made or handed to ask.
    // The coroutine reaches its captures through the lambda object, so that object must live until
    // the task ends.
    ProjectConsentGate::Run recordingRun(Result<void> outcome)
    {
        return [this, outcome]() -> Task<Result<void>> {
            ++runs;
            co_return outcome;
        };
    }
    static QString textOf(const Value& answer, const QString& key)
    {
        return answer.isMap() ? answer.toMap()->value(key).toString() : QString();
    }

    QTemporaryDir folder;
    // Read at the moment a card is shown, so changing it also affects gates that already exist.
    bool chatAttached = true;
    std::vector<AgentProjectConsent> shown;
    QStringList locked;
    QStringList delivered;
    int runs = 0;
};

TEST_F(ProjectConsentGateTest, TheCardNamesTheActAndTheAbsoluteFolder)
{
    struct Case {
        ConsentAct act;
        const char16_t* name;
        const char16_t* verb;
    };
    // The verbs for pull and clone carry "into" because the folder follows directly in the text,
    // as in "to confirm pulling into `<folder>/site`".
    const std::vector<Case> cases = {{ConsentAct::create, u"create", u"creating"},
                                     {ConsentAct::open, u"open", u"opening"},
                                     {ConsentAct::download, u"download", u"downloading"},
                                     {ConsentAct::push, u"push", u"pushing"},
                                     {ConsentAct::pull, u"pull", u"pulling into"},
                                     {ConsentAct::clone, u"clone", u"cloning into"}};
    const QString before = QDir::currentPath();
    // The path given to ask is relative, so the test fixes the folder it resolves against. Neither
    // shop nor site exists there, yet "shop/../site" must come out as the absolute path ending in
    // /site.
    QDir::setCurrent(folder.path());
    for (const Case& c : cases) {
        // A gate holds one open question, so each act needs its own.
        ProjectConsentGate gate = makeGate();
        const Value answer = gate.ask(c.act, u"shop/../site"_qs, recordingRun({}), u"Site"_qs);
        ASSERT_TRUE(answer.isMap());
        EXPECT_TRUE(answer.toMap()->value(u"asked"_qs).toBool());
        EXPECT_EQ(textOf(answer, u"consent"_qs), u"pending");
        const QString site = folder.path() + u"/site";
        EXPECT_TRUE(
            textOf(answer, u"text"_qs)
                .contains(u"to confirm "_qs + QString::fromUtf16(c.verb) + u" `" + site + u'`'))
            << textOf(answer, u"text"_qs).toStdString();
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back().action, QString::fromUtf16(c.name));
        EXPECT_EQ(shown.back().path, site);
        EXPECT_EQ(shown.back().name, u"Site");
        EXPECT_EQ(gate.pendingId(), shown.back().id);
        EXPECT_TRUE(shown.back().id.startsWith(u"pc_"));
    }
    EXPECT_EQ(runs, 0) << "nothing runs before the person agrees";
    // The current folder belongs to the whole process, and later tests would inherit the temporary
    // one.
    QDir::setCurrent(before);
}

TEST_F(ProjectConsentGateTest, APushNamesTheFolderAndWhereTheWorkGoes)
{
    ProjectConsentGate gate = makeGate();
    const Value answer = gate.ask(ConsentAct::push, folder.path(), recordingRun({}), std::nullopt,
                                  std::nullopt, u"github.com/owner/site.git"_qs);
    // With a remote given, the card's path is no longer a bare folder but the folder, an arrow and
    // the destination.
    const QString place = folder.path() + u" → github.com/owner/site.git";
    EXPECT_TRUE(textOf(answer, u"text"_qs).contains(u"pushing `"_qs + place + u'`'))
        << textOf(answer, u"text"_qs).toStdString();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.back().path, place);

    // A fresh gate is needed, since the first still has an open question and would refuse for that
    // reason. Here the trailing carriage return in the remote causes the refusal, and no second
    // card appears.
    ProjectConsentGate other = makeGate();
    EXPECT_TRUE(textOf(other.ask(ConsentAct::pull, folder.path(), recordingRun({}), std::nullopt,
                                 std::nullopt, u"h/x\r"_qs),
                       u"error"_qs)
                    .contains(u"control character"));
    EXPECT_EQ(shown.size(), 1u);
}

TEST_F(ProjectConsentGateTest, OneQuestionAtATimeAndNoneWithoutAChatOrWithAControlCharacter)
{
    ProjectConsentGate gate = makeGate();
    (void)gate.ask(ConsentAct::create, folder.path(), recordingRun({}));
    // The second question is refused without replacing the first, so the card count stays at one.
    EXPECT_EQ(textOf(gate.ask(ConsentAct::open, folder.path(), recordingRun({})), u"error"_qs),
              u"A consent card is already on screen — the person has not answered it yet.");
    EXPECT_EQ(shown.size(), 1u);

    ProjectConsentGate other = makeGate();
    EXPECT_TRUE(
        textOf(other.ask(ConsentAct::create, u"/tmp/a\nb"_qs, recordingRun({})), u"error"_qs)
            .contains(u"control character"));
    chatAttached = false;
    EXPECT_EQ(textOf(other.ask(ConsentAct::create, folder.path(), recordingRun({})), u"error"_qs),
              u"No chat is attached, so there is nobody to ask. Say what you need instead.");
    // Neither refusal, for the newline in the path or for the missing chat, may leave a question
    // pending.
    EXPECT_EQ(other.pendingId(), std::nullopt);
}

TEST_F(ProjectConsentGateTest, YesRunsTheActAndOnlyAFailureIsTold)
{
    ProjectConsentGate gate = makeGate();
    (void)gate.ask(ConsentAct::create, folder.path(), recordingRun({}));
    // Copied before the decision, because the test answers the same id twice.
    const QString id = *gate.pendingId();
    // An answer with an unknown id must neither run the action nor use up the open question, which
    // the next line still settles.
    finish(*clock, gate.decide(u"pc_other"_qs, true));
    EXPECT_EQ(runs, 0);
    finish(*clock, gate.decide(id, true));
    finish(*clock, gate.decide(id, true));
    EXPECT_EQ(runs, 1) << "a second answer does nothing";
    // One entry after three calls to decide: the wrong id and the repeated answer locked nothing.
    EXPECT_EQ(locked, QStringList{id + u":yes"});
    EXPECT_TRUE(delivered.isEmpty());

    (void)gate.ask(ConsentAct::clone, folder.path(),
                   recordingRun(fail(u"git"_qs, u"remote not found"_qs)));
    // The same gate takes a new question once the last is settled. This action fails, so its error
    // text is passed on with an instruction to tell the person in one line and suggest another
    // way.
    finish(*clock, gate.decide(*gate.pendingId(), true));
    EXPECT_EQ(delivered, QStringList{u"Клонировать `"_qs + shown.back().path +
                                     u"` не удалось: remote not found. Скажи это человеку одной "
                                     u"строкой и предложи другой путь."});
}

TEST_F(ProjectConsentGateTest, NoIsToldPerActAndAbandonTellsNothing)
{
    // Pairs each act with the tool name its refusal text must mention, so that the agent knows
    // which call not to repeat.
    const std::vector<std::pair<ConsentAct, QString>> cases = {
        {ConsentAct::create, u"quorl_create_project"_qs},
        {ConsentAct::open, u"quorl_open_project"_qs},
        {ConsentAct::download, u"quorl_download_project"_qs},
        {ConsentAct::push, u"quorl_git_push"_qs},
        {ConsentAct::pull, u"quorl_git_pull"_qs},
        {ConsentAct::clone, u"quorl_git_clone"_qs}};
    for (const auto& [act, tool] : cases) {
        ProjectConsentGate gate = makeGate();
        // The list is shared by all gates of the test, so it is emptied before the check for
        // exactly one message.
        delivered.clear();
        (void)gate.ask(act, folder.path(), recordingRun({}));
        finish(*clock, gate.decide(*gate.pendingId(), false));
        ASSERT_EQ(delivered.size(), 1);
        EXPECT_TRUE(delivered[0].startsWith(u"Человек отказался")) << delivered[0].toStdString();
        EXPECT_TRUE(delivered[0].contains(u"не вызывай " + tool + u" снова без его слов."));
    }
    // The loop checks only the opening and the tool name; the complete sentence is compared once,
    // for create.
    EXPECT_EQ(consentDeclinedText(ConsentAct::create, u"/p/shop"_qs),
              u"Человек отказался создавать проект в `/p/shop`. Спроси, что делать вместо этого, и "
              u"не вызывай quorl_create_project снова без его слов.");
    EXPECT_EQ(runs, 0);

    ProjectConsentGate gate = makeGate();
    delivered.clear();
    (void)gate.ask(ConsentAct::open, folder.path(), recordingRun({}));
    const QString id = *gate.pendingId();
    // Abandoning locks the card as a no and clears the pending id, but unlike a real no it
    // delivers no text.
    gate.abandon();
    EXPECT_EQ(gate.pendingId(), std::nullopt);
    EXPECT_EQ(locked.last(), id + u":no");
    // A yes that arrives after the question was abandoned finds nothing pending and must not start
    // the action.
    finish(*clock, gate.decide(id, true));
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(delivered.isEmpty());
}

} // namespace
} // namespace quorl
