#pragma once

// The program's end of the "guest_view" method channel of the guest engine plug-in: calls toward
// the plug-in (create, drive and end guest engines) and the one handler for the plug-in's calls
// back ("guestEvent", "surfaceChanged", "guestLost").
//
// One per engine (current(), an engine-context slot); used on that engine's thread only. By
// default it talks through the engine's messenger; tests give it a transport of their own.

#include "async/task.h"
#include "base/error.h"
#include "base/result.h"
#include "engine_host/method_call.h"

#include <QString>

#include <functional>

namespace quorl {

class GuestViewChannel {
public:
    using ResponseCallback = std::function<void(const MethodResponse& response)>;
    // A call of the plug-in into the program; the channel answers each with null.
    using Handler = std::function<void(const QString& method, const Value& arguments)>;

    // How calls travel: the engine's messenger, or a test's fake plug-in.
    struct Transport {
        std::function<void(const QString& method, const Value& arguments, ResponseCallback done)>
            invoke;
        std::function<void(Handler handler)> setHandler;
    };

    GuestViewChannel();

    // The current engine's channel.
    [[nodiscard]] static GuestViewChannel& current();
    // The current engine's channel, or null when it is gone: the engine is ending (its slots go
    // before the view tree that disposes guest views) or never reached the plug-in. A guest is
    // then beyond reach, and a call made through a channel made anew would wait forever on a
    // messenger that no longer answers.
    [[nodiscard]] static GuestViewChannel* existing();

    // Replaces the transport (tests); the installed handler moves to the new one.
    void useTransport(Transport transport);

    // Calls `method` on the plug-in and yields its one answer.
    [[nodiscard]] Task<MethodResponse> invoke(QString method, Value arguments);
    // Calls without waiting for the answer.
    void post(const QString& method, const Value& arguments);

    // Installs the handler of the plug-in's calls, replacing any earlier one.
    void setHandler(Handler handler);

private:
    Transport m_transport;
    Handler m_handler;
};

// Ends every preview guest of the current engine ("shutdownAll"): a window's shutdown step, run
// before the engine host's sweep of child processes, which would otherwise end the guests
// from outside, where their panels take them for lost and start them again.
[[nodiscard]] Task<Result<void>> shutdownAllGuests();

// The error of a call the plug-in refused; "not implemented" reads as the missing plug-in.
[[nodiscard]] Error guestViewCallError(const QString& method, const MethodResponse& response);

} // namespace quorl
