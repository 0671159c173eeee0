// The application router: view paths and matching, navigation by route hook and by "navigate:"
// actions, going back, unknown routes, the shell macro around the routed screen, and the route
// path and full-screen flag the screens read.

#include "app_builders/app_router.h"

#include "app_builders/app_builders_plugin.h"
#include "plugin_manager/plugin_manager.h"

#include "app_builders/app_capture.h"
#include "app_builders/app_navigation.h"
#include "app_builders/declarative_router.h"
#include "app_builders/route_data.h"

#include "render/components/navigator_controller.h"
#include "render/element_register.h"
#include "render/host_hooks.h"
#include "render/host_interfaces.h"
#include "render/quorl_builder.h"
#include "render/scope_views.h"

#include "common/app_logger.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"

#include "toolkit/testing/finder.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/app_root.h"
#include "toolkit/widgets/component.h"
#include "toolkit/widgets/element.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/text_views.h"

#include <QImage>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

// Each routed view shows its view path and what the route scope says of it.
class PathViews final : public QuorlViewFactory {
public:
    tk::ViewPtr buildView(const QString& viewPath) override
    {
        // The scopes are read inside a Builder, whose context lies below them in the tree; the
        // factory call itself has no context. "-" stands for a missing path scope.
        return tk::make<tk::Builder>({.builder = [viewPath](tk::BuildContext& context) {
            return tk::make<tk::Text>(
                {.data = u"view "_qs + viewPath + u" at "_qs +
                         RoutePathScope::of(context).value_or(u"-"_qs) +
                         (RoutePathScope::fullscreenOf(context) ? u" full"_qs : QString())});
        }});
    }
};

// A view path is the pattern without its ":" segments, so "/orders/:id/edit" shows the view
// "/orders/edit". The root and a pattern without parameters stay as they are.
TEST(AppRouteTest, ViewPathsAndMatching)
{
    EXPECT_EQ(appRouteViewPath(u"/orders/:id/edit"_qs), u"/orders/edit");
    EXPECT_EQ(appRouteViewPath(u"/"_qs), u"/");
    EXPECT_EQ(appRouteViewPath(u"/home"_qs), u"/home");
    EXPECT_TRUE(appRouteMatches(u"/orders/:id"_qs, u"/orders/7"_qs));
    // The number of segments has to agree: the pattern has two, the path one.
    EXPECT_FALSE(appRouteMatches(u"/orders/:id"_qs, u"/orders"_qs));
    // Segments are compared whole, so a common beginning is not enough.
    EXPECT_FALSE(appRouteMatches(u"/orders"_qs, u"/ordersx"_qs));
    EXPECT_TRUE(appRouteMatches(u"/"_qs, u"/"_qs));
}

class AppRouterTest : public ::testing::Test {
protected:
    // Renders an app of two top-level routes inside a shell: AppContent marks where the routed
    // view goes, and "frame" shows that the shell is there. There is no "/" route, so "/home", the
    // first one, is the start.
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

    // The address lacks its leading slash, which the navigation adds. The view and its path are
    // "/orders" because ":id" is dropped, and "full" comes from the route's fullscreen flag.
    QuorlNavigatorController::showRoute(u"orders/7"_qs);
    tester.pumpAndSettle();
    EXPECT_TRUE(shows(u"view /orders at /orders full"_qs));
    EXPECT_TRUE(shows(u"frame"_qs));

    // "/orders/:id" is a top-level route here and replaced the stack, so there is nothing to pop
    // and going back means going home.
    QuorlNavigatorController::showRoute(u"back"_qs);
    tester.pumpAndSettle();
    EXPECT_TRUE(shows(u"view /home at /home"_qs));

    QuorlNavigatorController::showRoute(u"/nowhere"_qs);
    tester.pumpAndSettle();
    // The error view shows both the message and the location that was asked for.
    EXPECT_TRUE(shows(u"Route not found"_qs));
    EXPECT_TRUE(shows(u"/nowhere"_qs));

