/*
 * Checks the socket wrapper against real kernel sockets, with both ends held by one thread. That
 * works because sends and receives return instead of waiting, so a test can send on one end and
 * then receive on the other. The cases cover descriptor passing, full and empty buffers, a closed
 * peer and the kinds of descriptor that adopt accepts.
 */
#include "ipc/unix_socket.h"

#include <QTemporaryFile>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

namespace quorl {
namespace {

std::pair<UnixSocket, UnixSocket> connectedPair()
{
    auto ends = UnixSocket::pair();
    EXPECT_TRUE(ends.has_value());
    return std::move(*ends);
}

TEST(UnixSocket, PassesDescriptorsBesideTheBytesAndOpensThemCloseOnExec)
{
    auto [left, right] = connectedPair();
    OwnedFd memory(::memfd_create("socket-test", MFD_CLOEXEC));
    ASSERT_TRUE(memory.isOpen());
    ASSERT_EQ(::write(memory.get(), "hello", 5), 5);

    const int fds[] = {memory.get()};
    auto sent = left.send(std::span<const char>("abc", 3), fds);
    ASSERT_TRUE(sent.has_value());
    EXPECT_EQ(sent->bytes, 3);
    // The message in transit holds its own reference to the memory file, so the sender may close
    // its copy before the other end receives.
    memory.reset();

    char buffer[16];
    auto received = right.receive(buffer);
    ASSERT_TRUE(received.has_value());
    EXPECT_EQ(received->bytes, 3);
    ASSERT_EQ(received->fds.size(), 1u);
    EXPECT_TRUE(::fcntl(received->fds[0].get(), F_GETFD) & FD_CLOEXEC);
    char text[5] = {};
    // Reads at offset 0 explicitly: the received descriptor shares its file position with the sent
    // one, which the write left at 5, so a plain read would find the end.
    EXPECT_EQ(::pread(received->fds[0].get(), text, 5, 0), 5);
    EXPECT_EQ(QByteArray(text, 5), "hello");
}

TEST(UnixSocket, NeverBlocks)
{
    auto [left, right] = connectedPair();
    char buffer[8];
    auto empty = right.receive(buffer);
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->wouldBlock);

    // Fill the socket's buffer: a send that does not fit answers 0 bytes instead of waiting.
    const QByteArray chunk(1 << 20, 'x');
    std::int64_t total = 0;
    // Offers at most 64 MiB. A send may take part of a chunk, so the bytes are summed, and the
    // total must stay below the full amount to show that the buffer filled up.
    for (int i = 0; i < 64; ++i) {
        auto sent = left.send(std::span<const char>(chunk.constData(), chunk.size()));
        ASSERT_TRUE(sent.has_value());
        if (sent->bytes == 0)
            break;
        total += sent->bytes;
    }
    EXPECT_GT(total, 0);
    EXPECT_LT(total, 64 * chunk.size());
}

TEST(UnixSocket, ReportsThePeerClosingAndFailsWritesToIt)
{
    auto [left, right] = connectedPair();
    left.close();
    char buffer[8];
    auto received = right.receive(buffer);
    ASSERT_TRUE(received.has_value());
    EXPECT_TRUE(received->closed);
    EXPECT_FALSE(right.send(std::span<const char>("x", 1)).has_value());
}

TEST(UnixSocket, AdoptsOnlyLocalStreamSockets)
{
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    EXPECT_FALSE(UnixSocket::adopt(file.handle()).has_value());
    EXPECT_FALSE(UnixSocket::adopt(1000).has_value());
    int datagrams[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_DGRAM, 0, datagrams), 0);
    // This one is a local socket and passes the domain check, but its type is wrong. A refused
    // descriptor still belongs to the caller, hence the two closes below.
    EXPECT_FALSE(UnixSocket::adopt(datagrams[0]).has_value());
    ::close(datagrams[0]);
    ::close(datagrams[1]);

    auto [left, right] = connectedPair();
    // Releasing gives the descriptor up without closing it, so the adopting socket becomes its
    // only owner and it is closed once.
    const int raw = left.take().release();
    auto adopted = UnixSocket::adopt(raw);
    ASSERT_TRUE(adopted.has_value());
    EXPECT_TRUE(::fcntl(raw, F_GETFL) & O_NONBLOCK);
}

} // namespace
} // namespace quorl
