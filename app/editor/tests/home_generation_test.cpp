// The home screen's journey: a prompt launched into a home session's folder (inline discovery or
// an opened scratch folder), the home chat's sends and actions, the editor's own service turns
// with their retries, the hand-off's follow-up turns and the files carried into the project.

#include "editor/agent_home_generation.h"
#include "editor/generation_launcher.h"
#include "editor/home_chat.h"
#include "editor/home_phase_watch.h"
#include "editor/project_handoff.h"
#include "editor/service_turns.h"

#include "agent_chat/attachment_controller.h"
#include "agent_chat/chat_panel_controller.h"
#include "ai_ui/shell/home_conversation_controller.h"
#include "base/value_map.h"
#include "editor_core/home_session_store.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "fs/files.h"
#include "plugin_manager/testing/fake_backend.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// Agent fake whose one flag sets both the id and the discovery style, so tests can drive either
// route of a launch: an inline agent is told its folder through setDiscoveryWorkingDir, the other
// kind is waited for through adoptWorkingDir. The overrides record what they were given, and the
// public flags script their answers.
class HomeAgent : public testing::FakeBackend {
public:
    explicit HomeAgent(bool inline_)
        : FakeBackend(inline_ ? u"deepseek"_qs : u"claude"_qs)
        , m_inline(inline_)
    {}
    bool usesInlineDiscovery() const override { return m_inline; }
    // Holds the latest value only, so a test sees the state left after the launch, not the
    // sequence of calls.
    void setDiscoveryWorkingDir(std::optional<QString> folder) override { discovery = folder; }
    Task<bool> adoptWorkingDir(QString folder) override
    {
        // Noted before the answer is given, so the length of the list is the number of adoption
        // waits.
        adopted << folder;
        co_return adopts;
    }
    // Decides the follow-up of a created project: false leads to a nudge sent as an ordinary
    // message, true to a system turn.
    Task<bool> beginProjectHandoff(QString) override { co_return carries; }
    Task<Result<void>> sendSystemTurn(QString prompt, QString note) override
    {
        // Prompt and note are joined with " | ", so one string comparison checks both.
        systemTurns << prompt + u" | " + note;
        co_return Result<void>();
    }

    std::optional<QString> discovery;
    QStringList adopted;
    QStringList systemTurns;
    bool adopts = true;
    bool carries = false;

private:
    bool m_inline;
};

// Gives each test a session store in a temporary folder, a launcher whose outside effects only
// write to the fields below, and a fake clock that run() moves forward while it waits for a
// coroutine.
class HomeGenerationTest : public ::testing::Test {
protected:
    HomeGenerationTest()
    {
        sessions = std::make_shared<HomeSessionStore>(
            HomeSessionStore::Options{.root = home.filePath(u"home"_qs)});
    }

    // Every launcher made here shares the fixture's sessions, root and lists, because the
    // functions capture `this`. A launcher made later therefore sees the project an earlier one
    // opened.
    GenerationLauncher launcher()
    {
        GenerationLauncher::Functions functions;
        functions.sessions = sessions;
        functions.projectRoot = [this] { return projectRoot; };
        // Opening a folder changes the root that `projectRoot` reports, which is how a second
        // launch in the same session can find its folder already open.
        functions.openScratch = [this](QString folder) -> Task<bool> {
            projectRoot = folder;
            co_return true;
        };
        functions.announce = [this](const QString& folder) { announced << folder; };
        functions.trust = [this](const QString& folder) { trusted << folder; };
        // One skill with one file is enough to see the install: its name and file name become the
        // path that the first launch test looks for.
        functions.assetSkills = []() -> Task<std::vector<InstallableSkill>> {
            co_return std::vector<InstallableSkill>{
                {u"quorl-editor-tools"_qs, u"builtin"_qs, {{u"SKILL.md"_qs, u"tools"_qs}}}};
        };
        functions.log = [this](const QString& line) { lines << line; };
        return GenerationLauncher(std::move(functions));
    }