    // Nothing left to go back to beyond the first place: back again lands on the first route.
    QuorlNavigatorController::showRoute(u"back"_qs);
    QuorlNavigatorController::showRoute(u"back"_qs);
    QuorlNavigatorController::showRoute(u"back"_qs);
    tester.pumpAndSettle();
    EXPECT_TRUE(shows(u"view /home at /home"_qs));
}

// Runs a table of pattern and path pairs through appRouteMatches, then looks at the parameters
// that matchRoutePattern extracts.
TEST(AppRouteTest, PatternsMatchSegmentBySegment)
{
    struct Row {
        const char* pattern;
        const char* path;
        bool matches;
    };
    // A doubled or trailing slash adds an empty segment, so "//" is not "/" and "/orders/" is not
    // "/orders". An empty segment does not satisfy ":a" either, which is why "/" fails there. ".."
    // is compared as plain text and not resolved.
    const Row rows[] = {
        {"/", "/", true},
        {"/", "//", false},
        {"/a", "//a", false},
        {"/:a", "/", false},
        {"/orders/", "/orders", false},
        {"/x", "../x", false},
        {"/:a/:a", "/1/2", true},
        {"/u/:id", "/u/%34%32", true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(appRouteMatches(QString::fromUtf8(row.pattern), QString::fromUtf8(row.path)),
                  row.matches)
            << row.pattern << " " << row.path;
    // A parameter named twice keeps its first value; parameters are decoded.
    EXPECT_EQ(matchRoutePattern(u"/:a/:a"_qs, u"/1/2"_qs)->value(u"a"_qs), u"1"_qs);
    // %34 and %32 are the characters 4 and 2, so the decoded parameter reads "42".
    EXPECT_EQ(matchRoutePattern(u"/u/:id"_qs, u"/u/%34%32"_qs)->value(u"id"_qs), u"42"_qs);
}

// Observers hear every change in order.
class RecordingObserver final : public AppRouterObserver {
public:
    // name() gives the pattern when one matched, so a push of "/items/7" is recorded as "push
    // /items/:id" and an unknown location under its own text.
    void didPush(const AppRouteState& r) override { lines << u"push "_qs + r.name(); }
    void didPop(const AppRouteState& r) override { lines << u"pop "_qs + r.name(); }
    void didRemove(const AppRouteState& r) override { lines << u"remove "_qs + r.name(); }
    void didReplace(const AppRouteState& n, const AppRouteState& o) override
    {
        // The old route is written first although it arrives as the second argument.
        lines << u"replace "_qs + o.name() + u" with "_qs + n.name();
    }
    QStringList lines;
};

// Follows one router through push, go and pop, reading the current state on the way and the
// observer's record at the end.
TEST(DeclarativeRouterTest, GoPushPopAndQueries)
{
    auto observer = std::make_shared<RecordingObserver>();
    // One pattern is listed twice on purpose: matching has to work with a repeated entry.
    DeclarativeRouter router({.patterns = {u"/"_qs, u"/items/:id"_qs, u"/items/:id"_qs}}, u"/"_qs,
                             {observer});
    EXPECT_FALSE(router.canPop());
    router.push(u"/items/7?tab=notes&q=a+b"_qs, Value(u"extra"_qs));
    EXPECT_TRUE(router.canPop());
    EXPECT_EQ(router.current().pattern, u"/items/:id"_qs);
    EXPECT_EQ(router.current().pathParameters.value(u"id"_qs), u"7"_qs);
    // A "+" in the query stands for a space.
    EXPECT_EQ(router.current().queryParameters.value(u"q"_qs), u"a b"_qs);
    EXPECT_EQ(router.current().extra, Value(u"extra"_qs));
    router.push(u"/nowhere"_qs);
    EXPECT_EQ(router.current().error, u"Route not found"_qs);
    // The stack holds three locations here. Going to "/" removes the two upper ones from the top
    // down and then replaces the lowest.
    router.go(u"/"_qs);
    EXPECT_FALSE(router.canPop());
    // With a single location left, pop changes nothing and the observer hears nothing.
    router.pop();
    EXPECT_EQ(router.current().path, u"/"_qs);
    // The initial location has no line of its own: the record starts with the first push.
    EXPECT_EQ(observer->lines,
              (QStringList{u"push /items/:id"_qs, u"push /nowhere"_qs, u"remove /nowhere"_qs,
                           u"remove /items/:id"_qs, u"replace / with /"_qs}));
}

TEST(AppNavigatorObserverTest, LogsEachChangeAndMovesTheTick)
{
    tk::ViewTester tester;
    QStringList lines;
    initializeAppLogger({true, [&](LogLevel, const QString& line) { lines << line; }});
    const auto tick = AppNavigation::current().appNavigationTick;
    // Taken before the router is made, so a tick caused by its initial location would show in the
    // difference below.
    const std::int64_t before = tick->value();
    DeclarativeRouter router({.patterns = {u"/"_qs, u"/about"_qs, u"/items/:id"_qs}}, u"/"_qs,
                             {std::make_shared<AppNavigatorObserver>()});
    router.push(u"/items/3"_qs);
    router.pop();
    router.go(u"/about"_qs);
    // The push, the pop and the replacement move the tick by one each. The last go finds one
    // location on the stack, so it replaces without removing.
    EXPECT_EQ(tick->value(), before + 3);
    ASSERT_EQ(lines.size(), 3);
    // Only the end of a line is compared, which leaves room for whatever the logger writes in
    // front.
    EXPECT_TRUE(lines[0].endsWith(u"[AppNavigatorObserver] PUSH \"/items/:id\""_qs)) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(u"[AppNavigatorObserver] POP \"/items/:id\""_qs));
    EXPECT_TRUE(lines[2].endsWith(u"[AppNavigatorObserver] REPLACED \"/\" with \"/about\""_qs));
}

// Uses the default limit of 5 with two redirect functions: a chain that counts upwards and a pair
// that points at each other.
TEST(DeclarativeRouterTest, RedirectsStopAtTheLimitAndAtLoops)
{
    // /r0 -> /r1 -> ... : six in a row is one too many.
    const auto chain = [](const AppRouteState& state) -> std::optional<QString> {
        if (!state.path.startsWith(u"/r"))
            return std::nullopt;
        // The number behind "/r" is raised by one until it reaches 10, where the chain ends: "/r9"
        // leads to "/r10", and "/r10" stays.
        const int n = state.path.mid(2).toInt();
        return n < 10 ? std::optional<QString>(u"/r"_qs + QString::number(n + 1)) : std::nullopt;
    };
    // From "/r5" to "/r10" takes five redirects, exactly the limit, so the location is accepted.
    DeclarativeRouter router({.patterns = {u"/:any"_qs}, .redirect = chain}, u"/r5"_qs);
    EXPECT_EQ(router.current().path, u"/r10"_qs);
    EXPECT_FALSE(router.current().error);
    // "/r0" would need ten redirects, so the router gives up and keeps the location with an error.
    router.go(u"/r0"_qs);
    ASSERT_TRUE(router.current().error);
    EXPECT_TRUE(router.current().error->startsWith(u"too many redirects"_qs));
    const auto loop = [](const AppRouteState& state) -> std::optional<QString> {
        return state.path == u"/a"   ? u"/b"_qs
               : state.path == u"/b" ? u"/a"_qs
                                     : std::optional<QString>();
    };
    router.setConfiguration({.patterns = {u"/:any"_qs}, .redirect = loop});
    router.go(u"/a"_qs);
    ASSERT_TRUE(router.current().error);
    // The loop is noticed when "/a" comes up again, after two redirects and so before the limit.
    // The message lists the locations in the order visited and closes with the repeated one.
    EXPECT_EQ(*router.current().error, u"redirect loop detected: /a => /b => /a"_qs);
}

// Each routed view: its markup, with the route's data in variables.
class MarkupViews final : public QuorlViewFactory {
public:
    tk::ViewPtr buildView(const QString& viewPath) override
    {
        // "/users" gets a screen whose variables RouteData fills, "/nested" gets an app inside the
        // app, and other paths get a plain text. In the first, p and extra start as null and id as
        // 0, so a value that was not set can be told apart.
        const QString markup =
            viewPath == u"/users"
                ? u"@id:0\n@p:null\n@extra:null\nRouteData id:$id path:$p extra:$extra\n"
                  "  Text $'user ${id} at ${p}'"_qs
            : viewPath == u"/nested" ? u"AppMainBuilder\n  AppRoute '/x'\n"_qs
                                     : u"Text 'view "_qs + viewPath + u"'"_qs;
        auto root = QuorlElementParser::fromString(markup);
        // Kept so that a test can read the screen's variables. A later build of the same view path
        // replaces the entry, so the root has to be fetched again after navigating.
        screens[viewPath] = root;
        return tk::make<QuorlBuilder>({.root = root});
    }
    std::map<QString, std::shared_ptr<QuorlRootElement>> screens;
};

// Searches depth first, an element's own parameters before its children, and returns the first
// variable declared under the name, or null when there is none.
std::shared_ptr<QuorlSubscribeVariable> declaredIn(const QuorlElement& element, const QString& name)
{
    if (auto found = quorlVariableOf(element.params().value(Value(name))))
        return found;
    for (const QuorlElementRef& child : element.childElements())
        if (auto found = declaredIn(*child, name))
            return found;
    return nullptr;
}

class AppNavigationTest : public ::testing::Test {
protected:
    // Unlike the fixture above, this one renders nothing by itself: a test calls show with its own
    // markup before it navigates.
    void show(const QString& markup)
    {
        registerAppBuilders();
        QuorlRegister::hooks().viewFactory = views;
        root = QuorlElementParser::fromString(markup);
        tester.pumpView(tk::make<tk::AppRoot>({.child = tk::make<QuorlBuilder>({.root = root})}));
        tester.pumpAndSettle();
    }
    bool shows(const QString& text) const
    {
        return !tester.findAll(tk::Finder::byText(text)).empty();
    }
    void go(const QString& path, const Value& extra = {})
    {
        QuorlNavigatorController::showRoute(path, extra);
        // Settling also lets the variable updates that wait for the end of a frame take place
        // before the checks.
        tester.pumpAndSettle();
    }
    QString location() const
    {
        // Empty without an active router, so a missing app fails a comparison instead of crashing
        // the test.
        return AppNavigation::current().activeRouter
                   ? AppNavigation::current().activeRouter->current().location
                   : QString();
    }

    std::shared_ptr<MarkupViews> views = std::make_shared<MarkupViews>();
    tk::ViewTester tester;
    std::shared_ptr<QuorlRootElement> root;
};

// "/orders/:id" is nested in "/orders" and is therefore pushed, while "/users/:id" has as many
// segments but stands at the top level and replaces the stack.
const QString kNestedApp = u"AppMainBuilder\n"
                           "  AppRoute '/'\n"
                           "  AppRoute '/orders'\n"
                           "    AppRoute '/orders/:id'\n"
                           "  AppRoute '/users/:id'\n"_qs;

TEST_F(AppNavigationTest, NestedRoutesPushAndBackReturnsToTheirParent)
{
    show(kNestedApp);
    EXPECT_TRUE(shows(u"view /"_qs));
    EXPECT_EQ(AppNavigation::current().homePath, u"/"_qs);
    ASSERT_EQ(AppNavigation::current().stackedOver.size(), 1u);
    // A pair holds the nested pattern and then its parent; the way back from a nested route
    // without a stack below it depends on this.
    EXPECT_EQ(AppNavigation::current().stackedOver.front(),
              std::make_pair(u"/orders/:id"_qs, u"/orders"_qs));
    // Taken once for the whole table, so the depths are read from the same router through all the
    // steps.
    const DeclarativeRouter& router = *AppNavigation::current().activeRouter;
    struct Step {
        const char* path;
        const char* location;
        std::size_t depth;
    };
    // The steps build on each other, so their order matters. For example, "/orders/9" goes over
    // "/" for depth 2, the same address again makes 3, and two steps back lead through 2 to 1.
    const Step steps[] = {
        {"orders/7", "/orders/7", 2},  // the leading slash added; nested: pushed
        {"back", "/", 1},              // popped
        {"/orders", "/orders", 1},     // top-level: replaces
        {"/orders/7", "/orders/7", 2}, // pushed over /orders
        {"/orders", "/orders", 1},     // replaces the stack
        {"/orders/8", "/orders/8", 2},
        {"/users/3", "/users/3", 1},
        {"back", "/", 1}, // nothing to pop, no parent: home
        {"/orders/9", "/orders/9", 2},
        {"/orders/9", "/orders/9", 3}, // again: pushed again
        {"back", "/orders/9", 2},
        {"back", "/", 1},
        {"back", "/", 1},
    };
    for (const Step& step : steps) {
        go(QString::fromUtf8(step.path));
        EXPECT_EQ(location(), QString::fromUtf8(step.location)) << step.path;
        EXPECT_EQ(router.stack().size(), step.depth) << step.path;
    }
    // /orders/7 alone on the stack goes back to /orders.
    go(u"/orders"_qs);
    // Going through the router directly skips the push that showRoute would make, so "/orders/7"
    // has no parent under it. Back then has to take the parent from the nesting of the routes.
    AppNavigation::current().activeRouter->go(u"/orders/7"_qs);
    go(u"back"_qs);
    EXPECT_EQ(location(), u"/orders"_qs);
    EXPECT_TRUE(shows(u"view /orders"_qs));
}

TEST_F(AppNavigationTest, BadAddressesShowTheErrorViewAndNeverThrow)
{
    show(kNestedApp);
    // 10001 characters, well over the 2048 that a router takes.
    const QString longPath = u"/"_qs + QString(10000, u'a');
    for (const QString& path :
         {u""_qs, u"javascript:alert(1)"_qs, u"../a"_qs, u"/orders/"_qs, u"/users/"_qs, longPath}) {
        // Cut to 40 characters, so a failure with the long path keeps a readable trace.
        SCOPED_TRACE(path.left(40).toStdString());
        go(path);
        // The empty address comes first in the list, while the app still shows its start, and must
        // leave "/" on show.
        if (path.isEmpty()) {
            EXPECT_TRUE(shows(u"view /"_qs));
            continue;
        }
        // "/orders/" and "/users/" end in an empty segment: the first equals no pattern, and in
        // the second ":id" finds no text to take.
        EXPECT_TRUE(shows(u"Route not found"_qs));
        // The error view must not print the overlong address in full.
        EXPECT_FALSE(shows(longPath));
    }
    // A good address after the bad ones shows that the errors have not stuck.
    go(u"/orders"_qs);
    EXPECT_TRUE(shows(u"view /orders"_qs));
}

// Checks the whole way from the address to the screen's variables, and then the conversion rule by
// itself. The shell is needed because the expected text includes the route's path.
TEST_F(AppNavigationTest, RouteDataSetsParametersAsIntegersOrTexts)
{
    show(u"AppMainBuilder\n"
         "  @Macros id:shell\n"
         "    AppContent\n"
         "  AppRoute '/'\n"
         "  AppRoute '/users/:id' fullscreen:true\n"_qs);
    go(u"/users/42"_qs, Value(u"from list"_qs));
    EXPECT_TRUE(shows(u"user 42 at /users"_qs));
    const auto screen = views->screens[u"/users"_qs];
    ASSERT_TRUE(screen);
    // Compared with an integer value: the text "42" would not do, although the screen would show
    // the same.
    EXPECT_EQ(declaredIn(*screen, u"id"_qs)->value(), Value(std::int64_t(42)));
    EXPECT_EQ(declaredIn(*screen, u"extra"_qs)->value(), Value(u"from list"_qs));
    // The same route with another parameter turns id from an integer into a text.
    go(u"/users/abc"_qs);
    const auto again = views->screens[u"/users"_qs];
    EXPECT_EQ(declaredIn(*again, u"id"_qs)->value(), Value(u"abc"_qs));
    EXPECT_TRUE(shows(u"user abc at /users"_qs));
    // A sign is part of a whole number; a leading space or a fraction makes the parameter a text.
    EXPECT_EQ(routeParameterValue(u"-12"_qs), Value(std::int64_t(-12)));
    EXPECT_EQ(routeParameterValue(u" 12"_qs), Value(u" 12"_qs));
    EXPECT_EQ(routeParameterValue(u"1.5"_qs), Value(u"1.5"_qs));
}

TEST_F(AppNavigationTest, APathVariableIsNotSetOutsideARoutePathScope)
{
    // No shell: the screen has no route path scope.
    show(u"AppMainBuilder\n  AppRoute '/'\n  AppRoute '/users/:id'\n"_qs);
    go(u"/users/5"_qs);
    const auto screen = views->screens[u"/users"_qs];
    ASSERT_TRUE(screen);
    // The parameter arrives all the same, since it comes from the route data scope, which does not
    // depend on a shell.
    EXPECT_EQ(declaredIn(*screen, u"id"_qs)->value(), Value(std::int64_t(5)));
    // Still the null from the screen's own declaration: without a path scope the variable is left
    // alone.
    EXPECT_TRUE(declaredIn(*screen, u"p"_qs)->value().isNull());
}

TEST_F(AppNavigationTest, ANestedAppIsAnEmptyBoxAndObserversTick)
{
    show(u"AppMainBuilder\n  AppRoute '/'\n  AppRoute '/inner'\n  AppRoute '/nested'\n"_qs);
    const std::int64_t before = AppNavigation::current().appNavigationTick->value();
    go(u"/inner"_qs);
    go(u"/"_qs);
    // Both calls replace the single location on the stack, so each moves the tick by one.
    EXPECT_EQ(AppNavigation::current().appNavigationTick->value(), before + 2);
    // The app pictures its routed content.
    const std::optional<QByteArray> png = captureAppBoundary(1.0);
    ASSERT_TRUE(png);
    // At scale 1.0 the picture is as large as the 800 by 600 surface that the app fills.
    EXPECT_EQ(QImage::fromData(*png).size(), QSize(800, 600));
    // A screen holding an app of its own shows nothing of it; the outer app is still pictured
    // and still navigated.
    const auto outer = AppNavigation::current().activeRouter;
    go(u"/nested"_qs);
    EXPECT_FALSE(shows(u"view /x"_qs));
    EXPECT_FALSE(shows(u"Route not found"_qs));
    EXPECT_TRUE(captureAppBoundary(1.0));
    // The identity of the router is compared: an inner app that registered itself would have put
    // its own in this place.
    EXPECT_EQ(AppNavigation::current().activeRouter, outer);
    go(u"/inner"_qs);
    EXPECT_TRUE(shows(u"view /inner"_qs));
    EXPECT_TRUE(QuorlNavigatorController::hasRouteHook());
}

// Two apps stand side by side and the later one in the column owns the navigation hooks. They must
// survive the removal of the earlier app and be cleared with the last.
TEST_F(AppNavigationTest, TheLatestAppKeepsItsHooksWhenAnOtherGoes)
{
    registerAppBuilders();
    QuorlRegister::hooks().viewFactory = views;
    auto firstRoot = QuorlElementParser::fromString(u"AppMainBuilder\n  AppRoute '/'\n"_qs);
    auto secondRoot = QuorlElementParser::fromString(
        u"AppMainBuilder\n  AppRoute '/second'\n  AppRoute '/b'\n"_qs);
    // The keys let the toolkit recognise the second box when the first is left out. Without them
    // the remaining app would take the first one's position and might not keep its router.
    const auto page = [&](bool withFirst) {
        std::vector<tk::ViewPtr> apps;
        if (withFirst)
            apps.push_back(
                tk::make<tk::SizedBox>({.key = tk::valueKey(Value(1)),
                                        .height = 200,
                                        .child = tk::make<QuorlBuilder>({.root = firstRoot})}));
        apps.push_back(
            tk::make<tk::SizedBox>({.key = tk::valueKey(Value(2)),
                                    .height = 200,
                                    .child = tk::make<QuorlBuilder>({.root = secondRoot})}));
        return tk::make<tk::AppRoot>(
            {.child = tk::make<tk::Column>({.children = std::move(apps)})});
    };
    tester.pumpView(page(true));
    const auto latest = AppNavigation::current().activeRouter;
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->current().location, u"/second"_qs);
    // Both render side by side; the latest is pictured.
    EXPECT_TRUE(shows(u"view /"_qs));
    ASSERT_TRUE(captureAppBoundary(1.0));
    // 200 is the height of one app's box, so the picture covers a single app and not the whole
    // column.
    EXPECT_EQ(QImage::fromData(*captureAppBoundary(1.0)).height(), 200);
    // The first goes: the hooks stay with the second.
    tester.pumpView(page(false));
    // The same router object, not merely one at the same location: the second app has kept its
    // state.
    EXPECT_EQ(AppNavigation::current().activeRouter, latest);
    EXPECT_TRUE(QuorlNavigatorController::hasRouteHook());
    QuorlNavigatorController::showRoute(u"/b"_qs);
    EXPECT_EQ(latest->current().location, u"/b"_qs);
    // The free function reaches the same router as the route hook does.
    navigateActiveRouter(u"/second"_qs);
    EXPECT_EQ(latest->current().location, u"/second"_qs);
    // The second goes too: nothing is left.
    tester.pumpView(tk::make<tk::SizedBox>({}));
    EXPECT_FALSE(hasActiveRouter());
    // Without an active router the call does nothing and makes no new one.
    navigateActiveRouter(u"/b"_qs);
    EXPECT_FALSE(AppNavigation::current().activeRouter);
    EXPECT_FALSE(QuorlNavigatorController::hasRouteHook());
    EXPECT_FALSE(captureAppBoundary(1.0));
}

