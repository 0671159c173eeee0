#pragma once

// The index-driven bars with which a page switches between destinations:
//
//   BottomNavigationBar  56 pixels of icons with labels; fixed (every item alike) or shifting
//                        (the selected item wider, showing its label, on its own colour)
//   NavigationBar        the Material 3 bottom bar: 80 pixels, a pill-shaped indicator behind
//                        the selected icon, labels always, only for the selected item, or never
//   NavigationRail       the same destinations in a column at the side: 80 pixels wide (256
//                        extended, with labels beside the icons), labels below the icons for
//                        none, the selected or all destinations, the group at the top, centre or
//                        bottom (groupAlignment -1..1), optional leading and trailing views
//
// None keeps a selection of its own: a tap reports the item's index, and the owner passes the
// new index back. An index outside the items selects the nearest item (the rail also takes no
// index: nothing selected); the first such index is reported.

#include "toolkit/foundation/color.h"
#include "toolkit/text/text_style.h"
#include "toolkit/widgets/component.h"
#include "toolkit/widgets/icon_theme.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace tk {

// ---- BottomNavigationBar ------------------------------------------------------------------

struct BottomNavigationBarItem {
    ViewPtr icon{};
    // The icon when selected; `icon` when absent.
    ViewPtr activeIcon{};
    QString label{};
    // The bar's colour while this item is selected (shifting bars).
    std::optional<Color> backgroundColor{};
    std::optional<QString> tooltip{};
};

enum class BottomNavigationBarType { fixed, shifting };

class BottomNavigationBar final : public StatefulView {
public:
    struct Props {
        KeyPtr key{};
        std::vector<BottomNavigationBarItem> items{};
        std::function<void(int index)> onTap{};
        int currentIndex = 0;
        std::optional<double> elevation{};
        // Fixed for up to three items, shifting for more, when absent.
        std::optional<BottomNavigationBarType> type{};
        std::optional<Color> backgroundColor{};
        double iconSize = 24;
        std::optional<Color> selectedItemColor{};
        std::optional<Color> unselectedItemColor{};
        double selectedFontSize = 14;
        double unselectedFontSize = 12;
        std::optional<TextStyle> selectedLabelStyle{};
        std::optional<TextStyle> unselectedLabelStyle{};
        // Both shown on a fixed bar; only the selected label on a shifting one, when absent.
        std::optional<bool> showSelectedLabels{};
        std::optional<bool> showUnselectedLabels{};
    };
    TK_VIEW_CLASS(BottomNavigationBar)
    TK_VIEW_FACTORY(BottomNavigationBar)
    explicit BottomNavigationBar(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<StateBase> createState() const override;
    BottomNavigationBarType effectiveType() const;

private:
    Props m_props;
};

// ---- NavigationBar ------------------------------------------------------------------------

struct NavigationDestination {
    ViewPtr icon{};
    ViewPtr selectedIcon{};
    QString label{};
    std::optional<QString> tooltip{};
    bool enabled = true;
};

enum class NavigationDestinationLabelBehavior { alwaysShow, alwaysHide, onlyShowSelected };

class NavigationBar final : public StatefulView {
public:
    struct Props {
        KeyPtr key{};
        std::vector<NavigationDestination> destinations{};
        int selectedIndex = 0;
        std::function<void(int index)> onDestinationSelected{};
        std::optional<Color> backgroundColor{};
        std::optional<double> elevation{};
        std::optional<Color> shadowColor{};
        std::optional<Color> surfaceTintColor{};
        std::optional<Color> indicatorColor{};
        std::optional<double> height{};
        NavigationDestinationLabelBehavior labelBehavior =
            NavigationDestinationLabelBehavior::alwaysShow;
        // How long the indicator takes to appear behind a newly selected destination.
        std::optional<quorl::Duration> animationDuration{};
    };
    TK_VIEW_CLASS(NavigationBar)
    TK_VIEW_FACTORY(NavigationBar)
    explicit NavigationBar(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<StateBase> createState() const override;

private:
    Props m_props;
};

// ---- NavigationRail -----------------------------------------------------------------------

struct NavigationRailDestination {
    ViewPtr icon{};
    ViewPtr selectedIcon{};
    ViewPtr label{};
    bool disabled = false;
};

enum class NavigationRailLabelType { none, selected, all };

class NavigationRail final : public StatefulView {
public:
    struct Props {
        KeyPtr key{};
        std::optional<Color> backgroundColor{};
        bool extended = false;
        ViewPtr leading{};
        ViewPtr trailing{};
        std::vector<NavigationRailDestination> destinations{};
        // No destination is selected without an index.
        std::optional<int> selectedIndex{};
        std::function<void(int index)> onDestinationSelected{};
        std::optional<double> elevation{};
        // -1 top, 0 centre, 1 bottom.
        double groupAlignment = -1;
        NavigationRailLabelType labelType = NavigationRailLabelType::none;
        std::optional<TextStyle> unselectedLabelTextStyle{};
        std::optional<TextStyle> selectedLabelTextStyle{};
        std::optional<IconThemeData> unselectedIconTheme{};
        std::optional<IconThemeData> selectedIconTheme{};
        std::optional<double> minWidth{};
        std::optional<double> minExtendedWidth{};
        bool useIndicator = true;
        std::optional<Color> indicatorColor{};
    };
    TK_VIEW_CLASS(NavigationRail)
    TK_VIEW_FACTORY(NavigationRail)
    explicit NavigationRail(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<StateBase> createState() const override;

private:
    Props m_props;
};

// Keeps a bar's selected index inside its items and reports the first index that was not.
class SelectedIndexGuard {
public:
    // `index` limited to 0..count-1 (0 when there are no items).
    int clamp(int index, int count, const char* owner);

private:
    bool m_reported = false;
};

} // namespace tk