    // Drives a coroutine to its end from a plain test body. T has to be default-constructible,
    // because a timeout returns T{} after reporting the failure.
    template <class T> T run(Task<T> task)
    {
        std::optional<T> result;
        // The task and the output pointer go in as parameters, which live in the coroutine frame.
        // Captures would live in the temporary lambda, which is gone once this statement ends,
        // while the coroutine may still be suspended.
        auto runner = [](Task<T> inner, std::optional<T>* out) -> Task<> {
            *out = co_await std::move(inner);
        }(std::move(task), &result);
        // The limit is 20 seconds of real time, against a hang. Waiting inside the task costs
        // almost none of it, since each pass moves the fake clock by 50 ms and then lets Qt
        // deliver its pending events.
        QDeadlineTimer deadline(20'000);
        while (!result && !deadline.hasExpired()) {
            clock->advance(Duration::fromMilliseconds(50));
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        EXPECT_TRUE(result) << "the task did not end";
        return result ? std::move(*result) : T{};
    }

    // Types `text` into the controller's draft and sends it, as the composer's Enter does.
    void sendDraft(AgentChatPanelController& controller, const QString& text)
    {
        controller.setDraft(text);
        // run() needs a value to store, so the wrapper returns true whatever the send led to;
        // callers look at the draft and at their own lists instead.
        run([](AgentChatPanelController& c) -> Task<bool> {
            auto sending = c.send();
            co_await std::move(sending);
            co_return true;
        }(controller));
    }

    QTemporaryDir home;
    std::shared_ptr<HomeSessionStore> sessions;
    std::optional<QString> projectRoot;
    QStringList announced;
    QStringList trusted;
    QStringList lines;
    // Declaration order matters from here on: the engine takes the clock and the scope takes the
    // engine, so they are built in this order and destroyed in reverse.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, {}}};
    EngineContext::Scope scope{engine};
};

TEST_F(HomeGenerationTest, PromptsAreLoggedUpToEightyCharacters)
{
    // The limit is inclusive: 80 characters stay as they are, while 81 become the first 80 and an
    // ellipsis.
    EXPECT_EQ(GenerationLauncher::promptForLog(QString(80, u'a')), QString(80, u'a'));
    EXPECT_EQ(GenerationLauncher::promptForLog(QString(81, u'a')), QString(80, u'a') + u"…");
}

TEST_F(HomeGenerationTest, AClaudeStyleAgentFindsTheScratchFolderOpenedBeforeThePrompt)
{
    auto agent = std::make_shared<HomeAgent>(false);
    GenerationLauncher launching = launcher();
    const Result<QString> id = run(launching.launch(u"Make a shop"_qs, agent));
    ASSERT_TRUE(id);
    const QString folder = sessions->dirOf(*id);
    // The root was empty before the launch, so this value can only come from `openScratch`.
    EXPECT_EQ(projectRoot, folder);
    EXPECT_EQ(agent->adopted, QStringList{folder});
    EXPECT_EQ(agent->sent, QStringList{u"Make a shop"_qs});
    EXPECT_EQ(trusted, QStringList{folder});
    EXPECT_EQ(announced, QStringList{folder});
    // The skill has to be on disk in the session's own folder, under the directory name this agent
    // uses.
    EXPECT_TRUE(QFileInfo(folder + u"/.claude/skills/quorl-editor-tools/SKILL.md").isFile());
    EXPECT_TRUE(lines.contains(u"[generation] launch: prompt=\"Make a shop\" agent=claude"_qs));

    // Again in the same session: no new session, no adoption wait (already the root).
    const std::size_t before = sessions->entries().size();
    const Result<QString> again = run(launching.launch(u"More"_qs, agent, {}, *id));
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *id);
    // Passing the id reuses the session, so the store does not grow. The list of adoptions was not
    // cleared, and its single entry is still the one from the first launch.
    EXPECT_EQ(sessions->entries().size(), before);
    EXPECT_EQ(agent->adopted.size(), 1);
}

TEST_F(HomeGenerationTest, AnInlineDiscoveryAgentWorksInTheFolderAndTheProjectStays)
{
    auto agent = std::make_shared<HomeAgent>(true);
    // Another project is open beforehand, so a scratch folder opened by mistake would show as a
    // changed root.
    projectRoot = home.filePath(u"other"_qs);
    const Result<QString> id = run(launcher().launch(u"Make a site"_qs, agent));
    ASSERT_TRUE(id);
    // The folder is still set once the launch has ended, so the agent can go on working there
    // while the editor shows the other project.
    EXPECT_EQ(agent->discovery, sessions->dirOf(*id));
    EXPECT_EQ(projectRoot, home.filePath(u"other"_qs));
    EXPECT_TRUE(agent->adopted.isEmpty());
    EXPECT_EQ(agent->sent, QStringList{u"Make a site"_qs});
}

TEST_F(HomeGenerationTest, WithoutAnAgentTheFolderIsReadyAndNothingIsSent)
{
    // A null agent is accepted and the launch still succeeds: the session is created, its folder
    // is opened and the skills manifest is written. Only the sending is left out, and a log line
    // says so.
    const Result<QString> id = run(launcher().launch(u"Alone"_qs, nullptr));
    ASSERT_TRUE(id);
    EXPECT_EQ(projectRoot, sessions->dirOf(*id));
    EXPECT_TRUE(QFileInfo(sessions->dirOf(*id) + u"/.quorl/skills.json").isFile());
    EXPECT_TRUE(lines.contains(
        u"[generation] launch: no agent registered — scratch ready, nothing sent"_qs));
}

TEST_F(HomeGenerationTest, TheHomeChatSendsCommandsAndPromptsAndKeepsBadActionsHarmless)
{
    auto agent = std::make_shared<HomeAgent>(false);
    auto attachments = std::make_shared<AttachmentController>([this] { return home.path(); });
    ASSERT_TRUE(writeTextFileAtomically(home.filePath(u"a.png"_qs), u"x"_qs));
    // A single attachment makes 0 the only valid index for the remove actions further down.
    ASSERT_EQ(attachments->addPaths({home.filePath(u"a.png"_qs)}), 1);
    QStringList generations;
    QStringList backends;
    HomeChat chat({.agent = [agent] { return agent; },
                   .attachments = attachments,
                   .startGeneration =
                       [&](const QString& text) {
                           generations << text;
                           return text != u"refused";
                       },
                   .selectBackend =
                       [&](const QString& id) {
                           backends << id;
                           return true;
                       }});
    run([](HomeChat& chat) -> Task<bool> {
        // Three kinds of text take three ways: a slash command goes to the agent, a plain prompt
        // to startGeneration, and two spaces to neither. The two lists checked afterwards
        // therefore hold one entry each.
        auto sending = chat.send(u"/help"_qs);
        const bool command = co_await std::move(sending);
        auto prompting = chat.send(u"Make a shop"_qs);
        const bool prompt = co_await std::move(prompting);
        auto blank = chat.send(u"  "_qs);
        const bool blankTaken = co_await std::move(blank);
        const bool asExpected = command && prompt && !blankTaken;
        co_return asExpected;
    }(chat));
    EXPECT_EQ(agent->slashCommandsSent, QStringList{u"/help"_qs});
    EXPECT_EQ(generations, QStringList{u"Make a shop"_qs});

    ASSERT_EQ(chat.attachmentRows().size(), 1u);
    // The row carries its own remove action with the index as the last part, the form that
    // handleAction takes apart again.
    EXPECT_EQ(chat.attachmentRows().front().toMap()->value(u"removeAction"_qs).toString(),
              u"chat:attach:remove:0");
    // "x" is not a number and 9 is past the end of a one-item list. Both count as handled, because
    // the prefix belongs to the chat, yet the attachment stays.
    EXPECT_TRUE(chat.handleAction(u"chat:attach:remove:x"_qs));
    EXPECT_TRUE(chat.handleAction(u"chat:attach:remove:9"_qs));
    EXPECT_EQ(attachments->attachments().size(), 1u);
    EXPECT_TRUE(chat.handleAction(u"chat:attach:remove:0"_qs));
    EXPECT_TRUE(attachments->attachments().empty());
    // What follows the prefix is handed to selectBackend as the id, so "agent-backend:deepseek"
    // arrives as "deepseek".
    EXPECT_TRUE(chat.handleAction(u"agent-backend:deepseek"_qs));
    EXPECT_EQ(backends, QStringList{u"deepseek"_qs});
    // An action the chat does not know is reported as not handled, unlike a known one with a bad
    // index.
    EXPECT_FALSE(chat.handleAction(u"chat:unknown"_qs));

    // A full panel takes everything while bound.
    QStringList seen;
    chat.bindPanel(ChatPanelBridge{
        .send = [&seen](QString text) -> Task<bool> {
            seen << u"send "_qs + text;
            co_return true;
        },
        .handleAction =
            [&seen](const QString& action) {
                seen << u"action "_qs + action;
                return true;
            },
    });
    run([](HomeChat& chat) -> Task<bool> {
        auto sending = chat.send(u"/help"_qs);
        co_return co_await std::move(sending);
    }(chat));
    EXPECT_TRUE(chat.handleAction(u"agent-backend:claude"_qs));
    // The panel gets both strings whole, in order and with their prefixes; the chat does not
    // interpret them first. The back-end list keeps its one earlier entry, since "claude" went to
    // the panel instead of selectBackend.
    EXPECT_EQ(seen, (QStringList{u"send /help"_qs, u"action agent-backend:claude"_qs}));
    EXPECT_EQ(backends.size(), 1);
}

TEST_F(HomeGenerationTest, TheHomeComposersDraftLeavesOnceTakenAndComesBackWhenRefused)
{
    auto agent = std::make_shared<HomeAgent>(false);
    QStringList generations;
    // This chat has neither attachments nor a back-end selector; sending text works without them.
    HomeChat chat({.agent = [agent] { return agent; },
                   .attachments = {},
                   .startGeneration =
                       [&](const QString& text) {
                           generations << text;
                           return text != u"refused";
                       },
                   .selectBackend = {}});
    AgentChatPanelController& controller = chat.controller();
    EXPECT_EQ(&controller, &chat.controller()) << "made once and kept";

    sendDraft(controller, u"  a todo app "_qs);
    EXPECT_EQ(generations, QStringList{u"a todo app"_qs});
    EXPECT_EQ(controller.draft(), u"") << "a prompt that started a session leaves the field";
    sendDraft(controller, u"refused"_qs);
    EXPECT_EQ(controller.draft(), u"refused") << "a refused launch keeps the prompt";
    // The callback notes the text before it refuses it, so "refused" is in the list too. Taking it
    // out leaves one entry, the accepted prompt, for the counts below.
    generations.removeLast();

    // A bound panel that refuses the text: it comes back to the field.
    chat.bindPanel(ChatPanelBridge{.send = [](QString) -> Task<bool> { co_return false; },
                                   .handleAction = [](const QString&) { return false; }});
    sendDraft(controller, u"again"_qs);
    // The refusal is final for this send: the text returns to the draft and does not fall through
    // to startGeneration, so the count stays at one.
    EXPECT_EQ(controller.draft(), u"again");
    EXPECT_EQ(generations.size(), 1);

    // A panel that had put its own handler in goes; the home chat's comes back with the unbinding.
    controller.sendHandler = {};
    controller.sendHandlerOwner = nullptr;
    // The two lines above leave the controller with no handler and no owner. Unbinding has to put
    // the home chat's handler back, or "third" would have nowhere to go.
    chat.bindPanel(std::nullopt);
    sendDraft(controller, u"third"_qs);
    EXPECT_EQ(generations, (QStringList{u"a todo app"_qs, u"third"_qs}));
}

// A back-end that spends the account's credits asks a signed-out person to sign in: the home
// chat reads the account, so its notice says so and a prompt stays in the field.
TEST_F(HomeGenerationTest, ACreditSpendingAgentWaitsForTheAccountToSignIn)
{
    auto agent = std::make_shared<HomeAgent>(true);
    // This flag brings the account into play; the same sends go through without an account in the
    // test above, where it is not set.
    agent->spendsCredits = true;
    bool signedIn = false;
    QStringList generations;
    HomeChat chat({.agent = [agent] { return agent; },
                   .attachments = {},
                   .startGeneration =
                       [&](const QString& text) {
                           generations << text;
                           return true;
                       },
                   .selectBackend = {},
                   .isSignedIn = [&signedIn] { return signedIn; }});
    AgentChatPanelController& controller = chat.controller();
    // The issue is there before anything is sent, so a notice can be shown while the person is
    // still typing.
    EXPECT_EQ(controller.billingIssue(), AgentBillingIssue::signedOut);
    sendDraft(controller, u"a todo app"_qs);
    EXPECT_TRUE(generations.isEmpty());
    EXPECT_EQ(controller.draft(), u"a todo app") << "the prompt waits in the field";

    // Only the variable changes and nobody is notified. The controller asks `isSignedIn` again at
    // each reading, so the issue disappears and the same draft can go.
    signedIn = true;
    EXPECT_EQ(controller.billingIssue(), std::nullopt);
    sendDraft(controller, u"a todo app"_qs);
    EXPECT_EQ(generations, QStringList{u"a todo app"_qs});
}

TEST_F(HomeGenerationTest, ServiceTurnsWaitRetryFourTimesAndDropTheFifthRefusal)
{
    bool busy = false;
    QStringList log;
    ServiceTurns turns({.agentBusy = [&] { return busy; },
                        .personWaiting = [] { return false; },
                        .period = Duration::fromSeconds(10),
                        .log = [&](const QString& line) { log << line; }});
    int refusedTries = 0;
    QStringList sent;
    turns.send(u"stubborn"_qs, [&]() -> Task<Result<void>> {
        ++refusedTries;
        // The message of the failure is kept for the log: it ends the line written when the turn
        // is dropped.
        co_return fail(u"test"_qs, u"busy elsewhere"_qs);
    });
    turns.send(u"second"_qs, [&]() -> Task<Result<void>> {
        sent << u"second"_qs;
        co_return Result<void>();
    });
    // Each send pumps once, and the refused head goes first again: one try per pump.
    EXPECT_EQ(refusedTries, 2);
    // The second turn would succeed at once but waits behind the refused one: the order of the
    // queue comes before getting something through.
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_TRUE(turns.polling());

    busy = true;
    // A period that passes while the agent is busy is not a try and does not count towards the
    // limit.
    clock->advance(Duration::fromSeconds(10));
    EXPECT_EQ(refusedTries, 2) << "nothing goes while the agent works";
    busy = false;
    // The two sends made tries 1 and 2, and these three periods make 3, 4 and 5. Refusals 1 to 4
    // are each logged as a retry, and the fifth drops the turn.
    for (int tick = 0; tick < 3; ++tick)
        clock->advance(Duration::fromSeconds(10));
    EXPECT_EQ(refusedTries, 5);
    EXPECT_EQ(log.filter(u"refused, will retry"_qs).size(), 4);
    EXPECT_EQ(log.last(), u"[service-turn] stubborn dropped after 5 refusals: busy elsewhere"_qs);
    // Dropping the head uses up that pump. The second turn becomes the head and leaves one period
    // later.
    EXPECT_TRUE(sent.isEmpty());
    clock->advance(Duration::fromSeconds(10));
    EXPECT_EQ(sent, QStringList{u"second"_qs});
    EXPECT_EQ(turns.waiting(), 0u);
    // Polling lasts only as long as something waits, so an empty queue leaves no timer running.
    EXPECT_FALSE(turns.polling());
}

TEST_F(HomeGenerationTest, TheHandOffQueuesTheRightFollowUp)
{
    // With default options nothing holds a turn back, so what the hand-off queues has reached the
    // agent by the time run() returns.
    auto turns = std::make_shared<ServiceTurns>(ServiceTurns::Options{});
    auto agent = std::make_shared<HomeAgent>(false);
    const QString root = u"/p/shop"_qs;

    // The person's own opening: nothing armed, nothing queued.
    EXPECT_FALSE(run(finishProjectHandoff(
        agent, armProjectHandoff(agent, root, ProjectOpenOrigin::person),
        ProjectHandoffKind::opened, std::nullopt, ProjectOpenOrigin::person, root, turns, false)));
    EXPECT_TRUE(agent->sent.isEmpty());

    // An agent's opening that does not carry the conversation: the opened note.
    EXPECT_FALSE(run(finishProjectHandoff(
        agent, armProjectHandoff(agent, root, ProjectOpenOrigin::agent), ProjectHandoffKind::opened,
        std::nullopt, ProjectOpenOrigin::agent, root, turns, false)));
    // The whole list is compared, which also shows that the person's opening before it added
    // nothing. The false result tells that the conversation was not carried over.
    EXPECT_EQ(agent->sent, QStringList{openedFreshText(root)});

    // A created project not carried: the nudge; carried: the continue turn with the person's
    // note in the editor's language.
    EXPECT_FALSE(run(finishProjectHandoff(
        agent, armProjectHandoff(agent, root, ProjectOpenOrigin::agent),
        ProjectHandoffKind::created, u"Shop"_qs, ProjectOpenOrigin::agent, root, turns, false)));
    // Only the last entry is looked at, because the opened note from the step before is still in
    // the list.
    EXPECT_EQ(agent->sent.last(), implementNudgeText());
    // From here beginProjectHandoff answers true, so the same call returns true and sends a system
    // turn in place of the nudge.
    agent->carries = true;
    for (const auto& [russian, note] :
         {std::pair{false, u"Project “Shop” created and opened. Let's continue here."_qs},
          std::pair{true, u"Проект «Shop» создан и открыт. Продолжаем здесь."_qs}}) {
        // Cleared on each pass, so the comparison sees one turn. The prompt for the agent is the
        // same in both passes; only the note for the person changes language.
        agent->systemTurns.clear();
        EXPECT_TRUE(run(
            finishProjectHandoff(agent, armProjectHandoff(agent, root, ProjectOpenOrigin::agent),
                                 ProjectHandoffKind::created, u"Shop"_qs, ProjectOpenOrigin::agent,
                                 root, turns, russian)));
        EXPECT_EQ(agent->systemTurns, QStringList{handoffContinueText(root) + u" | " + note})
            << russian;
    }
}

TEST(HandoffNote, SaysWhatOpenedInTheEditorsLanguage)
{
    struct Case {
        ProjectHandoffKind kind;
        std::optional<QString> name;
        const char16_t* english;
        const char16_t* russian;
    };
    // The name counts only for a created project: an opened one gets the same sentence although
    // "Shop" is given. An empty name and a missing one both fall back to the sentence without
    // quotes, so no empty pair of quotes appears.
    for (const Case& c : {
             Case{ProjectHandoffKind::opened, u"Shop"_qs, u"Project opened. Let's continue here.",
                  u"Проект открыт. Продолжаем здесь."},
             Case{ProjectHandoffKind::created, u"Shop"_qs,
                  u"Project “Shop” created and opened. Let's continue here.",
                  u"Проект «Shop» создан и открыт. Продолжаем здесь."},
             Case{ProjectHandoffKind::created, u""_qs,
                  u"Project created and opened. Let's continue here.",
                  u"Проект создан и открыт. Продолжаем здесь."},
             Case{ProjectHandoffKind::created, std::nullopt,
                  u"Project created and opened. Let's continue here.",
                  u"Проект создан и открыт. Продолжаем здесь."},
         }) {
        EXPECT_EQ(handoffNote(c.kind, c.name, false), QString::fromUtf16(c.english));
        EXPECT_EQ(handoffNote(c.kind, c.name, true), QString::fromUtf16(c.russian));
    }
}

TEST_F(HomeGenerationTest, CarryingKeepsWhatTheProjectHasAndLeavesLinksBehind)
{
    QTemporaryDir from;
    QTemporaryDir to;
    QTemporaryDir outside;
    ASSERT_TRUE(
        writeTextFileAtomically(from.filePath(u".quorl/attachments/1/a.txt"_qs), u"new"_qs));
    ASSERT_TRUE(writeTextFileAtomically(from.filePath(u"data/images/deep/b.png"_qs), u"b"_qs));
    ASSERT_TRUE(
        writeTextFileAtomically(from.filePath(u".quorl/generations/kept.txt"_qs), u"home"_qs));
    // The same relative path exists on both sides with different contents, so the check below can
    // tell whose file was kept.
    ASSERT_TRUE(
        writeTextFileAtomically(to.filePath(u".quorl/generations/kept.txt"_qs), u"project"_qs));
    ASSERT_TRUE(writeTextFileAtomically(outside.filePath(u"secret.txt"_qs), u"secret"_qs));
    // The link sits in a folder that is carried, but its target is outside the home folder.
    // Following it would copy a file into the project that was never part of the session.
    ASSERT_TRUE(
        QFile::link(outside.filePath(u"secret.txt"_qs), from.filePath(u"data/images/s.txt"_qs)));
    ASSERT_TRUE(writeTextFileAtomically(from.filePath(u".quorl/agent.log"_qs), u"journal"_qs));

    carryHomeArtifactsNow(from.path(), to.path());
    EXPECT_EQ(readTextFile(to.filePath(u".quorl/attachments/1/a.txt"_qs)).value_or(QString()),
              u"new"_qs);
    // The project starts without data/images/deep, so the folders on the way have to be made
    // before the file can be copied.
    EXPECT_EQ(readTextFile(to.filePath(u"data/images/deep/b.png"_qs)).value_or(QString()), u"b"_qs);
    EXPECT_EQ(readTextFile(to.filePath(u".quorl/generations/kept.txt"_qs)).value_or(QString()),
              u"project"_qs);
    EXPECT_FALSE(QFileInfo::exists(to.filePath(u"data/images/s.txt"_qs)));

    // The carried log is named after the home folder: a folder called "abc" gives
    // agent.home-abc.log. This keeps it apart from a log of the project's own and from those of
    // other home folders.
    const QString journal =
        to.filePath(u".quorl/agent.home-"_qs + QFileInfo(from.path()).fileName() + u".log");
    carryHomeLogNow(from.path(), to.path());
    EXPECT_EQ(readTextFile(journal).value_or(QString()), u"journal"_qs);
    ASSERT_TRUE(writeTextFileAtomically(from.filePath(u".quorl/agent.log"_qs), u"later"_qs));
    carryHomeLogNow(from.path(), to.path());
    // The source says "later" by now, but the copy from the first carry is left as it was:
    // repeating the call does not replace it.
    EXPECT_EQ(readTextFile(journal).value_or(QString()), u"journal"_qs);
}

} // namespace
} // namespace quorl

