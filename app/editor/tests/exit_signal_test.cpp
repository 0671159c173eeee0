// SIGINT and SIGTERM to a running editor process: the engine host's exit coordinator runs the
// engine's shutdown, whose first work is writing the unsaved edits of open documents, before the
// process ends. The process is a real one (exit_flush_probe.cpp) with a user typing into a
// document whose autosave never comes due.

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace quorl {
namespace {

QString readProbeFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class ExitFlushProbe {
public:
    ExitFlushProbe(const QString& root, const QString& file)
    {
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral(EXIT_FLUSH_PROBE), {root, file});
    }

    ~ExitFlushProbe()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5'000);
        }
    }

    bool waitForOutput(const QString& text)
    {
        QDeadlineTimer deadline(30'000);
        while (!deadline.hasExpired() && !m_output.contains(text)) {
            if (m_process.state() == QProcess::NotRunning)
                break;
            m_process.waitForReadyRead(50);
            m_output += QString::fromUtf8(m_process.readAll());
        }
        return m_output.contains(text);
    }

    // Sends the signal and waits for the end; the exit code of a normal exit, else -1.
    int signalAndWait(int signal)
    {
        ::kill(pid_t(m_process.processId()), signal);
        if (!m_process.waitForFinished(30'000))
            return -1;
        m_output += QString::fromUtf8(m_process.readAll());
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }

    const QString& output() const { return m_output; }

private:
    QProcess m_process;
    QString m_output;
};

TEST(ExitSignals, WriteTheUnsavedEditsOfOpenDocumentsBeforeTheProcessEnds)
{
    const QString original = QStringLiteral("Column\n  Text 'a'\n");
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal == SIGINT ? "SIGINT" : "SIGTERM");
        QTemporaryDir project;
        ASSERT_TRUE(QDir(project.path()).mkpath(u"pages"_qs));
        const QString path = project.filePath(u"pages/home.quorl"_qs);
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(original.toUtf8());
        }

        ExitFlushProbe probe(project.path(), path);
        ASSERT_TRUE(probe.waitForOutput(u"[probe] typing"_qs)) << probe.output().toStdString();
        // The edits are only in the buffer: the autosave never came due.
        ASSERT_EQ(readProbeFile(path), original);

        EXPECT_EQ(probe.signalAndWait(signal), 0) << probe.output().toStdString();
        // What was typed (at the start of the file), then the file as it was.
        const QString written = readProbeFile(path);
        qsizetype typed = 0;
        while (typed < written.size() && written[typed] == u'x')
            ++typed;
        EXPECT_GE(typed, 1) << written.toStdString();
        EXPECT_EQ(written.mid(typed), original) << written.toStdString();
        // Everything typed reached the disk, and the window's own steps ran after it.
        EXPECT_TRUE(probe.output().contains(u"[probe] unsaved edits left: no"_qs))
            << probe.output().toStdString();
        EXPECT_TRUE(probe.output().contains(u"[shutdown] гашу: "_qs))
            << probe.output().toStdString();
    }
}

} // namespace
} // namespace quorl
