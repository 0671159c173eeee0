#pragma once

// The plug-in of the app builders: "AppMainBuilder", "AppRoute", "AppContent", "RouteData" and
// "APincodeField" for markup apps, in the preview guest, in "quorl view" and in the editor's own
// screens. One instance per engine; registerWith() adds it to the engine's plug-in manager.

#include "plugin_manager/plugin_interfaces.h"

#include <memory>

namespace quorl {

class QuorlAppBuildersPlugin final : public PluginManagerInterface, public QuorlInterface {
public:
    // Registers the engine's instance with the plug-in manager (once per engine).
    static void registerWith();
    [[nodiscard]] static std::shared_ptr<QuorlAppBuildersPlugin> instance();

    // Adds the five builders to the engine's element register, replacing same-named ones.
    [[nodiscard]] Result<void> registerQuorlBuilders() override;
    [[nodiscard]] QString displayName() const override
    {
        return QStringLiteral("App elements: routes, app content and the PIN field");
    }
};

} // namespace quorl