namespace quorl {
namespace {

TEST(HomeLaunchRefusalTest, OnlyCreditSpendingBackEndsAreGated)
{
    using Issue = AgentBillingIssue;
    // One row of the decision: the first four values after the name are the inputs, the last is
    // the expected refusal. An empty `reported` means that no issue was reported, an empty
    // `balance` that the amount is unknown, which is not the same as 0.
    struct Case {
        const char* name;
        bool spends;
        bool signedIn;
        std::optional<Issue> reported;
        std::optional<qint64> balance;
        std::optional<Issue> refusal;
    };
    // The rows show which input wins. A back-end that spends nothing passes even with a reported
    // issue and a balance of 0. Being signed out refuses despite a balance of 10. A known balance
    // overrules a reported lack of credits, so 3 lets the launch go, while an unknown one leaves
    // the report standing. With nothing reported, 0 refuses and unknown passes. Unavailable
    // refuses whatever is left.
    const Case cases[] = {
        {"a back-end without credits starts signed out", false, false, Issue::signedOut, 0,
         std::nullopt},
        {"signed out", true, false, std::nullopt, 10, Issue::signedOut},
        {"nothing reported, balance 0", true, true, std::nullopt, 0, Issue::outOfCredits},
        {"nothing reported, balance unknown", true, true, std::nullopt, std::nullopt, std::nullopt},
        {"nothing reported, credits left", true, true, std::nullopt, 5, std::nullopt},
        {"out of credits, balance known above 0", true, true, Issue::outOfCredits, 3, std::nullopt},
        {"out of credits, balance unknown", true, true, Issue::outOfCredits, std::nullopt,
         Issue::outOfCredits},
        {"unavailable", true, true, Issue::unavailable, 3, Issue::unavailable},
    };
    for (const Case& c : cases) {
        // Puts the row's name into a failure message, which would otherwise not tell the rows
        // apart.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(homeLaunchRefusal(c.spends, c.signedIn, c.reported, c.balance), c.refusal);
    }
}

// Holds a real session store over a temporary folder. The folder is declared before the store,
// whose initialiser needs its path, and the clock and engine come before the scope that uses them.
class HomeSessionFlowTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, {}}};
    EngineContext::Scope scope{engine};
    QTemporaryDir home;
    HomeSessionStore sessions{HomeSessionStore::Options{.root = home.filePath(u"home"_qs)}};
};