TEST(AppBuildersPluginTest, RegistersOnceAndAddsTheFiveBuilders)
{
    tk::ViewTester tester;
    QuorlAppBuildersPlugin::registerWith();
    // Registering a second time must not add a second plugin, as the count below shows.
    QuorlAppBuildersPlugin::registerWith();
    EXPECT_EQ(PluginManager::instance().getAllType<QuorlAppBuildersPlugin>().size(), 1u);
    // The element names are looked up after this call, which has the plugins add their builders.
    PluginManager::instance().registerQuorlBuilders();
    for (const QString& name : {u"AppMainBuilder"_qs, u"AppRoute"_qs, u"AppContent"_qs,
                                u"RouteData"_qs, u"APincodeField"_qs})
        EXPECT_TRUE(QuorlRegister::instance().getBuilder(name)) << name.toStdString();
}

TEST_F(AppNavigationTest, OutsideAddressesGoToTheHostsOpener)
{
    QStringList opened;
    // Captures the local list by reference, so the opener must not stay installed beyond this
    // test; it is set to null further down.
    AppNavigation::current().openExternal = [&](const QString& address) { opened << address; };
    show(kNestedApp);
    go(u"https://example.org/a"_qs);
    go(u"file:///etc/passwd"_qs);
    go(u"//example.org"_qs);
    // The addresses arrive unchanged and in order. "//example.org" counts as outside although it
    // begins with a slash, because two slashes introduce a host.
    EXPECT_EQ(opened, (QStringList{u"https://example.org/a"_qs, u"file:///etc/passwd"_qs,
                                   u"//example.org"_qs}));
    // Handing an address to the opener leaves the router where it was.
    EXPECT_EQ(location(), u"/"_qs);
    // Without an opener nothing is opened and nothing fails.
    AppNavigation::current().openExternal = nullptr;
    go(u"mailto:a@b.c"_qs);
    EXPECT_EQ(location(), u"/"_qs);
}

