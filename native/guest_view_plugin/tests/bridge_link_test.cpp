/*
 * Runs BridgeLink over a socket pair, mostly against a Python child that speaks the wire format by
 * hand, and BridgeFrameReader on bytes in memory. The link's callbacks write into a Received, and
 * spinUntil() pumps the Qt event loop until the awaited state shows up. Received is declared
 * before the link because the callbacks hold a reference to it and locals are destroyed in reverse
 * order.
 */
#include "guest_view_plugin/bridge_frames.h"
#include "guest_view_plugin/bridge_link.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>

#include <fcntl.h>
#include <sys/mman.h>

#include <gtest/gtest.h>

namespace quorl {
namespace {

bool spinUntil(const std::function<bool()>& done, int timeoutMs = 20000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asks once more, so a condition met in the last pass counts even if the deadline ran out
    // meanwhile.
    return done();
}

// A Python peer on the other end of a socket pair (its descriptor passed with pass_fds).
class PythonPeer {
public:
    PythonPeer(OwnedFd end, const QString& body)
    {
        // Clearing the close-on-exec flag lets the descriptor reach the child under the same
        // number, which is why the script can open it by that number.
        const int fd = end.get();
        ::fcntl(fd, F_SETFD, 0);
        // frame() writes a 4-byte little-endian length and then the payload; descriptors travel
        // with the length. read_exactly() returns fewer bytes than asked at the end of the stream.
        // The number is filled in before `body` is appended, so percent signs in a body are left
        // alone.
        const QString script = QStringLiteral("import os, socket, struct, sys\n"
                                              "s = socket.socket(fileno=%1)\n"
                                              "s.setblocking(True)\n"
                                              "def frame(data, fds=None):\n"
                                              "    head = struct.pack('<I', len(data))\n"
                                              "    if fds: socket.send_fds(s, [head], fds)\n"
                                              "    else: s.sendall(head)\n"
                                              "    s.sendall(data)\n"
                                              "def read_exactly(n):\n"
                                              "    got = bytearray()\n"
                                              "    while len(got) < n:\n"
                                              "        chunk = s.recv(min(n - len(got), 1 << 20))\n"
                                              "        if not chunk: break\n"
                                              "        got += chunk\n"
                                              "    return bytes(got)\n")
                                   .arg(fd) +
                               body;
        // Python tracebacks land in the test's own error output, and stdout carries just what the
        // script prints.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(PYTHON3_PROGRAM), {QStringLiteral("-c"), script});
        EXPECT_TRUE(m_process.waitForStarted());
        // Closed after the child has its copy. If this end stayed open here, the link would not
        // see the stream end when the script closes its socket or exits.
        end.reset();
    }
    // Destroying a QProcess kills a program that is still running, so the script first gets up to
    // 20 seconds to finish.
    ~PythonPeer() { m_process.waitForFinished(20000); }