TEST_F(HomeSessionFlowTest, ARefusedStartLeavesNoSessionAndLaunchesNothing)
{
    HomeConversationController conversation;
    int launches = 0;
    QList<AgentBillingIssue> told;
    std::optional<AgentBillingIssue> refusal = AgentBillingIssue::outOfCredits;
    // The store and the conversation are passed by address and are changed by a start; both live
    // longer than this object. The refusal is asked for at each start, so clearing the variable
    // later opens the way for the same instance.
    AgentHomeGeneration generation({.sessions = &sessions,
                                    .conversation = &conversation,
                                    .backendId = [] { return u"deepseek"_qs; },
                                    .launch = [&](const QString&, const QString&) { ++launches; },
                                    .refusal = [&] { return refusal; },
                                    .refused = [&](AgentBillingIssue issue) { told << issue; }});
    EXPECT_EQ(generation.startHomeGeneration(u"A shop"_qs), std::nullopt);
    EXPECT_EQ(told, QList<AgentBillingIssue>{AgentBillingIssue::outOfCredits})
        << "the person is told";
    // The refusal is settled before anything is created, so no empty session is left in the list
    // and the conversation points at none.
    EXPECT_TRUE(sessions.entries().empty());
    EXPECT_EQ(conversation.id(), std::nullopt);
    refusal.reset();
    const std::optional<QString> id = generation.startHomeGeneration(u"A shop"_qs);
    ASSERT_TRUE(id);
    EXPECT_EQ(conversation.id(), id);
    // Counts the second start only, which shows that the refused one never reached `launch`.
    EXPECT_EQ(launches, 1);
}

