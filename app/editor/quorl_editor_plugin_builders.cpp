// The editor plug-in's element builders.

#include "editor/quorl_editor_plugin.h"

#include "editor/editor_builders.h"

#include "render/element_register.h"
#include "render/host_hooks.h"
#include "render/host_interfaces.h"

#include "editor_core/app_update_service.h"
#include "editor_core/design_system_controller.h"
#include "editor_core/export_controller.h"
#include "editor_core/project_builds_session.h"
#include "editor_core/version_history_session.h"
#include "editing/guest_inspector_bus.h"

namespace quorl {

namespace {

// The plug-in's services as the element builders take them: getters read at every build.
EditorBuilderServices builderServicesOf(QuorlEditorPlugin& plugin)
{
    EditorWindowSessions* sessions = &plugin.windowSessions;
    EditorBuilderServices services;
    services.exportController = [sessions] { return sessions->exportController; };
    services.buildsSession = [sessions] { return sessions->buildsSession; };
    services.versionHistory = [sessions] { return sessions->versionHistory; };
    services.designSystem = [sessions] { return sessions->designSystem; };
    services.inspectorBus = [sessions] { return sessions->inspectorBus; };
    services.editorBuild = {
        .updates = sessions->updates,
        // Installing needs the owner's updater; without an update service there is nothing to do.
        .applyUpdate = [] {},
        .channel = [&plugin] { return plugin.updateChannelName(); },
        .buildNumber = editorBuildNumber(),
        .runsFromCheckout = [] { return bool(QuorlRegister::hooks().devViewLoader); },
        .contentSource = [] { return QuorlRegister::hooks().appUpdateSource; },
    };
    services.editorUpdates = {
        .channel = [&plugin] { return plugin.updateChannelName(); },
        .changeChannel =
            [&plugin, sessions](const QString& channel) {
                const int before = plugin.updateChannelRevision.value();
                if (Result<void> changed = plugin.changeUpdateChannel(channel); !changed) {
                    qWarning("[updates] %s", qPrintable(changed.error().message));
                    return;
                }
                // A new channel restarts the update service's work.
                if (plugin.updateChannelRevision.value() != before && sessions->updates &&
                    sessions->updates->channelChanged)
                    (void)sessions->updates->channelChanged();
            },
        .updates = sessions->updates,
        .applyUpdate = [] {},
        .channelRevision = &plugin.updateChannelRevision,
    };
    return services;
}

} // namespace

Result<void> QuorlEditorPlugin::registerQuorlBuilders()
{
    QuorlRegister::instance().addAllBuilders(makeEditorElementBuilders(builderServicesOf(*this)));
    (void)refreshLocaleSources();
    // The studio's hand-over reaches the platform services: they are made now.
    setUpPlatform();
    return {};
}

} // namespace quorl
