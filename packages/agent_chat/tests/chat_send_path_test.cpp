/*
 * Runs the path a prompt takes from the composer to the agent with scripted editor reads, real
 * files in a temporary folder and a test clock. The send path hooks itself into the panel
 * controller: a prompt passes slash command handling and the folder trust question, then is queued
 * or sent with a context gathered from the editor, the preview and the attachments. Time moves
 * only when a test advances it, so limits and overlaps are checked to the millisecond. The order
 * of the fixture's members matters, since the send path refers to several of them.
 */
#include "agent_chat/attachment_controller.h"
#include "agent_chat/chat_send_path.h"
#include "agent_chat/slash_commands.h"

#include "base/json.h"
#include "chat_test_support.h"
#include "editor_core/workspace_trust_store.h"
#include "fs/files.h"

#include <QDir>
#include <QTemporaryDir>

namespace quorl {
namespace {

using chat_test::ChatTest;
using chat_test::finish;

// Editor reads that answer after a set time (none: never).
class ScriptedReads final : public ChatEditorReads {
public:
    struct Read {
        // The wait before the answer; 0 still goes through a delay, and nullopt stands for a read
        // that does not answer within any limit under test.
        std::optional<std::int64_t> afterMs = 0;
        QString json;
    };
    Read inspect{0,
                 uR"({"selection": {"name": "Button", "file": "quorl/main.quorl", "line": 4}})"_qs};
    Read editor{0, uR"({"activeFile": {"path": "quorl/main.quorl",
                     "selection": {"startLine": 3, "endLine": 5, "text": "Text \"hi\""}}})"_qs};
    Read preview{0, uR"({"source": "main.quorl", "errors": ["bad"], "warnings": ["meh"]})"_qs};

    Task<Result<Value>> inspectState() override { return answer(inspect); }
    Task<Result<Value>> getActiveEditor() override { return answer(editor); }
    Task<Result<Value>> getPreviewState() override { return answer(preview); }

private:
    // Takes the read by value, so the coroutine keeps its own copy and a test may change the
    // script while an earlier read still waits.
    static Task<Result<Value>> answer(Read read)
    {
        // "Never" is a wait of 24 hours, the same span TearDown() advances, so the two must be
        // changed together.
        const Duration wait = Duration::fromMilliseconds(read.afterMs.value_or(24LL * 3600 * 1000));
        auto waiting = delay(wait);
        co_await std::move(waiting);
        co_return decodeJson(read.json);
    }
};

class ChatSendPathTest : public ChatTest {
protected:
    // The file keeps the project folder from being empty. An empty folder is not asked about
    // trust, so without it the trust tests would see no question.
    ChatSendPathTest()
    {
        QDir().mkpath(projectRoot());
        EXPECT_TRUE(writeFileAtomically(projectRoot() + u"/main.quorl"_qs, "App"));
    }

    // A read that "never" answers answers after a day of the test's clock: the day passes, so
    // nothing the test started is still waiting when it ends.
    void TearDown() override { clock->advanceMillis(24LL * 3600 * 1000); }

    QString projectRoot() const { return home.filePath(u"site"_qs); }

    // Most hooks read the fixture when they are called, so a test can change a member afterwards;
    // the editor reads and the trust store are bound here.
    ChatSendPath::Hooks hooks()
    {
        ChatSendPath::Hooks h;
        h.editorReads = reads;
        h.localeName = [] { return u"iw_IL"_qs; };
        h.projectRoot = [this] { return std::optional<QString>(projectRoot()); };
        h.trustStore = &trust;
        // Counts the question when it is asked, then answers after 500 ms with the value allow has
        // at that moment, which leaves time to type while it is open.
        h.askForTrust = [this](QString) -> Task<bool> {
            ++asked;
            auto thinking = delay(Duration::fromMilliseconds(500));
            co_await std::move(thinking);
            co_return allow;
        };
        h.showSnackBar = [this](const QString& text, Duration) { snacks << text; };
        return h;
    }

    // Sends `text` from the composer and lets fake time run for `ms`.
    void sendFromComposer(const QString& text, std::int64_t ms = 3000)
    {
        controller->setDraft(text);
        auto sending = controller->send();
        chat_test::runFor(*clock, ms);
    }

