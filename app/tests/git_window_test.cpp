// The git window in a real studio window on an X server, driven by keyboard alone with xdotool:
// a project that git made, with a screen and a translation changed, opened at launch; the
// header's Versions button opens the git window, a message typed into the commit box is
// committed, and git's own log holds it.

#include "studio_process_test.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using testing::processEventsFor;

class GitWindowTest : public testing::StudioProcessTest {
protected:
    // Runs git in the project; its standard output.
    QString git(const QStringList& arguments)
    {
        QProcess process;
        process.setWorkingDirectory(m_project);
        process.start(u"git"_qs, QStringList{u"-c"_qs, u"user.name=Tester"_qs, u"-c"_qs,
                                             u"user.email=t@example.org"_qs} +
                                     arguments);
        EXPECT_TRUE(process.waitForFinished(30'000));
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    void write(const QString& relative, const QByteArray& text)
    {
        QDir().mkpath(QFileInfo(m_project + u'/' + relative).path());
        QFile file(m_project + u'/' + relative);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // One commit of a screen and its strings, then the screen's colour and the title changed.
    void makeProject()
    {
        m_project = QDir(m_projects.path()).filePath(u"harbor-shop"_qs);
        ASSERT_TRUE(QDir().mkpath(m_project));
        git({u"init"_qs, u"-q"_qs, u"-b"_qs, u"main"_qs});
        // The person's name, as their git configuration would give it.
        git({u"config"_qs, u"user.name"_qs, u"Tester"_qs});
        git({u"config"_qs, u"user.email"_qs, u"t@example.org"_qs});
        write(u"project.json"_qs, "{\"title\": \"Harbor shop\", \"entry\": \"quorl/main.quorl\"}\n");
        write(u"quorl/main.quorl"_qs, "Column\n  Container color:'#FF2E8B57' height:200\n"
                                      "  Text {strings.title}\n");
        write(u"data/strings/en.json"_qs, "{\n  \"title\": \"Shop\"\n}\n");
        git({u"add"_qs, u"-A"_qs});
        git({u"commit"_qs, u"-q"_qs, u"-m"_qs, u"First screen"_qs});
        write(u"quorl/main.quorl"_qs, "Column\n  Container color:'#FFE53935' height:300\n"
                                      "  Text {strings.title}\n");
        write(u"data/strings/en.json"_qs, "{\n  \"title\": \"Harbor\"\n}\n");
    }

    // Polls git's log until its newest subject is `subject`; the last subject read.
    QString waitForCommit(const QString& subject)
    {
        QString newest;
        QDeadlineTimer deadline(30'000);
        while (!deadline.hasExpired()) {
            newest = git({u"log"_qs, u"-1"_qs, u"--format=%s"_qs}).trimmed();
            if (newest == subject)
                break;
            processEventsFor(200);
        }
        return newest;
    }

    QTemporaryDir m_projects;
    QString m_project;
};

TEST_F(GitWindowTest, OpenedFromTheHeaderByKeyboardItCommitsWhatWasTyped)
{
    makeProject();
    startEditor({u"--open"_qs, m_project});
    ASSERT_TRUE(waitForOutput(u"[studio] mode developer"_qs)) << m_output.toStdString();
    xdotool({u"mousemove"_qs, u"640"_qs, u"400"_qs});
    focusTheWindow();
    // F6 puts the focus on the header, whose first button is Versions.
    xdotool({u"key"_qs, u"F6"_qs});
    ASSERT_TRUE(waitForOutput(u"[studio] pane focus: header"_qs, 20'000)) << m_output.toStdString();
    xdotool({u"key"_qs, u"Return"_qs});
    ASSERT_TRUE(waitForOutput(u"chrome on screen: chrome/git/window.quorl"_qs, 30'000))
        << m_output.toStdString();
    // The window refreshes its session when shown; the changes land before the keys move.
    processEventsFor(2'000);
    // The title bar's first button has the focus; going back wraps to the right column's last
    // control, Commit, then Generate, then the message box.
    for (int press = 0; press < 3; ++press)
        xdotool({u"key"_qs, u"shift+Tab"_qs});
    xdotool({u"type"_qs, u"--delay"_qs, u"60"_qs, u"Red header and harbor title"_qs});
    processEventsFor(500);
    xdotool({u"key"_qs, u"Tab"_qs});
    xdotool({u"key"_qs, u"Tab"_qs});
    xdotool({u"key"_qs, u"Return"_qs});
    EXPECT_EQ(waitForCommit(u"Red header and harbor title"_qs), u"Red header and harbor title"_qs)
        << m_output.toStdString();
    const QString committed = git({u"show"_qs, u"--name-only"_qs, u"--format="_qs, u"HEAD"_qs});
    EXPECT_TRUE(committed.contains(u"quorl/main.quorl"_qs)) << committed.toStdString();
    EXPECT_TRUE(committed.contains(u"data/strings/en.json"_qs)) << committed.toStdString();
    EXPECT_EQ(m_editor.state(), QProcess::Running);
}

} // namespace
} // namespace quorl
