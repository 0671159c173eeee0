/*
 * Carries method calls and their answers between the two ends of a link as encoded bytes posted to
 * mailboxes. invokeMethod() files the callback under a new id and posts the call to the peer,
 * where receiveCall() runs the handler. The reply then posts its envelope back to the calling
 * side, and receiveResponse() matches it to the callback by id. Queued messages hold the link and
 * not an endpoint, and look the endpoint up only when they run, so either end may go away in
 * between.
 */
#include "engine_host/channel_endpoint.h"

#include "engine_host/channel_link.h"
#include "engine_host/standard_method_codec.h"

#include "engine/engine_context.h"
#include "engine/engine_mailbox.h"

#include "base/log_sink.h"

#include <exception>

namespace quorl {

namespace {

// Turns an encoding or decoding failure into an ordinary error response, so the caller learns of
// it through its callback like any other answer.
MethodResponse codecError(const Error& error)
{
    return MethodResponse::error({QStringLiteral("codec"), error.message, Value()});
}

} // namespace

// Clears this side's pointer in the link, which queued messages may still hold; they then find
// null and skip this end.
ChannelEndpoint::~ChannelEndpoint()
{
    if (!m_link)
        return;
    (m_side == Side::Platform ? m_link->platformEnd : m_link->engineEnd) = nullptr;
}

// Leaves the old link before joining the new one, so messages still queued for the old one no
// longer reach this end. A null link only disconnects.
void ChannelEndpoint::attach(std::shared_ptr<ChannelLink> link)
{
    if (m_link)
        (m_side == Side::Platform ? m_link->platformEnd : m_link->engineEnd) = nullptr;
    m_link = std::move(link);
    if (m_link)
        (m_side == Side::Platform ? m_link->platformEnd : m_link->engineEnd) = this;
}

EngineId ChannelEndpoint::engineId() const
{
    return m_link ? m_link->engineId : 0;
}

// Must run on the thread of the side asked for, because that thread alone changes the pointer.
ChannelEndpoint* ChannelEndpoint::endOf(const ChannelLink& link, Side side)
{
    return side == Side::Platform ? link.platformEnd : link.engineEnd;
}

void ChannelEndpoint::setMethodCallHandler(const QString& channel, Handler handler)
{
    if (handler)
        m_handlers.insert(channel, std::move(handler));
    else
        m_handlers.remove(channel);
}

bool ChannelEndpoint::hasMethodCallHandler(const QString& channel) const
{
    return m_handlers.contains(channel);
}

// ---- Calling the other end

void ChannelEndpoint::invokeMethod(const QString& channel, const QString& method,
                                   const Value& arguments, ResponseCallback onResponse)
{
    // Encoded here, on the caller's thread, so that only bytes cross to the other side and a bad
    // argument is reported without sending anything.
    Result<QByteArray> bytes = encodeMethodCall(method, arguments);
    if (!bytes) {
        answerLater(std::move(onResponse), codecError(bytes.error()));
        return;
    }
    if (!m_link) {
        // Nobody listens on the other side: the same answer as a channel without a handler.
        answerLater(std::move(onResponse), MethodResponse::notImplemented());
        return;
    }
    // Taken even when there is no callback; the answer to such a call finds no pending entry and
    // is ignored.
    const std::uint64_t id = m_nextId++;
    if (onResponse)
        m_pending.emplace(id, std::move(onResponse));
    // The reply travels with the call; if the call is dropped on its way, the reply's destructor
    // answers "not implemented" back to this end.
    auto reply = std::make_shared<MethodReply>(answerSender(id));
    const Side peer = m_side == Side::Platform ? Side::Engine : Side::Platform;
    const std::shared_ptr<EngineMailbox>& mailbox =
        peer == Side::Engine ? m_link->engineMailbox : m_link->platformMailbox;
    // If the peer is gone or the mailbox drops the call, the last reference to the reply goes with
    // this closure, and that sends the answer.
    mailbox->post([link = m_link, peer, channel, bytes = std::move(*bytes), reply]() mutable {
        if (ChannelEndpoint* end = endOf(*link, peer))
            end->receiveCall(channel, bytes, std::move(*reply));
    });
}

// Captures the link, side and id but not this endpoint, since it is used on the other thread and
// may outlive the endpoint. The answer goes to the mailbox of the side that made the call.
MethodReply::Sender ChannelEndpoint::answerSender(std::uint64_t id) const
{
    return [link = m_link, side = m_side, id](QByteArray envelope) {
        const std::shared_ptr<EngineMailbox>& mailbox =
            side == Side::Engine ? link->engineMailbox : link->platformMailbox;
        mailbox->post([link, side, id, envelope = std::move(envelope)] {
            if (ChannelEndpoint* end = endOf(*link, side))
                end->receiveResponse(id, envelope);
        });
    };
}

void ChannelEndpoint::answerLater(ResponseCallback onResponse, MethodResponse response)
{
    if (!onResponse)
        return;
    auto answer = [onResponse = std::move(onResponse), response = std::move(response)] {
        onResponse(response);
    };
    // Answers never arrive inside the call that asked: queue it on this thread.
    if (EngineContext* engine = EngineContext::current())
        engine->mailbox()->post(std::move(answer));
    else if (m_link)
        (m_side == Side::Engine ? m_link->engineMailbox : m_link->platformMailbox)
            ->post(std::move(answer));
    else
        answer();
}

// ---- Calls and answers from the other end

void ChannelEndpoint::receiveCall(const QString& channel, QByteArrayView bytes, MethodReply reply)
{
    auto handler = m_handlers.constFind(channel);
    if (handler == m_handlers.constEnd())
        return; // the reply answers "not implemented" as it goes
    Result<MethodCall> call = decodeMethodCall(bytes);
    if (!call) {
        reply.respond(codecError(call.error()));
        return;
    }
    // The bytes do not supply the engine id; the receiving end fills it in from its own link.
    call->engine = m_link->engineId;
    // A copy: the handler may replace or remove itself.
    Handler handle = *handler;
    // An exception is logged here and goes no further. The reply was moved into the handler, so
    // unless it was answered or kept, unwinding destroys it and the caller still gets "not
    // implemented".
    try {
        handle(*call, std::move(reply));
    } catch (const std::exception& e) {
        const QString what = u"the handler of " + channel + u'.' + call->method + u" threw: " +
                             QString::fromUtf8(e.what());
        logEvent(LogLevel::Warning, u"channel", what);
    } catch (...) {
        const QString what = u"the handler of " + channel + u'.' + call->method + u" threw";
        logEvent(LogLevel::Warning, u"channel", what);
    }
}

void ChannelEndpoint::receiveResponse(std::uint64_t id, QByteArrayView envelope)
{
    auto pending = m_pending.find(id);
    if (pending == m_pending.end())
        return;
    // Taken out of the map before it runs: the callback may call invokeMethod(), which adds to the
    // same map, and a second answer with this id finds nothing.
    ResponseCallback onResponse = std::move(pending->second);
    m_pending.erase(pending);
    Result<MethodResponse> response = decodeMethodResponse(envelope);
    // An envelope that cannot be decoded still completes the call, as a codec error.
    onResponse(response ? *response : codecError(response.error()));
}

} // namespace quorl
