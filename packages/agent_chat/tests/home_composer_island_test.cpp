// The home screen's chat: the composer island over a home chat's controller, alone and with a
// chat panel bound to the home chat, driven by keyboard against the scripted agent.

#include "agent_chat/attachment_controller.h"
#include "agent_chat/chat_panel_controller.h"
#include "agent_chat/chat_panel_widget.h"
#include "agent_chat/home_composer_island.h"
#include "editor_core/workspace_trust_store.h"
#include "fs/files.h"
#include "plugin_manager/testing/fake_backend.h"
#include "plugin_manager/testing/scripted_agent_backend.h"
#include "toolkit/material/material.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/routes.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using tk::Finder;

// Puts the content on a single route inside a Navigator, so that code looking up from the content
// finds one: the sign-in test records just that lookup. The one-millisecond transition is over
// within the first 20 ms frame of pumpFor, so no test has to wait for a page animation.
tk::ViewPtr homePage(tk::ViewPtr content)
{
    return tk::make<tk::Navigator>(
        {.initialRoutes = {std::make_shared<tk::PageRoute>(
             tk::PageRoute::Options{.builder =
                                        [content](tk::BuildContext&, const tk::AnimationPtr&) {
                                            return tk::make<tk::Material>({.child = content});
                                        },
                                    .transitionDuration = Duration::fromMilliseconds(1)})}});
}

// A home chat as the editor keeps one: its own controller whose send handler starts a
// generation, or hands the text to the bound panel; its action entry likewise.
class HomeComposerTest : public ::testing::Test {
protected:
    HomeComposerTest()
    {
        // The folder has to exist before the file is written into it. Both live in the fixture's
        // temporary directory, so each test starts with a fresh project that its own trust store
        // has no decision about.
        QDir().mkpath(project());
        EXPECT_TRUE(writeFileAtomically(project() + u"/main.quorl"_qs, "App"));
        auto made = testing::ScriptedAgentBackend::fromFile(QStringLiteral(DEMO_SCENARIO));
        EXPECT_TRUE(made);
        backend = *made;
    }

    // Must run before island() or boundPanel(), because both take the raw pointer from
    // controller.get() while they are built. A null agent is allowed and produces the
    // missing-agent notice. The signed-in answer is captured by value and stays fixed for the
    // whole test.
    void makeController(std::shared_ptr<AgentInterface> agent, bool signedIn = true)
    {
        controller = std::make_unique<AgentChatPanelController>(
            std::move(agent), [] { return std::nullopt; }, [signedIn] { return signedIn; });
        // The bridge is looked at when a prompt is sent, not when the handler is installed, so one
        // controller can change routes as a panel binds or leaves. With a bridge the result is the
        // panel's own and generations stays untouched; without one the text is recorded and
        // reported as accepted.
        controller->sendHandler = [this](QString text) -> Task<bool> {
            if (bridge) {
                auto sending = bridge->send(std::move(text));
                co_return co_await std::move(sending);
            }
            generations << text;
            co_return true;
        };
        controller->sendHandlerOwner = this;
    }

    bool homeAction(const QString& action)
    {
        // Recorded before it is dispatched, so the list shows what the island asked for whichever
        // side handles it.
        actions << action;
        return bridge ? bridge->handleAction(action) : controller->handleAction(action);
    }

    tk::ViewPtr island()
    {
        HomeComposerServices services;
        services.controller = controller.get();
        services.handleAction = [this](const QString& action) { return homeAction(action); };
        services.signIn = [this](tk::BuildContext& context) {
            // Only whether a Navigator is reachable from the given context is stored; no sign-in
            // dialog opens here.
            signInsOnAScreen << (tk::Navigator::maybeOf(context) != nullptr);
        };
        return tk::make<HomeComposerIsland>({.services = std::move(services)});
    }

    tk::ViewPtr boundPanel()
    {
        ChatPanelServices services;
        services.agent = backend;
        services.controller = controller.get();
        services.attachments = attachments;
        services.hooks.projectRoot = [this] { return std::optional<QString>(project()); };
        services.hooks.trustStore = &trust;
        services.embedded = true;
        // Called with a bridge when the panel binds and with an empty optional when it goes away.
        // Storing both as they come is what returns later prompts to the generation route.
        services.onBindPanel = [this](std::optional<ChatPanelBridge> given) {
            bridge = std::move(given);
        };
        return tk::make<ChatPanelWidget>({.services = std::move(services)});
    }

    QString project() const { return home.filePath(u"site"_qs); }
    bool shows(const Finder& finder) const { return !t.findAll(finder).empty(); }
    // Sends the text to whatever currently holds text input, then presses Enter. No test taps the
    // field first, so the composer must already have focus. The pump in between lets the committed
    // text reach the field before the key is handled.
    void type(const QString& text)
    {
        t.binding().handleTextInput({.commit = text});
        t.pump();
        t.sendKey(tk::LogicalKeyboardKey::enter);
        t.pump();
    }
    // Steps in 20 ms frames and lets Qt deliver its queued events before each one, so asynchronous
    // replies and view updates can alternate. The time is rounded up to whole frames: 50 runs
    // three of them, 60 ms.
    void pumpFor(int ms)
    {
        for (int passed = 0; passed < ms; passed += 20) {
            QCoreApplication::processEvents();
            t.pump(Duration::fromMilliseconds(20));
        }
    }

