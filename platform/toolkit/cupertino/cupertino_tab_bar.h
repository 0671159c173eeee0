#pragma once

// CupertinoTabBar: the iOS bottom tab bar, 50 high above the bottom padding, a row of equally
// wide items (an icon over a small label) on a translucent blurred bar with a hairline on top.
// The item at `currentIndex` shows in the active colour (the theme's primary colour by default),
// the others in the inactive grey; an index outside the items highlights none. A tap on an item
// reports its index through onTap; the owner changes currentIndex.
//
// Engine thread only.

#include "toolkit/foundation/color.h"
#include "toolkit/widgets/component.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace tk {

struct CupertinoTabBarItem {
    ViewPtr icon{};
    // The icon of the selected item; `icon` when absent.
    ViewPtr activeIcon{};
    QString label{};
};

class CupertinoTabBar final : public StatelessView {
public:
    struct Props {
        KeyPtr key{};
        std::vector<CupertinoTabBarItem> items{};
        int currentIndex = 0;
        std::function<void(int)> onTap{};
        std::optional<Color> activeColor{};
        // The inactive system grey when absent.
        std::optional<Color> inactiveColor{};
        std::optional<Color> backgroundColor{};
        double iconSize = 30;
    };
    TK_VIEW_CLASS(CupertinoTabBar)
    TK_VIEW_FACTORY(CupertinoTabBar)
    explicit CupertinoTabBar(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    ViewPtr build(BuildContext& context) const override;

private:
    Props m_props;
};

} // namespace tk
