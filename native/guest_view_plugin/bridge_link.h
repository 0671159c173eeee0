#pragma once

// One end of the bridge between the editor and a preview guest: frames (bridge_frames.h) over a
// local socket pair, each one method call of the standard method codec, optionally carrying file
// descriptors (the guest's frame segment).
//
// Nothing blocks: a send that does not fit the socket's buffer waits in an ordered queue that
// drains when the socket is writable; frames arrive in order through the frame callback as they
// are complete. The link breaks, once, when the peer closes, the framing is bad, a read or write
// fails, descriptors come with a frame that is not allowed any, or more than kMaxQueuedBytes wait
// to be sent (a peer that stopped reading): the socket is closed, descriptors in transit are
// closed, and the broken callback runs later on the link's thread with the reason.
//
// Owned by the plug-in (host: one per guest; guest: the one to its host); lives on the thread
// that made it, which needs an event loop, and is used there only. Callbacks run on that thread
// from the event loop, never inside send(), so either may destroy the link.

#include "ipc/unix_socket.h"

#include <QByteArray>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QObject;
class QSocketNotifier;

namespace quorl {

class BridgeLink {
public:
    static constexpr std::int64_t kMaxQueuedBytes = 256 * 1024 * 1024;

    struct Callbacks {
        // One complete payload and the descriptors that came with it.
        std::function<void(QByteArray payload, std::vector<OwnedFd> fds)> frame;
        // The link broke (see above); runs at most once.
        std::function<void(QString reason)> broken;
        // Whether a frame that carries descriptors may; the others break the link. Decided on
        // the payload before the frame callback.
        std::function<bool(const QByteArray& payload)> mayCarryDescriptors;
    };

    BridgeLink(UnixSocket socket, Callbacks callbacks);
    ~BridgeLink();
    BridgeLink(const BridgeLink&) = delete;
    BridgeLink& operator=(const BridgeLink&) = delete;

    // Sends one payload (with `fds`, which the link closes once they are sent). A payload that is
    // empty or over 64 MiB is refused and answers false, as does a link that is broken or
    // closed; the link stays as it was in those cases.
    bool send(QByteArray payload, std::vector<OwnedFd> fds = {});
    // Encodes and sends one method call; false when it could not be encoded or was refused.
    bool sendCall(const QString& method, const class Value& arguments);

    [[nodiscard]] bool isOpen() const;
    // Closes the socket at once; no callback runs after it.
    void close();
    [[nodiscard]] std::int64_t queuedBytes() const { return m_queuedBytes; }
    // Writes what waits, blocking for up to `timeoutMs` (orderly ends and tests); whether the
    // queue is empty.
    bool flush(int timeoutMs);

private:
    struct Outgoing {
        QByteArray bytes;
        std::vector<OwnedFd> fds;
        std::int64_t offset = 0;
    };

    void readAvailable();
    void writeQueued();
    void fail(QString reason);
    void updateWriteNotifier();

    UnixSocket m_socket;
    // Shared so that a callback that destroys the link does not destroy itself while it runs.
    std::shared_ptr<const Callbacks> m_callbacks;
    std::unique_ptr<QObject> m_context;
    std::unique_ptr<QSocketNotifier> m_readNotifier;
    std::unique_ptr<QSocketNotifier> m_writeNotifier;
    std::deque<Outgoing> m_queue;
    std::int64_t m_queuedBytes = 0;
    std::unique_ptr<class BridgeFrameReader> m_reader;
    std::vector<OwnedFd> m_frameFds;
    bool m_broken = false;
    // Shared with queued callbacks so that a destroyed link is never called back.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace quorl
