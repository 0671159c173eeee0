#pragma once

// The scroll views: a Scrollable with a viewport of slivers, configured in one place.
//
//   CustomScrollView       the slivers given
//   ListView               one lazy list (of fixed extent when itemExtent is above 0)
//   GridView               one lazy grid
//   SingleChildScrollView  one ordinary view that scrolls as a whole
//
// A view without a controller takes the primary controller above it when it asks (primary:
// true), or, when it does not say, only on the platforms where the primary scope offers it
// unasked (not the desktop). Padding goes around the content, inside the scrolling area.

#include "toolkit/foundation/edge_insets.h"
#include "toolkit/painting/paint.h"
#include "toolkit/rendering/render_viewport.h"
#include "toolkit/rendering/sliver_multi_box.h"
#include "toolkit/widgets/scrollable.h"
#include "toolkit/widgets/sliver_list_views.h"

namespace tk {

// What every scroll view takes.
struct ScrollViewOptions {
    Axis scrollDirection = Axis::vertical;
    bool reverse = false;
    ScrollController* controller = nullptr;
    std::optional<bool> primary{};
    std::optional<ScrollPhysics> physics{};
    bool shrinkWrap = false;
    double cacheExtent = kDefaultCacheExtent;
    Clip clipBehavior = Clip::hardEdge;
    ScrollViewKeyboardDismissBehavior keyboardDismissBehavior =
        ScrollViewKeyboardDismissBehavior::manual;
};

// The direction content runs for a scroll direction, reading direction and reverse flag.
[[nodiscard]] AxisDirection scrollAxisDirection(BuildContext& context, Axis axis, bool reverse);
// A Scrollable with a viewport over `slivers`, configured by `options`.
[[nodiscard]] ViewPtr buildScrollView(BuildContext& context, const ScrollViewOptions& options,
                                      std::vector<ViewPtr> slivers, KeyPtr scrollableKey = {});

class CustomScrollView final : public StatelessView {
public:
    struct Props {
        KeyPtr key{};
        ScrollViewOptions options{};
        std::vector<ViewPtr> slivers{};
    };
    TK_VIEW_CLASS(CustomScrollView)
    TK_VIEW_FACTORY(CustomScrollView)
    explicit CustomScrollView(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    ViewPtr build(BuildContext& context) const override;

private:
    Props m_props;
};

class ListView final : public StatelessView {
public:
    struct Props {
        KeyPtr key{};
        ScrollViewOptions options{};
        std::optional<EdgeInsetsGeometry> padding{};
        // Every item's extent; a value not above 0 (or NaN) counts as none, with a report.
        std::optional<double> itemExtent{};
        SliverChildDelegate delegate{};
    };
    TK_VIEW_CLASS(ListView)
    TK_VIEW_FACTORY(ListView)
    explicit ListView(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    ViewPtr build(BuildContext& context) const override;

private:
    Props m_props;
};

class GridView final : public StatelessView {
public:
    struct Props {
        KeyPtr key{};
        ScrollViewOptions options{};
        std::optional<EdgeInsetsGeometry> padding{};
        SliverGridDelegate gridDelegate{};
        SliverChildDelegate delegate{};
    };
    TK_VIEW_CLASS(GridView)
    TK_VIEW_FACTORY(GridView)
    explicit GridView(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    ViewPtr build(BuildContext& context) const override;

private:
    Props m_props;
};

class SingleChildScrollView final : public StatelessView {
public:
    struct Props {
        KeyPtr key{};
        ScrollViewOptions options{};
        std::optional<EdgeInsetsGeometry> padding{};
        ViewPtr child{};
    };
    TK_VIEW_CLASS(SingleChildScrollView)
    TK_VIEW_FACTORY(SingleChildScrollView)
    explicit SingleChildScrollView(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    ViewPtr build(BuildContext& context) const override;

private:
    Props m_props;
};

} // namespace tk
