// The chat composer and status elements over a fake chat panel controller.

#include "data_element_harness.h"
#include "fake_services.h"

#include "editor_builders/chat_data.h"

#include "editor_ui/l10n/editor_localizations.h"

#include "base/json.h"
#include "element_parser/expressions/subscribe_variable.h"

namespace quorl::testing {
namespace {

// Shows either chat element under the scopes it reads from. Tests fill the fake controller and the
// texts first, then call showComposer or showStatus, or change the controller later and notify.
class ChatDataTest : public DataElementHarness {
protected:
    ChatDataTest()
    {
        registerBuilder(std::make_shared<ChatComposerDataBuilder>());
        registerBuilder(std::make_shared<ChatStatusDataBuilder>());
        // The wrapper runs each time a document is shown and reads both fields then, so a test may
        // replace the controller or the language up to that moment. The scope gets a raw pointer,
        // which means the fixture has to keep the controller alive while the views use it.
        wrap = [this](tk::ViewPtr document) {
            return tk::make<EditorLocalizationsScope>(
                {.texts = texts,
                 .child = tk::make<ChatPanelScope>(
                     {.controller = controller.get(), .child = std::move(document)})});
        };
    }

    // Binds each output to a variable of its own name, except the draft, whose binding the caller
    // may replace to test another kind of target.
    void showComposer(const QString& draftBinding = u"@draft"_qs)
    {
        QString bindings;
        // Each key adds one parameter: "queued" becomes " queued:@queued", while "draft" becomes "
        // draft:" followed by the given binding, for example " draft:$screen.text".
        for (const QString& key : ChatComposerDataBuilder::outputKeys())
            bindings += key == u"draft" ? QString(u" draft:"_qs + draftBinding)
                                        : QString(u' ' + key + u":@"_qs + key);
        // The page variable holding a map is declared in every composer document, although only
        // the member binding of the draft uses it.
        show(u"@screen:{{'text': ''}}\n"
             u"ChatComposerData"_qs +
             bindings + u"\n  Text 'waiting' id:'loading'\n  Text {sendState} id:'ready'\n"_qs);
    }

    void showStatus()
    {
        QString bindings;
        // Taking the names from the builder's own key list binds a newly added output here without
        // a change to the test.
        for (const QString& key : ChatStatusDataBuilder::outputKeys())
            bindings += u' ' + key + u":@"_qs + key;
        show(u"ChatStatusData"_qs + bindings +
             u"\n  Text 'waiting' id:'loading'\n  Text {phase} id:'ready'\n"_qs);
    }

