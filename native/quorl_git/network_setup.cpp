/*
 * Gives libgit2 a TCP stream whose waits can be cancelled, and ties it to the request being served
 * on the current thread. A NetworkScope publishes itself in a thread-local pointer, and the stream
 * callbacks poll that request's cancel flag between short waits. libgit2 builds a stream through
 * socketInit, then drives it through the function pointers stored there: connect, read and write,
 * close, free. setUpNetwork installs the stream along with the certificate bundle and the SSH
 * transport. A scope has to be alive on the thread that does the network work, or a cancel is not
 * seen.
 */
#include "quorl_git/network_setup.h"

#include "quorl_git/ssh_transport.h"

#include <git2.h>
#include <git2/sys/stream.h>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace quorl::git_engine {

namespace {

thread_local NetworkScope* t_scope = nullptr;

constexpr int kPollSliceMs = 100;
constexpr auto kConnectLimit = std::chrono::seconds(30);

// With no scope bound to the thread this answers false, so the stream still works but cannot be
// interrupted.
bool cancelled()
{
    return t_scope && t_scope->request.isCancelled();
}

int cancelledError()
{
    git_error_set_str(GIT_ERROR_NET, "the operation was cancelled");
    return -1;
}

// A TCP stream whose every wait is cut into short slices, so a cancel ends a read from a server
// that stopped sending.
struct CancellableSocket {
    // Must stay the first member: libgit2 hands back a git_stream pointer, and each callback casts
    // it to the whole struct.
    git_stream parent;
    std::string host;
    std::string port;
    int fd = -1;
};

// Waits until `fd` is ready for `events`; 1 ready, 0 cancelled or past `limit`, -1 error.
int waitFor(int fd, short events, std::chrono::steady_clock::time_point limit)
{
    for (;;) {
        if (cancelled())
            return 0;
        // The deadline is tested between slices, so a wait can overrun it by up to one slice of
        // 100 ms. A cancel is noticed with the same delay.
        if (std::chrono::steady_clock::now() > limit)
            return 0;
        pollfd entry{fd, events, 0};
        const int rc = ::poll(&entry, 1, kPollSliceMs);
        if (rc > 0)
            return 1;
        // A slice that ends empty or is interrupted by a signal goes round again, which is where
        // the cancel flag and the deadline are looked at afresh.
        if (rc < 0 && errno != EINTR)
            return -1;
    }
}

// Tries the resolved addresses in order and keeps the first that connects; the descriptor goes
// into self->fd and stays non-blocking for socketRead and socketWrite.
int socketConnect(git_stream* stream)
{
    auto* self = reinterpret_cast<CancellableSocket*>(stream);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (const int rc = ::getaddrinfo(self->host.c_str(), self->port.c_str(), &hints, &found);
        rc != 0) {
        git_error_set(GIT_ERROR_NET, "cannot resolve %s: %s", self->host.c_str(), gai_strerror(rc));
        return -1;
    }
    std::string lastError = "no address";
    for (addrinfo* address = found; address; address = address->ai_next) {
        const int fd =
            ::socket(address->ai_family, address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                     address->ai_protocol);
        if (fd < 0)
            continue;
        // On a non-blocking socket a connection under way shows as EINPROGRESS, so the outcome is
        // collected later through waitFor.
        int rc = ::connect(fd, address->ai_addr, address->ai_addrlen);
        if (rc != 0 && errno == EINPROGRESS) {
            // The limit starts anew for each address: three silent addresses can take about 90
            // seconds in total.
            const int ready =
                waitFor(fd, POLLOUT, std::chrono::steady_clock::now() + kConnectLimit);
            // Writable means the attempt has ended, not that it succeeded; SO_ERROR holds the
            // actual result, with 0 for connected.
            int soError = 0;
            socklen_t length = sizeof soError;
            if (ready == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &length) == 0 &&
                soError == 0)
                rc = 0;
            else
                lastError = ready == 1 ? std::strerror(soError) : "timed out";
        } else if (rc != 0) {
            lastError = std::strerror(errno);
        }
        if (rc == 0) {
            self->fd = fd;
            ::freeaddrinfo(found);
            return 0;
        }
        ::close(fd);
        // Leaves the loop so that a cancel does not move on to the next address.
        if (cancelled())
            break;
    }
    ::freeaddrinfo(found);
    if (cancelled())
        return cancelledError();
    git_error_set(GIT_ERROR_NET, "cannot connect to %s:%s: %s", self->host.c_str(),
                  self->port.c_str(), lastError.c_str());
    return -1;
}

