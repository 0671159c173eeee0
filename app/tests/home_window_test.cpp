// The studio's home in a real window on an X server, driven with real X input from xdotool: a
// prompt typed into the home prompt and sent with Enter reaches the home generation, which keeps
// it as a home session, and the session appears among the home's conversations; and, by Tab and
// Enter alone, the templates reached from the home start a project that opens in the studio.

#include "studio_process_test.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace quorl {
namespace {

class HomeWindowTest : public testing::StudioProcessTest {
protected:
    void start()
    {
        startEditor();
        ASSERT_TRUE(waitForOutput(u"chrome on screen: chrome/home.quorl"_qs))
            << m_output.toStdString();
        xdotool({u"mousemove"_qs, u"640"_qs, u"400"_qs});
        focusTheWindow();
    }

    QString sessionsFile() const
    {
        QFile file(m_home.path() + u"/.quorl/home/sessions.json"_qs);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

TEST_F(HomeWindowTest, APromptTypedAndSentWithEnterStartsAHomeSession)
{
    // Claude Code: a back-end that spends no platform credits starts without an account (a
    // signed-out person's prompt to a credit-spending one is refused).
    QDir().mkpath(m_home.path() + u"/.quorl"_qs);
    QFile choice(m_home.path() + u"/.quorl/agent_backend"_qs);
    ASSERT_TRUE(choice.open(QIODevice::WriteOnly));
    choice.write("claude");
    choice.close();
    start();
    // The prompt field has the keyboard when the home shows; blanks and Enter start nothing.
    xdotool({u"type"_qs, u"--delay"_qs, u"40"_qs, u"   "_qs});
    xdotool({u"key"_qs, u"Return"_qs});
    testing::processEventsFor(500);
    EXPECT_FALSE(m_output.contains(u"[generation] home session"_qs)) << m_output.toStdString();

    xdotool({u"type"_qs, u"--delay"_qs, u"40"_qs, u"a small todo app"_qs});
    xdotool({u"key"_qs, u"Return"_qs});
    ASSERT_TRUE(waitForOutput(u"[generation] home session h_"_qs, 20'000))
        << m_output.toStdString();
    QDeadlineTimer deadline(10'000);
    while (!deadline.hasExpired() && !sessionsFile().contains(u"a small todo app"_qs))
        testing::processEventsFor(200);
    EXPECT_TRUE(sessionsFile().contains(u"\"prompt\":\"a small todo app\""_qs))
        << sessionsFile().toStdString();
}

TEST_F(HomeWindowTest, ByTabAndEnterAloneATemplateStartsAProjectThatOpens)
{
    start();
    const auto press = [this](const QString& key, int times) {
        for (int i = 0; i < times; ++i)
            xdotool({u"key"_qs, key});
    };
    // From the prompt: the composer's attach, back-end choice and send, "See all projects" (no
    // recent projects yet), then out of the home into the sidebar: Sign in, New project, Home,
    // Projects, Templates.
    press(u"Tab"_qs, 9);
    press(u"Return"_qs, 1);
    ASSERT_TRUE(waitForOutput(u"[studio] templates listed: "_qs)) << m_output.toStdString();
    // On through Publications, Help and Settings, the top bar's search, notifications, theme
    // and account, to the first template's Use: the blank app.
    press(u"Tab"_qs, 8);
    press(u"Return"_qs, 1);
    EXPECT_TRUE(waitForOutput(u"[studio] open file: "_qs + m_home.path() +
                                  u"/Documents/QuorlProjects/blank_app/quorl/main.quorl"_qs,
                              30'000))
        << m_output.toStdString();
}

TEST_F(HomeWindowTest, AScriptSendsTheHomeChatAPromptOverDebugControlAndReadsTheAnswer)
{
    if (QStandardPaths::findExecutable(u"curl"_qs).isEmpty())
        GTEST_SKIP() << "curl is not installed";
    startEditor({}, {{u"QUORL_DEBUG_CONTROL"_qs, u"1"_qs},
                     {u"QUORL_TEST_AGENT"_qs, QStringLiteral(DEMO_SCENARIO)}});
    ASSERT_TRUE(waitForOutput(u"chrome on screen: chrome/home.quorl"_qs)) << m_output.toStdString();
    ASSERT_TRUE(connectDebugControl()) << m_output.toStdString();

    EXPECT_EQ(debugHook(u"GET"_qs, u"name=chat.send&text=hi"_qs).contains(u"sent"_qs), false)
        << "a hook that changes state answers only POST";
    EXPECT_EQ(debugHook(u"POST"_qs, u"name=chat.send&text=hi"_qs), u"sent: hi");
    QString state;
    QDeadlineTimer deadline(20'000);
    while (!deadline.hasExpired() && !state.contains(u"Here is a page for **hi**"_qs)) {
        testing::processEventsFor(200);
        state = debugHook(u"GET"_qs, u"name=chat.state"_qs);
    }
    EXPECT_TRUE(state.startsWith(u"{\"surface\":\"home\""_qs)) << state.toStdString();
    EXPECT_TRUE(state.contains(u"Here is a page for **hi**"_qs))
        << "the answer the home conversation shows: " << state.toStdString();

    // Typed by keyboard, the follow-up goes as typed: the field was emptied by the send, and
    // the conversation's chat takes it to the agent.
    focusTheWindow();
    xdotool({u"type"_qs, u"--delay"_qs, u"40"_qs, u"make it blue"_qs});
    xdotool({u"key"_qs, u"Return"_qs});
    QDeadlineTimer followUp(20'000);
    while (!followUp.hasExpired() &&
           !state.contains(u"Done with the second request: make it blue."_qs)) {
        testing::processEventsFor(200);
        state = debugHook(u"GET"_qs, u"name=chat.state"_qs);
    }
    EXPECT_TRUE(state.contains(u"Done with the second request: make it blue."_qs))
        << state.toStdString();
}

} // namespace
} // namespace quorl
