#pragma once

// One editor process per user. The first start holds a lock file and listens on a local socket,
// both named for the user's home folder, in a folder only the user can change: $XDG_RUNTIME_DIR
// when it is a folder of the user's own with mode 0700, else "~/.quorl/run" (made 0700). A
// folder others can write (mode 1777, a runtime folder of another user) would let someone else
// make the lock and the socket first and receive what the person opens. A later start finds the
// lock held, connects and hands its argument list over (one line of JSON: a list of texts), waits
// for "ok" and ends. The running process then gives the arguments to one of its windows as a
// second launch.
//
// Both ends check who is at the other end (the socket's peer credentials): the arguments go only
// to a process of the same user, and are taken only from one, so a start whose hand-over is
// refused opens a window of its own. The socket is the user's alone (Qt's user access option); a
// message longer than 64 KiB or not a list of texts is dropped with a log line.
//
// Platform thread only.

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QLocalServer;
class QLockFile;

namespace quorl {

class SingleInstance final : public QObject {
public:
    SingleInstance();
    ~SingleInstance() override;

    // Takes the lock of the user's instance; false when another process holds it.
    [[nodiscard]] bool acquire();
    // Listens for later starts (after acquire()); each one's arguments go to `receive`.
    [[nodiscard]] bool listen(std::function<void(const QStringList& arguments)> receive);

    // Hands `arguments` to the running process; false when none took them within the time or
    // the process at the socket is another user's.
    [[nodiscard]] static bool handOver(const QStringList& arguments, int timeoutMillis = 3'000);
    // The same through the socket at `socketPath`.
    [[nodiscard]] static bool handOverTo(const QString& socketPath, const QStringList& arguments,
                                         int timeoutMillis);

    // Where the lock and the socket live; empty when there is no folder fit for them.
    [[nodiscard]] static QString folder();
    [[nodiscard]] static QString socketPath();
    [[nodiscard]] static QString lockPath();

private:
    void serveConnection();

    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QLocalServer> m_server;
    std::function<void(const QStringList&)> m_receive;
};

} // namespace quorl
