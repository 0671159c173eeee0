#pragma once

// A connected AF_UNIX stream socket that can carry file descriptors beside its bytes
// (SCM_RIGHTS), which QLocalSocket cannot. Non-blocking: send and receive never wait; they say
// how much went through and the caller waits for readiness itself (a QSocketNotifier on fd()).
//
// Descriptors that arrive are opened close-on-exec, so a child started later never inherits
// them. Owned by one thread at a time; not thread-safe.

#include "ipc/owned_fd.h"

#include "base/result.h"

#include <QByteArray>

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace quorl {

class UnixSocket {
public:
    // The most descriptors one send or receive carries.
    static constexpr int kMaxDescriptors = 4;

    UnixSocket() = default;
    explicit UnixSocket(OwnedFd fd)
        : m_fd(std::move(fd))
    {}

    // Two connected ends, both close-on-exec and non-blocking.
    [[nodiscard]] static Result<std::pair<UnixSocket, UnixSocket>> pair();
    // Takes over `fd` when it names an open AF_UNIX stream socket (made non-blocking and
    // close-on-exec); fails and leaves `fd` open otherwise.
    [[nodiscard]] static Result<UnixSocket> adopt(int fd);
    // Whether `fd` names an open AF_UNIX stream socket.
    [[nodiscard]] static bool isStreamSocket(int fd);

    [[nodiscard]] int fd() const { return m_fd.get(); }
    [[nodiscard]] bool isOpen() const { return m_fd.isOpen(); }
    void close() { m_fd.reset(); }
    // Gives up the descriptor (for a child's fd 3, say).
    [[nodiscard]] OwnedFd take() { return std::move(m_fd); }

    struct Sent {
        // Bytes written; 0 when the socket's buffer is full (the descriptors were not sent then).
        std::int64_t bytes = 0;
    };
    // Writes what fits of `bytes`; `fds`, when given, travel with the first byte. A peer that is
    // gone or any other error fails.
    [[nodiscard]] Result<Sent> send(std::span<const char> bytes, std::span<const int> fds = {});

    struct Received {
        std::int64_t bytes = 0;
        // The peer closed its end (bytes is 0 then).
        bool closed = false;
        // The buffer is empty for now.
        bool wouldBlock = false;
        // Descriptors that came with these bytes; more than kMaxDescriptors are closed, and a
        // cut control message fails the call.
        std::vector<OwnedFd> fds;
    };
    [[nodiscard]] Result<Received> receive(std::span<char> buffer);

private:
    OwnedFd m_fd;
};

} // namespace quorl
