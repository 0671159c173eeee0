/*
 * Builds an app from its markup and keeps its screen in step with a router. The element builders
 * turn the route elements into an AppConfig, which AppMainView hands to its state. That state owns
 * the router, publishes it in AppNavigation and installs the navigator hooks. AppPage listens to
 * the router and to the config notifier, rebuilds when either changes and asks the host's factory
 * for the routed view. With a shell, the screen reaches its place through AppContentScope. Several
 * apps can share the one AppNavigation slot, so updating and disposing first check whose entries
 * it holds.
 */
#include "app_builders/app_router.h"

#include "app_builders/app_capture.h"
#include "app_builders/app_navigation.h"
#include "app_builders/pincode_field.h"
#include "app_builders/route_data.h"

#include "render/builder_kinds.h"
#include "render/components/navigator_controller.h"
#include "render/element_register.h"
#include "render/host_hooks.h"
#include "render/host_interfaces.h"
#include "render/pipeline.h"
#include "render/quorl_actions.h"
#include "render/quorl_macros_builder.h"
#include "render/quorl_params.h"
#include "render/scope_views.h"

#include "element_parser/markup/element.h"
#include "element_parser/markup/element_kinds.h"

#include "async/notifier.h"

#include "toolkit/material/theme.h"
#include "toolkit/widgets/build_context.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/inherited.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/routes.h"
#include "toolkit/widgets/text_views.h"

#include "base/log_sink.h"

#include "toolkit/widgets/effect_views.h"

#include <QStringList>

#include <algorithm>
#include <stdexcept>

#include <vector>

namespace quorl {

namespace {

// One route element after parsing. The path stays empty when the markup gives no positional
// parameter; such a route is never shown itself but still groups the routes inside it.
struct AppRouteSpec final : QuorlChildSpec {
    std::optional<QString> path;
    bool fullscreen = false;
    std::vector<QuorlChildSpecRef> children;
};

class QuorlAppRouteBuilder final : public QuorlChildSpecBuilder {
public:
    QuorlAppRouteBuilder()
        : QuorlChildSpecBuilder(u"AppRoute"_qs)
    {}
    QuorlChildSpecRef build(const QuorlParamsRef& params,
                            const std::vector<QuorlChildSpecRef>& children) const override
    {
        auto spec = std::make_shared<AppRouteSpec>();
        if (params->positionalCount() > 0)
            spec->path = params->getValue<QString>(Value(std::int64_t(0)));
        spec->fullscreen = params->getValue<bool>(Value(u"fullscreen"_qs), false);
        spec->children = children;
        return spec;
    }
};

using AppRouteRef = std::shared_ptr<const AppRouteSpec>;

// Keeps the order of the specs and drops those that are not routes, so other elements among a
// route's children do no harm to the route tree.
std::vector<AppRouteRef> subRoutesOf(const std::vector<QuorlChildSpecRef>& specs)
{
    std::vector<AppRouteRef> routes;
    for (const QuorlChildSpecRef& spec : specs)
        if (auto route = std::dynamic_pointer_cast<const AppRouteSpec>(spec))
            routes.push_back(route);
    return routes;
}

// Each route, then its nested ones (pre-order); routes without a path are left out.
void flatten(const std::vector<AppRouteRef>& routes, std::vector<AppRouteRef>& out)
{
    for (const AppRouteRef& route : routes) {
        if (route->path)
            out.push_back(route);
        // The nested routes are visited even when this one has no path: a route without a path
        // that holds "/a" and "/b" adds both of them.
        flatten(subRoutesOf(route->children), out);
    }
}

// Nested route path -> the path of the route it is nested in: top-level routes first, then
// depth-first.
void parentsOf(const std::vector<AppRouteRef>& routes,
               std::vector<std::pair<QString, QString>>& out)
{
    for (const AppRouteRef& route : routes) {
        // For "/orders" holding "/orders/:id" holding "/orders/:id/edit", the pairs are
        // "/orders/:id" over "/orders", then "/orders/:id/edit" over "/orders/:id". Only a direct
        // child is paired, so a route below one without a path gets no parent here and is
        // navigated to like a top-level one.
        const std::vector<AppRouteRef> nested = subRoutesOf(route->children);
        if (route->path)
            for (const AppRouteRef& sub : nested)
                if (sub->path)
                    out.emplace_back(*sub->path, *route->path);
        parentsOf(nested, out);
    }
}

bool sameRoutes(const std::vector<AppRouteRef>& a, const std::vector<AppRouteRef>& b)
{
    // Compares by value, because each build of the markup makes new spec objects. The order counts
    // and lists of different lengths are unequal, but nested routes are not looked into, which is
    // why the caller compares the flattened lists as well.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const AppRouteRef& x, const AppRouteRef& y) {
                          return x->path == y->path && x->fullscreen == y->fullscreen;
                      });
}