    // Waits without running the event loop, so whatever the script needs from the link must have
    // been sent before. trimmed() drops the newline that print adds.
    QByteArray output()
    {
        m_process.waitForFinished(20000);
        return m_process.readAllStandardOutput().trimmed();
    }

private:
    QProcess m_process;
};

struct Received {
    std::vector<QByteArray> frames;
    // Runs parallel to `frames`. The descriptors themselves end with the callback's parameter;
    // their number is what the tests compare.
    std::vector<std::size_t> fdCounts;
    std::optional<QString> broken;
};

std::unique_ptr<BridgeLink> makeLink(UnixSocket socket, Received& received,
                                     bool descriptorsAllowed = false)
{
    BridgeLink::Callbacks callbacks;
    callbacks.frame = [&received](QByteArray payload, std::vector<OwnedFd> fds) {
        received.frames.push_back(std::move(payload));
        received.fdCounts.push_back(fds.size());
    };
    callbacks.broken = [&received](QString reason) { received.broken = reason; };
    // Needs both the flag and the prefix: with descriptorsAllowed set "surface 1" may carry a
    // descriptor, while "frame 1" may not in either setting.
    callbacks.mayCarryDescriptors = [descriptorsAllowed](const QByteArray& payload) {
        return descriptorsAllowed && payload.startsWith("surface");
    };
    return std::make_unique<BridgeLink>(std::move(socket), std::move(callbacks));
}

std::pair<UnixSocket, OwnedFd> socketPair()
{
    auto ends = UnixSocket::pair();
    EXPECT_TRUE(ends.has_value());
    return {std::move(ends->first), ends->second.take()};
}

// The second frame is 64 * 1024 * 1024 = 67108864 bytes, exactly kMaxBridgeFrameBytes, so the
// limit itself is allowed. The length of 0 breaks the link, and the frame sent after it must not
// be delivered.
TEST(BridgeLink, ReceivesFramesInOrderUpToTheLimitAndStopsAtALengthOfZero)
{
    auto [ours, theirs] = socketPair();
    Received received;
    auto link = makeLink(std::move(ours), received);
    PythonPeer peer(std::move(theirs), QStringLiteral("frame(b'first')\n"
                                                      "frame(b'm' * (64 * 1024 * 1024))\n"
                                                      "frame(b'third')\n"
                                                      "s.sendall(struct.pack('<I', 0))\n"
                                                      "frame(b'never')\n"));
    ASSERT_TRUE(spinUntil([&] { return received.broken.has_value(); }));
    ASSERT_EQ(received.frames.size(), 3u);
    EXPECT_EQ(received.frames[0], "first");
    EXPECT_EQ(received.frames[1].size(), kMaxBridgeFrameBytes);
    EXPECT_EQ(received.frames[2], "third");
    EXPECT_TRUE(received.broken->contains(u"announced 0 bytes")) << received.broken->toStdString();
    EXPECT_FALSE(link->isOpen());
}

TEST(BridgeLink, StopsAtAHeaderOverTheLimitAndAtACutHeader)
{
    // No row sends a complete frame. The first stops after its header, so the announced length
    // alone must break the link; the second ends after 2 of 4 header bytes, the third after 3 of
    // 10 payload bytes.
    const struct {
        const char* name;
        QString body;
        QString reason;
    } cases[] = {
        {"over the limit", QStringLiteral("s.sendall(struct.pack('<I', 64 * 1024 * 1024 + 1))\n"),
         QStringLiteral("announced 67108865 bytes")},
        {"cut header", QStringLiteral("s.sendall(b'\\x05\\x00')\ns.close()\n"),
         QStringLiteral("inside a frame")},
        {"cut payload", QStringLiteral("s.sendall(struct.pack('<I', 10) + b'abc')\ns.close()\n"),
         QStringLiteral("inside a frame")},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        auto [ours, theirs] = socketPair();
        Received received;
        auto link = makeLink(std::move(ours), received);
        PythonPeer peer(std::move(theirs), row.body);
        ASSERT_TRUE(spinUntil([&] { return received.broken.has_value(); }));
        EXPECT_TRUE(received.frames.empty());
        EXPECT_TRUE(received.broken->contains(row.reason)) << received.broken->toStdString();
    }
}

TEST(BridgeLink, SenderRefusesEmptyAndOversizedPayloadsAndSendsTheLargestWhole)
{
    auto [ours, theirs] = socketPair();
    Received received;
    auto link = makeLink(std::move(ours), received);
    // Refused payloads must leave the link open and put nothing on the wire, since the first
    // header the peer reads has to be that of the 64 MiB frame.
    EXPECT_FALSE(link->send(QByteArray()));
    EXPECT_FALSE(link->send(QByteArray(kMaxBridgeFrameBytes + 1, 'x')));
    EXPECT_TRUE(link->isOpen());
    // Both sends happen before a peer exists to read them, so the link has to accept the frames
    // and queue what the socket does not take.
    EXPECT_TRUE(link->send(QByteArray(kMaxBridgeFrameBytes, 'y')));
    EXPECT_TRUE(link->send(QByteArray("after")));
    PythonPeer peer(std::move(theirs),
                    QStringLiteral("n = struct.unpack('<I', read_exactly(4))[0]\n"
                                   "body = read_exactly(n)\n"
                                   "m = struct.unpack('<I', read_exactly(4))[0]\n"
                                   "print(n, len(body), body.count(b'y'), read_exactly(m))\n"));
    // The queue must be empty before output(), which blocks without pumping events.
    ASSERT_TRUE(spinUntil([&] { return link->queuedBytes() == 0; }));
    // The announced length, the received length and the count of 'y' agree, and the next frame
    // follows intact, so the large payload was neither cut nor mixed with its neighbour.
    EXPECT_EQ(peer.output(), "67108864 67108864 67108864 b'after'");
    EXPECT_FALSE(received.broken.has_value());
}

TEST(BridgeLink, TakesDescriptorsOnlyWithFramesAllowedToCarryThem)
{
    // Serves both halves of the test. Passing a descriptor hands the receiver a duplicate, so `r`
    // can be sent twice.
    const QString send = QStringLiteral("r = os.memfd_create('x')\n"
                                        "frame(b'surface 1', [r])\n"
                                        "frame(b'frame 1', [r])\n");
    {
        auto [ours, theirs] = socketPair();
        Received received;
        auto link = makeLink(std::move(ours), received, true);
        PythonPeer peer(std::move(theirs), send);
        ASSERT_TRUE(spinUntil([&] { return received.broken.has_value(); }));
        ASSERT_EQ(received.frames.size(), 1u);
        EXPECT_EQ(received.frames[0], "surface 1");
        EXPECT_EQ(received.fdCounts[0], 1u);
        EXPECT_TRUE(received.broken->contains(u"may carry none"));
    }
    {
        auto [ours, theirs] = socketPair();
        Received received;
        auto link = makeLink(std::move(ours), received, false);
        PythonPeer peer(std::move(theirs), send);
        ASSERT_TRUE(spinUntil([&] { return received.broken.has_value(); }));
        // With the flag off the first frame is already refused, so nothing is delivered at all.
        EXPECT_TRUE(received.frames.empty());
    }
}

TEST(BridgeLink, NeverBlocksAndBreaksWhenThePeerStopsReading)
{
    // `theirs` stays open but unread here, so the link meets a full socket rather than a closed
    // one.
    auto [ours, theirs] = socketPair();
    Received received;
    auto link = makeLink(std::move(ours), received);
    const QByteArray big(48 * 1024 * 1024, 'z');
    int sent = 0;
    // Five frames make 240 MiB and stay under the limit; six make 288 MiB, far enough over it that
    // the part already in the socket's buffer does not matter. The send that crosses the limit
    // still returns true, and the break shows in isOpen(). The bound of 8 ends the loop if the
    // link never closes.
    while (link->isOpen() && sent < 8) {
        EXPECT_TRUE(link->send(big));
        ++sent;
    }
    // 48 MiB frames: the sixth passes 256 MiB queued.
    EXPECT_EQ(sent, 6);
    EXPECT_FALSE(link->isOpen());
    EXPECT_FALSE(link->send(QByteArray("late")));
    ASSERT_TRUE(spinUntil([&] { return received.broken.has_value(); }));
    EXPECT_TRUE(received.broken->contains(u"stopped reading"));
}

TEST(BridgeLink, ADestroyedLinkIsNeverCalledBack)
{
    auto [ours, theirs] = socketPair();
    Received received;
    auto link = makeLink(std::move(ours), received);
    // Closing the other end gives the link a reason to break; destroying the link before events
    // are processed then shows that nothing pending reaches the callback. `received` is still
    // alive to record a late call.
    theirs.reset();
    link.reset();
    QCoreApplication::processEvents();
    EXPECT_FALSE(received.broken.has_value());
}

TEST(BridgeFrameReader, ReadsAcrossChunksAndStaysFailed)
{
    BridgeFrameReader reader;
    // 4 + 3 + 4 = 11 bytes: the frame is complete at the 7th byte, and the zero length in the last
    // four must fail.
    const QByteArray stream = bridgeFrameHeader(3) + "abc" + bridgeFrameHeader(0);
    std::vector<QByteArray> frames;
    qsizetype at = 0;
    bool failed = false;
    while (at < stream.size() && !failed) {
        // One byte per step splits both the header and the payload at every position.
        const std::int64_t count = std::min<std::int64_t>(reader.wanted(), 1);
        std::memcpy(reader.writePointer(), stream.constData() + at, std::size_t(count));
        at += count;
        // Has three outcomes: an error, success without a frame while bytes are missing, and
        // success holding a finished frame.
        auto advanced = reader.advance(count);
        if (!advanced)
            failed = true;
        else if (*advanced)
            frames.push_back(**advanced);
    }
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], "abc");
    EXPECT_TRUE(failed);
    // No new bytes come in, so the error can stem only from the remembered failure.
    EXPECT_FALSE(reader.advance(0).has_value());
}

} // namespace
} // namespace quorl
