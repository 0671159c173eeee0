#pragma once

// The desktop player's operations as the preview sound's back-end uses them. DspLib implements
// it over the DSP module; tests give the back-end a scripted one.

#include "async/task.h"
#include "base/result.h"

#include <QString>

#include <cstdint>

namespace quorl {

class DspPlayback {
public:
    virtual ~DspPlayback() = default;

    // True once ready; the first call sets the module up.
    [[nodiscard]] virtual Task<bool> ensureInitialized() = 0;
    [[nodiscard]] virtual bool isAvailable() const = 0;

    // Completes when playback has ended (or was stopped); fails when it failed.
    [[nodiscard]] virtual Task<Result<void>> playFileDesktop(QString path) = 0;
    [[nodiscard]] virtual Result<void> pausePlayback() = 0;
    [[nodiscard]] virtual Result<void> resumePlayback() = 0;
    [[nodiscard]] virtual Result<void> stopPlayback() = 0;
    [[nodiscard]] virtual Result<void> seekToMs(std::uint64_t positionMs) = 0;
    [[nodiscard]] virtual Result<std::uint64_t> getPositionMs() const = 0;
    [[nodiscard]] virtual Result<std::uint64_t> getDurationMs() const = 0;
    [[nodiscard]] virtual Result<float> getPlaybackSpeed() const = 0;
    [[nodiscard]] virtual Result<void> startScrub(float speed) = 0;
    [[nodiscard]] virtual Result<void> stopScrub() = 0;
};

} // namespace quorl
