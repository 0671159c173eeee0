#pragma once

// One editor process per user. The first start holds a lock file and listens on a local socket,
// both in $XDG_RUNTIME_DIR (else the user's ".quorl" folder), named for the user's home folder; a
// later start finds the lock held, connects and hands its argument list over (one line of JSON: a
// list of texts), waits for "ok" and ends. The running process then gives the arguments to one of
// its windows as a second launch.
//
// The socket is the user's alone (Qt's user access option); a message longer than 64 KiB or not a
// list of texts is dropped with a log line.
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

    // Hands `arguments` to the running process; false when none took them within the time.
    [[nodiscard]] static bool handOver(const QStringList& arguments, int timeoutMillis = 3'000);

    // Where the lock and the socket live.
    [[nodiscard]] static QString socketPath();
    [[nodiscard]] static QString lockPath();

private:
    void serveConnection();

    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QLocalServer> m_server;
    std::function<void(const QStringList&)> m_receive;
};

} // namespace quorl
