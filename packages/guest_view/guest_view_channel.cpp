/*
 * Carries calls both ways between one engine and the guest plug-in through a transport, a pair of
 * functions that can be swapped. Outgoing calls go through invoke(), whose callback fills an
 * outcome that the coroutine awaits, or through post(), which passes an empty callback. Incoming
 * calls reach the one stored handler, which the channel keeps so that a new transport can be given
 * it.
 */
#include "guest_view/guest_view_channel.h"

#include "async/shared_outcome.h"
#include "engine/engine_context.h"
#include "engine_host/engine_messenger.h"

namespace quorl {

namespace {

const QString kChannel = QStringLiteral("guest_view");

GuestViewChannel::Transport messengerTransport()
{
    return {
        .invoke =
            [](const QString& method, const Value& arguments,
               GuestViewChannel::ResponseCallback done) {
                EngineMessenger::current().invokeMethod(kChannel, method, arguments,
                                                        std::move(done));
            },
        .setHandler =
            [](GuestViewChannel::Handler handler) {
                // An empty handler has to unregister: wrapped in the lambda below it would look
                // installed, and the next incoming call would throw std::bad_function_call.
                if (!handler) {
                    EngineMessenger::current().setMethodCallHandler(kChannel, {});
                    return;
                }
                EngineMessenger::current().setMethodCallHandler(
                    kChannel, [handler](const MethodCall& call, MethodReply reply) {
                        // Answered before the handler runs, so the reply does not depend on what
                        // the handler does.
                        reply.success();
                        handler(call.method, call.arguments);
                    });
            },
    };
}

} // namespace

GuestViewChannel::GuestViewChannel()
    : m_transport(messengerTransport())
{}

GuestViewChannel& GuestViewChannel::current()
{
    return EngineContext::require().slot<GuestViewChannel>();
}

GuestViewChannel* GuestViewChannel::existing()
{
    return EngineContext::require().findSlot<GuestViewChannel>();
}

void GuestViewChannel::useTransport(Transport transport)
{
    m_transport = std::move(transport);
    if (m_handler && m_transport.setHandler)
        m_transport.setHandler(m_handler);
}

Task<MethodResponse> GuestViewChannel::invoke(QString method, Value arguments)
{
    SharedOutcome<MethodResponse> outcome;
    if (!m_transport.invoke)
        co_return MethodResponse::notImplemented();
    // The callback owns a copy of the outcome, so a late response needs nothing from this
    // coroutine's frame.
    m_transport.invoke(method, arguments, [outcome](const MethodResponse& response) mutable {
        if (!outcome.isSet())
            outcome.set(response);
    });
    auto answer = outcome.wait();
    co_return co_await std::move(answer);
}

void GuestViewChannel::post(const QString& method, const Value& arguments)
{
    if (m_transport.invoke)
        m_transport.invoke(method, arguments, {});
}

void GuestViewChannel::setHandler(Handler handler)
{
    m_handler = std::move(handler);
    if (m_transport.setHandler)
        m_transport.setHandler(m_handler);
}

Error guestViewCallError(const QString& method, const MethodResponse& response)
{
    if (response.isNotImplemented())
        return Error(QStringLiteral("MissingPluginException"),
                     QStringLiteral("No implementation found for method %1 on channel guest_view")
                         .arg(method));
    // Code "busy" with message "try later" reads "busy: try later"; without a message it reads
    // "busy". The bare code is also the error's third argument.
    return Error(QStringLiteral("PlatformException"),
                 response.error().message.isEmpty()
                     ? response.error().code
                     : response.error().code + u": "_qs + response.error().message,
                 Value(response.error().code));
}

Task<Result<void>> shutdownAllGuests()
{
    auto ending = GuestViewChannel::current().invoke(u"shutdownAll"_qs, Value());
    // The response is dropped, so a refusal or a missing plug-in still ends in success.
    co_await std::move(ending);
    co_return Result<void>();
}

} // namespace quorl
