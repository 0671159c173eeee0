#pragma once

// Real clients for tests of the loopback servers: curl (run as a process while the test's event
// loop serves the request) and a raw socket for what curl will not send.

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace quorl::testing {

struct HttpAnswer {
    // 0 when no answer came.
    int status = 0;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;

    std::optional<QByteArray> header(const QByteArray& name) const;
};

// Runs curl with the arguments after "-s -i --max-time 10" and reads its answer.
[[nodiscard]] HttpAnswer runCurl(const QStringList& arguments);

// Sends raw bytes to the loopback port and collects everything until the server closes (or the
// time runs out), serving the event loop meanwhile.
[[nodiscard]] QByteArray rawExchange(quint16 port, const QByteArray& request,
                                     int timeoutMillis = 5000);

// As rawExchange, but the way curl sends: the request goes out whole as soon as the connection
// stands, before the server's event loop has run.
[[nodiscard]] QByteArray exchangeAtOnce(quint16 port, const QByteArray& request,
                                        int timeoutMillis = 5000);

// The answer in raw bytes cut into status, headers and body.
[[nodiscard]] HttpAnswer parseHttpAnswer(const QByteArray& raw);

// Serves the event loop until `done` holds or the time runs out.
bool serveUntil(const std::function<bool()>& done, int timeoutMillis = 5000);

} // namespace quorl::testing
