// The studio's home in a real window on an X server, driven with real X input from xdotool: a
// prompt typed into the home prompt and sent with Enter reaches the home generation, which keeps
// it as a home session, and the session appears among the home's conversations; and, by Tab and
// Enter alone, the templates reached from the home start a project that opens in the studio.

#include "studio_process_test.h"

#include <QFile>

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
    // From the prompt: the composer's attach and send, "See all projects" (no recent projects
    // yet), then out of the home into the sidebar: Sign in, New project, Home, Projects,
    // Templates.
    press(u"Tab"_qs, 8);
    press(u"Return"_qs, 1);
    ASSERT_TRUE(waitForOutput(u"[studio] templates listed: "_qs)) << m_output.toStdString();
    // On through Publications, Help and Settings to the first template's Use: the blank app.
    press(u"Tab"_qs, 4);
    press(u"Return"_qs, 1);
    EXPECT_TRUE(waitForOutput(u"[studio] open file: "_qs + m_home.path() +
                                  u"/Documents/QuorlProjects/blank_app/quorl/main.quorl"_qs,
                              30'000))
        << m_output.toStdString();
}

} // namespace
} // namespace quorl
