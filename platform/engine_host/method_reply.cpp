/*
 * Gives a method call its one answer. The stored sender doubles as the mark of an open call:
 * respond() takes it out, encodes the response and passes the bytes on, and the other answering
 * methods and the destructor all go through it. Moving a reply moves that duty along.
 */
#include "engine_host/method_reply.h"

#include "engine_host/standard_method_codec.h"

#include "base/log_sink.h"

namespace quorl {

MethodReply::~MethodReply()
{
    if (m_send)
        notImplemented();
}

MethodReply::MethodReply(MethodReply&& other) noexcept
    : m_send(std::move(other.m_send))
{
    // The standard leaves a moved-from std::function in an unspecified state; without this reset
    // the source's destructor might answer the call too.
    other.m_send = nullptr;
}

MethodReply& MethodReply::operator=(MethodReply&& other) noexcept
{
    if (this != &other) {
        // Overwriting m_send would lose the call this reply has held so far, so that call is
        // answered first.
        if (m_send)
            notImplemented();
        m_send = std::move(other.m_send);
        other.m_send = nullptr;
    }
    return *this;
}

void MethodReply::success(Value value)
{
    respond(MethodResponse::success(std::move(value)));
}

void MethodReply::error(QString code, QString message, Value details)
{
    respond(MethodResponse::error({std::move(code), std::move(message), std::move(details)}));
}

void MethodReply::notImplemented()
{
    respond(MethodResponse::notImplemented());
}

void MethodReply::respond(const MethodResponse& response)
{
    // Emptied before anything is sent, so the reply already counts as answered while the sender
    // runs.
    Sender send = std::move(m_send);
    m_send = nullptr;
    if (!send) {
        logEvent(LogLevel::Warning, u"channel",
                 u"a method call was answered twice; the second answer is ignored");
        return;
    }
    Result<QByteArray> envelope = encodeMethodResponse(response);
    if (!envelope) {
        // The caller still hears about it, as an error it can read.
        envelope = encodeMethodResponse(
            MethodResponse::error({QStringLiteral("codec"), envelope.error().message, Value()}));
    }
    // If even the error response cannot be encoded, the sender is still called, with an empty
    // envelope.
    send(envelope ? std::move(*envelope) : QByteArray());
}

} // namespace quorl