// The routed screen, for the shell macro's "AppContent".
class AppContentScope final : public tk::InheritedView {
public:
    struct Props {
        tk::ViewPtr content{};
        tk::ViewPtr child{};
    };
    TK_VIEW_CLASS(AppContentScope)
    explicit AppContentScope(Props props)
        : tk::InheritedView(nullptr, props.child)
        , m_content(std::move(props.content))
    {}
    static tk::ViewPtr of(tk::BuildContext& context)
    {
        const AppContentScope* scope = context.dependOn<AppContentScope>();
        return scope ? scope->m_content : nullptr;
    }
    bool updateShouldNotify(const tk::InheritedView& oldView) const override
    {
        // Compares the view handles, not what they show, so a screen that was built anew counts as
        // a change.
        return static_cast<const AppContentScope&>(oldView).m_content != m_content;
    }

private:
    tk::ViewPtr m_content;
};

class QuorlAppContentBuilder final : public QuorlWidgetBuilder {
public:
    QuorlAppContentBuilder()
        : QuorlWidgetBuilder(u"AppContent"_qs)
    {}
    tk::ViewPtr build(const QuorlParamsRef&, const tk::ViewPtr&) const override
    {
        // The builder above gets no build context, so the lookup waits until this inner Builder
        // runs at its place in the tree, below the scope. Without a scope above, "AppContent"
        // takes no room.
        return tk::make<tk::Builder>({.builder = [](tk::BuildContext& context) {
            tk::ViewPtr content = AppContentScope::of(context);
            return content ? content : tk::make<tk::SizedBox>({.width = 0, .height = 0});
        }});
    }
};

// Whether an app already renders above.
class AppMainMarker final : public tk::InheritedView {
public:
    struct Props {
        tk::ViewPtr child{};
    };
    TK_VIEW_CLASS(AppMainMarker)
    explicit AppMainMarker(Props props)
        : tk::InheritedView(nullptr, props.child)
    {}
    // The marker carries no data; its presence alone is what counts, so there is never a change to
    // report.
    bool updateShouldNotify(const tk::InheritedView&) const override { return false; }
};

// What one build of the markup says about the app. It is filled in by QuorlAppMainBuilder and
// shared as const from then on; a later build brings a new one instead of changing this one.
struct AppConfig {
    std::optional<QString> title;
    bool cupertino = false;
    // The top-level routes, and every route in pre-order.
    std::vector<AppRouteRef> routes;
    // Entries come from flatten, which adds only routes with a path, so the code below
    // dereferences the path without a check. QuorlAppMainBuilder refuses a config where this list
    // is empty.
    std::vector<AppRouteRef> flattened;
    // Null when the markup defines no shell; the screen is then shown without a frame.
    std::shared_ptr<QuorlMacrosElement> shell;
};

class AppMainView final : public tk::StatefulView {
public:
    struct Props {
        std::shared_ptr<const AppConfig> config{};
    };
    TK_VIEW_CLASS(AppMainView)
    explicit AppMainView(Props props)
        : tk::StatefulView(nullptr)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

tk::ViewPtr routeNotFound(const AppRouteState& state)
{
    return tk::make<tk::Center>(
        {.child = tk::make<tk::Padding>(
             {.padding = tk::EdgeInsets::all(24),
              .child = tk::make<tk::Column>(
                  {.mainAxisSize = tk::MainAxisSize::min,
                   .children = {tk::make<tk::SizedBox>({.height = 12}),
                                tk::make<tk::Text>({.data = u"Route not found"_qs}),
                                tk::make<tk::SizedBox>({.height = 4}),
                                tk::make<tk::Text>({.data = state.location})}})})});
}

DeclarativeRouter::Configuration routingConfiguration(const AppConfig& config)
{
    DeclarativeRouter::Configuration configuration;
    // The document order of the routes becomes the order in which the router tries them, and its
    // first match wins. "/orders/new" therefore has to stand before "/orders/:id", or the latter
    // takes it with "new" as the id.
    for (const AppRouteRef& route : config.flattened)
        configuration.patterns << *route->path;
    return configuration;
}

// The shown location, framed by the shell.
class AppPage final : public tk::StatefulView {
public:
    struct Props {
        std::shared_ptr<DeclarativeRouter> router{};
        std::shared_ptr<ValueNotifier<std::shared_ptr<const AppConfig>>> config{};
    };
    TK_VIEW_CLASS(AppPage)
    explicit AppPage(Props props)
        : tk::StatefulView(nullptr)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// Holds no route data of its own: a change of the router or the config only asks for a rebuild,
// and build() reads the current values of both.
class AppPageState final : public tk::State<AppPage> {
public:
    void initState() override
    {
        m_routerChanges = view().props().router->addListener([this] { setState(); });
        m_configChanges = view().props().config->addListener([this] { setState(); });
    }
    void dispose() override
    {
        // Ends both subscriptions with the state, since their callbacks capture this and would
        // otherwise call setState() on a state that is gone.
        m_routerChanges = {};
        m_configChanges = {};
    }

