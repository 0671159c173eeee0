#pragma once

// The desktop's preferences from the XDG desktop portal's Settings interface: the colour scheme
// (org.freedesktop.appearance color-scheme), animations (org.gnome.desktop.interface
// enable-animations) and text scaling (org.gnome.desktop.interface text-scaling-factor). Where no
// portal answers (no session bus, no portal), the defaults stand.
//
// Lives on the main thread; reports changes the portal signals through the callback.

#include "toolkit/services/platform_settings.h"

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>

#include <functional>

namespace tk {

// `settings` with one portal setting applied; unknown settings and values of the wrong type
// leave it as it is.
[[nodiscard]] PlatformSettings applyPortalSetting(PlatformSettings settings,
                                                  const QString& nameSpace, const QString& key,
                                                  const QVariant& value);

class PortalSettings final : public QObject {
    Q_OBJECT

public:
    using ChangeHandler = std::function<void(const PlatformSettings&)>;

    // Reads the current settings over `bus` (the session bus by default) and follows changes.
    explicit PortalSettings(ChangeHandler onChange,
                            QDBusConnection bus = QDBusConnection::sessionBus());

    const PlatformSettings& settings() const { return m_settings; }
    // Whether a portal answered.
    bool available() const { return m_available; }

private Q_SLOTS:
    void onSettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value);

private:
    void readAll();

    ChangeHandler m_onChange;
    QDBusConnection m_bus;
    PlatformSettings m_settings;
    bool m_available = false;
};

} // namespace tk
