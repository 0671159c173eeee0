#include "app_builders/app_router.h"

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

#include <QStringList>

#include <vector>

namespace quorl {

namespace {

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

// The flattened routes: each route, then its nested ones.
void flatten(const std::vector<QuorlChildSpecRef>& specs,
             std::vector<std::shared_ptr<const AppRouteSpec>>& out)
{
    for (const QuorlChildSpecRef& spec : specs) {
        if (auto route = std::dynamic_pointer_cast<const AppRouteSpec>(spec)) {
            if (route->path)
                out.push_back(route);
            flatten(route->children, out);
        }
    }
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
    bool updateShouldNotify(const tk::InheritedView&) const override { return false; }
};

struct AppConfig {
    std::optional<QString> title;
    std::vector<std::shared_ptr<const AppRouteSpec>> routes;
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

tk::ViewPtr routeNotFound(const QString& location)
{
    return tk::make<tk::Center>(
        {.child = tk::make<tk::Padding>(
             {.padding = tk::EdgeInsets::all(24),
              .child = tk::make<tk::Column>(
                  {.mainAxisSize = tk::MainAxisSize::min,
                   .children = {tk::make<tk::SizedBox>({.height = 12}),
                                tk::make<tk::Text>({.data = u"Route not found"_qs}),
                                tk::make<tk::SizedBox>({.height = 4}),
                                tk::make<tk::Text>({.data = location})}})})});
}

// The page under the app's navigator: the shown route, framed by the shell.
class AppPage final : public tk::StatefulView {
public:
    struct Props {
        std::shared_ptr<ValueNotifier<QString>> location{};
        std::shared_ptr<const std::shared_ptr<const AppConfig>> config{};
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

class AppPageState final : public tk::State<AppPage> {
public:
    void initState() override
    {
        m_listening = view().props().location->addListener([this] { setState(); });
    }
    void dispose() override { m_listening = {}; }

    tk::ViewPtr build(tk::BuildContext&) override
    {
        const AppConfig& config = **view().props().config;
        const QString location = view().props().location->value();
        const QString path = location.section(u'?', 0, 0);
        std::shared_ptr<const AppRouteSpec> route;
        for (const auto& candidate : config.routes) {
            if (appRouteMatches(*candidate->path, path)) {
                route = candidate;
                break;
            }
        }
        if (!route)
            return routeNotFound(location);
        const QString viewPath = appRouteViewPath(*route->path);
        const std::shared_ptr<QuorlViewFactory> factory = QuorlRegister::hooks().viewFactory;
        tk::ViewPtr screen = factory ? factory->buildView(viewPath) : nullptr;
        if (!screen)
            screen = tk::make<tk::SizedBox>({});
        tk::ViewPtr framed = screen;
        if (config.shell) {
            framed = tk::make<AppContentScope>(
                {.content = screen,
                 .child = tk::make<QuorlMacrosBuilder>(
                     {.macroTemplate = config.shell, .childName = u"AppContent"_qs})});
        }
        return tk::make<RoutePathScope>(
            {.path = viewPath, .fullscreen = route->fullscreen, .child = framed});
    }

private:
    Subscription m_listening;
};

std::unique_ptr<tk::StateBase> AppPage::createState() const
{
    return std::make_unique<AppPageState>();
}

class AppMainState final : public tk::State<AppMainView> {
public:
    void initState() override
    {
        *m_config = view().props().config;
        const auto& routes = (*m_config)->routes;
        m_location->setValue(routes.empty() ? u"/"_qs : *routes.front()->path);
        m_hook = QuorlNavigatorController::installRouteHook(
            [this](const QString& target, const Value&) { navigate(target); });
    }

    void didUpdateView(const tk::View&) override
    {
        *m_config = view().props().config;
        // A route list without the shown route goes to the first route.
        const QString path = m_location->value().section(u'?', 0, 0);
        bool known = false;
        for (const auto& route : (*m_config)->routes)
            known = known || appRouteMatches(*route->path, path);
        if (!known && !(*m_config)->routes.empty())
            m_location->setValue(*(*m_config)->routes.front()->path);
        m_pageKey = tk::valueKey(Value(++m_revision));
    }

