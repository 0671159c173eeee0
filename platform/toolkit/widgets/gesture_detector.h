#pragma once

// Gesture detection for a subtree.
//
// RawGestureDetector keeps recognisers across rebuilds (matched by name) and gives each one every
// pointer that goes down over its child; the recognisers then compete in the pointer's arena.
// GestureDetector makes the recognisers its handlers need: a tap recogniser only for tap
// handlers, a double-tap recogniser only when a double-tap handler exists (so a single tap waits
// only then), a long press, the drags and scale. Handlers run guarded.
//
// Without a behaviour a detector with a child is hit where its child is (defer to child), and a
// detector without one is hit anywhere in its size (translucent).

#include "toolkit/gestures/gesture_details.h"
#include "toolkit/gestures/recognizer.h"
#include "toolkit/rendering/pointer_listener.h"
#include "toolkit/widgets/component.h"

#include <memory>
#include <optional>
#include <vector>

namespace tk {

class GestureBinding;

struct GestureFactory {
    // Identifies the recogniser across rebuilds ("tap", "pan"...).
    QString name;
    std::function<std::unique_ptr<GestureRecognizer>(GestureBinding&)> create;
    // Gives the (new or kept) recogniser this build's handlers.
    std::function<void(GestureRecognizer&)> initialize;
};

class RawGestureDetector final : public StatefulView {
public:
    struct Props {
        KeyPtr key{};
        // In the order the recognisers join a pointer's arena.
        std::vector<GestureFactory> gestures{};
        std::optional<HitTestBehavior> behavior{};
        ViewPtr child{};
    };
    TK_VIEW_CLASS(RawGestureDetector)
    TK_VIEW_FACTORY(RawGestureDetector)
    explicit RawGestureDetector(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<StateBase> createState() const override;

private:
    Props m_props;
};

class GestureDetector final : public StatelessView {
public:
    struct Props {
        KeyPtr key{};
        ViewPtr child{};
        std::optional<HitTestBehavior> behavior{};

        std::function<void(const TapDownDetails&)> onTapDown{};
        std::function<void(const TapUpDetails&)> onTapUp{};
        std::function<void()> onTap{};
        std::function<void()> onTapCancel{};
        std::function<void(const TapDownDetails&)> onSecondaryTapDown{};
        std::function<void(const TapUpDetails&)> onSecondaryTapUp{};
        std::function<void()> onSecondaryTap{};
        std::function<void()> onSecondaryTapCancel{};

        std::function<void(const TapDownDetails&)> onDoubleTapDown{};
        std::function<void()> onDoubleTap{};
        std::function<void()> onDoubleTapCancel{};

        std::function<void(const LongPressStartDetails&)> onLongPressStart{};
        std::function<void()> onLongPress{};
        std::function<void(const LongPressMoveUpdateDetails&)> onLongPressMoveUpdate{};
        std::function<void(const LongPressEndDetails&)> onLongPressEnd{};
        std::function<void()> onLongPressUp{};
        std::function<void()> onLongPressCancel{};

        std::function<void(const DragDownDetails&)> onVerticalDragDown{};
        std::function<void(const DragStartDetails&)> onVerticalDragStart{};
        std::function<void(const DragUpdateDetails&)> onVerticalDragUpdate{};
        std::function<void(const DragEndDetails&)> onVerticalDragEnd{};
        std::function<void()> onVerticalDragCancel{};

        std::function<void(const DragDownDetails&)> onHorizontalDragDown{};
        std::function<void(const DragStartDetails&)> onHorizontalDragStart{};
        std::function<void(const DragUpdateDetails&)> onHorizontalDragUpdate{};
        std::function<void(const DragEndDetails&)> onHorizontalDragEnd{};
        std::function<void()> onHorizontalDragCancel{};

        std::function<void(const DragDownDetails&)> onPanDown{};
        std::function<void(const DragStartDetails&)> onPanStart{};
        std::function<void(const DragUpdateDetails&)> onPanUpdate{};
        std::function<void(const DragEndDetails&)> onPanEnd{};
        std::function<void()> onPanCancel{};

        std::function<void(const ScaleStartDetails&)> onScaleStart{};
        std::function<void(const ScaleUpdateDetails&)> onScaleUpdate{};
        std::function<void(const ScaleEndDetails&)> onScaleEnd{};
    };
    TK_VIEW_CLASS(GestureDetector)
    TK_VIEW_FACTORY(GestureDetector)
    explicit GestureDetector(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    ViewPtr build(BuildContext& context) const override;

private:
    Props m_props;
};

} // namespace tk