    QTemporaryDir home;
    WorkspaceTrustStore trust{
        {home.filePath(u".quorl/workspace_trust.json"_qs), home.filePath(u".claude.json"_qs)}};
    std::shared_ptr<ScriptedReads> reads = std::make_shared<ScriptedReads>();
    std::unique_ptr<AgentChatPanelController> controller = makeController();
    AttachmentController attachments{[this] { return projectRoot(); }};
    bool allow = true;
    int asked = 0;
    QStringList snacks;
    // Declared last because hooks() uses the members above, and so destroyed first, while the
    // controller and attachments it refers to still exist.
    std::unique_ptr<ChatSendPath> path =
        std::make_unique<ChatSendPath>(agent, *controller, attachments, hooks());
};

// --- Context

TEST_F(ChatSendPathTest, ContextCarriesEveryPartWithTheLanguageCode)
{
    const std::optional<AgentMessageContext> context = finish(*clock, path->gatherContext());
    ASSERT_TRUE(context);
    ASSERT_TRUE(context->previewSelection);
    EXPECT_EQ(context->previewSelection->name, u"Button"_qs);
    EXPECT_EQ(context->activeTabPath, u"quorl/main.quorl"_qs);
    ASSERT_TRUE(context->codeSelection);
    EXPECT_EQ(context->codeSelection->startLine, 3);
    // Errors and warnings are merged into one list, errors first, which is why the log line counts
    // two.
    EXPECT_EQ(context->previewErrors, (QStringList{u"bad"_qs, u"meh"_qs}));
    // The hook reports iw_IL, whose old language code iw becomes he.
    EXPECT_EQ(context->locale, u"he"_qs);
    EXPECT_TRUE(agent->uiLog.contains(
        u"context: gathered preview=Button code=3-5 tab=main.quorl previewSrc=main.quorl "
        u"previewErr=2 diagnostics=0"_qs));
}

TEST_F(ChatSendPathTest, EachReadIsCutAtItsOwnLimit)
{
    struct Case {
        const char* name;
        std::optional<std::int64_t> inspect, editor, preview;
        bool hasSelection, hasTab, hasPreview;
    };
    // The rows put the selection limit between 1199 and 1201 ms and show that 601 ms is too late
    // for the other two reads. A read that is cut loses only its own part. In the nullopt row it
    // is the selection read that never answers.
    const Case cases[] = {
        {"selection 1199", 1199, 0, 0, true, true, true},
        {"selection 1201", 1201, 0, 0, false, true, true},
        {"preview never answers", std::nullopt, 0, 0, false, true, true},
        {"editor 601", 0, 601, 0, true, false, true},
        {"preview 601", 0, 0, 601, true, true, false},
    };
    for (const Case& c : cases) {
        reads->inspect.afterMs = c.inspect;
        reads->editor.afterMs = c.editor;
        reads->preview.afterMs = c.preview;
        // The outer optional tells whether gathering has finished, the inner one whether it gave a
        // context, so a hang and an empty result fail on different lines.
        std::optional<std::optional<AgentMessageContext>> context;
        auto gathering = chat_test::storeInto(path->gatherContext(), &context);
        clock->advanceMillis(2400);
        ASSERT_TRUE(context) << c.name;
        ASSERT_TRUE(*context) << c.name;
        EXPECT_EQ((*context)->previewSelection.has_value(), c.hasSelection) << c.name;
        EXPECT_EQ((*context)->activeTabPath.has_value(), c.hasTab) << c.name;
        EXPECT_EQ((*context)->previewSource.has_value(), c.hasPreview) << c.name;
    }
}

TEST_F(ChatSendPathTest, PastTheOverallCapOnlyAttachmentsGo)
{
    ChatSendLimits tight;
    tight.gatherTotal = Duration::fromMilliseconds(1000);
    path.reset();
    path = std::make_unique<ChatSendPath>(agent, *controller, attachments, hooks(), tight);
    trust.grant(projectRoot());
    // The reads run one after another: 900 ms and then 500 ms make 1400, past the total of 1000.
    // The selection that had already arrived at 900 is dropped as well, leaving the attachments.
    reads->inspect.afterMs = 900;
    reads->editor.afterMs = 500;
    attachments.addPaths({projectRoot() + u"/main.quorl"_qs});
    sendFromComposer(u""_qs);
    // An empty prompt is normally nothing to send; the attached file is what lets it go.
    ASSERT_EQ(agent->sent, QStringList{QString()});
    const std::optional<AgentMessageContext>& context = agent->sentContexts[0];
    ASSERT_TRUE(context);
    EXPECT_FALSE(context->previewSelection);
    EXPECT_FALSE(context->activeTabPath);
    ASSERT_TRUE(context->attachments);
    EXPECT_EQ(context->attachments->size(), 1u);
}

