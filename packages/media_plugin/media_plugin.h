#pragma once

// MediaPlugin: installs the media services of an engine at start-up and is the renderer's media
// interface. registerWith() fills the host hooks (decoded sound, the film encoder, footage
// frames, this plug-in as the Video elements' media, the preview sound player) and registers
// with the plug-in manager; initialize() readies the media engine's plug-ins; open() closes the
// session opened before and opens the next on the first player back-end, so at most one session
// is open at a time.
//
// One per engine (an engine-context slot); engine thread only.

#include "plugin_manager/plugin_interfaces.h"
#include "render/media_host.h"

#include <memory>

namespace quorl {

class DspLib;
class EngineSession;
class PreviewAudio;

class MediaPlugin final : public PluginManagerInterface, public QuorlMediaInterface {
public:
    // The engine's plug-in.
    [[nodiscard]] static std::shared_ptr<MediaPlugin> shared();
    // Registers the MediaHost back-end, fills the host hooks and registers with the plug-in
    // manager; `dsp` defaults to a new binding with the default audio output.
    static void registerWith(std::shared_ptr<DspLib> dsp = {});

    Task<Result<void>> initialize() override;
    [[nodiscard]] QString displayName() const override
    {
        return QStringLiteral("Media: sound, video, film export and the media elements");
    }
    Task<Result<QuorlMediaSessionRef>> open(QuorlMediaRequest request) override;

    [[nodiscard]] const std::shared_ptr<DspLib>& dsp() const { return m_dsp; }
    [[nodiscard]] const std::shared_ptr<PreviewAudio>& previewAudio() const
    {
        return m_previewAudio;
    }

private:
    std::shared_ptr<DspLib> m_dsp;
    std::shared_ptr<PreviewAudio> m_previewAudio;
    std::shared_ptr<EngineSession> m_session;
};

} // namespace quorl
