#pragma once

// SliverAppBar: an app bar at the top of a CustomScrollView that collapses from its expanded
// height to its collapsed height as the content scrolls.
//
//   scrolling   it scrolls away with the content
//   pinned      it stays at the top, collapsed
//   floating    it comes back as soon as the user scrolls towards the start; with `snap` it then
//               finishes showing (or hiding, when less than half shows) once the scroll stops
//
// The collapsed height is the toolbar's (56) plus the bottom's plus the window's top padding;
// the expanded height is `expandedHeight` (at least the collapsed one). Its flexible space gets
// the current extent through FlexibleSpaceBarSettings.
//
// FlexibleSpaceBar: the usual flexible space. Its title shrinks from 1.5 times its size to its
// own as the bar collapses and settles 16 above the bottom, 72 from the start unless centred;
// its background moves up at a quarter of the collapse (parallax), stays (pin) or scrolls with
// the bar (none), fades out near the end of the collapse, and grows with the bar when it is
// given more than its expanded height (the zooming stretch).

#include "toolkit/foundation/color.h"
#include "toolkit/foundation/edge_insets.h"
#include "toolkit/painting/borders.h"
#include "toolkit/widgets/inherited.h"
#include "toolkit/widgets/ticker_provider.h"

#include <optional>
#include <vector>

namespace tk {

class SliverAppBar final : public StatefulView {
public:
    struct Props {
        KeyPtr key{};
        ViewPtr leading{};
        bool automaticallyImplyLeading = true;
        ViewPtr title{};
        std::vector<ViewPtr> actions{};
        ViewPtr flexibleSpace{};
        ViewPtr bottom{};
        std::optional<double> elevation{};
        std::optional<double> scrolledUnderElevation{};
        std::optional<Color> shadowColor{};
        std::optional<Color> surfaceTintColor{};
        // Shows the scrolled-under elevation whatever the content does.
        bool forceElevated = false;
        std::optional<Color> backgroundColor{};
        std::optional<Color> foregroundColor{};
        bool primary = true;
        std::optional<bool> centerTitle{};
        std::optional<double> titleSpacing{};
        std::optional<double> collapsedHeight{};
        std::optional<double> expandedHeight{};
        bool floating = false;
        bool pinned = false;
        // Only with floating.
        bool snap = false;
        double toolbarHeight = 56;
        std::optional<double> leadingWidth{};
        std::shared_ptr<const ShapeBorder> shape{};
        std::optional<Clip> clipBehavior{};
    };
    TK_VIEW_CLASS(SliverAppBar)
    TK_VIEW_FACTORY(SliverAppBar)
    explicit SliverAppBar(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    bool isSliver() const override { return true; }
    std::unique_ptr<StateBase> createState() const override;

private:
    Props m_props;
};

// What a flexible space knows about the bar around it.
class FlexibleSpaceBarSettings final : public InheritedView {
public:
    struct Props {
        KeyPtr key{};
        double toolbarOpacity = 1;
        double minExtent = 0;
        double maxExtent = 0;
        double currentExtent = 0;
        bool isScrolledUnder = false;
        ViewPtr child{};
    };
    TK_VIEW_CLASS(FlexibleSpaceBarSettings)
    TK_VIEW_FACTORY(FlexibleSpaceBarSettings)
    explicit FlexibleSpaceBarSettings(Props props)
        : InheritedView(props.key, props.child)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    bool updateShouldNotify(const InheritedView& old) const override;

private:
    Props m_props;
};

enum class CollapseMode { parallax, pin, none };
enum class StretchMode { zoomBackground, fadeTitle };

class FlexibleSpaceBar final : public StatelessView {
public:
    struct Props {
        KeyPtr key{};
        ViewPtr title{};
        ViewPtr background{};
        std::optional<bool> centerTitle{};
        std::optional<EdgeInsetsDirectional> titlePadding{};
        CollapseMode collapseMode = CollapseMode::parallax;
        std::vector<StretchMode> stretchModes{StretchMode::zoomBackground};
        std::optional<double> expandedTitleScale{};
    };
    TK_VIEW_CLASS(FlexibleSpaceBar)
    TK_VIEW_FACTORY(FlexibleSpaceBar)
    explicit FlexibleSpaceBar(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    ViewPtr build(BuildContext& context) const override;

private:
    Props m_props;
};

} // namespace tk
