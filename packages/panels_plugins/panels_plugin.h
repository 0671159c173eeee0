#pragma once

// The panels plug-in: adds "PanelLayout" (panel_layout.h) to the element register of every
// engine it is registered with. One instance per engine.

#include "plugin_manager/plugin_interfaces.h"

#include <memory>

namespace quorl {

class PanelsPlugin final : public PluginManagerInterface, public QuorlInterface {
public:
    // Registers the engine's instance with the plug-in manager (once per engine).
    static void registerWith();
    [[nodiscard]] static std::shared_ptr<PanelsPlugin> instance();

    [[nodiscard]] Result<void> registerQuorlBuilders() override;
    [[nodiscard]] QString displayName() const override
    {
        return QStringLiteral("Panels: the PanelLayout element");
    }
};

} // namespace quorl