ssize_t socketRead(git_stream* stream, void* buffer, size_t size)
{
    auto* self = reinterpret_cast<CancellableSocket*>(stream);
    for (;;) {
        // time_point::max() sets no deadline, so a 0 from waitFor can mean nothing but a cancel
        // here.
        const int ready = waitFor(self->fd, POLLIN, std::chrono::steady_clock::time_point::max());
        if (ready == 0)
            return cancelledError();
        const ssize_t n = ::recv(self->fd, buffer, size, 0);
        // Zero is passed on too: it is how recv reports that the peer closed the connection.
        if (n >= 0)
            return n;
        if (errno == EAGAIN || errno == EINTR)
            continue;
        git_error_set(GIT_ERROR_NET, "read from %s failed: %s", self->host.c_str(),
                      std::strerror(errno));
        return -1;
    }
}

// Loops until the whole buffer is sent, since a non-blocking send may take part of it. If 4096 of
// 10000 bytes go out, the next round sends 5904 from offset 4096.
ssize_t socketWrite(git_stream* stream, const char* data, size_t size, int)
{
    auto* self = reinterpret_cast<CancellableSocket*>(stream);
    size_t sent = 0;
    while (sent < size) {
        const int ready = waitFor(self->fd, POLLOUT, std::chrono::steady_clock::time_point::max());
        if (ready == 0)
            return cancelledError();
        // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error; without it
        // SIGPIPE could end the process.
        const ssize_t n = ::send(self->fd, data + sent, size - sent, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR)
                continue;
            git_error_set(GIT_ERROR_NET, "write to %s failed: %s", self->host.c_str(),
                          std::strerror(errno));
            return -1;
        }
        sent += size_t(n);
    }
    return ssize_t(size);
}

int socketClose(git_stream* stream)
{
    auto* self = reinterpret_cast<CancellableSocket*>(stream);
    if (self->fd >= 0)
        ::close(self->fd);
    // Resetting to -1 makes a second close harmless, as the number may by then belong to another
    // open file.
    self->fd = -1;
    return 0;
}

// Releases the memory alone; the descriptor is given up in socketClose, which has to run first.
void socketFree(git_stream* stream)
{
    delete reinterpret_cast<CancellableSocket*>(stream);
}

int socketInit(git_stream** out, const char* host, const char* port)
{
    // The empty braces zero the fields of parent that are not set below, so libgit2 reads no
    // garbage from them.
    auto* self = new CancellableSocket{};
    self->parent.version = GIT_STREAM_VERSION;
    self->parent.connect = socketConnect;
    self->parent.read = socketRead;
    self->parent.write = socketWrite;
    self->parent.close = socketClose;
    self->parent.free = socketFree;
    self->host = host;
    self->port = port;
    *out = &self->parent;
    return 0;
}

} // namespace

NetworkScope::NetworkScope(const Request& request)
    : request(request)
{
    t_scope = this;
}

// Clears the pointer instead of restoring an earlier one, so scopes on one thread must not be
// nested.
NetworkScope::~NetworkScope()
{
    t_scope = nullptr;
}

NetworkScope* NetworkScope::current()
{
    return t_scope;
}

// Keeps the text that withoutUserInfo returns and gives that same copy to libgit2. The GIT_EUSER
// result lets a callback return this call directly.
int NetworkScope::failWith(const std::string& code, const std::string& message)
{
    failureCode = code;
    failureMessage = withoutUserInfo(message);
    git_error_set_str(GIT_ERROR_NET, failureMessage.c_str());
    return GIT_EUSER;
}

void setUpNetwork()
{
    const char* bundle = "/etc/ssl/certs/ca-certificates.crt";
    if (::access(bundle, R_OK) == 0)
        git_libgit2_opts(GIT_OPT_SET_SSL_CERT_LOCATIONS, bundle, nullptr);
    // The last field, the TLS wrapper, is null because the registration covers the standard stream
    // type alone.
    static git_stream_registration registration{GIT_STREAM_VERSION, socketInit, nullptr};
    git_stream_register(GIT_STREAM_STANDARD, &registration);
    registerSshTransport();
}

} // namespace quorl::git_engine
