/*
 * Drives HTTP requests against a server that lives in the test's own event loop, so waiting for an
 * answer must not stop that loop. Each exchange starts its client and hands a completion condition
 * to serveUntil, which alternates between testing it and processing events. The curl path returns
 * a parsed HttpAnswer, while the two socket paths return raw bytes that a test can pass to
 * parseHttpAnswer.
 */
#include "http_test_client.h"
#include "async/event_waits.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QProcess>
#include <QTcpSocket>
#include <QTimer>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quorl::testing {

// Returns the first match, so a repeated header shows only its earliest value here.
std::optional<QByteArray> HttpAnswer::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

// The condition is tested before the clock, so one that already holds succeeds whatever the
// timeout, and one met during the last wait still counts.
bool serveUntil(const std::function<bool()>& done, int timeoutMillis)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done()) {
        if (elapsed.elapsed() > timeoutMillis)
            return false;
        processEventsOrWait(10);
    }
    return true;
}

HttpAnswer parseHttpAnswer(const QByteArray& raw)
{
    HttpAnswer answer;
    const qsizetype headEnd = raw.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return answer;
    const QList<QByteArray> lines = raw.left(headEnd).split('\n');
    // "HTTP/1.1 200 OK" gives 200 from its second field; value() yields an empty array for a
    // missing field, which toInt turns into 0.
    const QList<QByteArray> statusLine = lines.value(0).trimmed().split(' ');
    answer.status = statusLine.value(1).toInt();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            answer.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    answer.body = raw.mid(headEnd + 4);
    return answer;
}

HttpAnswer runCurl(const QStringList& arguments)
{
    QProcess curl;
    curl.setProgram(QStringLiteral(CURL_PROGRAM));
    curl.setArguments(QStringList{QStringLiteral("-s"), QStringLiteral("-i"),
                                  QStringLiteral("--max-time"), QStringLiteral("10")} +
                      arguments);
    bool finished = false;
    QObject::connect(&curl, &QProcess::finished, [&] { finished = true; });
    // A process that fails to start does not emit finished, so without this the wait would last
    // its full 15 seconds.
    QObject::connect(&curl, &QProcess::errorOccurred, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            finished = true;
    });
    curl.start();
    serveUntil([&] { return finished; }, 15000);
    return parseHttpAnswer(curl.readAllStandardOutput());
}

QByteArray rawExchange(quint16 port, const QByteArray& request, int timeoutMillis)
{
    QTcpSocket socket;
    QByteArray received;
    bool closed = false;
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { received += socket.readAll(); });
    QObject::connect(&socket, &QTcpSocket::disconnected, [&] { closed = true; });
    QObject::connect(&socket, &QTcpSocket::errorOccurred, [&] { closed = true; });
    socket.connectToHost(QHostAddress::LocalHost, port);
    // A refused connection sets closed too and ends this wait early; the second wait then returns
    // at once.
    if (!serveUntil([&] { return socket.state() == QAbstractSocket::ConnectedState || closed; },
                    timeoutMillis))
        return received;
    socket.write(request);
    serveUntil([&] { return closed; }, timeoutMillis);
    received += socket.readAll();
    return received;
}

QByteArray exchangeAtOnce(quint16 port, const QByteArray& request, int timeoutMillis)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return {};
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    QByteArray received;
    // The system completes a loopback connection in its backlog, before the server accepts it.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        ::send(fd, request.constData(), std::size_t(request.size()), MSG_NOSIGNAL) ==
            ssize_t(request.size())) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        // The descriptor turns non-blocking only once the whole request is sent. A recv that
        // blocked here would halt the event loop the server needs to answer.
        serveUntil(
            [&] {
                char buffer[4096];
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n > 0)
                    received.append(buffer, n);
                // 0 means the server closed its end; EAGAIN means no bytes yet, so serving goes
                // on.
                return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
            },
            timeoutMillis);
    }
    ::close(fd);
    return received;
}

} // namespace quorl::testing
