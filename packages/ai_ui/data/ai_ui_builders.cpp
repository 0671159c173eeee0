/*
 * Wires the studio shell together at registration: it creates the shell controller, bundles it
 * with the caller's services, and hands that one bundle to the builders that need it. The bundle
 * is also remembered weakly in the engine context, where the window-wide action hook finds it
 * later. Until registration has run on an engine, the hook declines every action.
 */
#include "ai_ui/data/ai_ui_builders.h"

#include "ai_ui/data/command_palette_data.h"
#include "ai_ui/data/sample_screen_elements.h"
#include "ai_ui/data/studio_screen_elements.h"
#include "ai_ui/keymap/keymap_controller.h"
#include "ai_ui/shell/ai_app_shell.h"
#include "ai_ui/shell/shell_actions.h"

#include "render/builder_kinds.h"
#include "render/element_register.h"
#include "render/quorl_params.h"
#include "render/scope_views.h"

#include "engine/engine_context.h"

#include "toolkit/foundation/brightness.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/component.h"

namespace quorl {

namespace {

// The window's shell services, for the window-wide action entry.
struct StudioActionEntry {
    // Weak, so the engine's slot does not prolong the life of the services; the registered
    // builders and the returned result hold them.
    std::weak_ptr<const AiShellServices> services;
};

class AiAppShellBuilder final : public QuorlWidgetBuilder {
public:
    explicit AiAppShellBuilder(std::shared_ptr<const AiShellServices> services)
        : QuorlWidgetBuilder(u"AiAppShell"_qs)
        , m_services(std::move(services))
    {}

    tk::ViewPtr build(const QuorlParamsRef&, const tk::ViewPtr& child) const override
    {
        // Copied to a local so that the closure owns the services itself and does not depend on
        // this builder still existing when the view is built.
        const std::shared_ptr<const AiShellServices> services = m_services;
        // The route and fullscreen state are looked up from a build context, which this method
        // does not receive; the nested builder supplies one. Without a route the shell falls back
        // to "/home".
        return tk::make<tk::Builder>({.builder = [services, child](tk::BuildContext& context) {
            return tk::make<AiAppShell>({.route = RoutePathScope::of(context).value_or(u"/home"_qs),
                                         .fullscreen = RoutePathScope::fullscreenOf(context),
                                         .services = services,
                                         .screen = child});
        }});
    }

private:
    std::shared_ptr<const AiShellServices> m_services;
};

} // namespace

AiUiRegistered registerAiUiBuilders(AiUiRegistration r)
{
    auto shell = std::make_shared<AiShellController>(
        r.keymap, r.storage,
        AiShellController::Sources{
            .recentProjects = r.recentProjects,
            .knownProjects = r.knownProjects,
            .systemIsDark = [] {
                // Asked at each call instead of being captured once, so a later change of the
                // platform's brightness is seen.
                return tk::Binding::current().platformSettings().platformBrightness ==
                       tk::Brightness::dark;
            }});
    auto services = std::make_shared<AiShellServices>(AiShellServices{
        .shell = shell,
        .auth = r.auth,
        .notifications = r.notifications,
        .workspaces = r.workspaces,
        .billing = r.billing,
        .home = r.home,
        .chromeLoader = r.chromeLoader,
        .openProject =
            [open = r.openProject,
             weak = std::weak_ptr<AiShellController>(shell)](const QString& path) {
                // The project is opened first and the recents are refreshed afterwards. The
                // controller is held weakly and locked only after opening, so the refresh is
                // skipped if it has gone by then. A missing open handler still leads to a refresh.
                if (open)
                    open(path);
                if (const auto controller = weak.lock())
                    controller->refreshRecents();
            },
        .openFromDisk = r.openFromDisk,
    });
    // Stays empty when there is no project history. Otherwise it is moved into the result, so the
    // caller decides how long the recents follow the history.
    Subscription recents;
    if (r.projectHistory) {
        recents = r.projectHistory->addListener([weak = std::weak_ptr<AiShellController>(shell)] {
            if (const auto controller = weak.lock())
                controller->refreshRecents();
        });
    }
    // Replaces the entry of an earlier registration on the same engine, so the hook uses the
    // latest services.
    EngineContext::require().slot<StudioActionEntry>().services = services;
    QuorlRegister::instance().addAllBuilders({
        std::make_shared<AiAppShellBuilder>(services),
        std::make_shared<NavDataBuilder>(services),
        std::make_shared<SidebarDataBuilder>(services),
        std::make_shared<TopbarDataBuilder>(services),
        std::make_shared<ChromeDataBuilder>(r.chromeStrings),
        std::make_shared<CommandPaletteDataBuilder>(),
    });
    QuorlRegister::instance().addAllBuilders(sampleScreenBuilders(services));
    if (r.screens) {
        // Set before the screen builders are created from the same object, so they find the shell
        // services in it.
        r.screens->shell = services;
        QuorlRegister::instance().addAllBuilders(studioScreenBuilders(r.screens));
    }
    return {.shell = shell, .services = services, .recents = std::move(recents)};
}

bool studioActionHook(tk::BuildContext& context, const QString& action)
{
    const std::shared_ptr<const AiShellServices> services =
        EngineContext::require().slot<StudioActionEntry>().services.lock();
    // The handler below takes references to both, so either one missing means the action is
    // declined. The shell needs no such check because registration always sets it, and the locked
    // pointer keeps the bundle alive during the call.
    if (!services || !services->auth || !services->notifications)
        return false;
    return handleShellAction({.context = context,
                              .auth = *services->auth,
                              .shell = *services->shell,
                              .openPalette = [] {},
                              .notifications = *services->notifications},
                             action);
}

} // namespace quorl
