// Showing a file in the file manager over a private D-Bus session bus (a real dbus-daemon) on
// which the test plays the freedesktop file manager.

#include "file_manager_reveal.h"
#include "async/event_waits.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// Answers ShowItems and remembers its arguments.
class FakeFileManager final : public QDBusVirtualObject {
public:
    // QDBusVirtualObject declares this pure virtual, so it has to exist; the empty text describes
    // no interfaces.
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        // False leaves the message unhandled, so calls counts ShowItems requests and nothing else
        // sent to this path.
        if (message.member() != u"ShowItems")
            return false;
        calls.push_back(message.arguments());
        // Without a reply the sender would be left waiting until its call timed out.
        connection.send(message.createReply());
        return true;
    }
    std::vector<QList<QVariant>> calls;
};

class FileManagerRevealTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString daemonProgram = QStandardPaths::findExecutable(u"dbus-daemon"_qs);
        if (daemonProgram.isEmpty())
            GTEST_SKIP() << "dbus-daemon is not installed";
        // With --nofork the daemon stays the direct child of this QProcess, so TearDown's kill()
        // reaches it. --print-address=1 sends the address to standard output, where it is read
        // below.
        daemon.start(daemonProgram, {u"--session"_qs, u"--nofork"_qs, u"--print-address=1"_qs,
                                     u"--address=unix:dir="_qs + folder.path()});
        ASSERT_TRUE(daemon.waitForStarted(5'000));
        // A started daemon may not have printed its address yet, so this waits for a whole line in
        // slices of 100 ms, up to 5 s.
        QDeadlineTimer deadline(5'000);
        while (!daemon.canReadLine() && !deadline.hasExpired())
            daemon.waitForReadyRead(100);
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        ASSERT_FALSE(address.isEmpty()) << "the bus daemon gave no address";
    }

    void TearDown() override
    {
        // Qt keeps named connections for the whole process, beyond the objects in the test body. A
        // later connectToBus under the same name would get the old connection back.
        QDBusConnection::disconnectFromBus(u"file-manager"_qs);
        QDBusConnection::disconnectFromBus(u"editor"_qs);
        daemon.kill();
        daemon.waitForFinished(5'000);
    }

    // Runs the event loop because the fake file manager answers on this same thread. It gives up
    // silently after 5 s, so the caller has to check the outcome itself.
    void waitFor(const std::function<bool()>& done)
    {
        QDeadlineTimer deadline(5'000);
        while (!done() && !deadline.hasExpired())
            processEventsOrWait(20);
    }

    // Declared before the daemon and so destroyed after it: the bus socket lies in this folder.
    QTemporaryDir folder;
    QProcess daemon;
    QString address;
    std::vector<QUrl> openedFolders;
};

TEST_F(FileManagerRevealTest, TheFileManagerSelectsTheFileElseItsFolderOpens)
{
    QDBusConnection fileManagerBus = QDBusConnection::connectToBus(address, u"file-manager"_qs);
    ASSERT_TRUE(fileManagerBus.isConnected());
    FakeFileManager fileManager;
    ASSERT_TRUE(
        fileManagerBus.registerVirtualObject(u"/org/freedesktop/FileManager1"_qs, &fileManager));
    // The name is claimed after the object is registered, so whoever finds the service also finds
    // its path answering.
    ASSERT_TRUE(fileManagerBus.registerService(u"org.freedesktop.FileManager1"_qs));
    const QDBusConnection editorBus = QDBusConnection::connectToBus(address, u"editor"_qs);
    const FileManagerReveal how{
        .bus = editorBus,
        .openFolder = [this](const QUrl& url) { openedFolders.push_back(url); },
    };

    revealInFileManager(u"/work/my site/page one.quorl"_qs, how);
    waitFor([&] { return !fileManager.calls.empty(); });
    ASSERT_EQ(fileManager.calls.size(), 1u);
    EXPECT_EQ(fileManager.calls[0].at(0).toStringList(),
              QStringList{u"file:///work/my%20site/page%20one.quorl"_qs});
    EXPECT_EQ(fileManager.calls[0].at(1).toString(), QString()) << "no start-up notification";
    // An unwanted folder opening could come late, so the events run for another 200 ms before its
    // absence is checked.
    QDeadlineTimer settle(200);
    while (!settle.hasExpired())
        processEventsOrWait(20);
    EXPECT_TRUE(openedFolders.empty()) << "the file manager took it";

    // No file manager on the bus: the folder opens instead.
    ASSERT_TRUE(fileManagerBus.unregisterService(u"org.freedesktop.FileManager1"_qs));
    revealInFileManager(u"/work/my site/page one.quorl"_qs, how);
    waitFor([this] { return !openedFolders.empty(); });
    ASSERT_EQ(openedFolders.size(), 1u);
    EXPECT_EQ(openedFolders[0], QUrl::fromLocalFile(u"/work/my site"_qs));
    // The fake object is still registered at its path and only the service name is gone; a count
    // still at 1 shows that the second request did not reach it.
    EXPECT_EQ(fileManager.calls.size(), 1u);
}

TEST_F(FileManagerRevealTest, WithoutASessionBusTheFolderOpensAtOnce)
{
    std::vector<QUrl> opened;
    // A name that was never connected gives an unconnected QDBusConnection. No events run before
    // the check, so the folder has to be opened within the call itself.
    revealInFileManager(u"/tmp/a.txt"_qs,
                        {.bus = QDBusConnection(u"no-such-connection"_qs),
                         .openFolder = [&opened](const QUrl& url) { opened.push_back(url); }});
    EXPECT_EQ(opened, std::vector<QUrl>{QUrl::fromLocalFile(u"/tmp"_qs)});
}

} // namespace
} // namespace quorl
