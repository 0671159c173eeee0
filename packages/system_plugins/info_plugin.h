#pragma once

// InfoPlugin: the plug-in manager's system facts, gathered once when the plug-in manager
// initialises it. On Linux: the system "Linux", its version and product name from os-release
// (and uname where os-release is silent), the maker from the DMI vendor ("unknown" without one),
// and the device id the application hands in (a salted hash, never the raw machine id).
//
// One per engine; engine thread only.

#include "plugin_manager/plugin_interfaces.h"

#include <optional>

namespace quorl {

class InfoPlugin final : public PluginManagerInterface, public InfoInterface {
public:
    // `systemRoot` is where "etc/os-release" and "sys/class/dmi/id" are looked for ("/" but in
    // tests).
    explicit InfoPlugin(QString deviceId, QString systemRoot = u"/"_qs);

    // Registers a new plug-in with the current engine's plug-in manager.
    static void registerWith(QString deviceId);

    Task<Result<void>> initialize() override;
    [[nodiscard]] QString displayName() const override
    {
        return QStringLiteral("System information for the platform's reports");
    }
    std::optional<SystemInfo> systemInfo() const override { return m_info; }

private:
    QString m_deviceId;
    QString m_systemRoot;
    std::optional<SystemInfo> m_info;
};

// The facts of the system under `systemRoot`.
[[nodiscard]] SystemInfo readSystemInfo(const QString& deviceId, const QString& systemRoot);

} // namespace quorl