TEST_F(HomeSessionFlowTest, TheEndOfATurnRecordsTheReplyAndTellsAPersonWhoIsElsewhere)
{
    const QString id = sessions.create(u"claude"_qs, u"A to-do app"_qs);
    // This and the two flags below are captured by reference, so changing them between turns
    // changes what the watch sees at the end of the next one.
    std::optional<QString> open = id;
    bool visible = false;
    bool russian = false;
    const auto reply = [](const QString& id, const QString& text) {
        return AgentChatMessage(id, AgentMessageRole::agent, text);
    };
    // The newest message is only spaces, so the recorded reply has to come from the one before it.
    const AgentMessageList messages{reply(u"1"_qs, u"Here is the plan."_qs),
                                    reply(u"2"_qs, u"  "_qs)};
    struct Posted {
        QString action, body, id, title;
    };
    std::vector<Posted> posted;
    HomePhaseWatch watch(sessions, {.openSession = [&] { return open; },
                                    .homeVisible = [&] { return visible; },
                                    .messages = [&] { return messages; },
                                    .notify =
                                        [&](const QString& action, const QString& body,
                                            const QString& at, const QString& title) {
                                            posted.push_back({action, body, at, title});
                                        },
                                    .russian = [&] { return russian; }});
    // No phase means idle. A turn ends when idle follows a phase, so the watch has to remember the
    // previous value.
    watch.onPhase(std::nullopt);
    EXPECT_TRUE(posted.empty()) << "idle to idle is not the end of a turn";
    watch.onPhase(u"Thinking…"_qs);
    watch.onPhase(std::nullopt);
    watch.onPhase(std::nullopt);
    ASSERT_EQ(posted.size(), 1u) << "two idle events in a row tell once";
    // The action carries the session's id, which ties the notice to the session it speaks of; the
    // body is the prompt the session was created with.
    EXPECT_EQ(posted[0].action, u"home-session:"_qs + id);
    EXPECT_EQ(posted[0].id, id);
    EXPECT_EQ(posted[0].body, u"A to-do app"_qs);
    EXPECT_EQ(posted[0].title, u"The agent has finished and is waiting"_qs);
    const std::optional<HomeSessionEntry> entry = sessions.entry(id);
    ASSERT_TRUE(entry);
    // The session's record is updated at the end of the turn as well, apart from the notice.
    EXPECT_EQ(entry->state, u"waiting"_qs);
    EXPECT_EQ(entry->lastReply, u"Here is the plan."_qs) << "the newest reply that is not blank";

    russian = true;
    // A new phase arms the watch again, so the next idle counts as a second end and the title
    // follows the language of that moment.
    watch.onPhase(u"Working"_qs);
    watch.onPhase(std::nullopt);
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[1].title, u"Агент закончил и ждёт вас"_qs);

    visible = true;
    watch.onPhase(u"Working"_qs);
    watch.onPhase(std::nullopt);
    EXPECT_EQ(posted.size(), 2u) << "nothing while the home conversation is on screen";

    open.reset();
    // The home screen is hidden again, so the missing session is the only thing left that can hold
    // the notice back.
    visible = false;
    watch.onPhase(u"Working"_qs);
    watch.onPhase(std::nullopt);
    EXPECT_EQ(posted.size(), 2u) << "no home conversation, nothing to tell";
}

} // namespace
} // namespace quorl
