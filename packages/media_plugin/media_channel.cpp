/*
 * Sends method calls to the media plug-in through a replaceable transport and turns its callback
 * into something a coroutine can await. invoke() gives the raw response, and the other two calls
 * build on it: call() turns an error into a failed result, callOrNull() turns all but success into
 * a null value. Unless replaced, the transport is the engine's messenger.
 */
#include "media_plugin/media_channel.h"

#include "async/shared_outcome.h"
#include "base/value_map.h"
#include "engine/engine_context.h"
#include "engine_host/engine_messenger.h"

namespace quorl {

MediaHostChannel::MediaHostChannel()
    : m_transport{.invoke = [](const QString& method, const Value& arguments,
                               ResponseCallback done) {
        EngineMessenger::current().invokeMethod(kMediaHostChannel.toString(), method, arguments,
                                                std::move(done));
    }}
{}

MediaHostChannel& MediaHostChannel::current()
{
    return EngineContext::require().slot<MediaHostChannel>();
}

void MediaHostChannel::useTransport(Transport transport) { m_transport = std::move(transport); }

Task<MethodResponse> MediaHostChannel::invoke(QString method, Value arguments)
{
    // An empty transport answers "not implemented", so callOrNull() gives null.
    if (!m_transport.invoke)
        co_return MethodResponse::notImplemented();
    SharedOutcome<MethodResponse> outcome;
    // The callback holds its own handle to the outcome, and only the first response counts; a
    // repeated one is ignored.
    m_transport.invoke(method, arguments, [outcome](const MethodResponse& response) mutable {
        if (!outcome.isSet())
            outcome.set(response);
    });
    auto answer = outcome.wait();
    co_return co_await std::move(answer);
}

Task<Result<Value>> MediaHostChannel::call(QString method, Value arguments)
{
    // The name is copied, not moved, because the error text below still needs it.
    auto calling = invoke(method, std::move(arguments));
    const MethodResponse response = co_await std::move(calling);
    if (response.isError())
        co_return fail(u"media.platform"_qs, method + u": "_qs + response.error().code +
                                                 u" "_qs + response.error().message);
    co_return response.value();
}

Task<Value> MediaHostChannel::callOrNull(QString method, Value arguments)
{
    auto calling = invoke(std::move(method), std::move(arguments));
    const MethodResponse response = co_await std::move(calling);
    // Null stands for an error and for a missing handler alike; use call() where the error text
    // matters.
    co_return response.isSuccess() ? response.value() : Value();
}

Value argumentMap(std::initializer_list<std::pair<QString, Value>> entries)
{
    Value map = Value::map();
    // The elements of an initializer_list are const, so the values are copied into the map.
    for (const auto& [key, value] : entries)
        map.toMap()->insert(Value(key), value);
    return map;
}

} // namespace quorl