TEST_F(ChatSendPathTest, SnippetsAreCutToTenLinesAndFiveHundredCharacters)
{
    QStringList eleven;
    for (int i = 1; i <= 11; ++i)
        eleven << u"line %1"_qs.arg(i);
    const std::optional<QString> lines = ChatSendPath::truncateSnippet(eleven.join(u'\n'));
    ASSERT_TRUE(lines);
    // Ten kept lines hold nine breaks, and the tenth comes before the ellipsis on its own line.
    EXPECT_EQ(lines->count(u'\n'), 10);
    EXPECT_TRUE(lines->endsWith(u"line 10\n…"_qs));

    const QString wide = QStringList(10, QString(60, u'x')).join(u'\n');
    // Ten lines of 60 characters plus nine breaks make 609, so this text passes the line limit and
    // only the character limit can cut it.
    ASSERT_EQ(wide.size(), 609);
    const std::optional<QString> cut = ChatSendPath::truncateSnippet(wide);
    // 500 kept characters plus a line break and the ellipsis.
    EXPECT_EQ(cut->size(), 502);
    EXPECT_TRUE(cut->endsWith(u"\n…"_qs));
    EXPECT_EQ(ChatSendPath::truncateSnippet(QString(60, u'y')), QString(60, u'y'));
    EXPECT_EQ(ChatSendPath::truncateSnippet(u" \n "_qs), std::nullopt);
    EXPECT_EQ(ChatSendPath::truncateSnippet(std::nullopt), std::nullopt);

    const QStringList thousands(10000, u"code"_qs);
    EXPECT_EQ(ChatSendPath::truncateSnippet(thousands.join(u'\n'))->count(u'\n'), 10);
}

TEST_F(ChatSendPathTest, PreviewWithAnErrorEntryGivesNoSourceNorErrors)
{
    reads->preview.json = uR"({"error": "no preview", "source": "x"})"_qs;
    const std::optional<AgentMessageContext> context = finish(*clock, path->gatherContext());
    ASSERT_TRUE(context);
    // The error entry wins even though the same answer also carries a source.
    EXPECT_FALSE(context->previewSource);
    EXPECT_FALSE(context->previewErrors);
}

TEST_F(ChatSendPathTest, AnEmptyActivePathGivesNeitherTabNorSelection)
{
    reads->editor.json =
        uR"({"activeFile": {"path": "", "selection": {"startLine": 1, "endLine": 2}}})"_qs;
    const std::optional<AgentMessageContext> context = finish(*clock, path->gatherContext());
    ASSERT_TRUE(context);
    EXPECT_FALSE(context->activeTabPath);
    // The selection has valid lines but is dropped with the tab, because it means nothing without
    // a file.
    EXPECT_FALSE(context->codeSelection);
}

TEST_F(ChatSendPathTest, LanguageCodes)
{
    // The rows cover the old codes iw, in and ji, regions after an underscore or a hyphen, an
    // encoding suffix, and the C locale, which falls back to English.
    const std::pair<const char*, const char*> cases[] = {
        {"ru_RU", "ru"}, {"iw_IL", "he"}, {"in", "id"},         {"ji", "yi"},
        {"en-GB", "en"}, {"C", "en"},     {"de_DE.UTF-8", "de"}};
    for (const auto& [name, code] : cases)
        EXPECT_EQ(ChatSendPath::agentLanguageCode(QString::fromUtf8(name)), QString::fromUtf8(code))
            << name;
}

// --- Sending

TEST_F(ChatSendPathTest, LoggedPromptsAreCutAfterSixtyCharacters)
{
    trust.grant(projectRoot());
    sendFromComposer(QString(60, u'a'));
    sendFromComposer(QString(61, u'b'));
    EXPECT_TRUE(agent->uiLog.contains(u"ui: Send (len=60, files=0): "_qs + QString(60, u'a')));
    // The length in the log is that of the whole prompt, 61, while only 60 characters are shown
    // before the ellipsis.
    EXPECT_TRUE(
        agent->uiLog.contains(u"ui: Send (len=61, files=0): "_qs + QString(60, u'b') + u"…"_qs));
}

