/*
 * Carries SIGINT and SIGTERM from a handler, which can reach only file-scope state, to a callback
 * run by the Qt event loop. The constructor publishes a pipe's write end in s_writeFd and installs
 * the handler; bytes arriving at the read end make the notifier call readSignals(). s_writeFd also
 * marks that a watcher is active.
 */
#include "engine_host/signal_watcher.h"

#include "base/log_sink.h"
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace quorl {

namespace {

constexpr int kWatched[] = {SIGINT, SIGTERM};

std::atomic<int> s_writeFd{-1};
struct sigaction s_previous[2];

extern "C" void onWatchedSignal(int signal)
{
    // write() may change errno, and the interrupted code may be about to read it.
    const int savedErrno = errno;
    const int fd = s_writeFd.load();
    if (fd >= 0) {
        const unsigned char byte = static_cast<unsigned char>(signal);
        // Nothing useful can be done about a full pipe: a signal is already pending then.
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

} // namespace

SignalWatcher::SignalWatcher(std::function<void(int signal)> onSignal)
    : m_onSignal(std::move(onSignal))
{
    int fds[2];
    // On failure m_notifier stays null, so isActive() is false and the destructor leaves the
    // active watcher's pipe and handlers alone.
    if (s_writeFd.load() >= 0 || ::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        logEvent(LogLevel::Warning, u"exit", u"cannot watch SIGINT and SIGTERM");
        return;
    }
    m_readFd = fds[0];
    // Set before the handler is installed, so that a signal arriving right after sigaction() finds
    // the pipe.
    s_writeFd = fds[1];
    struct sigaction action {};
    action.sa_handler = onWatchedSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 2; ++i)
        ::sigaction(kWatched[i], &action, &s_previous[i]);
    m_notifier = std::make_unique<QSocketNotifier>(m_readFd, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
                     [this] { readSignals(); });
}

SignalWatcher::~SignalWatcher()
{
    if (!m_notifier)
        return;
    for (int i = 0; i < 2; ++i)
        ::sigaction(kWatched[i], &s_previous[i], nullptr);
    m_notifier.reset();
    const int writeFd = s_writeFd.exchange(-1);
    ::close(writeFd);
    ::close(m_readFd);
}

void SignalWatcher::readSignals()
{
    std::vector<int> received;
    unsigned char buffer[64];
    for (;;) {
        const ssize_t count = ::read(m_readFd, buffer, sizeof buffer);
        // The pipe is non-blocking: once drained, read() returns -1 and the loop ends instead of
        // stalling the event loop.
        if (count <= 0)
            break;
        received.insert(received.end(), buffer, buffer + count);
    }
    // A copy: the callback may end the process's engines and with them this watcher.
    auto onSignal = m_onSignal;
    for (int signal : received)
        onSignal(signal);
}

} // namespace quorl
