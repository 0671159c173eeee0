#pragma once

// The root of a render tree: it lays its child out tightly at the view's logical size and is the
// root repaint boundary, so its picture is the frame. The host sets the configuration (logical
// size and device pixel ratio) when the window is resized or moves to another screen.

#include "toolkit/rendering/single_child_box.h"

#include <memory>

namespace tk {

class DisplayList;

struct ViewConfiguration {
    Size logicalSize;
    double devicePixelRatio = 1.0;

    friend bool operator==(const ViewConfiguration&, const ViewConfiguration&) = default;
};

class RenderView final : public RenderProxyBox {
public:
    const ViewConfiguration& configuration() const { return m_configuration; }
    void setConfiguration(const ViewConfiguration& configuration);
    // Queues the first layout and paint once the view is attached to its owner.
    void prepareInitialFrame();
    // The recorded frame: the root picture with its boundaries' pictures (null before painting).
    std::shared_ptr<const DisplayList> scene() const;

    bool isRepaintBoundary() const override { return true; }
    RenderKind kind() const override { return RenderKind::view; }
    QString typeName() const override { return QStringLiteral("RenderView"); }
    bool hitTest(BoxHitTestResult& result, Offset position) override;
    bool hitsOutsideSize() const override { return true; }

protected:
    void performLayout() override;

private:
    ViewConfiguration m_configuration;
};

} // namespace tk
