#pragma once

// Single-child views that paint, clip, fade, hide or listen: ColoredBox, ClipRect, ClipRRect,
// Opacity, Offstage, Visibility, Placeholder, RepaintBoundary and Listener.

#include "toolkit/foundation/color.h"
#include "toolkit/foundation/rrect.h"
#include "toolkit/rendering/pointer_listener.h"
#include "toolkit/widgets/component.h"
#include "toolkit/widgets/layout_views.h"

namespace tk {

class ColoredBox final : public SingleChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        Color color = Color::transparent();
        ViewPtr child{};
    };
    TK_SINGLE_CHILD_VIEW(ColoredBox)
};

class ClipRect final : public SingleChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        Clip clipBehavior = Clip::hardEdge;
        ViewPtr child{};
    };
    TK_SINGLE_CHILD_VIEW(ClipRect)
};

// Clips with anti-aliasing unless told otherwise.
class ClipRRect final : public SingleChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        BorderRadius borderRadius{};
        Clip clipBehavior = Clip::antiAlias;
        ViewPtr child{};
    };
    TK_SINGLE_CHILD_VIEW(ClipRRect)
};

class Opacity final : public SingleChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        double opacity = 1.0;
        ViewPtr child{};
    };
    TK_SINGLE_CHILD_VIEW(Opacity)
};

class Offstage final : public SingleChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        bool offstage = true;
        ViewPtr child{};
    };
    TK_SINGLE_CHILD_VIEW(Offstage)
};

class RepaintBoundary final : public SingleChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        ViewPtr child{};
    };
    TK_SINGLE_CHILD_VIEW(RepaintBoundary)
};

// Calls back on pointer events over it.
class Listener final : public SingleChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        PointerCallbacks callbacks{};
        HitTestBehavior behavior = HitTestBehavior::deferToChild;
        ViewPtr child{};
    };
    TK_SINGLE_CHILD_VIEW(Listener)
};

// Shows the child or, when not visible, the replacement (an empty box by default). With
// maintainState the hidden child stays in the tree (offstage) and keeps its state.
class Visibility final : public StatelessView {
public:
    struct Props {
        KeyPtr key{};
        bool visible = true;
        ViewPtr replacement{};
        bool maintainState = false;
        ViewPtr child{};
    };
    TK_VIEW_CLASS(Visibility)
    TK_VIEW_FACTORY(Visibility)
    explicit Visibility(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    ViewPtr build(BuildContext& context) const override;

private:
    Props m_props;
};

// A box with a cross, standing in for content not made yet; 400 x 400 where the room is
// unbounded, the child's size when there is one.
class Placeholder final : public StatelessView {
public:
    struct Props {
        KeyPtr key{};
        Color color = Color(0xFF455A64);
        double strokeWidth = 2.0;
        double fallbackWidth = 400.0;
        double fallbackHeight = 400.0;
        ViewPtr child{};
    };
    TK_VIEW_CLASS(Placeholder)
    TK_VIEW_FACTORY(Placeholder)
    explicit Placeholder(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    ViewPtr build(BuildContext& context) const override;

private:
    Props m_props;
};

} // namespace tk
