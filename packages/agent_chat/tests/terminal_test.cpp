// The chat's session terminal: the panel's first size for a session is 400 columns by 50 rows
// before the view's own, and what is typed there goes to the session (the terminal itself is the
// terminal package's, tested there).

#include "agent_chat/attachment_controller.h"
#include "agent_chat/chat_panel_widget.h"

#include "chat_test_support.h"

#include "terminal/terminal_view.h"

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
    // Shown, the terminal takes what is typed to the session.
    t.tap(tk::Finder::byKey(Value(u"chat-terminal-toggle"_qs)));
    settle();
    t.pump();
    t.pump();
    EXPECT_FALSE(t.findAll(tk::Finder::byType<QuorlTerminalView>()).empty());
    t.sendKey(tk::LogicalKeyboardKey::enter);
    EXPECT_EQ(backend->session->written, QByteArray("\r"));
    // Laid out, the terminal took the size that fits the view.
    EXPECT_NE(backend->session->sizes.back(), u"50x400"_qs);

    t.pumpView(tk::SizedBox::shrink());
    controller->dispose();
}

} // namespace
} // namespace quorl
