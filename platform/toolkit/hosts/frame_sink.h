#pragma once

// Where an engine's frames go: a window, an offscreen image, or (outside the toolkit) the
// preview's shared-memory frame buffer. The engine asks for a frame when something changed
// (requestFrame) and hands over each rasterised frame (present); the sink shows it and
// acknowledges it, so the engine can reuse the buffer.
//
// Called on the engine's thread; a sink that lives on another thread posts to its own.

#include "toolkit/gestures/mouse_cursor.h"

#include <QImage>
#include <QRegion>

#include <cstdint>

namespace tk {

class FrameSink {
public:
    virtual ~FrameSink();
    // The engine has changes to show; the sink answers with a begin-frame when it can show one.
    virtual void requestFrame() = 0;
    // A frame in physical pixels (ARGB32 premultiplied, its device pixel ratio set). Only the
    // pixels in `damage` differ from the frame presented before; a sink that kept that frame
    // copies only them.
    virtual void present(const QImage& frame, std::uint64_t sequence, const QRegion& damage) = 0;
    // The mouse cursor the window should show changed (never `defer` or `uncontrolled`).
    virtual void setCursor(MouseCursor cursor) { (void)cursor; }
};

} // namespace tk
