// The studio's home in a real window on an X server, driven with real X input from xdotool: a
// prompt typed into the home prompt and sent with Enter reaches the home generation, which keeps
// it as a home session, and the session appears among the home's conversations.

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

} // namespace
} // namespace quorl
