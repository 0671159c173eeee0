/*
 * Reads desktop preferences over D-Bus and folds them into one PlatformSettings value. With a
 * connected bus, the constructor first reads three keys with blocking calls and then subscribes to
 * changes. Both ways go through applyPortalSetting(), which updates the field a key belongs to.
 * The first values are just stored; the handler runs for later changes that make a difference.
 */
#include "toolkit/hosts/portal_settings.h"

#include <QDBusMessage>
#include <QDBusReply>

namespace tk {

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kInterface = QStringLiteral("org.gnome.desktop.interface");
// A portal that does not answer at once is not waited for: the window opens with defaults.
constexpr int kReadTimeoutMs = 250;

// Portal values arrive wrapped in one or two variants (older portals' Read wraps twice).
QVariant unwrap(QVariant value)
{
    // A value wrapped twice takes two turns and a bare value none.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

// Unknown keys and unusable values leave the settings as they came, so callers can pass in
// whatever the portal sends.
PlatformSettings applyPortalSetting(PlatformSettings settings, const QString& nameSpace,
                                    const QString& key, const QVariant& wrapped)
{
    const QVariant value = unwrap(wrapped);
    if (nameSpace == kAppearance && key == u"color-scheme") {
        bool ok = false;
        // A value that is no number clears ok and keeps the current brightness. Any number other
        // than 1 gives light, including 0.
        const uint scheme = value.toUInt(&ok);
        // 1 prefers dark, 2 prefers light, 0 states no preference.
        if (ok)
            settings.platformBrightness = scheme == 1 ? Brightness::dark : Brightness::light;
    } else if (nameSpace == kInterface && key == u"enable-animations") {
        // The type is checked because toBool() would also make something of numbers and strings.
        // The sense is reversed: animations on means reducedMotion off.
        if (value.userType() == QMetaType::Bool)
            settings.reducedMotion = !value.toBool();
    } else if (nameSpace == kInterface && key == u"text-scaling-factor") {
        bool ok = false;
        const double factor = value.toDouble(&ok);
        // A factor of 1.25 is taken, while 0 or 12 keeps the previous one. NaN fails the
        // comparisons and is dropped too.
        if (ok && factor > 0 && factor <= 10)
            settings.textScaleFactor = factor;
    }
    return settings;
}

PortalSettings::PortalSettings(ChangeHandler onChange, QDBusConnection bus)
    : m_onChange(std::move(onChange))
    , m_bus(std::move(bus))
{
    if (!m_bus.isConnected())
        return;
    readAll();
    // Qt looks the slot up by this text at run time, so it has to change together with the
    // parameters of onSettingChanged().
    m_bus.connect(kPortalService, kPortalPath, kSettingsInterface, QStringLiteral("SettingChanged"),
                  this, SLOT(onSettingChanged(QString, QString, QDBusVariant)));
}

void PortalSettings::readAll()
{
    const std::pair<QString, QString> keys[] = {
        {kAppearance, QStringLiteral("color-scheme")},
        {kInterface, QStringLiteral("enable-animations")},
        {kInterface, QStringLiteral("text-scaling-factor")}};
    for (const auto& [nameSpace, key] : keys) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            kPortalService, kPortalPath, kSettingsInterface, QStringLiteral("Read"));
        call << nameSpace << key;
        // This blocks the calling thread for up to 250 ms a key. Stopping at the first missing
        // reply keeps a silent portal from costing three waits, 750 ms in all.
        const QDBusMessage reply = m_bus.call(call, QDBus::Block, kReadTimeoutMs);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            // No portal (or not this setting): the first failure to connect ends the attempt.
            if (reply.errorName() == u"org.freedesktop.DBus.Error.ServiceUnknown" ||
                reply.errorName() == u"org.freedesktop.DBus.Error.NoReply")
                return;
            // Other errors may concern this key alone, so the remaining ones are still tried.
            continue;
        }
        m_available = true;
        m_settings = applyPortalSetting(m_settings, nameSpace, key, reply.arguments().front());
    }
}

void PortalSettings::onSettingChanged(const QString& nameSpace, const QString& key,
                                      const QDBusVariant& value)
{
    const PlatformSettings next = applyPortalSetting(m_settings, nameSpace, key, value.variant());
    // Signals for keys that are not followed end here, as do those that repeat the current value.
    if (next == m_settings)
        return;
    m_settings = next;
    if (m_onChange)
        m_onChange(m_settings);
}

} // namespace tk