    tk::ViewTester t;
    QTemporaryDir home;
    // Declared after home because its initializer builds both paths from that directory; members
    // are initialized in declaration order.
    WorkspaceTrustStore trust{
        {home.filePath(u".quorl/workspace_trust.json"_qs), home.filePath(u".claude.json"_qs)}};
    std::shared_ptr<testing::ScriptedAgentBackend> backend;
    std::shared_ptr<AttachmentController> attachments =
        std::make_shared<AttachmentController>([this] { return project(); });
    std::unique_ptr<AgentChatPanelController> controller;
    // Holds a value only while a panel is bound. sendHandler and homeAction both choose their
    // route by it.
    std::optional<ChatPanelBridge> bridge;
    QStringList generations;
    QStringList actions;
    // One entry per sign-in asked for: whether it came with a screen a dialog can open on.
    QList<bool> signInsOnAScreen;
};

TEST_F(HomeComposerTest, WithoutABackEndTheNoticeStandsAboveTheComposer)
{
    makeController(nullptr);
    t.pumpView(homePage(island()));
    pumpFor(100);
    EXPECT_TRUE(shows(Finder::byKey(Value(u"notice-agentMissing"_qs))));
    // The notice does not replace the composer: the input is still there without an agent.
    EXPECT_TRUE(shows(Finder::byKey(Value(u"home-composer-input"_qs))));
    controller->dispose();
}

TEST_F(HomeComposerTest, SignedOutTheNoticeOffersTheSignInOverTheHomeScreen)
{
    auto paid = std::make_shared<testing::FakeBackend>(u"deepseek"_qs);
    // The signed-out notice is tested with a back end that spends credits, together with a
    // controller that reports nobody signed in.
    paid->spendsCredits = true;
    makeController(paid, /*signedIn=*/false);
    t.pumpView(homePage(island()));
    pumpFor(100);
    ASSERT_TRUE(shows(Finder::byKey(Value(u"notice-signedOut"_qs))));
    t.tap(Finder::byKey(Value(u"notice-signin"_qs)));
    pumpFor(50);
    // Comparing the whole list checks two things: the tap asked for a sign-in exactly once, and
    // the context it passed had a Navigator above it.
    EXPECT_EQ(signInsOnAScreen, QList<bool>{true});
    controller->dispose();
}

TEST_F(HomeComposerTest, AloneTheFirstPromptLeavesTheFieldAndStartsAGeneration)
{
    makeController(backend);
    t.pumpView(homePage(island()));
    pumpFor(100);
    EXPECT_FALSE(shows(Finder::byKey(Value(u"notice-agentMissing"_qs))));

    type(u"   "_qs);
    pumpFor(100);
    EXPECT_TRUE(generations.isEmpty()) << "blanks start nothing";
    // Shift+Enter breaks the line and sends nothing.
    t.binding().handleTextInput({.commit = u"two"_qs});
    t.sendKey(tk::LogicalKeyboardKey::enter, 0, tk::kShiftModifier);
    pumpFor(50);
    EXPECT_TRUE(generations.isEmpty());
    // Clears what the two unsent attempts left in the field. Otherwise the leftover text would be
    // joined to the next prompt and the exact comparison below would fail.
    controller->setDraft(QString());
    pumpFor(50);

    type(u"a small todo app"_qs);
    pumpFor(100);
    EXPECT_EQ(generations, QStringList{u"a small todo app"_qs});
    EXPECT_EQ(controller->draft(), u"") << "the field is empty for the next prompt";
    EXPECT_TRUE(actions.contains(u"chat:send"_qs));
    controller->dispose();
}

TEST_F(HomeComposerTest, WithABoundPanelTheIslandsPromptReachesTheAgentAndTheAnswerShows)
{
    makeController(backend);
    // Panel and island share one controller. The panel fills the space above, and the island below
    // stays the only place to type.
    t.pumpView(homePage(tk::make<tk::Column>(
        {.children = {tk::make<tk::Expanded>({.child = boundPanel()}), island()}})));
    pumpFor(300);
    ASSERT_TRUE(bridge.has_value()) << "the panel binds itself to the home chat";
    EXPECT_FALSE(shows(Finder::byKey(Value(u"chat-input"_qs)))) << "no composer of its own";
    EXPECT_FALSE(shows(Finder::byText(u"New chat"_qs))) << "no session bar";

    type(u"a greeting"_qs);
    pumpFor(300);
    // The prompt is held back by the trust question, since this project has not been allowed yet.
    // Only after the tap on allow is the agent expected to have it, and the long pump then gives
    // the scripted answer time to play out.
    ASSERT_TRUE(shows(Finder::byText(u"Let the agent work in this folder?"_qs)));
    t.tap(Finder::byKey(Value(u"trust-allow"_qs)));
    pumpFor(3000);
    EXPECT_EQ(backend->prompts(), QStringList{u"a greeting"_qs});
    EXPECT_TRUE(generations.isEmpty()) << "the bound panel sent it, not a new generation";
    EXPECT_EQ(controller->draft(), u"");
    EXPECT_TRUE(shows(Finder::byText(u"a greeting"_qs))) << "the conversation shows above";
    EXPECT_TRUE(shows(Finder::byKey(Value(u"chat-code"_qs)))) << "with the agent's answer";

    // The panel leaves: the home chat sends on its own again.
    t.pumpView(tk::make<tk::SizedBox>({}));
    // The empty view in between removes the old tree, and with it the panel, which clears the
    // bridge. The new island reuses the same controller, so this also shows that its send handler
    // outlives a panel.
    t.pumpView(homePage(island()));
    pumpFor(100);
    EXPECT_FALSE(bridge.has_value());
    type(u"a shop"_qs);
    pumpFor(100);
    EXPECT_EQ(generations, QStringList{u"a shop"_qs});
    controller->dispose();
}

} // namespace
} // namespace quorl
