#pragma once

// The guest's frame sink: the preview engine's frames go into a shared-memory segment
// (shared_surface.h) that the editor shows as a texture, announced on the channel
// "guest_view_surface": "__surface" with the segment's descriptor when a segment is made (the
// first frame, a frame of another size class, or the editor asking again), then "__frame" after
// each frame published. Frames are paced at 60 Hz and pause while the editor hides the preview.
// The editor's "__resize", "__visible", "__pointer" and "__key" arrive on the same channel and
// go into the engine.
//
// Made by the guest's surface factory on the engine's thread and used there only; it owns the
// engine's connection to its frames.

#include "guest_view_plugin/guest_input.h"
#include "guest_view_plugin/shared_surface.h"

#include "toolkit/hosts/frame_sink.h"

#include "base/value.h"

#include <QElapsedTimer>

#include <memory>

class QTimer;

namespace quorl {
class EngineContext;
} // namespace quorl

namespace tk {
class EngineConnection;
} // namespace tk

namespace quorl {

class SharedFrameHost final : public tk::FrameSink {
public:
    struct Options {
        int widthPx = 800;
        int heightPx = 600;
        double devicePixelRatio = 1.0;
        // Frames per second at most.
        int framesPerSecond = 60;
    };

    // Call while `engine` is current on this thread.
    SharedFrameHost(EngineContext& engine, Options options);
    ~SharedFrameHost() override;

    tk::EngineConnection& connection() { return *m_connection; }
    // The segment frames go to; null before the first frame or after a failure.
    [[nodiscard]] const SurfaceWriter* writer() const { return m_writer.get(); }

    // FrameSink
    void requestFrame() override;
    void present(const QImage& frame, std::uint64_t sequence, const QRegion& damage) override;

    // One message of "guest_view_surface" from the editor.
    void handleTransport(const QString& method, const Value& arguments);

private:
    void beginFrame();
    void announceSurface();
    void sendToEditor(QStringView method, Value arguments);

    EngineContext& m_engine;
    Options m_options;
    std::unique_ptr<tk::EngineConnection> m_connection;
    std::unique_ptr<QTimer> m_pacer;
    QElapsedTimer m_sinceFrame;
    bool m_visible = true;
    bool m_frameWanted = false;
    std::unique_ptr<SurfaceWriter> m_writer;
    std::int64_t m_generation = 0;
    bool m_surfaceFailed = false;
    GuestPointerState m_pointer;
};

} // namespace quorl
