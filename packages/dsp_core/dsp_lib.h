#pragma once

// DspLib: the program's binding of the DSP module (decoding, peaks and the desktop player). The
// module is linked into the program, so there is nothing to search for or load:
// ensureInitialized() chooses the audio output once and answers true from then on.
//
// Decoding and peaks run on the binding's worker thread and resume on the caller's event loop;
// playFileDesktop runs the player's loop on a worker of its own and completes when playback ends.
// A binding is owned by whoever made it (the media plug-in makes one per engine) and used on that
// engine's thread.
//
//   auto peaks = co_await dsp->audioPeaks(path, 0, 10000, 1000);

#include "async/task.h"
#include "base/result.h"
#include "dsp_core/audio_output.h"
#include "dsp_core/desktop_player.h"
#include "dsp_core/dsp_playback.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QThreadPool;

namespace quorl {

class DspLib final : public DspPlayback {
public:
    // `outputs` defaults to Pulse when a server answers, else silent.
    explicit DspLib(AudioOutputFactory outputs = {});
    ~DspLib() override;
    DspLib(const DspLib&) = delete;
    DspLib& operator=(const DspLib&) = delete;

    // True once ready; the first call sets the module up, later calls answer at once.
    [[nodiscard]] Task<bool> ensureInitialized() override;
    [[nodiscard]] bool isAvailable() const override { return m_available; }

    [[nodiscard]] Task<Result<std::vector<float>>> decodePcm(QString path, std::uint64_t fromMs,
                                                             std::uint64_t toMs,
                                                             std::uint32_t rate,
                                                             std::uint8_t channels);
    [[nodiscard]] Task<Result<std::vector<float>>> audioPeaks(QString path, std::uint64_t fromMs,
                                                              std::uint64_t toMs,
                                                              std::uint32_t buckets);
    // Completes when playback has ended (or was stopped); fails when it failed.
    [[nodiscard]] Task<Result<void>> playFileDesktop(QString path) override;
    [[nodiscard]] Result<void> pausePlayback() override;
    [[nodiscard]] Result<void> resumePlayback() override;
    [[nodiscard]] Result<void> stopPlayback() override;
    [[nodiscard]] Result<void> seekToMs(std::uint64_t positionMs) override;
    [[nodiscard]] Result<std::uint64_t> getPositionMs() const override;
    [[nodiscard]] Result<std::uint64_t> getDurationMs() const override;
    [[nodiscard]] Result<float> getPlaybackSpeed() const override;
    [[nodiscard]] Result<void> startScrub(float speed) override;
    [[nodiscard]] Result<void> stopScrub() override;
    // The core probe: takes samples at a rate and channel count; the probe sends none.
    [[nodiscard]] Result<void> pushPcm(const std::vector<float>& samples, std::uint32_t rate,
                                       std::uint8_t channels);

    // The player's output ("pulse" or "silent"; empty before the first playback).
    [[nodiscard]] QString outputName() const;

private:
    [[nodiscard]] Result<void> ready() const;

    std::unique_ptr<QThreadPool> m_decoders;
    std::unique_ptr<QThreadPool> m_playback;
    std::shared_ptr<DesktopPlayer> m_player;
    bool m_available = false;
};

// Always true: the module is part of the program.
[[nodiscard]] bool coreProcessProvidesSymbol();

// The thin wrappers of the binding, in the argument order the callers use.
[[nodiscard]] Task<Result<std::vector<float>>> coreDecodePcm(DspLib& dsp, QString path,
                                                             std::uint8_t channels,
                                                             std::int64_t fromMs,
                                                             std::uint32_t rate,
                                                             std::int64_t toMs);
[[nodiscard]] Task<Result<std::vector<float>>> coreAudioPeaks(DspLib& dsp, QString path,
                                                              std::uint32_t buckets,
                                                              std::int64_t fromMs,
                                                              std::int64_t toMs);
[[nodiscard]] Result<std::int64_t> corePositionMs(const DspPlayback& dsp);
[[nodiscard]] Result<std::int64_t> coreDurationMs(const DspPlayback& dsp);

} // namespace quorl