TEST_F(ChatSendPathTest, PromptWhileBusyIsQueuedWithItsStagedFile)
{
    trust.grant(projectRoot());
    phase(u"thinking"_qs);
    attachments.addPaths({projectRoot() + u"/main.quorl"_qs});
    sendFromComposer(u"hello"_qs);
    ASSERT_EQ(controller->queued().size(), 1u);
    ASSERT_EQ(controller->queued()[0].attachments.size(), 1u);
    // The queue holds the path of the file under the attachments folder, not the path that was
    // added.
    EXPECT_TRUE(controller->queued()[0].attachments[0].path.contains(u".quorl/attachments/"_qs));
    EXPECT_TRUE(agent->uiLog.contains(u"ui: Queued (agent busy, len=5, files=1)"_qs));
    EXPECT_TRUE(agent->sent.isEmpty());

    phase(std::nullopt);
    // The context is gathered when the queued message is delivered, so the turn end alone is not
    // enough and the clock has to run.
    chat_test::runFor(*clock, 3000);
    ASSERT_EQ(agent->sent, QStringList{u"hello"_qs});
    ASSERT_TRUE(agent->sentContexts[0] && agent->sentContexts[0]->attachments);
    EXPECT_EQ(agent->sentContexts[0]->attachments->size(), 1u);
}

TEST_F(ChatSendPathTest, SlashCommandsLocalOrPassedOnWhole)
{
    trust.grant(projectRoot());
    sendFromComposer(u"/cost"_qs);
    EXPECT_TRUE(snacks.isEmpty()) << "no limits published yet";

    agent->limits = AgentLimitsSnapshot{};
    agent->limits->turns = 3;
    agent->limitsController.add(*agent->limits);
    settle();
    sendFromComposer(u"/cost more words"_qs);
    // Extra words after /cost don't stop it from being handled locally. Only the turn count was
    // set, so the cost is shown as not reported.
    EXPECT_EQ(snacks, QStringList{u"Session: cost not reported across 3 turns"_qs});
    EXPECT_TRUE(agent->uiLog.contains(u"ui: Slash: /cost"_qs));

    sendFromComposer(u"/compact please"_qs);
    sendFromComposer(u"/model x"_qs);
    sendFromComposer(u"/COST"_qs);
    // /compact loses its extra words, while a command that isn't local goes on whole. Matching is
    // by exact case, so /COST is passed on like any unknown command.
    EXPECT_EQ(agent->slashCommandsSent, (QStringList{u"/compact"_qs, u"/model x"_qs, u"/COST"_qs}));
    sendFromComposer(u"/clear"_qs);
    EXPECT_EQ(agent->newSessionCalls, 1);
    EXPECT_TRUE(agent->sent.isEmpty());
}

TEST_F(ChatSendPathTest, CostLineWithARealAmount)
{
    // Amounts are rounded to four decimals, 0.12345 to 0.1235; an amount of zero counts as not
    // reported.
    EXPECT_EQ(sessionCostLine(0.12345, 2), u"Session: $0.1235 across 2 turns"_qs);
    EXPECT_EQ(sessionCostLine(0.0, 0), u"Session: cost not reported across 0 turns"_qs);
    ASSERT_EQ(localSlashHandlers().size(), 4u);
    EXPECT_EQ(localSlashHandlers()[3].description(true),
              u"Показать накопительную стоимость сессии"_qs);
}

