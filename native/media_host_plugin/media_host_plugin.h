#pragma once

// The media plug-in: one MediaHostPlugin per engine, serving the method channel
// "media_host/player" (standard method codec) on the platform thread: a player that shows its
// picture as the engine's texture (media_player.h), a frame reader per source path
// (frame_reader.h), and the export sink (media_sink.h). Unknown methods get the not-implemented
// answer; no method answers with an error: failures answer null (player, frames) or false.
//
// The engine's messenger owns the plug-in through its channel handler, so it ends with the
// engine: the player closes first, then the frame readers go, then the export sink.

#include "media_host_plugin/frame_reader.h"
#include "media_host_plugin/media_player.h"
#include "media_host_plugin/media_sink.h"

#include "engine_host/method_reply.h"

#include <map>
#include <memory>

namespace quorl {
class PlatformPluginRegistrar;
}

namespace quorl::media_host {

inline constexpr QStringView kChannelName = u"media_host/player";

class MediaHostPlugin {
public:
    // The platform plug-in: makes the engine's instance and installs its channel handler.
    static void registerWith(PlatformPluginRegistrar& registrar);

    MediaHostPlugin(std::unique_ptr<PlayerTextures> textures, AudioOutputFactory audio);
    ~MediaHostPlugin();

    void handleMethodCall(const MethodCall& call, MethodReply reply);

    [[nodiscard]] MediaPlayer& player() { return *m_player; }

private:
    void handleFrameCall(const QString& method, const Value& arguments, MethodReply& reply);
    void handleSinkCall(const QString& method, const Value& arguments, MethodReply& reply);
    [[nodiscard]] FrameReader* cachedReader(const QString& path, int maxWidth);

    MediaSink m_sink;
    std::map<QString, std::unique_ptr<FrameReader>> m_readers;
    std::unique_ptr<MediaPlayer> m_player;
};

} // namespace quorl::media_host
