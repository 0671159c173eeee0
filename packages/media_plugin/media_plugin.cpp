/*
 * Wires an engine's media services together and runs the sessions that play its videos.
 * registerWith builds the sound, export and footage services and hands them to the host hooks,
 * with one DSP binding shared by sound decoding and the preview player. Once plug-ins are
 * initialised, open turns each request into a session on a registered back-end.
 */
#include "media_plugin/media_plugin.h"

#include "dsp_core/dsp_lib.h"
#include "engine/engine_context.h"
#include "media_plugin/desktop_player_backend.h"
#include "media_plugin/engine_session.h"
#include "media_plugin/export_sink.h"
#include "media_plugin/frame_reader.h"
#include "media_plugin/media_engine.h"
#include "media_plugin/media_host_player.h"
#include "media_plugin/preview_audio.h"
#include "media_plugin/sound_frames.h"
#include "plugin_manager/plugin_manager.h"
#include "render/element_register.h"
#include "render/host_hooks.h"

namespace quorl {

namespace {

struct MediaPluginSlot {
    // Made together with the slot, so shared() returns the same plug-in for as long as the engine
    // keeps the slot.
    std::shared_ptr<MediaPlugin> plugin = std::make_shared<MediaPlugin>();
};

} // namespace

std::shared_ptr<MediaPlugin> MediaPlugin::shared()
{
    return EngineContext::require().slot<MediaPluginSlot>().plugin;
}

void MediaPlugin::registerWith(std::shared_ptr<DspLib> dsp)
{
    std::shared_ptr<MediaPlugin> plugin = shared();
    plugin->m_dsp = dsp ? std::move(dsp) : std::make_shared<DspLib>();
    plugin->m_previewAudio =
        std::make_shared<PreviewAudio>(std::make_shared<DesktopPlayerBackend>(plugin->m_dsp));
    // Keeps a repeated registration from adding a second MediaHost to the registry.
    if (!MediaEngine::manager().registry().getFirst<MediaHost>())
        MediaHost::registerWith();

    QuorlHostHooks& hooks = QuorlRegister::hooks();
    hooks.audioSource = SoundFrames::over(plugin->m_dsp);
    hooks.mediaSink = std::make_shared<ExportSink>(std::make_shared<MediaEngineSink>());
    hooks.frameSource = std::make_shared<FootageFrames>(std::make_shared<MediaEngineFrameReader>());
    hooks.media = plugin;
    hooks.previewAudio = plugin->m_previewAudio;
    PluginManager::instance().registerPlugin(plugin);
}

Task<Result<void>> MediaPlugin::initialize()
{
    auto initializing = MediaEngine::initialize();
    // Plug-ins that fail are dropped inside this call and it reports no error, so initialize
    // succeeds even when none is left.
    co_await std::move(initializing);
    co_return Result<void>{};
}

Task<Result<QuorlMediaSessionRef>> MediaPlugin::open(QuorlMediaRequest request)
{
    // The member is emptied before the wait, so another open arriving meanwhile does not close the
    // same session twice.
    if (std::shared_ptr<EngineSession> previous = std::exchange(m_session, nullptr)) {
        auto closing = previous->closeAndWait();
        co_await std::move(closing);
    }
    std::shared_ptr<PlayerBackend> backend =
        MediaEngine::manager().registry().getFirst<PlayerBackend>();
    if (!backend)
        co_return fail(u"media.state"_qs,
                       u"media_engine: no PlayerBackend registered for this platform"_qs);
    auto session = std::make_shared<EngineSession>(std::move(backend), std::move(request));
    // Stored before start() is awaited, so the next open finds and closes this session even if it
    // is still starting or has failed to start.
    m_session = session;
    auto starting = session->start();
    const Result<void> started = co_await std::move(starting);
    if (!started)
        co_return tl::unexpected(started.error());
    co_return QuorlMediaSessionRef(session);
}

} // namespace quorl
