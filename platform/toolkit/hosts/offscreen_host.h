#pragma once

// A host without a window, on the caller's thread: tests, rendering to PNG and the headless
// guest. It keeps the last frame as an image; renderFrame() runs a scheduled frame at once.
//
//   OffscreenHost host(engine, {.size = {1280, 800}});
//   host.binding().attachRootView(view);
//   host.renderFrame();
//   host.savePng(u"screen.png"_qs);

#include "toolkit/hosts/engine_connection.h"
#include "toolkit/hosts/frame_sink.h"

#include "base/result.h"

namespace tk {

class OffscreenHost final : public FrameSink {
public:
    struct Options {
        Size size{800, 600};
        double devicePixelRatio = 1.0;
        Color background = Color(0xFFFFFFFF);
        PlatformSettings settings{};
    };

    // Call while `engine` is current on this thread.
    OffscreenHost(quorl::EngineContext& engine, Options options);
    ~OffscreenHost() override;

    EngineConnection& connection() { return *m_connection; }
    Binding& binding() const { return m_connection->binding(); }

    void resize(Size size, double devicePixelRatio);
    // Runs the scheduled frame (if any) at the engine clock's time; returns whether one ran.
    bool renderFrame();
    // The last presented frame (physical pixels, device pixel ratio set); null before the first.
    const QImage& frame() const { return m_frame; }
    bool frameRequested() const { return m_frameRequested; }
    [[nodiscard]] quorl::Result<void> savePng(const QString& path) const;

    // The cursor the engine last asked for.
    MouseCursor cursor() const { return m_cursor; }

    void requestFrame() override { m_frameRequested = true; }
    void present(const QImage& frame, std::uint64_t sequence, const QRegion& damage) override;
    void setCursor(MouseCursor cursor) override { m_cursor = cursor; }

private:
    quorl::EngineContext& m_engine;
    // Before the connection, which may ask for a frame while it is being made.
    bool m_frameRequested = false;
    QImage m_frame;
    MouseCursor m_cursor = MouseCursor::basic;
    std::unique_ptr<EngineConnection> m_connection;
};

} // namespace tk