    std::shared_ptr<FakeChatPanel> controller = std::make_shared<FakeChatPanel>();
    const EditorLocalizations* texts = &EditorLocalizations::english();
};

TEST_F(ChatDataTest, OutsideAChatPanelTheComposerWaitsWithNeutralValues)
{
    // The scope is still built, but with a null controller; this has to happen before the show,
    // when the wrapper reads the pointer.
    controller.reset();
    showComposer();
    EXPECT_EQ(shownTexts(), QStringList{u"waiting"_qs});
    EXPECT_EQ(value(u"sendState"_qs), Value(u"send"_qs));
    EXPECT_EQ(value(u"queuedCount"_qs), Value(0));
    EXPECT_EQ(value(u"draft"_qs), Value(u""_qs));
    EXPECT_EQ(jsonOf(value(u"modelPicker"_qs)),
              u"{\"visible\":false,\"active\":\"\",\"activeLabel\":\"\",\"responding\":\"\","
              u"\"options\":[]}"_qs);
    EXPECT_EQ(jsonOf(value(u"terminal"_qs)),
              u"{\"available\":false,\"showing\":false,\"action\":\"chat:terminal:toggle\"}"_qs);
}

TEST_F(ChatDataTest, TheComposerPublishesTheControllersState)
{
    // The whole state is set before the show, so these expectations cover what the element
    // publishes at mount, without a notification.
    controller->draftText = u"hi"_qs;
    // The two attachments of this queued message come out only as a number, "files":2, and its id
    // becomes the end of the remove action.
    controller->queue = {{u"q1"_qs,
                          u"later"_qs,
                          {AttachmentRef{u"a.png"_qs, u"image/png"_qs},
                           AttachmentRef{u"b.png"_qs, u"image/png"_qs}}}};
    controller->modelIds = {u"deepseek-v4-flash"_qs};
    controller->selected = u"deepseek-v4-flash"_qs;
    controller->modes = {u"auto"_qs, u"plan"_qs};
    controller->mode = u"plan"_qs;
    controller->commands = {u"clear"_qs};
    controller->files = {u"quorl/main.quorl"_qs};
    controller->terminal = true;
    // A turn in progress with a billing issue open.
    controller->phaseText = u"thinking"_qs;
    // The running turn decides the send state, so "cancel" is expected although the billing issue
    // is published as the blocked reason.
    controller->billing = AgentBillingIssue::outOfCredits;
    // The Russian texts reach the model's sublabel below, while ids and action texts stay the same
    // in any language.
    texts = &EditorLocalizations::russian();
    showComposer();
    EXPECT_EQ(shownTexts(), QStringList{u"cancel"_qs});
    EXPECT_EQ(value(u"draft"_qs), Value(u"hi"_qs));
    EXPECT_EQ(value(u"blockedReason"_qs), Value(u"outOfCredits"_qs));
    EXPECT_EQ(jsonOf(value(u"queued"_qs)), u"[{\"id\":\"q1\",\"text\":\"later\",\"files\":2,"
                                           u"\"removeAction\":\"chat:queued:remove:q1\"}]"_qs);
    // One model: the picker is hidden but still marks it current.
    EXPECT_EQ(jsonOf(value(u"modelPicker"_qs)),
              u"{\"visible\":false,\"active\":\"deepseek-v4-flash\",\"activeLabel\":\"Flash\","
              u"\"responding\":\"\",\"options\":[{\"id\":\"deepseek-v4-flash\",\"label\":\"Flash\","
              u"\"sublabel\":\"Быстрый ответ\",\"action\":\"chat:model:deepseek-v4-flash\","
              u"\"current\":true}]}"_qs);
    // With two modes there is a choice, so this picker is visible, unlike the model picker with
    // its single entry.
    EXPECT_EQ(jsonOf(value(u"permissionPicker"_qs)),
              u"{\"visible\":true,\"active\":\"plan\",\"options\":[{\"id\":\"auto\","
              u"\"action\":\"chat:permission:auto\",\"current\":false},{\"id\":\"plan\","
              u"\"action\":\"chat:permission:plan\",\"current\":true}]}"_qs);
    // Commands and files are published ready to insert: the controller's "clear" gains a slash and
    // its file path an at sign.
    EXPECT_EQ(jsonOf(value(u"commands"_qs)), u"[\"/clear\"]"_qs);
    EXPECT_EQ(jsonOf(value(u"files"_qs)), u"[\"@quorl/main.quorl\"]"_qs);
    EXPECT_EQ(value(u"terminal"_qs).toMap()->value(Value(u"available"_qs)), Value(true));
}

TEST_F(ChatDataTest, TheScreensDraftEditsReachTheControllerOnce)
{
    // The draft is bound to a member of the page variable, so here the element reads the draft
    // from the screen.
    showComposer(u"$screen.text"_qs);
    ASSERT_EQ(shownTexts(), QStringList{u"send"_qs});
    // The member input follows the page variable; the same text twice tells the controller once.
    auto screen = variable(u"screen"_qs);
    ASSERT_TRUE(screen);
    // Each edit puts a freshly made map into the page variable. Two edits with the same text
    // therefore differ as objects, and only a comparison of the text itself can keep the second
    // from reaching the controller.
    auto edit = [&](const QString& text) {
        auto map = std::make_shared<ValueMap>();
        map->insert(Value(u"text"_qs), Value(text));
        screen->setValue(Value(std::move(map)));
        tester.pump();
    };
    edit(u"hello"_qs);
    edit(u"hello"_qs);
    EXPECT_EQ(controller->draftText, u"hello"_qs);
    // Two edits, one write: the repeated "hello" was not passed on.
    EXPECT_EQ(controller->draftWrites, 1);

    // With a plain variable the element's own write of the draft does not echo back.
    showComposer();
    // The count is cleared after the show, so it covers only what the typed text causes.
    controller->draftWrites = 0;
    variable(u"draft"_qs)->setValue(Value(u"typed"_qs));
    tester.pump();
    EXPECT_EQ(controller->draftText, u"typed"_qs);
    // An echo of the element's own publication would make this two.
    EXPECT_EQ(controller->draftWrites, 1);
    EXPECT_EQ(value(u"draft"_qs), Value(u"typed"_qs));
}

// List outputs count as changed at each notification because they are built anew, while a text
// that stays equal remains quiet.
TEST_F(ChatDataTest, NotifyingPublicationsRebuildTheListsEveryTime)
{
    showComposer();
    NotificationCount& queued = notifications(u"queued"_qs);
    NotificationCount& sendState = notifications(u"sendState"_qs);
    // Both notifications come before a single pump, yet two are counted below: the element
    // publishes once for each notification and does not gather them into one per frame.
    controller->notifyListeners();
    controller->notifyListeners();
    tester.pump();
    EXPECT_EQ(queued.count, 2);
    EXPECT_EQ(sendState.count, 0);
}

// Fills in only the context numbers; the other limits keep their defaults, which is why the cost
// is zero in the cases below.
AgentLimitsSnapshot limitsOf(std::int64_t contextTokens, std::optional<std::int64_t> contextMax)
{
    AgentLimitsSnapshot limits;
    limits.contextTokens = contextTokens;
    limits.contextMax = contextMax;
    return limits;
}

TEST_F(ChatDataTest, TheContextUseGivesItsState)
{
    // A row gives what the controller reports and the exact JSON expected; the conversation flag
    // is false when the terminal is shown instead.
    struct Case {
        const char* name;
        std::optional<AgentLimitsSnapshot> snapshot;
        bool conversation;
        QString json;
    };
    // The fraction is tokens divided by the window: 160000 / 200000 = 0.8 is a warning and 190000
    // / 200000 = 0.95 is exhausted. Without a window the fraction stays 0.0, but used tokens still
    // give "ok"; with a window and no tokens the state is "none". The last row has the numbers of
    // the exhausted one, and hiding the conversation blanks them all.
    const Case cases[] = {
        {"no snapshot", std::nullopt, true,
         u"{\"costUsd\":0.0,\"contextTokens\":0,\"contextMax\":0,\"contextFraction\":0.0,"
         u"\"state\":\"none\"}"_qs},
        {"warning", limitsOf(160000, 200000), true,
         u"{\"costUsd\":0.0,\"contextTokens\":160000,\"contextMax\":200000,"
         u"\"contextFraction\":0.8,\"state\":\"warning\"}"_qs},
        {"exhausted", limitsOf(190000, 200000), true,
         u"{\"costUsd\":0.0,\"contextTokens\":190000,\"contextMax\":200000,"
         u"\"contextFraction\":0.95,\"state\":\"exhausted\"}"_qs},
        {"no window", limitsOf(5000, std::nullopt), true,
         u"{\"costUsd\":0.0,\"contextTokens\":5000,\"contextMax\":0,\"contextFraction\":0.0,"
         u"\"state\":\"ok\"}"_qs},
        {"no usage", limitsOf(0, 200000), true,
         u"{\"costUsd\":0.0,\"contextTokens\":0,\"contextMax\":200000,\"contextFraction\":0.0,"
         u"\"state\":\"none\"}"_qs},
        {"terminal shown", limitsOf(190000, 200000), false,
         u"{\"costUsd\":0.0,\"contextTokens\":0,\"contextMax\":0,\"contextFraction\":0.0,"
         u"\"state\":\"none\"}"_qs},
    };
    // Each case shows a new panel; the earlier ones stay alive while their views go.
    std::vector<std::shared_ptr<FakeChatPanel>> shown;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The new controller has to be in place before showStatus, because the wrapper picks it up
        // there; the list above then holds it after the next case overwrites the field.
        controller = std::make_shared<FakeChatPanel>();
        shown.push_back(controller);
        controller->snapshot = c.snapshot;
        controller->conversation = c.conversation;
        showStatus();
        EXPECT_EQ(jsonOf(value(u"limits"_qs)), c.json);
    }
}

TEST_F(ChatDataTest, TheStatusFollowsThePhaseAndPermissionRequests)
{
    // With an untouched controller the permission still has all its keys, with empty texts, so a
    // screen can read its members without a check.
    showStatus();
    EXPECT_EQ(value(u"busy"_qs), Value(false));
    EXPECT_EQ(value(u"modelStatus"_qs), Value(u"notLoaded"_qs));
    EXPECT_EQ(jsonOf(value(u"permission"_qs)),
              u"{\"id\":\"\",\"tool\":\"\",\"summary\":\"\",\"allowAction\":\"\","
              u"\"denyAction\":\"\",\"alwaysAction\":\"\"}"_qs);
    // The phase text serves twice: it is shown as it is, and being non-empty it makes the element
    // busy.
    controller->phaseText = u"Editing main.quorl"_qs;
    controller->status = AgentModelStatus::ready;
    // The request's id "p1" is built into all three answers, so each action text names the request
    // it settles.
    controller->requests = {{u"p1"_qs, u"write_file"_qs, Value(u"Write main.quorl"_qs)}};
    controller->notifyListeners();
    tester.pump();
    EXPECT_EQ(shownTexts(), QStringList{u"Editing main.quorl"_qs});
    EXPECT_EQ(value(u"busy"_qs), Value(true));
    EXPECT_EQ(value(u"modelStatus"_qs), Value(u"ready"_qs));
    EXPECT_EQ(value(u"permissionCount"_qs), Value(1));
    EXPECT_EQ(jsonOf(value(u"permission"_qs)),
              u"{\"id\":\"p1\",\"tool\":\"write_file\",\"summary\":\"Write main.quorl\","
              u"\"allowAction\":\"chat:permission:p1:allow\",\"denyAction\":"
              u"\"chat:permission:p1:deny\",\"alwaysAction\":\"chat:permission:p1:always\"}"_qs);
}

} // namespace
} // namespace quorl::testing
