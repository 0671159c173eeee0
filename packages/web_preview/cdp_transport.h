#pragma once

// CdpTransport: the Chrome DevTools Protocol spoken over the browser's debugging pipe
// (--remote-debugging-pipe: the browser reads commands from its descriptor 3 and writes answers
// and events to its descriptor 4, each message a JSON object ended by a NUL byte). Here both are
// one end of a local stream socket pair, the other end of which the transport holds: no port is
// open to the other users of the machine.
//
// Commands get ids from 1 on and are matched with their answers by id, in whatever order the
// answers come; an answer with an "error" fails its command (CdpError). Frames without an integer
// id are events. When the connection ends (the browser went away, close()), every command still
// waiting fails with "the browser went away" and the event stream closes.
//
// Owned by a browser session; engine thread only.

#include "async/stream.h"
#include "async/task.h"
#include "base/result.h"
#include "base/value.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>
#include <optional>

class QLocalSocket;

namespace quorl {

inline constexpr char kCdpErrorKind[] = "browser.cdp";

// "CDP " + method + " failed: " + message, as an error of kind kCdpErrorKind.
[[nodiscard]] Error cdpError(const QString& method, const QString& message);

struct CdpEvent {
    QString method;
    std::optional<QString> sessionId;
    Value params;
};

class CdpTransport {
public:
    // One message at most (a full-page screenshot is the largest).
    static constexpr qsizetype kMaxMessageBytes = qsizetype(256) << 20;

    // Takes a connected stream socket descriptor.
    explicit CdpTransport(int descriptor);
    ~CdpTransport();
    CdpTransport(const CdpTransport&) = delete;
    CdpTransport& operator=(const CdpTransport&) = delete;

    // The command's "result" (an empty map when it has none), or the failure.
    [[nodiscard]] Task<Result<Value>> send(QString method, std::optional<Value> params = {},
                                           std::optional<QString> sessionId = {});
    [[nodiscard]] Stream<CdpEvent> events() const { return m_events.stream(); }
    void close();
    [[nodiscard]] bool isOpen() const { return m_open; }

private:
    struct Pending;
    void readMessages();
    void receive(const QByteArray& message);
    void ended();

    std::unique_ptr<QLocalSocket> m_socket;
    QByteArray m_buffer;
    std::int64_t m_nextId = 1;
    std::map<std::int64_t, std::shared_ptr<Pending>> m_pending;
    StreamController<CdpEvent> m_events{Delivery::Sync};
    bool m_open = false;
};

} // namespace quorl
