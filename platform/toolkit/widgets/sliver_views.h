#pragma once

// The viewport view and the single-child slivers.
//
//   Viewport                   slivers shown through a window at an offset (shrink-wrapping
//                              on request)
//   SliverToBoxAdapter         an ordinary view as a sliver
//   SliverPadding              insets around a sliver
//   SliverSafeArea             insets of the window's padding (notches, system bars) plus a
//                              minimum, per side
//   SliverFillRemaining        a view that fills the rest of the viewport
//   SliverOpacity, SliverOffstage, SliverIgnorePointer, SliverVisibility
//   SliverCrossAxisConstrained a sliver at most so wide across the axis, aligned in the rest

#include "toolkit/rendering/render_viewport.h"
#include "toolkit/widgets/component.h"
#include "toolkit/widgets/layout_views.h"

namespace tk {

class Viewport final : public MultiChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        AxisDirection axisDirection = AxisDirection::down;
        // Not owned; must outlive the viewport (a scrollable's position).
        ViewportOffset* offset = nullptr;
        bool shrinkWrap = false;
        double cacheExtent = kDefaultCacheExtent;
        Clip clipBehavior = Clip::hardEdge;
        std::vector<ViewPtr> children{};
    };
    TK_MULTI_CHILD_VIEW(Viewport)
};

#define TK_SLIVER_VIEW(Name)                                                                       \
    TK_SINGLE_CHILD_VIEW(Name)                                                                     \
    bool isSliver() const override                                                                 \
    {                                                                                              \
        return true;                                                                               \
    }

class SliverToBoxAdapter final : public SingleChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        ViewPtr child{};
    };
    TK_SLIVER_VIEW(SliverToBoxAdapter)
};

class SliverPadding final : public SingleChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        EdgeInsetsGeometry padding{};
        // The sliver inside.
        ViewPtr child{};
    };
    TK_SLIVER_VIEW(SliverPadding)
};

class SliverSafeArea final : public StatelessView {
public:
    struct Props {
        KeyPtr key{};
        bool left = true;
        bool top = true;
        bool right = true;
        bool bottom = true;
        EdgeInsets minimum{};
        ViewPtr child{};
    };
    TK_VIEW_CLASS(SliverSafeArea)
    TK_VIEW_FACTORY(SliverSafeArea)
    explicit SliverSafeArea(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    bool isSliver() const override { return true; }
    ViewPtr build(BuildContext& context) const override;

private:
    Props m_props;
};

class SliverFillRemaining final : public SingleChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        bool hasScrollBody = true;
        bool fillOverscroll = false;
        ViewPtr child{};
    };
    TK_SLIVER_VIEW(SliverFillRemaining)
};

class SliverOpacity final : public SingleChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        double opacity = 1;
        ViewPtr child{};
    };
    TK_SLIVER_VIEW(SliverOpacity)
};

class SliverOffstage final : public SingleChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        bool offstage = true;
        ViewPtr child{};
    };
    TK_SLIVER_VIEW(SliverOffstage)
};

class SliverIgnorePointer final : public SingleChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        bool ignoring = true;
        ViewPtr child{};
    };
    TK_SLIVER_VIEW(SliverIgnorePointer)
};

// Shows the sliver, or hides it: removed from the tree unless its state is kept (then offstage),
// or keeping its room (maintainSize) while not painted and not hit.
class SliverVisibility final : public StatelessView {
public:
    struct Props {
        KeyPtr key{};
        bool visible = true;
        bool maintainState = false;
        bool maintainSize = false;
        bool maintainInteractivity = false;
        ViewPtr child{};
    };
    TK_VIEW_CLASS(SliverVisibility)
    TK_VIEW_FACTORY(SliverVisibility)
    explicit SliverVisibility(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    bool isSliver() const override { return true; }
    ViewPtr build(BuildContext& context) const override;

private:
    Props m_props;
};

class SliverCrossAxisConstrained final : public SingleChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        double maxCrossAxisExtent = kInfinity;
        // -1 start, 0 centre, 1 end.
        double alignment = 0;
        ViewPtr child{};
    };
    TK_SLIVER_VIEW(SliverCrossAxisConstrained)
};

// A header between a minimum and a maximum extent (56 by default; a minimum above the maximum
// counts as the maximum), laid out at its current extent: scrolling, pinned or floating.
class SliverPersistentHeader final : public SingleChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        // The maximum extent when absent.
        std::optional<double> minExtent{};
        double maxExtent = 56;
        bool pinned = false;
        bool floating = false;
        ViewPtr child{};
    };
    TK_SLIVER_VIEW(SliverPersistentHeader)
};

// A view of its own extent that stays at the leading edge.
class PinnedHeaderSliver final : public SingleChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        ViewPtr child{};
    };
    TK_SLIVER_VIEW(PinnedHeaderSliver)
};

} // namespace tk
