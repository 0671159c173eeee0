#pragma once

// InteractiveViewer: pan and zoom one child. A drag pans, a pinch (two fingers or a trackpad)
// and the wheel zoom about the pointer; the scale stays between minScale and maxScale. A
// constrained child gets the viewer's constraints; an unconstrained one lays out at its own
// size. With an alignment, the child is placed at that point of the viewer before any pan.

#include "toolkit/foundation/alignment.h"
#include "toolkit/foundation/matrix4.h"
#include "toolkit/gestures/pointer_event.h"
#include "toolkit/painting/paint.h"
#include "toolkit/widgets/component.h"

#include <optional>

namespace tk {

class InteractiveViewer final : public StatefulView {
public:
    struct Props {
        KeyPtr key{};
        double minScale = 0.8;
        double maxScale = 2.5;
        bool constrained = true;
        bool panEnabled = true;
        bool scaleEnabled = true;
        Clip clipBehavior = Clip::hardEdge;
        std::optional<Alignment> alignment{};
        ViewPtr child{};
    };
    TK_VIEW_CLASS(InteractiveViewer)
    TK_VIEW_FACTORY(InteractiveViewer)
    explicit InteractiveViewer(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<StateBase> createState() const override;

private:
    Props m_props;
};

class InteractiveViewerState final : public State<InteractiveViewer> {
public:
    double scale() const { return m_scale; }
    Offset translation() const { return m_translation; }
    ViewPtr build(BuildContext& context) override;

private:
    // Zooms by `factor` keeping `focal` (in the viewer's coordinates) in place.
    void zoom(double factor, Offset focal);
    void pan(Offset delta);
    void onWheel(const PointerEvent& event);

    double m_scale = 1;
    Offset m_translation{};
    double m_gestureStartScale = 1;
};

} // namespace tk
