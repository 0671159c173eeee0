/*
 * Moves frames both ways over one non-blocking socket, driven by two notifiers. send() queues a
 * frame and tries to write at once; what the socket does not take stays in m_queue until the write
 * notifier calls writeQueued(). readAvailable() feeds the BridgeFrameReader and hands each
 * finished payload to the frame callback. Errors on either path end in fail(), which closes the
 * link first and reports the reason from a later turn of the event loop.
 */
#include "guest_view_plugin/bridge_link.h"

#include "guest_view_plugin/bridge_frames.h"

#include "engine_host/standard_method_codec.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <poll.h>

namespace quorl {

namespace {

// Bytes read per wake-up before the event loop gets its turn again.
constexpr std::int64_t kReadBudget = 16 * 1024 * 1024;

} // namespace

BridgeLink::BridgeLink(UnixSocket socket, Callbacks callbacks)
    : m_socket(std::move(socket))
    , m_callbacks(std::make_shared<const Callbacks>(std::move(callbacks)))
    , m_context(std::make_unique<QObject>())
    , m_reader(std::make_unique<BridgeFrameReader>())
{
    // A link made on a closed socket starts out broken, without a broken callback and without
    // notifiers, which is why updateWriteNotifier() tests for null.
    if (!m_socket.isOpen()) {
        m_broken = true;
        return;
    }
    m_readNotifier = std::make_unique<QSocketNotifier>(m_socket.fd(), QSocketNotifier::Read);
    QObject::connect(m_readNotifier.get(), &QSocketNotifier::activated, m_context.get(),
                     [this] { readAvailable(); });
    m_writeNotifier = std::make_unique<QSocketNotifier>(m_socket.fd(), QSocketNotifier::Write);
    // A socket with room is writable nearly all the time, so the notifier would fire without end
    // if it were on while nothing waits.
    m_writeNotifier->setEnabled(false);
    QObject::connect(m_writeNotifier.get(), &QSocketNotifier::activated, m_context.get(),
                     [this] { writeQueued(); });
}

BridgeLink::~BridgeLink()
{
    *m_alive = false;
    close();
}

bool BridgeLink::isOpen() const
{
    return !m_broken && m_socket.isOpen();
}

void BridgeLink::close()
{
    // The notifiers watch the descriptor, so they go before the socket closes it.
    m_readNotifier.reset();
    m_writeNotifier.reset();
    m_socket.close();
    m_queue.clear();
    m_queuedBytes = 0;
    m_frameFds.clear();
    m_broken = true;
}

bool BridgeLink::sendCall(const QString& method, const Value& arguments)
{
    Result<QByteArray> encoded = encodeMethodCall(method, arguments);
    return encoded && send(std::move(*encoded));
}

bool BridgeLink::send(QByteArray payload, std::vector<OwnedFd> fds)
{
    if (!isOpen() || payload.isEmpty() || payload.size() > kMaxBridgeFrameBytes)
        return false;
    Outgoing frame;
    frame.bytes = bridgeFrameHeader(payload.size());
    frame.bytes.append(payload);
    frame.fds = std::move(fds);
    // Counts the header too: a payload of 100 bytes adds 104.
    m_queuedBytes += frame.bytes.size();
    m_queue.push_back(std::move(frame));
    // The frame was accepted, so the answer is still true; the caller learns of the break through
    // the broken callback.
    if (m_queuedBytes > kMaxQueuedBytes) {
        fail(QStringLiteral("the guest stopped reading: more than 256 MiB wait to be sent"));
        return true;
    }
    writeQueued();
    return true;
}

void BridgeLink::writeQueued()
{
    while (!m_broken && !m_queue.empty()) {
        Outgoing& front = m_queue.front();
        std::vector<int> fds;
        // Descriptors go out with the first bytes of a frame, as the receiving side demands. Once
        // part of the frame is sent, the list stays empty.
        if (front.offset == 0)
            for (const OwnedFd& fd : front.fds)
                fds.push_back(fd.get());
        const auto rest = std::span<const char>(front.bytes.constData() + front.offset,
                                                std::size_t(front.bytes.size() - front.offset));
        Result<UnixSocket::Sent> sent = m_socket.send(rest, fds);
        if (!sent) {
            fail(u"the bridge could not be written: "_qs + sent.error().message);
            return;
        }
        // Nothing was taken: the frame keeps its offset and descriptors for the next wake-up.
        if (sent->bytes == 0)
            break;
        // Has to come before the offset moves, since an offset of 0 is what marks the descriptors
        // as unsent.
        if (front.offset == 0)
            front.fds.clear();
        front.offset += sent->bytes;
        m_queuedBytes -= sent->bytes;
        if (front.offset == front.bytes.size())
            m_queue.pop_front();
    }
    updateWriteNotifier();
}

void BridgeLink::updateWriteNotifier()
{
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(!m_broken && !m_queue.empty());
}

bool BridgeLink::flush(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (isOpen() && !m_queue.empty()) {
        pollfd entry{m_socket.fd(), POLLOUT, 0};
        // The time left is worked out anew for each wait, so several partial writes share one
        // limit.
        const int ready = ::poll(&entry, 1, int(std::max<qint64>(0, deadline.remainingTime())));
        if (ready <= 0)
            return false;
        writeQueued();
    }
    return m_queue.empty();
}

void BridgeLink::readAvailable()
{
    // Expires when the link is destroyed, which the frame callback may do while this loop runs.
    const std::weak_ptr<bool> alive = m_alive;
    // Checked between reads only, so a single read may overshoot it.
    std::int64_t budget = kReadBudget;
    while (!m_broken && budget > 0) {
        const std::int64_t wanted = m_reader->wanted();
        Result<UnixSocket::Received> received =
            m_socket.receive(std::span<char>(m_reader->writePointer(), std::size_t(wanted)));
        if (!received) {
            fail(u"the bridge could not be read: "_qs + received.error().message);
            return;
        }
        // The socket is drained; the read notifier calls again when more arrives.
        if (received->wouldBlock)
            return;
        if (received->closed) {
            fail(m_reader->atFrameStart()
                     ? QStringLiteral("the other end closed the bridge")
                     : QStringLiteral("the other end closed the bridge inside a frame"));
            return;
        }
        // The position is judged before advance() moves the reader. A second batch for the same
        // frame is refused too, because m_frameFds is no longer empty.
        if (!received->fds.empty()) {
            // Descriptors travel with the first byte of a frame's header only.
            const bool frameStart = m_reader->atFrameStart() && m_frameFds.empty();
            for (OwnedFd& fd : received->fds)
                m_frameFds.push_back(std::move(fd));
            if (!frameStart || m_frameFds.size() > std::size_t(UnixSocket::kMaxDescriptors)) {
                fail(QStringLiteral("descriptors arrived inside a frame"));
                return;
            }
        }
        budget -= received->bytes;
        Result<std::optional<QByteArray>> advanced = m_reader->advance(received->bytes);
        if (!advanced) {
            fail(advanced.error().message);
            return;
        }
        if (!*advanced)
            continue;
        // Leaves m_frameFds empty, which the next frame's descriptor check relies on.
        std::vector<OwnedFd> fds = std::exchange(m_frameFds, {});
        // This copy keeps the running callback alive if it destroys the link.
        const std::shared_ptr<const Callbacks> callbacks = m_callbacks;
        if (!fds.empty() &&
            !(callbacks->mayCarryDescriptors && callbacks->mayCarryDescriptors(**advanced))) {
            fail(QStringLiteral("descriptors came with a frame that may carry none"));
            return;
        }
        if (callbacks->frame)
            callbacks->frame(std::move(**advanced), std::move(fds));
        // Tested before the loop condition, which would read m_broken from a destroyed link.
        if (alive.expired())
            return;
    }
    // Over budget: come back on the next turn of the event loop.
    if (!m_broken)
        QTimer::singleShot(0, m_context.get(), [this] { readAvailable(); });
}

void BridgeLink::fail(QString reason)
{
    if (m_broken)
        return;
    // Sets m_broken, so later failures return above and one reason is reported.
    close();
    // The timer hangs on m_context, so destroying the link cancels it; the lambda holds its own
    // share of the callbacks and does not touch the link.
    QTimer::singleShot(0, m_context.get(), [callbacks = m_callbacks, reason = std::move(reason)] {
        if (callbacks->broken)
            callbacks->broken(reason);
    });
}

} // namespace quorl
