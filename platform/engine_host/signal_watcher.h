#pragma once

// Turns SIGINT and SIGTERM into calls on the platform thread's event loop (a self-pipe: the
// signal handler only writes the signal number to a pipe that the loop watches), so the exit
// can run ordinary code. Works whichever thread the kernel picks to take the signal.
//
// At most one at a time per process; made and destroyed on the platform thread. Destroying it
// puts the earlier signal dispositions back.

#include <functional>
#include <memory>

class QSocketNotifier;

namespace quorl {

class SignalWatcher {
public:
    explicit SignalWatcher(std::function<void(int signal)> onSignal);
    ~SignalWatcher();
    SignalWatcher(const SignalWatcher&) = delete;
    SignalWatcher& operator=(const SignalWatcher&) = delete;

    // False when the signals could not be taken over (another watcher is active).
    bool isActive() const { return bool(m_notifier); }

private:
    void readSignals();

    std::function<void(int)> m_onSignal;
    std::unique_ptr<QSocketNotifier> m_notifier;
    int m_readFd = -1;
};

} // namespace quorl
