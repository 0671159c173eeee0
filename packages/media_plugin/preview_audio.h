#pragma once

// PreviewAudio: the editor's player of a scene's mixed sound (the renderer's QuorlPreviewAudio),
// on a DesktopPlayerBackend. load() picks the file (a new one stops the old), play() starts or
// resumes and seeks, scrub() plays at a speed clamped to -8..8 (starting playback when needed),
// endScrub() returns to normal playback at a position, stop() forgets the file. When playback
// ends or fails, the next play() opens the file again.
//
// One per engine, made by MediaPlugin::registerWith; engine thread only.

#include "async/lifetime.h"
#include "async/subscription.h"
#include "render/scene_media_hosts.h"

#include <memory>
#include <optional>

namespace quorl {

class DesktopPlayerBackend;

class PreviewAudio final : public QuorlPreviewAudio {
public:
    explicit PreviewAudio(std::shared_ptr<DesktopPlayerBackend> backend);
    ~PreviewAudio() override;

    Task<Result<void>> load(QString path) override;
    Task<Result<void>> play(Duration position) override;
    Task<Result<void>> pause() override;
    Task<Result<void>> seek(Duration position) override;
    Task<Result<void>> scrub(double speed) override;
    Task<Result<void>> endScrub(Duration position) override;
    Task<Result<void>> stop() override;

    [[nodiscard]] bool started() const { return m_started; }
    [[nodiscard]] bool paused() const { return m_paused; }
    [[nodiscard]] const std::optional<QString>& path() const { return m_path; }
    [[nodiscard]] DesktopPlayerBackend& backend() const { return *m_backend; }

private:
    [[nodiscard]] bool backendLive() const;
    // Initialises the back-end once, opens the file and plays it.
    [[nodiscard]] Task<Result<void>> openAndPlay();

    std::shared_ptr<DesktopPlayerBackend> m_backend;
    bool m_initialized = false;
    std::optional<QString> m_path;
    bool m_started = false;
    bool m_paused = false;
    Subscription m_states;
    LifetimeToken m_lifetime;
};

} // namespace quorl
