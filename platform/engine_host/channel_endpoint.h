#pragma once

// One end of an engine's method channels: the platform end (PlatformMessenger, on the platform
// thread) or the engine end (EngineMessenger, on the engine's thread). Each end registers handlers
// by channel name and calls methods on the other end's channels.
//
// A call is encoded with the standard method codec, queued to the other end's thread, decoded
// there and handed to the handler of its channel with a MethodReply; the answer comes back the
// same way. Calls from one end arrive at the other in the order they were made. A channel without
// a handler, a handler that drops its reply, and a call whose receiving end is gone all answer
// "not implemented"; an answer whose caller is gone is dropped. Nothing waits: every call and
// answer is a queued message.
//
// Used on its own side's thread only.

#include "engine_host/method_reply.h"

#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

namespace quorl {

struct ChannelLink;

class ChannelEndpoint {
public:
    using Handler = std::function<void(const MethodCall& call, MethodReply reply)>;
    using ResponseCallback = std::function<void(const MethodResponse& response)>;

    ChannelEndpoint(const ChannelEndpoint&) = delete;
    ChannelEndpoint& operator=(const ChannelEndpoint&) = delete;

    // Handles calls on `channel` from the other end; an empty handler removes it.
    void setMethodCallHandler(const QString& channel, Handler handler);
    bool hasMethodCallHandler(const QString& channel) const;

    // Calls `method` on the other end's `channel`; `onResponse` (optional) runs on this thread
    // with the one answer, never inside this call.
    void invokeMethod(const QString& channel, const QString& method, const Value& arguments,
                      ResponseCallback onResponse = {});

    // The engine these channels belong to; 0 while not connected.
    EngineId engineId() const;
    bool isConnected() const { return bool(m_link); }

protected:
    enum class Side { Platform, Engine };

    explicit ChannelEndpoint(Side side)
        : m_side(side)
    {}
    ~ChannelEndpoint();

    // Connects this end to its link (on this side's thread).
    void attach(std::shared_ptr<ChannelLink> link);
    const std::shared_ptr<ChannelLink>& link() const { return m_link; }

private:
    void receiveCall(const QString& channel, QByteArrayView bytes, MethodReply reply);
    void receiveResponse(std::uint64_t id, QByteArrayView envelope);
    MethodReply::Sender answerSender(std::uint64_t id) const;
    void answerLater(ResponseCallback onResponse, MethodResponse response);
    static ChannelEndpoint* endOf(const ChannelLink& link, Side side);

    Side m_side;
    std::shared_ptr<ChannelLink> m_link;
    QHash<QString, Handler> m_handlers;
    std::unordered_map<std::uint64_t, ResponseCallback> m_pending;
    std::uint64_t m_nextId = 1;
};

} // namespace quorl
