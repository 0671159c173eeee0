#pragma once

// AppBar: the bar at the top of a page. Its toolbar holds a leading view, a title and actions;
// below the toolbar an optional bottom view (a tab bar); behind both an optional flexible space.
//
// Without a leading view it supplies one: the menu button that opens the page's drawer, else a
// back button when the navigator can go back. It states its preferred height (the toolbar's,
// 56 by default, plus the bottom's) so a Scaffold sizes it, and takes the window's top padding
// as the page's primary bar. It rests flat and rises to its scrolled-under elevation (3) while
// the page's body reports content scrolled under it. The title starts after the leading view
// unless centred; it is centred by default only on Apple platforms with at most one action.
//
// NavigationToolbar is the toolbar's layout, usable on its own.

#include "toolkit/foundation/color.h"
#include "toolkit/painting/borders.h"
#include "toolkit/text/text_style.h"
#include "toolkit/widgets/component.h"
#include "toolkit/widgets/icon_theme.h"
#include "toolkit/widgets/preferred_size.h"

#include <optional>
#include <vector>

namespace tk {

class AppBar final : public StatefulView, public PreferredSizeView {
public:
    struct Props {
        KeyPtr key{};
        ViewPtr leading{};
        bool automaticallyImplyLeading = true;
        ViewPtr title{};
        std::vector<ViewPtr> actions{};
        // Fills the bar behind the toolbar (and grows with a SliverAppBar).
        ViewPtr flexibleSpace{};
        // Below the toolbar; its preferred height adds to the bar's.
        ViewPtr bottom{};
        std::optional<double> elevation{};
        std::optional<double> scrolledUnderElevation{};
        std::optional<Color> shadowColor{};
        std::optional<Color> surfaceTintColor{};
        std::shared_ptr<const ShapeBorder> shape{};
        std::optional<Color> backgroundColor{};
        std::optional<Color> foregroundColor{};
        std::optional<IconThemeData> iconTheme{};
        std::optional<IconThemeData> actionsIconTheme{};
        bool primary = true;
        std::optional<bool> centerTitle{};
        std::optional<double> titleSpacing{};
        double toolbarOpacity = 1.0;
        double bottomOpacity = 1.0;
        std::optional<double> toolbarHeight{};
        std::optional<double> leadingWidth{};
        std::optional<TextStyle> titleTextStyle{};
        std::optional<TextStyle> toolbarTextStyle{};
        std::optional<Clip> clipBehavior{};
        // Set by a SliverAppBar, which knows from its own extent whether content lies under
        // it; the page's scroll notifications decide otherwise.
        std::optional<bool> scrolledUnder{};
    };
    TK_VIEW_CLASS(AppBar)
    TK_VIEW_FACTORY(AppBar)
    explicit AppBar(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<StateBase> createState() const override;
    Size preferredSize() const override;

    // The title is centred by default on Apple platforms when there is at most one action.
    [[nodiscard]] static bool centersTitleByDefault(std::size_t actionCount);

private:
    Props m_props;
};

// Leading at the start, trailing at the end, both as tall as the toolbar; the middle view between
// them, vertically centred, starting `middleSpacing` after the leading view or centred when
// `centerMiddle` (as far as the other two leave room).
class NavigationToolbar final : public StatelessView {
public:
    struct Props {
        KeyPtr key{};
        ViewPtr leading{};
        ViewPtr middle{};
        ViewPtr trailing{};
        bool centerMiddle = true;
        double middleSpacing = 16;
    };
    TK_VIEW_CLASS(NavigationToolbar)
    TK_VIEW_FACTORY(NavigationToolbar)
    explicit NavigationToolbar(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    ViewPtr build(BuildContext& context) const override;

private:
    Props m_props;
};

} // namespace tk