// Renders changed markup over the running app, first with the routes untouched and then with the
// shown route missing.
TEST_F(AppNavigationTest, ChangedRoutesReplaceTheConfigurationInPlace)
{
    show(u"AppMainBuilder title:'A'\n  AppRoute '/'\n  AppRoute '/b'\n"_qs);
    go(u"/b"_qs);
    // Only the title changes: the location stays.
    auto retitled = QuorlElementParser::fromString(
        u"AppMainBuilder title:'B'\n  AppRoute '/'\n  AppRoute '/b'\n"_qs);
    // The views have the same types in the same places, so the running app is updated and not
    // built anew; a new app would start at "/" again.
    tester.pumpView(tk::make<tk::AppRoot>({.child = tk::make<QuorlBuilder>({.root = retitled})}));
    tester.pumpAndSettle();
    EXPECT_EQ(location(), u"/b"_qs);
    // The shown route goes: the app moves to the first route.
    auto shorter = QuorlElementParser::fromString(
        u"AppMainBuilder title:'B'\n  AppRoute '/c'\n  AppRoute '/'\n"_qs);
    tester.pumpView(tk::make<tk::AppRoot>({.child = tk::make<QuorlBuilder>({.root = shorter})}));
    tester.pumpAndSettle();
    // The fallback goes by the order of declaration: "/" exists in the new markup too, but "/c"
    // stands before it.
    EXPECT_EQ(location(), u"/c"_qs);
    EXPECT_TRUE(shows(u"view /c"_qs));
}