    void dispose() override { QuorlNavigatorController::clearRouteHook(m_hook); }

    tk::ViewPtr build(tk::BuildContext& context) override
    {
        if (context.dependOn<AppMainMarker>())
            return tk::make<tk::SizedBox>({.width = 0, .height = 0});
        const auto location = m_location;
        const auto config = m_config;
        auto page = std::make_shared<tk::PageRoute>(tk::PageRoute::Options{
            .builder = [location, config](tk::BuildContext&, const tk::AnimationPtr&) {
                return tk::make<AppPage>({.location = location, .config = config});
            }});
        return tk::make<AppMainMarker>(
            {.child = tk::make<QuorlActions>(
                 {.onAction =
                      [this](const QString& action) {
                          if (!action.startsWith(u"navigate:"))
                              return false;
                          navigate(action.mid(9));
                          return true;
                      },
                  .child = tk::make<tk::MaterialApp>(
                      {.home = tk::make<tk::Navigator>(
                           {.key = m_pageKey, .initialRoutes = {std::move(page)}})})})});
    }

private:
    void navigate(QString target)
    {
        if (!mounted())
            return;
        if (target == u"back") {
            if (!m_history.isEmpty())
                m_location->setValue(m_history.takeLast());
            else if (!(*m_config)->routes.empty())
                m_location->setValue(*(*m_config)->routes.front()->path);
            return;
        }
        if (!target.startsWith(u'/'))
            target.prepend(u'/');
        if (target == m_location->value())
            return;
        m_history.append(m_location->value());
        // The stack of places to go back to stays small.
        if (m_history.size() > 64)
            m_history.removeFirst();
        m_location->setValue(target);
    }

    std::shared_ptr<ValueNotifier<QString>> m_location = std::make_shared<ValueNotifier<QString>>();
    std::shared_ptr<std::shared_ptr<const AppConfig>> m_config =
        std::make_shared<std::shared_ptr<const AppConfig>>();
    QStringList m_history;
    QuorlNavigatorController::HookInstallation m_hook = 0;
    tk::KeyPtr m_pageKey = tk::valueKey(Value(0));
    int m_revision = 0;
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
        std::vector<QuorlElementRef> routeElements;
        for (const QuorlElementRef& child : children) {
            if (auto macro = std::dynamic_pointer_cast<QuorlMacrosElement>(child)) {
                const Value id = macro->params().value(Value(u"id"_qs));
                if (id.isString() && id.toString() == u"shell")
                    config->shell = macro;
                continue;
            }
            routeElements.push_back(child);
        }
        flatten(buildChildSpecs(routeElements), config->routes);
        return tk::make<AppMainView>({.config = config});
    }
};

} // namespace

void registerAppBuilders()
{
    QuorlRegister::instance().addAllBuilders({std::make_shared<QuorlAppMainBuilder>(),
                                              std::make_shared<QuorlAppRouteBuilder>(),
                                              std::make_shared<QuorlAppContentBuilder>()});
}

QString appRouteViewPath(const QString& pattern)
{
    QStringList kept;
    for (const QString& segment : pattern.split(u'/', Qt::SkipEmptyParts)) {
        if (!segment.startsWith(u':'))
            kept << segment;
    }
    return u"/"_qs + kept.join(u'/');
}

bool appRouteMatches(const QString& pattern, const QString& path)
{
    const QStringList want = pattern.split(u'/', Qt::SkipEmptyParts);
    const QStringList have = path.split(u'/', Qt::SkipEmptyParts);
    if (want.size() != have.size())
        return false;
    for (qsizetype i = 0; i < want.size(); ++i) {
        if (!want[i].startsWith(u':') && want[i] != have[i])
            return false;
    }
    return true;
}

} // namespace quorl
