// The application router: view paths and matching, navigation by route hook and by "navigate:"
// actions, going back, unknown routes, the shell macro around the routed screen, and the route
// path and full-screen flag the screens read.

#include "app_builders/app_router.h"

#include "render/components/navigator_controller.h"
#include "render/element_register.h"
#include "render/host_hooks.h"
#include "render/host_interfaces.h"
#include "render/quorl_builder.h"
#include "render/scope_views.h"

#include "element_parser/markup/element_parser.h"

#include "toolkit/testing/finder.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/app_root.h"
#include "toolkit/widgets/component.h"
#include "toolkit/widgets/element.h"
#include "toolkit/widgets/text_views.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

// Each routed view shows its view path and what the route scope says of it.
class PathViews final : public QuorlViewFactory {
public:
    tk::ViewPtr buildView(const QString& viewPath) override
    {
        return tk::make<tk::Builder>({.builder = [viewPath](tk::BuildContext& context) {
            return tk::make<tk::Text>(
                {.data = u"view "_qs + viewPath + u" at "_qs +
                         RoutePathScope::of(context).value_or(u"-"_qs) +
                         (RoutePathScope::fullscreenOf(context) ? u" full"_qs : QString())});
        }});
    }
};

TEST(AppRouteTest, ViewPathsAndMatching)
{
    EXPECT_EQ(appRouteViewPath(u"/orders/:id/edit"_qs), u"/orders/edit");
    EXPECT_EQ(appRouteViewPath(u"/"_qs), u"/");
    EXPECT_EQ(appRouteViewPath(u"/home"_qs), u"/home");
    EXPECT_TRUE(appRouteMatches(u"/orders/:id"_qs, u"/orders/7"_qs));
    EXPECT_FALSE(appRouteMatches(u"/orders/:id"_qs, u"/orders"_qs));
    EXPECT_FALSE(appRouteMatches(u"/orders"_qs, u"/ordersx"_qs));
    EXPECT_TRUE(appRouteMatches(u"/"_qs, u"/"_qs));
}

class AppRouterTest : public ::testing::Test {
protected:
    AppRouterTest()
    {
        registerAppBuilders();
        QuorlRegister::hooks().viewFactory = std::make_shared<PathViews>();
        root = QuorlElementParser::fromString(u"AppMainBuilder title:'Test'\n"
                                              "  @Macros id:shell\n"
                                              "    Column\n"
                                              "      Text 'frame'\n"
                                              "      AppContent\n"
                                              "  AppRoute '/home'\n"
                                              "  AppRoute '/orders/:id' fullscreen:true\n"_qs);
        tester.pumpView(tk::make<tk::AppRoot>({.child = tk::make<QuorlBuilder>({.root = root})}));
        tester.pumpAndSettle();
    }

    bool shows(const QString& text) const
    {
        return !tester.findAll(tk::Finder::byText(text)).empty();
    }

    tk::ViewTester tester;
    std::shared_ptr<QuorlRootElement> root;
};

TEST_F(AppRouterTest, GoesToRoutesAndBackInsideTheShell)
{
    EXPECT_TRUE(shows(u"frame"_qs));
    EXPECT_TRUE(shows(u"view /home at /home"_qs));

    QuorlNavigatorController::showRoute(u"orders/7"_qs);
    tester.pumpAndSettle();
    EXPECT_TRUE(shows(u"view /orders at /orders full"_qs));
    EXPECT_TRUE(shows(u"frame"_qs));

    QuorlNavigatorController::showRoute(u"back"_qs);
    tester.pumpAndSettle();
    EXPECT_TRUE(shows(u"view /home at /home"_qs));

    QuorlNavigatorController::showRoute(u"/nowhere"_qs);
    tester.pumpAndSettle();
    EXPECT_TRUE(shows(u"Route not found"_qs));
    EXPECT_TRUE(shows(u"/nowhere"_qs));

    // Nothing left to go back to beyond the first place: back again lands on the first route.
    QuorlNavigatorController::showRoute(u"back"_qs);
    QuorlNavigatorController::showRoute(u"back"_qs);
    QuorlNavigatorController::showRoute(u"back"_qs);
    tester.pumpAndSettle();
    EXPECT_TRUE(shows(u"view /home at /home"_qs));
}

} // namespace
} // namespace quorl::testing