    tk::ViewPtr build(tk::BuildContext&) override
    {
        // The notifier must already hold a config here; AppMainState sets it in initState, before
        // the page is first built.
        const AppConfig& config = *view().props().config->value();
        const AppRouteState& state = view().props().router->current();
        tk::ViewPtr screen;
        QString viewPath = u"/"_qs;
        // An unknown location leaves viewPath at "/", and that is the path the shell is given
        // along with the error view.
        if (!state.pattern || state.error) {
            screen = routeNotFound(state);
        } else {
            viewPath = appRouteViewPath(*state.pattern);
            // The factory is asked on each build. With no factory, or no view from it for this
            // path, the screen is an empty box that still sits inside its route data.
            const std::shared_ptr<QuorlViewFactory> factory = QuorlRegister::hooks().viewFactory;
            tk::ViewPtr routed = factory ? factory->buildView(viewPath) : nullptr;
            // For the pattern "/orders/:id" and the location "/orders/7?tab=2", the view path is
            // "/orders" and the scope carries id 7 as a path parameter and tab 2 as a query
            // parameter.
            screen =
                tk::make<RouteDataScope>({.pathParameters = state.pathParameters,
                                          .extra = state.extra,
                                          .queryParameters = state.queryParameters,
                                          .child = routed ? routed : tk::make<tk::SizedBox>({})});
        }
        if (!config.shell)
            return screen;
        bool fullscreen = false;
        // The flag goes by view path, not by pattern. "/orders" and "/orders/:id" both have the
        // view path "/orders", so one of them marked fullscreen is enough for both.
        for (const AppRouteRef& route : config.flattened)
            fullscreen =
                fullscreen || (appRouteViewPath(*route->path) == viewPath && route->fullscreen);
        // The screen is not passed to the macro directly. It lies in the scope above it, and the
        // "AppContent" element inside the shell picks it up from there.
        return tk::make<AppContentScope>(
            {.content = screen,
             .child = tk::make<RoutePathScope>(
                 {.path = viewPath,
                  .fullscreen = fullscreen,
                  .child = tk::make<QuorlMacrosBuilder>(
                      {.macroTemplate = config.shell, .childName = u"AppContent"_qs})})});
    }

private:
    Subscription m_routerChanges;
    Subscription m_configChanges;
};

std::unique_ptr<tk::StateBase> AppPage::createState() const
{
    return std::make_unique<AppPageState>();
}

class AppMainState final : public tk::State<AppMainView> {
public:
    void initState() override
    {
        const std::shared_ptr<const AppConfig>& config = view().props().config;
        // Comes first because the notifier starts out with a null config, which
        // AppPageState::build() would dereference.
        m_config->setValue(config);
        const QString first =
            config->flattened.empty() ? u"/"_qs : *config->flattened.front()->path;
        // Made before the check for an outer app, because didUpdateView() uses the router of an
        // inner app too, and dispose() compares it with the active one.
        m_router =
            std::make_shared<DeclarativeRouter>(routingConfiguration(*config), first,
                                                std::vector<std::shared_ptr<AppRouterObserver>>{
                                                    std::make_shared<AppNavigatorObserver>()});
        // An app inside another renders nothing: taking the navigation from the outer app would
        // leave its screens unreachable, and clear the hooks when this one goes.
        if (context().find<AppMainMarker>())
            return;
        AppNavigation& navigation = AppNavigation::current();
        navigation.activeRouter = m_router;
        // Home is the first top-level route. When that one has no path, it is the first route in
        // pre-order that has one, the same place the app starts at.
        navigation.homePath = config->routes.empty() || !config->routes.front()->path
                                  ? std::optional<QString>(first)
                                  : config->routes.front()->path;
        // The table is shared by the engine, so the pairs of an app mounted earlier have to go
        // before this app's own are added.
        navigation.stackedOver.clear();
        parentsOf(config->routes, navigation.stackedOver);
        // The hook holds the router weakly, so it does not keep it alive; a call that comes after
        // the router is gone does nothing.
        std::weak_ptr<DeclarativeRouter> router = m_router;
        m_routeHook = QuorlNavigatorController::installRouteHook(
            [router](const QString& target, const Value& extra) {
                if (auto shown = router.lock())
                    navigateTo(*shown, target, extra);
            });
        m_externalHook = QuorlNavigatorController::installExternalHook([](const QString& address) {
            // Looked up at each call and not when the hook is installed, so a host may set or
            // change openExternal while the app is mounted.
            if (const auto& open = AppNavigation::current().openExternal) {
                open(address);
                return;
            }
            logEvent(LogLevel::Warning, u"AppNavigator", QString(u"not opened: "_qs + address));
        });
    }

