// The chat's terminal: keys typed into the view reach the session as the bytes a terminal sends,
// a paste is bracketed only once the program asked, queries are answered through the session,
// and the panel's first size for a session is 400 columns by 50 rows before the view's own.

#include "agent_chat/attachment_controller.h"
#include "agent_chat/chat_panel_widget.h"
#include "agent_chat/terminal_model.h"
#include "agent_chat/terminal_view.h"

#include "chat_test_support.h"

#include "toolkit/material/material.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/routes.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

class RecordingSession final : public TerminalSession {
public:
    Stream<QByteArray> output() const override { return outputs.stream(); }
    void write(const QByteArray& bytes) override { written += bytes; }
    void resize(int rows, int columns) override
    {
        sizes << QString::number(rows) + u'x' + QString::number(columns);
    }

    mutable StreamController<QByteArray> outputs;
    QByteArray written;
    QStringList sizes;
};

class TerminalBackend final : public testing::FakeBackend {
public:
    TerminalBackend()
        : FakeBackend(u"claude"_qs)
    {}
    std::shared_ptr<TerminalSession> terminalSession() const override { return session; }
    std::shared_ptr<RecordingSession> session = std::make_shared<RecordingSession>();
};

TEST(TerminalModelTest, KeysTypedInTheViewReachTheSessionAsTerminalBytes)
{
    QByteArray sent;
    ChatTerminalModel model([&](const QByteArray& bytes) { sent += bytes; }, {});
    tk::ViewTester t;
    t.pumpView(tk::make<tk::Material>(
        {.child = tk::make<ChatTerminalView>(
             {.model = &model, .clipboardText = [] { return u"two\nlines"_qs; }})}));
    t.pump();
    using K = tk::LogicalKeyboardKey;
    struct Case {
        std::uint64_t logical;
        int modifiers;
        QByteArray bytes;
    };
    const std::vector<Case> cases = {
        {K::enter, 0, "\r"},
        {K::arrowUp, 0, "\x1b[A"},
        {std::uint64_t(u'c'), tk::kControlModifier, "\x03"},
        {K::backspace, 0, "\x7f"},
    };
    for (const Case& c : cases) {
        sent.clear();
        EXPECT_TRUE(t.sendKey(c.logical, 0, c.modifiers));
        EXPECT_EQ(sent, c.bytes) << c.bytes.toHex().toStdString();
    }
    // A paste is plain until the program turns bracketed paste on.
    sent.clear();
    t.sendKey(std::uint64_t(u'v'), 0, tk::kControlModifier | tk::kShiftModifier);
    EXPECT_EQ(sent, QByteArray("two\nlines"));
    model.write(u"\x1b[?2004h"_qs);
    sent.clear();
    t.sendKey(std::uint64_t(u'v'), 0, tk::kControlModifier | tk::kShiftModifier);
    EXPECT_EQ(sent, QByteArray("\x1b[200~two\nlines\x1b[201~"));
    // Application cursor keys, once asked.
    model.write(u"\x1b[?1h"_qs);
    sent.clear();
    t.sendKey(K::arrowUp);
    EXPECT_EQ(sent, QByteArray("\x1bOA"));
}

TEST(TerminalModelTest, TheScreenShowsOutputAndQueriesAreAnsweredThroughTheSession)
{
    QByteArray sent;
    ChatTerminalModel model([&](const QByteArray& bytes) { sent += bytes; }, {});
    model.resize(20, 4);
    model.write(chatTerminalText("hello\r\nw\xc3\xb6rld \xff!\x1b[>4;2m"));
    EXPECT_EQ(model.screenLines().mid(0, 2), (QStringList{u"hello"_qs, u"wörld �!"_qs}));
    // "Where is the cursor?"
    model.write(u"\x1b[6n"_qs);
    EXPECT_EQ(sent, QByteArray("\x1b[2;9R"));
    // Random bytes do not break it.
    QByteArray noise;
    for (int i = 0; i < 4096; ++i)
        noise.append(char((i * 7919 + 13) % 256));
    model.write(chatTerminalText(noise));
    EXPECT_EQ(model.screenLines().size(), 4);
}

class TerminalPanelTest : public chat_test::ChatTest {};

TEST_F(TerminalPanelTest, TheFirstSizeIs400By50ThenTheViewsAndKeysGoToTheSession)
{
    auto backend = std::make_shared<TerminalBackend>();
    auto controller = std::make_unique<AgentChatPanelController>(
        backend, [] { return std::nullopt; }, [] { return true; });
    ChatPanelServices services;
    services.agent = backend;
    services.controller = controller.get();
    services.attachments = std::make_shared<AttachmentController>([] { return QString(); });
    tk::ViewTester t;
    t.pumpView(tk::make<tk::Navigator>(
        {.initialRoutes = {std::make_shared<tk::PageRoute>(tk::PageRoute::Options{
             .builder =
                 [&services](tk::BuildContext&, const tk::AnimationPtr&) {
                     return tk::make<tk::Material>({.child = makeChatPanelWidget(services)});
                 },
             .transitionDuration = Duration::fromMilliseconds(1)})}}));
    t.pump();
    ASSERT_FALSE(backend->session->sizes.isEmpty());
    EXPECT_EQ(backend->session->sizes.front(), u"50x400"_qs);
    // Shown: what the session prints is on the screen, what is typed goes to it.
    t.tap(tk::Finder::byKey(Value(u"chat-terminal-toggle"_qs)));
    settle();
    t.pump();
    t.pump();
    backend->session->outputs.add(QByteArray("$ ready"));
    settle();
    t.pump();
    EXPECT_FALSE(t.findAll(tk::Finder::byText(u"$ ready"_qs)).empty());
    t.sendKey(tk::LogicalKeyboardKey::enter);
    EXPECT_EQ(backend->session->written, QByteArray("\r"));
    // Laid out, the terminal took the size that fits the view.
    EXPECT_NE(backend->session->sizes.back(), u"50x400"_qs);

    t.pumpView(tk::SizedBox::shrink());
    controller->dispose();
}

} // namespace
} // namespace quorl
