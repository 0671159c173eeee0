#include "single_instance.h"

#include "base/json.h"
#include "base/log_sink.h"
#include "editor_core/user_folders.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>
#include <QTimer>

#include <cstdint>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorl {

namespace {

constexpr qint64 kMessageBytes = 64 * 1024;
constexpr int kReadMillis = 2'000;

// Whether `path` is a folder (not a link to one) of this user that no one else can use.
bool isPrivateFolder(const QString& path)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return false;
    return S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() &&
           (status.st_mode & 07777) == 0700;
}

// The private fallback under the user's ".quorl" folder, made 0700 when missing.
QString privateFallbackFolder()
{
    const QString folder = QDir(userQuorlFolder()).filePath(u"run"_qs);
    if (!QFileInfo(folder).isSymLink() && !QFileInfo::exists(folder)) {
        QDir().mkpath(userQuorlFolder());
        ::mkdir(QFile::encodeName(folder).constData(), 0700);
    }
    return isPrivateFolder(folder) ? folder : QString();
}

// The folder of the user's run-time files: one that others can neither write nor look into.
QString runtimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && isPrivateFolder(runtime))
        return runtime;
    return privateFallbackFolder();
}

// Whether the process at the other end of `socket` runs as this user.
bool peerIsThisUser(const QLocalSocket& socket)
{
    struct ucred credentials {};
    socklen_t size = sizeof credentials;
    const int descriptor = int(socket.socketDescriptor());
    if (descriptor < 0 ||
        ::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 ||
        size != sizeof credentials)
        return false;
    return credentials.uid == ::geteuid();
}

// One instance per user and home folder: a test run with a home folder of its own is a user of
// its own.
QString instanceName()
{
    std::uint32_t hash = 2166136261u;
    for (const char byte : QDir::cleanPath(userHomeFolder()).toUtf8()) {
        hash ^= std::uint8_t(byte);
        hash *= 16777619u;
    }
    return u"quorl-editor-"_qs + QString::number(hash, 16);
}

void logInstance(const QString& message)
{
    logEvent(LogLevel::Warning, u"single instance", message);
}

std::optional<QStringList> argumentsOf(const QByteArray& line)
{
    const Result<Value> decoded = decodeJsonUtf8(line);
    if (!decoded || !decoded->isList())
        return std::nullopt;
    QStringList arguments;
    for (const Value& item : *decoded->toList()) {
        if (!item.isString())
            return std::nullopt;
        arguments << item.toString();
    }
    return arguments;
}

} // namespace

SingleInstance::SingleInstance() = default;
SingleInstance::~SingleInstance() = default;

QString SingleInstance::folder()
{
    return runtimeFolder();
}

QString SingleInstance::socketPath()
{
    const QString folder = runtimeFolder();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(instanceName() + u".sock");
}

QString SingleInstance::lockPath()
{
    const QString folder = runtimeFolder();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(instanceName() + u".lock");
}

bool SingleInstance::acquire()
{
    if (runtimeFolder().isEmpty()) {
        logInstance(u"no private folder for the instance lock; running on its own"_qs);
        return true; // Nowhere safe to coordinate: run on our own.
    }
    m_lock = std::make_unique<QLockFile>(lockPath());
    // A lock left by a process that died is taken over.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return true;
    if (m_lock->error() == QLockFile::LockFailedError)
        return false;
    logInstance(u"cannot use "_qs + lockPath() + u"; running on its own");
    return true;
}

bool SingleInstance::listen(std::function<void(const QStringList&)> receive)
{
    m_receive = std::move(receive);
    // Only the holder of the lock serves; a start that runs on its own leaves the socket alone.
    if (!m_lock || !m_lock->isLocked() || socketPath().isEmpty())
        return false;
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // The lock is ours: a socket file still there is a dead process's.
    QLocalServer::removeServer(socketPath());
    if (!m_server->listen(socketPath())) {
        logInstance(u"cannot listen on "_qs + socketPath() + u": " + m_server->errorString());
        return false;
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, [this] { serveConnection(); });
    return true;
}

void SingleInstance::serveConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        if (!peerIsThisUser(*socket)) {
            logInstance(u"a process of another user tried to hand over a start; refused"_qs);
            socket->abort();
            socket->deleteLater();
            continue;
        }
        socket->setReadBufferSize(kMessageBytes + 1);
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, socket, [this, socket, buffer] {
            *buffer += socket->readAll();
            const qsizetype end = buffer->indexOf('\n');
            if (end < 0 && buffer->size() <= kMessageBytes)
                return;
            const std::optional<QStringList> arguments =
                end < 0 ? std::nullopt : argumentsOf(buffer->first(end));
            if (!arguments) {
                logInstance(u"a second start sent something that is not an argument list"_qs);
                socket->disconnectFromServer();
                return;
            }
            socket->write("ok\n");
            socket->flush();
            socket->disconnectFromServer();
            if (m_receive)
                m_receive(*arguments);
        });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A client that never finishes its message is let go.
        QTimer::singleShot(kReadMillis, socket, [socket] { socket->abort(); });
    }
}

bool SingleInstance::handOver(const QStringList& arguments, int timeoutMillis)
{
    const QString path = socketPath();
    return !path.isEmpty() && handOverTo(path, arguments, timeoutMillis);
}

bool SingleInstance::handOverTo(const QString& path, const QStringList& arguments,
                                int timeoutMillis)
{
    ValueList items;
    for (const QString& argument : arguments)
        items.push_back(argument);
    const Result<QByteArray> message = encodeJsonUtf8(Value::list(std::move(items)));
    if (!message || message->size() >= kMessageBytes)
        return false;
    const QDeadlineTimer deadline(timeoutMillis);
    // The running process may still be setting up its socket: try again until the deadline.
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(path);
        if (!socket.waitForConnected(int(std::max<qint64>(deadline.remainingTime(), 1)))) {
            QThread::msleep(20);
            continue;
        }
        if (!peerIsThisUser(socket)) {
            logInstance(u"the process at "_qs + path + u" is another user's; not handed over");
            return false;
        }
        socket.write(*message + '\n');
        if (!socket.waitForBytesWritten(int(std::max<qint64>(deadline.remainingTime(), 1))))
            return false;
        QByteArray answer;
        while (!answer.contains('\n') && !deadline.hasExpired() &&
               socket.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1))))
            answer += socket.readAll();
        return answer.startsWith("ok");
    }
    return false;
}

} // namespace quorl
