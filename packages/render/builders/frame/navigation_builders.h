#pragma once

// The elements that switch between destinations: the index-driven bars "BottomNavigationBar",
// "NavigationBar", "NavigationRail" and "CupertinoTabBar", whose items are children picked by id
// (each item's view is its icon, its own "label" parameter its label), and the tab trio
// "DefaultTabController", "TabBar" and "TabBarView".
//
// The bars are controlled: the selected index is a parameter and a tap calls the document's
// callback with {"index": tapped index}; the document's variable behind the index moves the
// highlight. The tabs keep their selection in the nearest DefaultTabController.

#include "render/builder_kinds.h"

namespace quorl {

#define QUORL_NAVIGATION_BUILDER(Name, Base, ChildArgument)                                        \
    class Name final : public Base {                                                               \
    public:                                                                                        \
        tk::ViewPtr build(const QuorlParamsRef& params, ChildArgument) const override;             \
    };

QUORL_NAVIGATION_BUILDER(QuorlBottomNavigationBarBuilder, QuorlMultiWidgetBuilder,
                         const std::vector<QuorlElementRef>& children)
QUORL_NAVIGATION_BUILDER(QuorlNavigationBarBuilder, QuorlMultiWidgetBuilder,
                         const std::vector<QuorlElementRef>& children)
QUORL_NAVIGATION_BUILDER(QuorlNavigationRailBuilder, QuorlMultiWidgetBuilder,
                         const std::vector<QuorlElementRef>& children)
QUORL_NAVIGATION_BUILDER(QuorlCupertinoTabBarBuilder, QuorlMultiWidgetBuilder,
                         const std::vector<QuorlElementRef>& children)
QUORL_NAVIGATION_BUILDER(QuorlDefaultTabControllerBuilder, QuorlWidgetBuilder,
                         const tk::ViewPtr& child)
QUORL_NAVIGATION_BUILDER(QuorlTabBarBuilder, QuorlMultiWidgetBuilder,
                         const std::vector<QuorlElementRef>& children)
QUORL_NAVIGATION_BUILDER(QuorlTabBarViewBuilder, QuorlMultiWidgetBuilder,
                         const std::vector<QuorlElementRef>& children)

#undef QUORL_NAVIGATION_BUILDER

// The navigation builder of the element name, or null when the name is none of them.
[[nodiscard]] QuorlElementBuilderRef makeNavigationBuilder(const QString& name);

} // namespace quorl
