#include "platform_sync_test_support.h"

#include "async/file_tasks.h"
#include "fs/files.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace quorl::editor_core_test {

PlatformSyncTest::PlatformSyncTest()
{
    root = workspace.path() + u"/shop"_qs;
    QDir().mkpath(root);
}

PlatformSyncTest::~PlatformSyncTest()
{
    // A read the test left on a worker resumes on this thread, in a posted event, and may start the
    // next step on a worker again: let each step end while the files it reads through are here.
    for (int round = 0; round < 20; ++round) {
        workers.waitForDone();
        fileWorker().waitForDone(); // the engine's file worker, which the local file system uses
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

void PlatformSyncTest::put(const QString& folder, const QString& relative, const QByteArray& bytes)
{
    ASSERT_TRUE(writeFileAtomically(folder + u'/' + relative, bytes).has_value());
}

QByteArray PlatformSyncTest::bytesAt(const QString& folder, const QString& relative)
{
    return readFileBytes(folder + u'/' + relative).value_or(QByteArray());
}

QStringList PlatformSyncTest::filesUnder(const QString& folder)
{
    QStringList paths;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << QDir(folder).relativeFilePath(it.next());
    paths.sort();
    return paths;
}

QByteArray PlatformSyncTest::linkedManifest(const QString& projectId, const QString& host)
{
    return QStringLiteral(R"({"title": "Shop", "remote": {"projectId": "%1", "orgId": "org-1", "host": "%2"}, "configurations": [{"name": "main", "target": "web", "kind": "website"}]})")
        .arg(projectId, host)
        .toUtf8();
}

void PlatformSyncTest::open(const QString& folder)
{
    (void)finish(*clock, state.setProjectRoot(folder, RememberProject::No));
    runUntil(*clock, [this] { return projects.isProject(); });
}

} // namespace quorl::editor_core_test
