#pragma once

// A named method channel as engine code uses it:
//
//   MethodChannel window(QStringLiteral("quorl_editor_plugin/window"));
//   auto call = window.invokeMethod(QStringLiteral("raiseWindow"));
//   MethodResponse response = co_await std::move(call);
//
//   window.setMethodCallHandler([](const MethodCall& call, MethodReply reply) { ... });
//
// A cheap handle over the current engine's EngineMessenger; create and use it on the engine's
// thread. The task resumes on the engine's thread with the one answer: a value, a platform error
// or "not implemented".

#include "engine_host/channel_endpoint.h"

#include "async/task.h"

namespace quorl {

class MethodChannel {
public:
    explicit MethodChannel(QString name)
        : m_name(std::move(name))
    {}

    const QString& name() const { return m_name; }

    [[nodiscard]] Task<MethodResponse> invokeMethod(QString method, Value arguments = {}) const;
    // Handles the platform's calls on this channel in the current engine; empty removes.
    void setMethodCallHandler(ChannelEndpoint::Handler handler) const;

private:
    QString m_name;
};

} // namespace quorl
