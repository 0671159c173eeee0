// Where the single instance keeps its lock and socket, and to whom a start is handed over: never
// a folder others can write, never a process of another user, in either direction. The other
// user is a real second uid (setpriv), where the tests run as root and setpriv is installed.

#include "single_instance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace quorl {
namespace {

constexpr uid_t kOtherUser = 54321;

// Sets an environment variable for one test, and puts back what was there.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const QString& value)
        : m_name(name)
        , m_old(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt)
    {
        set(value);
    }
    ~ScopedEnvironment()
    {
        if (m_old)
            qputenv(m_name, *m_old);
        else
            qunsetenv(m_name);
    }
    void set(const QString& value)
    {
        if (value.isNull())
            qunsetenv(m_name);
        else
            qputenv(m_name, QFile::encodeName(value));
    }

private:
    const char* m_name;
    std::optional<QByteArray> m_old;
};

int modeOf(const QString& path)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    return int(status.st_mode & 07777);
}

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scratch.isValid());
        // The other user must reach the squatter's files.
        ASSERT_EQ(::chmod(QFile::encodeName(scratch.path()).constData(), 0755), 0);
        home = scratch.filePath(u"home"_qs);
        ASSERT_TRUE(QDir().mkpath(home));
    }

    QString folderWithMode(const QString& name, int mode)
    {
        const QString path = scratch.filePath(name);
        EXPECT_TRUE(QDir().mkpath(path));
        EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
        return path;
    }

    // The command that runs `arguments` as the other user; empty where that cannot be done here.
    QStringList asOtherUser(const QStringList& arguments) const
    {
        const QString setpriv = QStandardPaths::findExecutable(u"setpriv"_qs);
        const QString python = QStandardPaths::findExecutable(u"python3"_qs, {u"/usr/bin"_qs});
        if (::geteuid() != 0 || setpriv.isEmpty() || python.isEmpty())
            return {};
        return QStringList{setpriv,
                           u"--reuid"_qs,
                           QString::number(kOtherUser),
                           u"--regid"_qs,
                           QString::number(kOtherUser),
                           u"--clear-groups"_qs,
                           python,
                           u"-c"_qs}
               << arguments;
    }

    QTemporaryDir scratch;
    QString home;
};

TEST_F(SingleInstanceTest, OnlyAPrivateFolderOfTheUserHoldsTheLockAndTheSocket)
{
    ScopedEnvironment homeVariable("HOME", home);
    ScopedEnvironment runtimeVariable("XDG_RUNTIME_DIR", QString());
    const QString fallback = QDir(home).filePath(u".quorl/run"_qs);

    const QString privateFolder = folderWithMode(u"private"_qs, 0700);
    const QString shared = folderWithMode(u"shared"_qs, 01777);
    const QString readable = folderWithMode(u"readable"_qs, 0755);
    const QString linked = scratch.filePath(u"linked"_qs);
    ASSERT_TRUE(QFile::link(privateFolder, linked));
    struct Case {
        const char* name;
        QString runtime;
        QString expected;
    };
    std::vector<Case> cases{
        {"private runtime folder", privateFolder, privateFolder},
        {"no runtime folder", QString(), fallback},
        {"a folder everyone writes", shared, fallback},
        {"a folder others read", readable, fallback},
        {"a link to a private folder", linked, fallback},
        {"a missing folder", scratch.filePath(u"missing"_qs), fallback},
    };
    if (::geteuid() == 0) {
        const QString others = folderWithMode(u"others"_qs, 0700);
        ASSERT_EQ(::chown(QFile::encodeName(others).constData(), kOtherUser, kOtherUser), 0);
        cases.push_back({"another user's private folder", others, fallback});
    }
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        runtimeVariable.set(row.runtime);
        EXPECT_EQ(SingleInstance::folder(), row.expected);
        EXPECT_EQ(QFileInfo(SingleInstance::socketPath()).path(), row.expected);
        EXPECT_EQ(QFileInfo(SingleInstance::lockPath()).path(), row.expected);
    }
    EXPECT_EQ(modeOf(fallback), 0700);

    // A fallback folder someone else could use is no place for them either: running alone.
    ASSERT_EQ(::chmod(QFile::encodeName(fallback).constData(), 0777), 0);
    runtimeVariable.set(shared);
    EXPECT_TRUE(SingleInstance::folder().isEmpty());
    SingleInstance alone;
    EXPECT_TRUE(alone.acquire());
    EXPECT_FALSE(alone.listen([](const QStringList&) {}));
}