    void didUpdateView(const tk::View& oldView) override
    {
        const auto& old = static_cast<const AppMainView&>(oldView).props().config;
        const std::shared_ptr<const AppConfig>& config = view().props().config;
        // Both lists are needed. When "/b" moves from the top level into "/a" just before it, the
        // flattened list stays "/a", "/b" and only the top-level list shows the change.
        if (!sameRoutes(old->routes, config->routes) ||
            !sameRoutes(old->flattened, config->flattened)) {
            // Read before the new configuration is set, since that resolves the stack again and
            // may give another pattern. The pattern is kept rather than the location, so
            // "/orders/7" stays shown as long as "/orders/:id" is still a route.
            const std::optional<QString> shown = m_router->current().pattern;
            m_router->setConfiguration(routingConfiguration(*config));
            // Only the active app may rewrite the shared table; an inner app or one that was
            // overtaken by a later app updates just its own router.
            if (AppNavigation::current().activeRouter == m_router) {
                AppNavigation::current().stackedOver.clear();
                parentsOf(config->routes, AppNavigation::current().stackedOver);
            }
            bool kept = false;
            for (const AppRouteRef& route : config->flattened)
                kept = kept || (shown && *route->path == *shown);
            // Reached when the shown pattern was taken away, or when no route was shown at all.
            // The first route then replaces the whole stack.
            if (!kept && !config->flattened.empty())
                m_router->go(*config->flattened.front()->path);
        }
        // Set on each update, also when the routes are the same, because the shell may have
        // changed. It comes after the router work, so the listening page is told of the new config
        // once the routes are in place.
        m_config->setValue(config);
    }

    void dispose() override
    {
        AppNavigation& navigation = AppNavigation::current();
        // An inner app never became active and an overtaken one no longer is; both leave the hooks
        // and the home path to the app that holds them now.
        if (navigation.activeRouter == m_router) {
            QuorlNavigatorController::clearRouteHook(m_routeHook);
            QuorlNavigatorController::clearExternalHook(m_externalHook);
            navigation.activeRouter.reset();
            navigation.homePath.reset();
        }
        // Checked apart from the router, because the key belongs to the app that built last and
        // the router to the one that started last, and these can differ.
        if (navigation.captureBoundaryKey == m_boundaryKey)
            navigation.captureBoundaryKey.reset();
    }

