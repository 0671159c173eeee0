/*
 * Turns calls on the media channel into work for the player, the frame readers and the export
 * sink, and their results into replies. handleMethodCall serves the player's methods itself and
 * passes names that begin with frame or sink to handleFrameCall and handleSinkCall along with the
 * reply. Each branch has to answer the reply exactly once; open does so later, from the player's
 * callback. The player works on its own thread, so its commands return before they take effect,
 * and poll reads the outcome.
 */
#include "media_host_plugin/media_host_plugin.h"

#include "media_host_plugin/call_arguments.h"

#include "engine_host/bytes_value.h"
#include "engine_host/engine_host.h"
#include "engine_host/platform_messenger.h"

namespace quorl::media_host {

void MediaHostPlugin::registerWith(PlatformPluginRegistrar& registrar)
{
    // The local pointer ends with this function; the copy captured by the handler is what keeps
    // the plug-in alive, so dropping the handler destroys it.
    auto plugin = std::make_shared<MediaHostPlugin>(
        engineTextures(registrar.messenger().engineMailbox(), registrar.host().platformMailbox()),
        defaultAudioOutputFactory());
    registrar.messenger().setMethodCallHandler(kChannelName.toString(),
                                               [plugin](const MethodCall& call, MethodReply reply) {
                                                   plugin->handleMethodCall(call, std::move(reply));
                                               });
}

MediaHostPlugin::MediaHostPlugin(std::unique_ptr<PlayerTextures> textures, AudioOutputFactory audio)
    : m_player(std::make_unique<MediaPlayer>(std::move(textures), std::move(audio)))
{}

MediaHostPlugin::~MediaHostPlugin()
{
    // Resetting the player runs its close(), which joins the worker thread, so no playback code is
    // running while the readers and then the members are torn down.
    m_player.reset();
    m_readers.clear();
}

void MediaHostPlugin::handleMethodCall(const MethodCall& call, MethodReply reply)
{
    const QString& method = call.method;
    const CallArguments arguments(call.arguments);
    if (method == u"open") {
        // std::function needs a copyable callback, so the reply moves into a shared pointer. It is
        // moved from after that, which is why this branch returns instead of reaching the success
        // at the end.
        auto answer = std::make_shared<MethodReply>(std::move(reply));
        m_player->open(arguments.string(u"uri"), [answer](std::int64_t id) {
            // Id 0 stands both for a medium that failed to open and for one without a picture,
            // which still plays its sound; the polled state tells them apart (error or paused).
            answer->success(id != 0 ? Value(id) : Value());
        });
        return;
    }
    // These commands fall through to the success at the end whatever the player made of them:
    // play() with nothing open does nothing and is still answered with success.
    if (method == u"play" || method == u"resume")
        m_player->play();
    else if (method == u"pause")
        m_player->pause();
    else if (method == u"stop")
        m_player->stop();
    else if (method == u"seek")
        m_player->seek(arguments.int64(u"positionMs"));
    else if (method == u"setSpeed")
        m_player->setSpeed(arguments.number(u"speed", 1));
    else if (method == u"setVolume")
        m_player->setVolume(arguments.number(u"volume", 1));
    else if (method == u"dispose")
        m_player->dispose();
    else if (method == u"poll") {
        const PlayerPoll poll = m_player->poll();
        reply.success(replyMap({{u"state"_qs, std::int64_t(poll.state)},
                                {u"positionMs"_qs, poll.positionMs},
                                {u"durationMs"_qs, poll.durationMs},
                                {u"width"_qs, std::int64_t(poll.width)},
                                {u"height"_qs, std::int64_t(poll.height)},
                                {u"frames"_qs, poll.frames}}));
        return;
    } else if (method.startsWith(u"frame")) {
        handleFrameCall(method, call.arguments, reply);
        return;
    } else if (method.startsWith(u"sink")) {
        handleSinkCall(method, call.arguments, reply);
        return;
    } else {
        reply.notImplemented();
        return;
    }
    reply.success();
}

// Finds the reader for a path or opens one. maxWidth counts only when this call opens the reader:
// after an open with 640, a call with 320 gets the same reader. The map keeps ownership, and the
// pointer holds until frameClose erases the entry or the plug-in ends; adding other paths does not
// move it.
FrameReader* MediaHostPlugin::cachedReader(const QString& path, int maxWidth)
{
    if (auto found = m_readers.find(path); found != m_readers.end())
        return found->second.get();
    std::unique_ptr<FrameReader> reader = FrameReader::open(path, maxWidth);
    if (!reader)
        return nullptr; // nothing is kept: the next call tries again
    return m_readers.emplace(path, std::move(reader)).first->second.get();
}

void MediaHostPlugin::handleFrameCall(const QString& method, const Value& values,
                                      MethodReply& reply)
{
    const CallArguments arguments(values);
    const QString src = arguments.string(u"src");
    if (method == u"frameOpen") {
        FrameReader* reader = cachedReader(src, arguments.int32(u"maxWidth"));
        if (!reader) {
            reply.success();
            return;
        }
        reply.success(replyMap({{u"durationUs"_qs, reader->durationUs()},
                                {u"width"_qs, std::int64_t(reader->nativeSize().width())},
                                {u"height"_qs, std::int64_t(reader->nativeSize().height())},
                                {u"fps"_qs, reader->frameRate()}}));
    } else if (method == u"frameAt") {
        const int maxWidth = arguments.int32(u"maxWidth");
        // Works without an earlier frameOpen, since cachedReader opens on demand. An unreadable
        // file and a time without a frame both end in the same null answer.
        FrameReader* reader = cachedReader(src, maxWidth);
        std::optional<DecodedFrame> frame =
            reader ? reader->frameAt(arguments.int64(u"ptsUs"), maxWidth) : std::nullopt;
        if (!frame) {
            reply.success();
            return;
        }
        reply.success(replyMap({{u"width"_qs, std::int64_t(frame->width)},
                                {u"height"_qs, std::int64_t(frame->height)},
                                {u"rgba"_qs, bytesValue(std::move(frame->rgba))}}));
    } else if (method == u"frameStrip") {
        // A strip may be the first call for its path; it then opens the reader with 0, the value
        // fitToWidth takes as no limit.
        FrameReader* reader = cachedReader(src, 0);
        std::optional<FrameStrip> strip =
            reader ? frameStrip(*reader, arguments.int64(u"fromMs"), arguments.int64(u"toMs"),
                                arguments.int32(u"height"), arguments.int32(u"minWidth"))
                   : std::nullopt;
        if (!strip) {
            reply.success();
            return;
        }
        reply.success(replyMap({{u"width"_qs, std::int64_t(strip->width)},
                                {u"height"_qs, std::int64_t(strip->height)},
                                {u"thumbWidth"_qs, std::int64_t(strip->thumbWidth)},
                                {u"rgba"_qs, bytesValue(std::move(strip->rgba))}}));
    } else if (method == u"frameClose") {
        // Erasing a path that was never opened changes nothing and still succeeds. A later frame
        // call for the path opens the file afresh.
        m_readers.erase(src);
        reply.success();
    } else {
        reply.notImplemented(); // "frameTexture" among them: the program then has no texture
    }
}

void MediaHostPlugin::handleSinkCall(const QString& method, const Value& values, MethodReply& reply)
{
    const CallArguments arguments(values);
    if (method == u"sinkStart") {
        SinkSpec spec;
        spec.path = arguments.string(u"path");
        spec.width = arguments.int32(u"width");
        spec.height = arguments.int32(u"height");
        spec.fps = arguments.int32(u"fps", 30);
        spec.codec = arguments.string(u"codec", u"h264"_qs);
        spec.container = arguments.string(u"container", u"mp4"_qs);
        spec.videoBitrate = arguments.int32(u"videoBitrate");
        spec.hasAudio = arguments.boolean(u"hasAudio");
        spec.audioSampleRate = arguments.int32(u"audioSampleRate", 48000);
        spec.audioChannels = arguments.int32(u"audioChannels", 2);
        reply.success(m_sink.start(spec));
    } else if (method == u"sinkWriteVideo") {
        reply.success(m_sink.writeVideo(arguments.bytes(u"rgba"), arguments.int32(u"width"),
                                        arguments.int32(u"height")));
    } else if (method == u"sinkWriteAudio") {
        reply.success(m_sink.writeAudio(arguments.bytes(u"pcm"), arguments.int64(u"ptsUs")));
    } else if (method == u"sinkFinishAudio") {
        m_sink.finishAudio();
        reply.success();
    } else if (method == u"sinkFinish") {
        // An empty result becomes a null value, so the caller can tell it from a path.
        const std::optional<QString> path = m_sink.finish();
        reply.success(path ? Value(*path) : Value());
    } else if (method == u"sinkCancel") {
        m_sink.cancel();
        reply.success();
    } else if (method == u"sinkReason") {
        const std::optional<QString> reason = m_sink.reason();
        reply.success(reason ? Value(*reason) : Value());
    } else {
        reply.notImplemented();
    }
}

} // namespace quorl::media_host
