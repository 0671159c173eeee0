/*
 * Lets tests wait for work that crosses threads and gives them real files to work on. The wait
 * alternates between the fake clock and the Qt event loop, because a worker's result may need both
 * to arrive. The folder's methods resolve relative paths against one temporary directory that goes
 * away with the object.
 */
#include "workspace_test_support.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace quorl::workspace_test {

void runUntil(FakeClock& clock, const std::function<bool()>& done)
{
    clock.flush();
    // Measured in real time, since the fake clock does not advance by itself.
    const QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired()) {
        QThread::msleep(1);
        QCoreApplication::processEvents();
        clock.flush();
    }
}

ProjectFolder::ProjectFolder()
{
    // EXPECT and not ASSERT, because ASSERT returns from the function and a constructor does not
    // allow that.
    EXPECT_TRUE(m_dir.isValid());
}

QString ProjectFolder::path(const QString& relative) const
{
    return m_dir.filePath(relative);
}

void ProjectFolder::write(const QString& relative, const QString& text) const
{
    const QString file = path(relative);
    QDir().mkpath(QFileInfo(file).path());
    QFile out(file);
    // Ends only this helper on failure, not the calling test.
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(text.toUtf8());
}

QString ProjectFolder::read(const QString& relative) const
{
    QFile in(path(relative));
    // A missing file reads the same as an empty one; exists tells them apart.
    if (!in.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(in.readAll());
}

bool ProjectFolder::exists(const QString& relative) const
{
    return QFileInfo::exists(path(relative));
}

} // namespace quorl::workspace_test