TEST_F(SingleInstanceTest, AStartIsNeverHandedToAnotherUsersSocket)
{
    const QString shared = folderWithMode(u"shared"_qs, 01777);
    const QString socket = shared + u"/squatted.sock"_qs;
    const QString received = shared + u"/received"_qs;
    // The squatter takes every message and answers as a running editor would.
    const QString squatter = uR"(
import os, socket, sys
server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
server.bind(sys.argv[1])
os.chmod(sys.argv[1], 0o777)
server.listen(4)
print("listening", flush=True)
while True:
    connection, _ = server.accept()
    data = connection.recv(65536)
    if data:
        with open(sys.argv[2], "ab") as out:
            out.write(data)
    connection.sendall(b"ok\n")
    connection.close()
)"_qs;
    const QStringList command = asOtherUser({squatter, socket, received});
    if (command.isEmpty())
        GTEST_SKIP() << "no second user here (not root, or no setpriv)";
    QProcess other;
    other.start(command.first(), command.mid(1));
    ASSERT_TRUE(other.waitForReadyRead(10'000)) << other.readAllStandardError().toStdString();

    // The runtime folder everyone writes is not used, so the squatter's socket is not even tried.
    {
        ScopedEnvironment homeVariable("HOME", home);
        ScopedEnvironment runtimeVariable("XDG_RUNTIME_DIR", shared);
        EXPECT_NE(QFileInfo(SingleInstance::socketPath()).path(), shared);
    }
    // And the squatter's socket reached directly is refused: it runs as another user.
    EXPECT_FALSE(SingleInstance::handOverTo(socket, {u"--open"_qs, u"/home/ada/secret"_qs}, 3'000));
    other.kill();
    other.waitForFinished(5'000);
    EXPECT_FALSE(QFile::exists(received)) << "the squatter received the start";
}

TEST_F(SingleInstanceTest, TheRunningEditorTakesStartsOnlyFromItsOwnUser)
{
    ScopedEnvironment homeVariable("HOME", home);
    ScopedEnvironment runtimeVariable("XDG_RUNTIME_DIR", folderWithMode(u"runtime"_qs, 0700));
    // A socket path that is a regular file (left by anything) is replaced by the lock's holder.
    {
        QFile planted(SingleInstance::socketPath());
        ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
        planted.write("not a socket");
    }
    EXPECT_FALSE(SingleInstance::handOver({u"--open"_qs, u"/x"_qs}, 300));

    SingleInstance running;
    ASSERT_TRUE(running.acquire());
    std::vector<QStringList> launches;
    ASSERT_TRUE(running.listen(
        [&launches](const QStringList& arguments) { launches.push_back(arguments); }));
    auto waitFor = [](std::future<bool>& handed) {
        QDeadlineTimer deadline(10'000);
        while (handed.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready &&
               !deadline.hasExpired())
            QCoreApplication::processEvents();
        return handed.get();
    };

    std::future<bool> handed = std::async(std::launch::async, [] {
        return SingleInstance::handOver({u"--open"_qs, u"/home/ada/site"_qs});
    });
    EXPECT_TRUE(waitFor(handed));
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches.front(), (QStringList{u"--open"_qs, u"/home/ada/site"_qs}));

    // Another user who can reach the socket (here: it is opened to all) is not listened to.
    const QString client = uR"(
import socket, sys
connection = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
connection.connect(sys.argv[1])
try:
    connection.sendall(b'["--open", "/srv/evil"]\n')
    answer = connection.recv(16).decode()
except OSError:
    answer = ""
print(answer or "nothing", flush=True)
)"_qs;
    const QString socket = SingleInstance::socketPath();
    const QStringList command = asOtherUser({client, socket});
    if (command.isEmpty())
        GTEST_SKIP() << "no second user here (not root, or no setpriv)";
    const QString folder = SingleInstance::folder();
    ASSERT_EQ(::chmod(QFile::encodeName(socket).constData(), 0777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0711), 0);
    QProcess other;
    other.start(command.first(), command.mid(1));
    QDeadlineTimer deadline(10'000);
    while (other.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        QCoreApplication::processEvents();
        other.waitForFinished(10);
    }
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    EXPECT_EQ(QString::fromUtf8(other.readAllStandardOutput()).trimmed(), u"nothing"_qs)
        << other.readAllStandardError().toStdString();
    EXPECT_EQ(launches.size(), 1u);
}

} // namespace
} // namespace quorl
