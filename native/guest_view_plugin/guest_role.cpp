// The guest role: a preview process's link to its host. The guest application's calls on
// "guest_view_bridge" and its frame sink's messages on "guest_view_surface" go to the host; the
// host's commands and transport messages come back to the same channels. The process ends when
// the host closes the bridge.

#include "guest_view_plugin/guest_view_plugin.h"

#include "guest_view_plugin/guest_arguments.h"
#include "guest_view_plugin/guest_channels.h"
#include "guest_view_plugin/preview_journal.h"

#include "engine_host/engine_host.h"
#include "engine_host/platform_messenger.h"
#include "engine_host/standard_method_codec.h"

#include "base/value_map.h"

namespace quorl {

// Takes over the inherited descriptor and starts the link to the host. If it can't be adopted,
// host_link_ stays null and the relays below still answer the guest but send nothing.
void GuestViewPlugin::setUpGuestRole(int bridgeFd)
{
    Result<UnixSocket> socket = UnixSocket::adopt(bridgeFd);
    if (!socket) {
        journalLine(u"guest: the bridge cannot be used: "_qs + socket.error().message);
        return;
    }
    // The callbacks are owned by the link, which the plug-in owns; a strong pointer in them would
    // form a cycle and keep both alive.
    const std::weak_ptr<GuestViewPlugin> self = weak_from_this();
    BridgeLink::Callbacks callbacks;
    callbacks.frame = [self](QByteArray payload, std::vector<OwnedFd> fds) {
        if (auto plugin = self.lock())
            plugin->deliverFromHost(std::move(payload), std::move(fds));
    };
    // The guest has no purpose without its editor, so a broken link asks the engine host to exit
    // rather than trying to reconnect.
    callbacks.broken = [self](QString reason) {
        auto plugin = self.lock();
        if (!plugin)
            return;
        journalLine(
            u"guest: the bridge to the editor ended (%1), so does this guest"_qs.arg(reason));
        plugin->m_host.requestExit(QStringLiteral("the editor closed the preview bridge"));
    };
    // The host never sends descriptors.
    callbacks.mayCarryDescriptors = [](const QByteArray&) { return false; };
    host_link_ = std::make_unique<BridgeLink>(std::move(*socket), std::move(callbacks));
}

// Answers success before sending, so the guest application never waits for the editor and can't
// learn from the reply whether the call got there. Transport names are dropped, which keeps them
// to the surface channel.
void GuestViewPlugin::RelayGuestCallToHost(const MethodCall& call, MethodReply reply)
{
    reply.success();
    if (!host_link_ || isTransportName(call.method))
        return;
    (void)host_link_->sendCall(call.method,
                               call.arguments.isNull() ? Value::map() : call.arguments);
}

// Forwards the frame sink's two messages and ignores other names. The surface message is split:
// its "fd" number becomes an attached descriptor, and the remaining fields are encoded as the
// call.
void GuestViewPlugin::relaySurfaceCallToHost(const MethodCall& call, MethodReply reply)
{
    reply.success();
    if (call.method == kSurfaceMessage) {
        const std::optional<std::int32_t> fd = ReadIntegerArgument(call.arguments, u"fd");
        if (!fd)
            return;
        // Ownership is taken before the link is checked, so the early returns below leave the
        // descriptor to OwnedFd rather than leaking it.
        OwnedFd segment(*fd);
        if (!host_link_)
            return;
        // The descriptor travels beside the frame, not in it.
        Value fields = Value::map();
        // "fd" is left out because a descriptor number means something only inside this process;
        // the host gets its own through the socket.
        for (const auto& [key, value] : *call.arguments.toMap())
            if (!(key.isString() && key.toString() == u"fd"))
                fields.toMap()->insert(key, value);
        Result<QByteArray> encoded = encodeMethodCall(call.method, fields);
        if (!encoded)
            return;
        std::vector<OwnedFd> fds;
        fds.push_back(std::move(segment));
        (void)host_link_->send(std::move(*encoded), std::move(fds));
    } else if (call.method == kFrameMessage && host_link_) {
        (void)host_link_->sendCall(call.method, call.arguments);
    }
}

void GuestViewPlugin::deliverFromHost(QByteArray payload, std::vector<OwnedFd> fds)
{
    (void)fds;
    // A payload that doesn't decode is treated as a broken bridge: the guest exits instead of
    // skipping one message.
    Result<MethodCall> call = decodeMethodCall(payload);
    if (!call) {
        journalLine(QStringLiteral("guest: the editor sent a frame that does not decode"));
        m_host.requestExit(QStringLiteral("the preview bridge broke"));
        return;
    }
    PlatformMessenger* engine = messenger();
    if (!engine)
        return;
    // The name alone picks the channel, the reverse of the two relays above. Transport arguments
    // pass unchanged, while null arguments for the application become an empty map.
    if (isTransportName(call->method))
        engine->invokeMethod(kGuestSurfaceChannelName.toString(), call->method, call->arguments);
    else
        engine->invokeMethod(kGuestBridgeChannelName.toString(), call->method,
                             call->arguments.isNull() ? Value::map() : call->arguments);
}

} // namespace quorl
