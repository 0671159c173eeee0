/*
 * Sends commands as NUL-ended JSON frames over a local socket and resumes each caller when the
 * frame with its id comes back. send() files a waiting entry under a fresh id and suspends;
 * readMessages() cuts the incoming bytes into frames, and receive() completes the matching entry
 * or publishes an event. Peer loss, socket errors and close() meet in ended(), which fails
 * whatever still waits.
 */
#include "web_preview/cdp_transport.h"

#include "async/shared_outcome.h"
#include "base/json.h"
#include "base/value_fields.h"
#include "base/value_map.h"

#include <QLocalSocket>

namespace quorl {
using namespace value_fields;

Error cdpError(const QString& method, const QString& message)
{
    return Error(QString::fromLatin1(kCdpErrorKind),
                 QStringLiteral("CDP ") + method + QStringLiteral(" failed: ") + message);
}

struct CdpTransport::Pending {
    SharedOutcome<Result<Value>> outcome;
};

CdpTransport::CdpTransport(int descriptor)
    : m_socket(std::make_unique<QLocalSocket>())
{
    // When the descriptor cannot be adopted, m_open is false and send() fails without writing.
    m_open = m_socket->setSocketDescriptor(descriptor, QLocalSocket::ConnectedState,
                                           QIODevice::ReadWrite);
    QObject::connect(m_socket.get(), &QLocalSocket::readyRead, m_socket.get(),
                     [this] { readMessages(); });
    QObject::connect(m_socket.get(), &QLocalSocket::disconnected, m_socket.get(),
                     [this] { ended(); });
    QObject::connect(m_socket.get(), &QLocalSocket::errorOccurred, m_socket.get(),
                     [this] { ended(); });
}

CdpTransport::~CdpTransport()
{
    // Signals are cut first so that abort() inside close() cannot reach ended() through the
    // socket; close() calls it directly.
    QObject::disconnect(m_socket.get(), nullptr, nullptr, nullptr);
    close();
}

Task<Result<Value>> CdpTransport::send(QString method, std::optional<Value> params,
                                       std::optional<QString> sessionId)
{
    if (!m_open)
        co_return tl::unexpected(cdpError(QStringLiteral("connection"),
                                          QStringLiteral("the browser went away")));
    const std::int64_t id = m_nextId++;
    auto frame = std::make_shared<ValueMap>();
    frame->insert(u"id"_qs, id);
    frame->insert(u"method"_qs, method);
    if (params)
        frame->insert(u"params"_qs, *params);
    if (sessionId)
        frame->insert(u"sessionId"_qs, *sessionId);
    const Result<QByteArray> encoded = encodeJsonUtf8(Value(frame));
    if (!encoded)
        co_return tl::unexpected(cdpError(method, encoded.error().message));
    auto pending = std::make_shared<Pending>();
    // Filed before the write, so the answer finds its entry however soon it is read.
    m_pending.emplace(id, pending);
    m_socket->write(*encoded + '\0');
    auto answered = pending->outcome.wait();
    co_return co_await std::move(answered);
}

void CdpTransport::readMessages()
{
    m_buffer += m_socket->readAll();
    qsizetype end = 0;
    // A read may stop in mid-frame: of {A} NUL {B only {A} is delivered, and {B stays buffered for
    // the next read.
    while ((end = m_buffer.indexOf('\0')) >= 0) {
        const QByteArray message = m_buffer.left(end);
        m_buffer.remove(0, end + 1);
        receive(message);
        if (!m_open)
            return;
    }
    // Only an unfinished frame is left here, so the limit applies to one whose NUL has not come
    // within 268,435,456 bytes.
    if (m_buffer.size() > kMaxMessageBytes)
        close();
}

void CdpTransport::receive(const QByteArray& message)
{
    const Result<Value> decoded = decodeJsonUtf8(message);
    if (!decoded || !decoded->isMap())
        return;
    const ValueMap& frame = *decoded->toMap();
    const Value id = field(frame, u"id");
    if (!id.isInt()) {
        if (const std::optional<QString> method = textOf(field(frame, u"method")))
            m_events.add({*method, textOf(field(frame, u"sessionId")), field(frame, u"params")});
        return;
    }
    const auto found = m_pending.find(id.toInt());
    if (found == m_pending.end())
        return;
    const std::shared_ptr<Pending> pending = found->second;
    // Removed before it completes, so a second answer with the same id finds nothing and is
    // dropped.
    m_pending.erase(found);
    const Value error = field(frame, u"error");
    if (const ValueMap* failure = mapOf(error)) {
        // An error frame without a "method" names its command by id: command 7 reads "CDP #7
        // failed: ...".
        const QString method =
            textOf(field(frame, u"method")).value_or(u'#' + QString::number(id.toInt()));
        const std::optional<QString> text = textOf(field(*failure, u"message"));
        pending->outcome.set(tl::unexpected(
            cdpError(method, text ? *text : encodeJson(error).value_or(QString()))));
        return;
    }
    const Value result = field(frame, u"result");
    pending->outcome.set(result.isMap() ? result : Value::map());
}

void CdpTransport::close()
{
    if (m_open) {
        m_socket->abort();
    }
    ended();
}

void CdpTransport::ended()
{
    m_open = false;
    // The map is emptied before any waiter is told, so a repeated call finds nothing to fail and
    // the loop never walks a map that resumed code could change.
    for (auto& [id, pending] : std::exchange(m_pending, {}))
        if (!pending->outcome.isSet())
            pending->outcome.set(tl::unexpected(
                cdpError(QStringLiteral("connection"), QStringLiteral("the browser went away"))));
    m_events.close();
}

} // namespace quorl
