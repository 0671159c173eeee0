#pragma once

// The engine side of a host: it feeds the window's metrics, visibility, settings and input into
// the engine's Binding, runs a frame when the host says it can show one, rasterises the scene and
// presents it to the frame sink.
//
// Rasterising is damage-only: the submitted scene is compared with the one before, and only the
// device pixels that changed are drawn again (into whichever of the two buffers is free, so the
// damage of the frames it missed is drawn too). Unchanged repaint boundaries come from the
// engine's raster cache. When the window is resized at the same scale, the pixels both sizes
// cover are copied from the frame shown where the scenes agree, and only the rest is drawn.
//
// Images the engine shows are decoded on the connection's own small pool of threads, not on the
// engine's thread, unless the engine's image cache already has a pool.
//
// Owned by the host; lives on the engine's thread and is used there only. A host on another
// thread reaches it through post(), which runs the call on the engine's thread inside the
// engine's scope and drains the engine's microtasks after it.

#include "toolkit/foundation/color.h"
#include "toolkit/foundation/geometry.h"
#include "toolkit/gestures/pointer_event.h"
#include "toolkit/services/key_event.h"
#include "toolkit/services/platform_settings.h"
#include "toolkit/services/text_input.h"

#include "base/value.h"

#include "toolkit/painting/scene.h"

#include <QImage>
#include <QPointer>
#include <QRegion>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

class QObject;
class QThreadPool;

namespace quorl {
class EngineContext;
} // namespace quorl

namespace tk {

class Binding;
class FrameSink;

class EngineConnection {
public:
    struct Options {
        // What shows where nothing is painted.
        Color background = Color(0xFFFFFFFF);
    };

    // Call on the engine's thread while its engine is current.
    EngineConnection(quorl::EngineContext& engine, FrameSink& sink, Options options);
    ~EngineConnection();
    EngineConnection(const EngineConnection&) = delete;
    EngineConnection& operator=(const EngineConnection&) = delete;

    // Runs `call` on the engine's thread (queued, also from that thread).
    void post(std::function<void(EngineConnection&)> call);

    // Engine-thread calls
    void setMetrics(Size logicalSize, double devicePixelRatio);
    void setVisible(bool visible);
    void setPlatformSettings(const PlatformSettings& settings);
    // The host can show a frame now: runs one if the engine has one scheduled.
    void beginFrame(quorl::Duration timeStamp);
    // Runs the frames the engine has scheduled now rather than when the host next asks, at the
    // last frame's time. A host calls it before each key, text and press, so that input typed
    // ahead of a busy engine meets the screen the input before it produced: a bar that a key
    // opened takes the focus once it is built, and the keys after it go there. At most a few
    // frames in a row, because an animation schedules a frame in every frame.
    void settleFrames();
    void handlePointer(const PointerEvent& event);
    void handleKey(const KeyEvent& event);
    void handleTextInput(const TextInputEdit& edit);
    // The sink is done with frame `sequence`; its buffer may be reused.
    void acknowledgeFrame(std::uint64_t sequence);

    Binding& binding() const;
    quorl::EngineContext& engine() const { return m_engine; }
    std::uint64_t framesPresented() const { return m_sequence; }
    // The device pixels the last frame changed (everything when the size or scale changed), and
    // those it drew: its damage, the pixels a resize changed or gained, or everything when there
    // was no earlier frame to copy the rest from.
    const QRegion& lastDamage() const { return m_lastDamage; }
    const QRegion& lastRedrawn() const { return m_lastRedrawn; }

private:
    // A frame buffer and the frame whose pixels it holds (0: none).
    struct Buffer {
        QImage image;
        std::uint64_t frame = 0;
    };

    void present(const std::shared_ptr<const class DisplayList>& scene, Size logicalSize,
                 double devicePixelRatio);
    // The region of `buffer` to draw for frame `frame` whose own damage is `damage`.
    QRegion redrawFor(const Buffer& buffer, std::uint64_t frame, const QRegion& damage,
                      const QRect& full) const;

    quorl::EngineContext& m_engine;
    FrameSink& m_sink;
    Options m_options;
    std::unique_ptr<QObject> m_receiver;
    // Decodes the engine's images while this connection lives; null when the cache had one.
    std::unique_ptr<QThreadPool> m_decodePool;
    // Two buffers: one may be on screen while the other is drawn.
    Buffer m_buffers[2];
    Scene m_lastScene;
    QSize m_lastSize;
    double m_lastDevicePixelRatio = 0;
    // The damage of the last few frames, oldest first.
    std::deque<std::pair<std::uint64_t, QRegion>> m_damageHistory;
    QRegion m_lastDamage;
    QRegion m_lastRedrawn;
    std::uint64_t m_sequence = 0;
    std::uint64_t m_acknowledged = 0;
};

} // namespace tk
