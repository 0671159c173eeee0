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

#include <functional>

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

    // Runs git in the project without naming an author; its trimmed standard output.
    QString plainGit(const QStringList& arguments)
    {
        QProcess process;
        process.setWorkingDirectory(m_project);
        process.start(u"git"_qs, arguments);
        EXPECT_TRUE(process.waitForFinished(30'000));
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }

    void write(const QString& relative, const QByteArray& text)
    {
        QDir().mkpath(QFileInfo(m_project + u'/' + relative).path());
        QFile file(m_project + u'/' + relative);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // One commit of a screen and its strings, then the screen's colour and the title changed.
    // Without `withAuthor` the repository does not name who commits (a fresh machine's git).
    void makeProject(bool withAuthor = true)
    {
        m_project = QDir(m_projects.path()).filePath(u"harbor-shop"_qs);
        ASSERT_TRUE(QDir().mkpath(m_project));
        git({u"init"_qs, u"-q"_qs, u"-b"_qs, u"main"_qs});
        // The person's name, as their git configuration would give it.
        if (withAuthor) {
            git({u"config"_qs, u"user.name"_qs, u"Tester"_qs});
            git({u"config"_qs, u"user.email"_qs, u"t@example.org"_qs});
        }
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

    // The header's first button after the logo, Versions, opens the git window.
    void openTheGitWindow()
    {
        ASSERT_TRUE(focusPane(u"header"_qs)) << m_output.toStdString();
        const qsizetype seen = m_output.size();
        xdotool({u"key"_qs, u"--delay"_qs, u"100"_qs, u"Tab"_qs, u"Return"_qs});
        ASSERT_TRUE(waitForOutput(u"chrome on screen: chrome/git/window.quorl"_qs, 30'000, seen))
            << m_output.toStdString();
        // The window refreshes its session when shown; the changes land before the keys move.
        processEventsFor(2'000);
    }

    // The draft the session keeps of the commit box's text.
    QString draft() const
    {
        QFile file(m_project + u"/.quorl/git-message.txt"_qs);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Polls the draft until `done` holds for it; the last draft read.
    QString waitForDraft(const std::function<bool(const QString&)>& done)
    {
        QString text = draft();
        QDeadlineTimer deadline(30'000);
        while (!done(text) && !deadline.hasExpired()) {
            processEventsFor(200);
            text = draft();
        }
        return text;
    }

    QByteArray read(const QString& relative) const
    {
        QFile file(m_project + u'/' + relative);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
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
    openTheGitWindow();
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

// After a commit the focus stays in the git window: Shift+Tab from Commit reaches the message
// box, and what is typed there lands in the box, not in the file open in the studio behind.
TEST_F(GitWindowTest, AfterACommitTypedTextLandsInTheCommitBoxNotInTheOpenFile)
{
    makeProject();
    startEditor({u"--open"_qs, m_project});
    ASSERT_TRUE(waitForOutput(u"[studio] mode developer"_qs)) << m_output.toStdString();
    xdotool({u"mousemove"_qs, u"640"_qs, u"400"_qs});
    focusTheWindow();
    // The screen open in the code editor, by quick open.
    xdotool({u"key"_qs, u"ctrl+p"_qs});
    ASSERT_TRUE(waitForOutput(u"[studio] quick open shown"_qs)) << m_output.toStdString();
    focusTheWindow();
    xdotool({u"type"_qs, u"--delay"_qs, u"60"_qs, u"main"_qs});
    processEventsFor(1'000);
    xdotool({u"key"_qs, u"Return"_qs});
    ASSERT_TRUE(waitForOutput(u"[studio] open file: "_qs + m_project + u"/quorl/main.quorl"_qs))
        << m_output.toStdString();
    const QByteArray screen = read(u"quorl/main.quorl"_qs);

    openTheGitWindow();
    for (int press = 0; press < 3; ++press)
        xdotool({u"key"_qs, u"shift+Tab"_qs});
    xdotool({u"type"_qs, u"--delay"_qs, u"60"_qs, u"Red header"_qs});
    ASSERT_EQ(waitForDraft([](const QString& text) { return text == u"Red header"; }),
              u"Red header"_qs);
    xdotool({u"key"_qs, u"Tab"_qs});
    xdotool({u"key"_qs, u"Tab"_qs});
    xdotool({u"key"_qs, u"Return"_qs});
    ASSERT_EQ(waitForCommit(u"Red header"_qs), u"Red header"_qs) << m_output.toStdString();
    // The commit empties the box once it is done, and the outcome banner comes with it.
    EXPECT_EQ(waitForDraft([](const QString& text) { return text.isEmpty(); }), QString());

    // Commit still has the focus: Generate, then the message box.
    xdotool({u"key"_qs, u"shift+Tab"_qs});
    xdotool({u"key"_qs, u"shift+Tab"_qs});
    xdotool({u"type"_qs, u"--delay"_qs, u"60"_qs, u"harbor"_qs});
    EXPECT_EQ(waitForDraft([](const QString& text) { return text == u"harbor"; }), u"harbor"_qs)
        << m_output.toStdString();
    EXPECT_EQ(read(u"quorl/main.quorl"_qs), screen) << "the open file is as it was";
    EXPECT_EQ(git({u"status"_qs, u"--porcelain"_qs, u"quorl"_qs}), QString())
        << "nothing typed reached the screen's file";
    EXPECT_EQ(m_editor.state(), QProcess::Running);
}

// Without an author the window asks for one above the message box. Saved by Enter on Save, the
// row goes and Tab goes on from where it was, to the message box (not back to the title bar
// that had the focus when the window opened), and the commit carries the name typed.
TEST_F(GitWindowTest, AfterSavingTheAuthorByKeyboardTabGoesOnToTheMessageBox)
{
    makeProject(false);
    startEditor({u"--open"_qs, m_project});
    ASSERT_TRUE(waitForOutput(u"[studio] mode developer"_qs)) << m_output.toStdString();
    xdotool({u"mousemove"_qs, u"640"_qs, u"400"_qs});
    focusTheWindow();
    openTheGitWindow();
    // On from the title bar's Refresh: Maximise, Close, the four files' controls, the history's
    // commit, the branch box and its Create, the remote's Connect, then the name.
    for (int press = 0; press < 33; ++press)
        xdotool({u"key"_qs, u"Tab"_qs});
    xdotool({u"type"_qs, u"--delay"_qs, u"60"_qs, u"Ada Lovelace"_qs});
    xdotool({u"key"_qs, u"Tab"_qs});
    xdotool({u"type"_qs, u"--delay"_qs, u"60"_qs, u"ada@example.org"_qs});
    xdotool({u"key"_qs, u"Tab"_qs});
    xdotool({u"key"_qs, u"Return"_qs});
    QDeadlineTimer deadline(30'000);
    while (plainGit({u"config"_qs, u"--local"_qs, u"user.email"_qs}) != u"ada@example.org" &&
           !deadline.hasExpired())
        processEventsFor(200);
    ASSERT_EQ(plainGit({u"config"_qs, u"--local"_qs, u"user.name"_qs}), u"Ada Lovelace"_qs)
        << m_output.toStdString();

    xdotool({u"key"_qs, u"Tab"_qs});
    xdotool({u"type"_qs, u"--delay"_qs, u"60"_qs, u"Red header"_qs});
    ASSERT_EQ(waitForDraft([](const QString& text) { return text == u"Red header"; }),
              u"Red header"_qs)
        << m_output.toStdString();
    // The message box, then Generate and Commit.
    xdotool({u"key"_qs, u"Tab"_qs});
    xdotool({u"key"_qs, u"Tab"_qs});
    xdotool({u"key"_qs, u"Return"_qs});
    ASSERT_EQ(waitForCommit(u"Red header"_qs), u"Red header"_qs) << m_output.toStdString();
    EXPECT_EQ(plainGit({u"log"_qs, u"-1"_qs, u"--format=%an <%ae>"_qs}),
              u"Ada Lovelace <ada@example.org>"_qs);
    EXPECT_EQ(m_editor.state(), QProcess::Running);
}

} // namespace
} // namespace quorl
