/*
 * Sends and receives bytes, with file descriptors beside them, over local stream sockets without
 * ever waiting. A socket comes from pair, which creates both ends ready for use, or from adopt,
 * which checks a foreign descriptor and sets its flags first. Both put the descriptor into an
 * OwnedFd, and received descriptors are wrapped the same way, so they close with their holder. A
 * call that would have to wait is a successful result, not an error.
 */
#include "ipc/unix_socket.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>

namespace quorl {

namespace {

// Reads errno, so it has to be called directly after the system call that failed.
Error socketError(const char* what)
{
    return Error(QStringLiteral("ipc.socket"), QString::fromLatin1(what) + QStringLiteral(": ") +
                                                   QString::fromLocal8Bit(std::strerror(errno)));
}

// Status flags and descriptor flags are separate sets, so each is read and written back with one
// bit added, which keeps the others. O_NONBLOCK also affects duplicates of the descriptor, while
// FD_CLOEXEC belongs to this one alone.
bool makeNonBlockingCloseOnExec(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0)
        return false;
    const int fdFlags = ::fcntl(fd, F_GETFD);
    return fdFlags >= 0 && ::fcntl(fd, F_SETFD, fdFlags | FD_CLOEXEC) == 0;
}

} // namespace

Result<std::pair<UnixSocket, UnixSocket>> UnixSocket::pair()
{
    int ends[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends) != 0)
        return tl::unexpected(socketError("socketpair"));
    return std::pair<UnixSocket, UnixSocket>(UnixSocket(OwnedFd(ends[0])),
                                             UnixSocket(OwnedFd(ends[1])));
}

bool UnixSocket::isStreamSocket(int fd)
{
    if (fd < 0)
        return false;
    int domain = 0;
    int type = 0;
    socklen_t length = sizeof(domain);
    if (::getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &length) != 0 || domain != AF_UNIX)
        return false;
    // getsockopt writes the size it used back into length, so it is set again before the second
    // call.
    length = sizeof(type);
    return ::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) == 0 && type == SOCK_STREAM;
}

// Takes ownership only on success; after either error the descriptor stays open and remains the
// caller's. The kind is checked first, so a descriptor refused for it keeps its flags.
Result<UnixSocket> UnixSocket::adopt(int fd)
{
    if (!isStreamSocket(fd))
        return tl::unexpected(
            Error(QStringLiteral("ipc.not_socket"),
                  QStringLiteral("descriptor %1 is no local stream socket").arg(fd)));
    if (!makeNonBlockingCloseOnExec(fd))
        return tl::unexpected(socketError("fcntl"));
    return UnixSocket(OwnedFd(fd));
}

// May take fewer bytes than offered, and the caller must send the rest. The caller keeps its own
// descriptors open or closes them as it likes, since the kernel passes on references.
Result<UnixSocket::Sent> UnixSocket::send(std::span<const char> bytes, std::span<const int> fds)
{
    if (!isOpen())
        return tl::unexpected(Error(QStringLiteral("ipc.closed"), QStringLiteral("socket closed")));
    // The control buffer below has room for kMaxDescriptors, so a larger count would overrun it.
    if (fds.size() > std::size_t(kMaxDescriptors))
        return tl::unexpected(Error(QStringLiteral("ipc.too_many_fds"),
                                    QStringLiteral("too many descriptors for one message")));
    iovec vector{const_cast<char*>(bytes.data()), bytes.size()};
    msghdr message{};
    message.msg_iov = &vector;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMaxDescriptors)] = {};
    if (!fds.empty()) {
        message.msg_control = control;
        message.msg_controllen = CMSG_SPACE(sizeof(int) * fds.size());
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        // The length excludes the trailing padding that CMSG_SPACE includes. On 64-bit Linux three
        // descriptors give a length of 16 + 12 = 28 and a space of 32.
        header->cmsg_len = CMSG_LEN(sizeof(int) * fds.size());
        std::memcpy(CMSG_DATA(header), fds.data(), sizeof(int) * fds.size());
    }
    for (;;) {
        // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error instead of a signal that
        // would end the process.
        const ssize_t sent = ::sendmsg(fd(), &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent >= 0)
            return Sent{sent};
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return Sent{0};
        return tl::unexpected(socketError("sendmsg"));
    }
}

Result<UnixSocket::Received> UnixSocket::receive(std::span<char> buffer)
{
    if (!isOpen())
        return tl::unexpected(Error(QStringLiteral("ipc.closed"), QStringLiteral("socket closed")));
    iovec vector{buffer.data(), buffer.size()};
    msghdr message{};
    message.msg_iov = &vector;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMaxDescriptors)] = {};
    message.msg_control = control;
    message.msg_controllen = sizeof(control);
    ssize_t got = -1;
    for (;;) {
        // The kernel sets close-on-exec as it creates the descriptors, so another thread's fork
        // and exec cannot inherit them in between.
        got = ::recvmsg(fd(), &message, MSG_CMSG_CLOEXEC | MSG_DONTWAIT);
        if (got >= 0 || errno != EINTR)
            break;
    }
    if (got < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return Received{0, false, true, {}};
        return tl::unexpected(socketError("recvmsg"));
    }
    // Reading into an empty buffer also gives 0, so 0 means a closed peer only when there was room
    // for bytes.
    Received received{got, got == 0 && !buffer.empty(), false, {}};
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header;
         header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS)
            continue;
        // Reverses the length made in send: (28 - 16) / 4 = 3 descriptors.
        const std::size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (std::size_t i = 0; i < count; ++i) {
            int descriptor = -1;
            std::memcpy(&descriptor, CMSG_DATA(header) + i * sizeof(int), sizeof(int));
            // Owned from here on, so a later return with an error closes them.
            received.fds.emplace_back(descriptor);
        }
    }
    // The bytes of this message have already left the stream, so a caller cannot get them by
    // receiving again.
    if (message.msg_flags & MSG_CTRUNC) {
        // Whatever did arrive is closed with `received`.
        return tl::unexpected(Error(QStringLiteral("ipc.control_cut"),
                                    QStringLiteral("descriptors were cut off in transit")));
    }
    return received;
}

} // namespace quorl