TEST_F(AppNavigationTest, TheShellComesAndGoesWithoutMovingTheLocation)
{
    // Shared by the three documents, so the shell is the only difference between them.
    const QString routes = u"  AppRoute '/'\n  AppRoute '/b'\n"_qs;
    show(u"AppMainBuilder\n"_qs + routes);
    go(u"/b"_qs);
    const auto withShell = QuorlElementParser::fromString(
        u"AppMainBuilder\n  @Macros id:shell\n    Column\n      Text 'frame'\n      AppContent\n"_qs +
        routes);
    // Adding the shell changes the tree around the routed content, yet the app must stay at "/b"
    // and not return to its start.
    tester.pumpView(tk::make<tk::AppRoot>({.child = tk::make<QuorlBuilder>({.root = withShell})}));
    tester.pumpAndSettle();
    EXPECT_TRUE(shows(u"frame"_qs));
    EXPECT_TRUE(shows(u"view /b"_qs));
    const auto without = QuorlElementParser::fromString(u"AppMainBuilder\n"_qs + routes);
    tester.pumpView(tk::make<tk::AppRoot>({.child = tk::make<QuorlBuilder>({.root = without})}));
    tester.pumpAndSettle();
    // The way back: the frame goes while the view and the location stay.
    EXPECT_FALSE(shows(u"frame"_qs));
    EXPECT_TRUE(shows(u"view /b"_qs));
    EXPECT_EQ(location(), u"/b"_qs);
}

} // namespace
} // namespace quorl::testing
