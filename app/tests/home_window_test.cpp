// The studio's home in a real window on an X server, driven with real X input from xdotool: a
// prompt typed into the home prompt and sent with Enter reaches the home generation, which keeps
// it as a home session, and the session appears among the home's conversations.

#include "xvfb_screen.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// Lets the window and the X server work for a moment.
void waitAWhile(int millis)
{
    QDeadlineTimer pause(millis);
    while (!pause.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

class HomeWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (testing::XvfbScreen::program().isEmpty())
            GTEST_SKIP() << "Xvfb is not installed";
        m_xdotool = QStandardPaths::findExecutable(u"xdotool"_qs);
        if (m_xdotool.isEmpty())
            GTEST_SKIP() << "xdotool is not installed";
        ASSERT_TRUE(m_screen.start({1400, 900})) << "Xvfb did not start";
    }

    void TearDown() override
    {
        if (m_editor.state() != QProcess::NotRunning)
            testing::endProcessGroup(m_editor);
    }

    void start()
    {
        QProcessEnvironment environment = testing::windowProgramEnvironment(m_screen);
        environment.insert(u"HOME"_qs, m_home.path());
        environment.insert(u"QUORL_STARTUP_TRACE"_qs, u"1"_qs);
        environment.remove(u"QUORL_SHELL_DIR"_qs);
        // The prompt is typed in English.
        environment.insert(u"LC_ALL"_qs, u"C.UTF-8"_qs);
        m_editor.setProcessEnvironment(environment);
        m_editor.setProcessChannelMode(QProcess::MergedChannels);
        testing::startInOwnProcessGroup(m_editor, QStringLiteral(QUORL_PROGRAM), {});
        ASSERT_TRUE(m_editor.waitForStarted(5'000));
        ASSERT_TRUE(waitForOutput(u"chrome on screen: chrome/home.quorl"_qs))
            << m_output.toStdString();
        xdotool({u"mousemove"_qs, u"640"_qs, u"400"_qs});
        // A window manager gives a window the keyboard; this screen has none.
        xdotool({u"search"_qs, u"--onlyvisible"_qs, u"--name"_qs, u"Quorl"_qs, u"windowfocus"_qs,
                 u"--sync"_qs});
    }

    bool waitForOutput(const QString& text, int millis = 60'000)
    {
        QDeadlineTimer deadline(millis);
        while (!deadline.hasExpired()) {
            m_output += QString::fromUtf8(m_editor.readAllStandardOutput());
            if (m_output.contains(text))
                return true;
            if (m_editor.state() == QProcess::NotRunning)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        return false;
    }

    void xdotool(const QStringList& arguments)
    {
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"DISPLAY"_qs, m_screen.displayName());
        tool.setProcessEnvironment(environment);
        tool.start(m_xdotool, arguments);
        ASSERT_TRUE(tool.waitForFinished(10'000));
        waitAWhile(300);
    }

    QString sessionsFile() const
    {
        QFile file(m_home.path() + u"/.quorl/home/sessions.json"_qs);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    testing::XvfbScreen m_screen;
    QTemporaryDir m_home;
    QProcess m_editor;
    QString m_output;
    QString m_xdotool;
};

TEST_F(HomeWindowTest, APromptTypedAndSentWithEnterStartsAHomeSession)
{
    start();
    // The prompt field has the keyboard when the home shows; blanks and Enter start nothing.
    xdotool({u"type"_qs, u"--delay"_qs, u"40"_qs, u"   "_qs});
    xdotool({u"key"_qs, u"Return"_qs});
    waitAWhile(500);
    EXPECT_FALSE(m_output.contains(u"[generation] home session"_qs)) << m_output.toStdString();

    xdotool({u"type"_qs, u"--delay"_qs, u"40"_qs, u"a small todo app"_qs});
    xdotool({u"key"_qs, u"Return"_qs});
    ASSERT_TRUE(waitForOutput(u"[generation] home session h_"_qs, 20'000))
        << m_output.toStdString();
    QDeadlineTimer deadline(10'000);
    while (!deadline.hasExpired() && !sessionsFile().contains(u"a small todo app"_qs))
        waitAWhile(200);
    EXPECT_TRUE(sessionsFile().contains(u"\"prompt\":\"a small todo app\""_qs))
        << sessionsFile().toStdString();
}

} // namespace
} // namespace quorl
