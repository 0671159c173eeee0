#pragma once

// One guest of a host-role plug-in: a preview process (or an in-process guest engine) with its
// bridge, its frame segment and the editor engine's texture that shows it. Owned by the plug-in's
// `guests_` table; platform thread only, except HostTexture, which the editor engine's thread
// reads too.

#include "guest_view_plugin/bridge_link.h"
#include "guest_view_plugin/shared_surface.h"

#include "engine/engine_context.h"

#include <QElapsedTimer>
#include <QRect>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

class QProcess;
class QTimer;

namespace quorl {

// The guest's newest frames on their way into the editor engine's external image: the platform
// thread maps segments, the engine's thread takes the newest slot between its frames.
struct HostTexture {
    std::mutex mutex;
    std::optional<SurfaceReader> reader;
    // The engine's external image id; -1 until registered.
    std::atomic<std::int64_t> imageId{-1};
    // A pull is queued on the engine's thread (so a burst of frames queues one).
    std::atomic<bool> pullQueued{false};
    // Nothing is pushed to the engine (QUORL_PREVIEW_TEXTURE=0).
    bool showNothing = false;
    std::atomic<bool> firstFrameShown{false};
    QElapsedTimer sinceCreation;
    std::int32_t handle = 0;
};

struct GuestRecord {
    GuestRecord();
    ~GuestRecord();
    GuestRecord(const GuestRecord&) = delete;
    GuestRecord& operator=(const GuestRecord&) = delete;

    std::int32_t id_ = 0;
    // Process mode.
    std::unique_ptr<QProcess> process_;
    std::int64_t pid_ = 0;
    std::unique_ptr<BridgeLink> bridge_link_;
    // In-process mode: the guest engine of this process's engine host.
    EngineId guestEngine_ = 0;

    std::shared_ptr<HostTexture> texture_;
    std::int64_t texture_id_ = -1;

    // Where the preview shows, in physical pixels, and at which device pixel ratio.
    QRect placement_;
    bool has_placement_ = false;
    double dpr_ = 1.0;
    bool visible_ = true;
    int placement_log_count_ = 0;

    // Frames and surfaces.
    std::int64_t surfaceGeneration_ = 0;
    bool surfaceMade_ = false;
    bool firstFrame_ = false;
    int surfaceRefusals_ = 0;
    std::unique_ptr<QTimer> retryTimer_;
    std::unique_ptr<QTimer> silenceTimer_;
    int noFramesWarnings_ = 0;
    QElapsedTimer started_;

    // Ended and reported; the record stays until "shutdownEngine".
    bool lost_ = false;
    bool shutDown_ = false;

    bool isProcess() const { return guestEngine_ == 0; }
};

} // namespace quorl
