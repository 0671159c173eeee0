/*
 * Packs event fields into a map and sends them over the method channel, turning a failed send into
 * a log line instead of an exception.
 */
#include "preview/guest_bridge.h"

#include "base/log_sink.h"
#include "engine_host/engine_messenger.h"

#include <exception>

namespace quorl {

MapRef guestEventFields(std::initializer_list<std::pair<QString, Value>> fields)
{
    auto map = std::make_shared<ValueMap>();
    for (const auto& [key, value] : fields)
        map->insert(Value(key), value);
    return map;
}

void sendToHost(const QString& name, MapRef fields)
{
    try {
        // Null fields go out as an empty map, so the arguments are a map in either case.
        EngineMessenger::current().invokeMethod(
            kGuestViewBridgeChannel.toString(), name,
            Value(fields ? std::move(fields) : Value::map().toMap()));
    } catch (const std::exception& error) {
        logGuestLine(u"an event could not be sent: "_qs + name + u": "_qs +
                     QString::fromUtf8(error.what()));
    } catch (...) {
        // Reached by exceptions not derived from std::exception, which carry no message to log.
        logGuestLine(u"an event could not be sent: "_qs + name);
    }
}

void logGuestLine(const QString& line)
{
    logEvent(LogLevel::Info, u"preview", line);
}

} // namespace quorl