TEST_F(ChatSendPathTest, NotNowHoldsThePromptAndGivesItBack)
{
    allow = false;
    attachments.addPaths({projectRoot() + u"/main.quorl"_qs});
    sendFromComposer(u"build a page"_qs);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(agent->sent.isEmpty());
    EXPECT_EQ(controller->draft(), u"build a page"_qs) << "one click sends it again";
    // A held send leaves the attachment in place, so sending again carries the same file.
    EXPECT_EQ(attachments.attachments().size(), 1u);
    ASSERT_EQ(snacks.size(), 1);
    EXPECT_TRUE(snacks[0].startsWith(u"The agent has not been allowed into this folder"_qs));
    EXPECT_TRUE(agent->uiLog.contains(u"ui: Workspace not trusted — send held"_qs));

    // Typed while the question is open: the new draft stays.
    controller->setDraft(u"second try"_qs);
    auto sending = controller->send();
    // 100 ms falls inside the 500 ms question, so the draft below is typed before the refusal
    // arrives and must not be overwritten by "second try".
    clock->advanceMillis(100);
    controller->setDraft(u"typed meanwhile"_qs);
    clock->advanceMillis(1000);
    EXPECT_EQ(controller->draft(), u"typed meanwhile"_qs);

    allow = true;
    sendFromComposer(u"build a page"_qs);
    EXPECT_EQ(agent->sent, QStringList{u"build a page"_qs});
    EXPECT_TRUE(trust.isTrusted(projectRoot()));
    EXPECT_TRUE(agent->uiLog.contains(u"ui: Workspace trust recorded for "_qs + projectRoot() +
                                      u" (Claude Code has no config to note it in — it will ask "
                                      u"on its own)"_qs));
    sendFromComposer(u"again"_qs);
    // The three questions are the two refusals and the one that was allowed; the recorded trust
    // spares "again" a fourth.
    EXPECT_EQ(asked, 3) << "a trusted folder is not asked again";
}

TEST_F(ChatSendPathTest, AnEmptyProjectFolderIsNotAsked)
{
    // Clears out the file written by the constructor, then makes the folder again so that it
    // exists but is empty.
    QDir(projectRoot()).removeRecursively();
    QDir().mkpath(projectRoot());
    sendFromComposer(u"start"_qs);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(agent->sent, QStringList{u"start"_qs});
    // Skipping the question records nothing, so the folder can still be asked about once it has
    // files.
    EXPECT_FALSE(trust.isTrusted(projectRoot()));
}

TEST_F(ChatSendPathTest, DismissedChipLeavesTheNextMessageOnly)
{
    trust.grant(projectRoot());
    finish(*clock, path->refreshContext());
    ASSERT_TRUE(path->currentContext());
    // The active tab is part of the context but has no chip among these three, which is why it is
    // still sent below.
    EXPECT_EQ(controller->contextChips()->size(), 3u) << "selection, code selection, preview";
    EXPECT_TRUE(path->handleComposerAction(u"chat:context:dismiss:codeSelection"_qs));
    EXPECT_EQ(controller->contextChips()->size(), 2u);
    EXPECT_TRUE(path->handleComposerAction(u"chat:context:dismiss:nothing"_qs));

    sendFromComposer(u"one"_qs);
    ASSERT_EQ(agent->sentContexts.size(), 1u);
    EXPECT_FALSE(agent->sentContexts[0]->codeSelection);
    EXPECT_TRUE(agent->sentContexts[0]->activeTabPath) << "the tab chip was never dismissed";
    // Sending clears the dismissals, so the code selection is back in the second message.
    EXPECT_TRUE(path->dismissedChips().empty());
    sendFromComposer(u"two"_qs);
    EXPECT_TRUE(agent->sentContexts[1]->codeSelection);
}

TEST_F(ChatSendPathTest, RefreshWhileOneRunsIsDropped)
{
    // Keeps the first refresh waiting, so the second call is certain to find one still running.
    reads->inspect.afterMs = 100;
    int gathered = 0;
    auto counting = agent->uiLog.size();
    auto first = path->refreshContext();
    auto second = path->refreshContext();
    clock->advanceMillis(200);
    // Counts only the lines added since the refreshes began; each match adds one.
    for (qsizetype i = counting; i < agent->uiLog.size(); ++i)
        gathered += agent->uiLog[i].startsWith(u"context: gathered"_qs);
    EXPECT_EQ(gathered, 1);
}

TEST_F(ChatSendPathTest, HooksAreRemovedOnlyWhileTheyAreStillOwn)
{
    path.reset();
    EXPECT_FALSE(controller->sendHandler);
    EXPECT_FALSE(controller->queueDispatcher);
    path = std::make_unique<ChatSendPath>(agent, *controller, attachments, hooks());
    controller->sendHandler = [](QString) -> Task<bool> { co_return true; };
    // Marks the send handler as taken over by someone else. The path checks each hook's owner
    // separately when destroyed, so it leaves this one and still removes its own queue dispatcher.
    controller->sendHandlerOwner = this;
    path.reset();
    EXPECT_TRUE(controller->sendHandler);
    EXPECT_FALSE(controller->queueDispatcher);
}

} // namespace
} // namespace quorl
