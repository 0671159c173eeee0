#pragma once

// The program's end of the media plug-in's method channel "media_host/player". By default it
// talks through the engine's messenger; tests give it a transport of their own (a fake plug-in).
//
// One per engine (current(), an engine-context slot); used on that engine's thread only.

#include "async/task.h"
#include "base/result.h"
#include "engine_host/method_call.h"

#include <QString>

#include <functional>

namespace quorl {

inline constexpr QStringView kMediaHostChannel = u"media_host/player";

class MediaHostChannel {
public:
    using ResponseCallback = std::function<void(const MethodResponse& response)>;
    struct Transport {
        std::function<void(const QString& method, const Value& arguments, ResponseCallback done)>
            invoke;
    };

    MediaHostChannel();

    [[nodiscard]] static MediaHostChannel& current();

    void useTransport(Transport transport);

    // The plug-in's one answer to `method`.
    [[nodiscard]] Task<MethodResponse> invoke(QString method, Value arguments);
    // The answer's value; an error for a platform error, null when no plug-in handles the
    // method (the program then answers as with a missing plug-in).
    [[nodiscard]] Task<Result<Value>> call(QString method, Value arguments);
    // The answer's value, or null for a platform error or a missing handler.
    [[nodiscard]] Task<Value> callOrNull(QString method, Value arguments);

private:
    Transport m_transport;
};

// A map value from key/value pairs, for call arguments.
[[nodiscard]] Value argumentMap(std::initializer_list<std::pair<QString, Value>> entries);

} // namespace quorl