    tk::ViewPtr build(tk::BuildContext& context) override
    {
        if (context.dependOn<AppMainMarker>())
            return tk::make<tk::SizedBox>({.width = 0, .height = 0});
        // The app that renders is the one pictured.
        AppNavigation::current().captureBoundaryKey = m_boundaryKey;
        // The page builder and the action handler can run after this build has ended, so they
        // capture copies of what they need instead of this state.
        const std::shared_ptr<DeclarativeRouter> router = m_router;
        const auto config = m_config;
        const bool cupertino = view().props().config->cupertino;
        const tk::KeyPtr boundaryKey = m_boundaryKey;
        // The toolkit's navigator gets this one page only. The router's own stack lives inside it:
        // AppPage shows the router's current entry, so a push or pop there adds or removes no
        // toolkit route.
        auto page = std::make_shared<tk::PageRoute>(
            tk::PageRoute::Options{.builder = [router, config, cupertino, boundaryKey](
                                                  tk::BuildContext&, const tk::AnimationPtr&) {
                tk::ViewPtr content = tk::make<AppPage>({.router = router, .config = config});
                if (cupertino)
                    return content;
                // The routed content is what the editor pictures of the app.
                return tk::make<tk::RepaintBoundary>(
                    {.key = boundaryKey, .child = std::move(content)});
            }});
        // The marker stands above everything the app shows, so an "AppMainBuilder" inside a screen
        // or the shell finds it and renders empty.
        return tk::make<AppMainMarker>(
            {.child = tk::make<QuorlActions>(
                 {.onAction =
                      [router](const QString& action) {
                          if (!action.startsWith(u"navigate:"))
                              return false;
                          // Cuts the 9 characters of "navigate:", so "navigate:/orders/7" goes to
                          // "/orders/7" and "navigate:back" takes the "back" branch of navigateTo.
                          navigateTo(*router, action.mid(9));
                          return true;
                      },
                  .child = tk::make<tk::MaterialApp>(
                      {.home = tk::make<tk::Navigator>({.initialRoutes = {std::move(page)}})})})});
    }

private:
    // A notifier rather than a plain config, because the page route captures it once and still has
    // to see the configs of later updates.
    std::shared_ptr<ValueNotifier<std::shared_ptr<const AppConfig>>> m_config =
        std::make_shared<ValueNotifier<std::shared_ptr<const AppConfig>>>();
    std::shared_ptr<DeclarativeRouter> m_router;
    // Each app its own, so two apps side by side never share a global key; the active one's is
    // the application's capture boundary.
    tk::KeyPtr m_boundaryKey = tk::globalKey(u"appCaptureBoundary"_qs);
    // Both stay 0 in an app inside another, which installs no hooks.
    QuorlNavigatorController::HookInstallation m_routeHook = 0;
    QuorlNavigatorController::HookInstallation m_externalHook = 0;
};

std::unique_ptr<tk::StateBase> AppMainView::createState() const
{
    return std::make_unique<AppMainState>();
}

class QuorlAppMainBuilder final : public QuorlMultiWidgetBuilder {
public:
    QuorlAppMainBuilder()
        : QuorlMultiWidgetBuilder(u"AppMainBuilder"_qs)
    {}
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override
    {
        auto config = std::make_shared<AppConfig>();
        config->title = params->get<QString>(Value(u"title"_qs));
        config->cupertino = params->getValue<bool>(Value(u"cupertino"_qs), false);
        std::vector<QuorlElementRef> routeElements;
        for (const QuorlElementRef& child : children) {
            // Macros are never treated as routes. The one with the id "shell" becomes the frame,
            // the last one if there are several, and the others are passed over.
            if (auto macro = std::dynamic_pointer_cast<QuorlMacrosElement>(child)) {
                const Value id = macro->params().value(Value(u"id"_qs));
                if (id.isString() && id.toString() == u"shell")
                    config->shell = macro;
                continue;
            }
            routeElements.push_back(child);
        }
        // The children become specs through their registered builders, which is how nested
        // "AppRoute" elements arrive already built. Flattening needs the finished tree and so
        // comes second.
        config->routes = subRoutesOf(buildChildSpecs(routeElements));
        flatten(config->routes, config->flattened);
        // An app without a route has no first place to show.
        if (config->flattened.empty())
            throw std::runtime_error("AppMainBuilder needs at least one AppRoute with a path");
        return tk::make<AppMainView>({.config = config});
    }
};

} // namespace

void registerAppBuilders()
{
    // Markup can name these elements only after this call, as their builders are found through the
    // engine's register.
    QuorlRegister::instance().addAllBuilders({std::make_shared<QuorlAppMainBuilder>(),
                                              std::make_shared<QuorlAppRouteBuilder>(),
                                              std::make_shared<QuorlAppContentBuilder>(),
                                              makeRouteDataBuilder(), makePincodeFieldBuilder()});
}

QString appRouteViewPath(const QString& pattern)
{
    // Empty parts are skipped, so "/" and "/:id" both give "/", and a doubled slash leaves no gap
    // in the view path.
    QStringList kept;
    for (const QString& segment : pattern.split(u'/', Qt::SkipEmptyParts)) {
        if (!segment.startsWith(u':'))
            kept << segment;
    }
    return u"/"_qs + kept.join(u'/');
}

bool appRouteMatches(const QString& pattern, const QString& path)
{
    // Tests for a result and not for parameters: a pattern without ":" segments matches with an
    // empty map.
    return matchRoutePattern(pattern, path).has_value();
}

} // namespace quorl
