// The portal reader against a real D-Bus: a private dbus-daemon and a fake desktop portal that
// answers Settings.Read and emits SettingChanged, as xdg-desktop-portal does.

#include "async/event_waits.h"
#include "toolkit/hosts/portal_settings.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

namespace tk {
namespace {

const QString kService = u"org.freedesktop.portal.Desktop"_qs;
const QString kPath = u"/org/freedesktop/portal/desktop"_qs;
const QString kInterface = u"org.freedesktop.portal.Settings"_qs;

// Answers Read for the colour scheme (dark) and animations (off), as older portals do: the value
// wrapped in two variants.
class FakePortal final : public QDBusVirtualObject {
public:
    explicit FakePortal(QDBusConnection bus)
        : m_bus(std::move(bus))
    {}
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override
    {
        // False leaves the message unhandled; true means that a reply, be it a value or an error,
        // has been sent here.
        if (message.interface() != kInterface || message.member() != u"Read")
            return false;
        const QString nameSpace = message.arguments().value(0).toString();
        const QString key = message.arguments().value(1).toString();
        QVariant value;
        if (nameSpace == u"org.freedesktop.appearance" && key == u"color-scheme")
            value = QVariant(1u);
        else if (nameSpace == u"org.gnome.desktop.interface" && key == u"enable-animations")
            value = QVariant(false);
        // Only a key matched by neither branch is still invalid: QVariant(false) is a valid value,
        // so animations being off is not mistaken for a missing setting.
        if (!value.isValid()) {
            m_bus.send(message.createErrorReply(u"org.freedesktop.portal.Error.NotFound"_qs,
                                                u"Requested setting not found"_qs));
            return true;
        }
        const QVariant inner = QVariant::fromValue(QDBusVariant(value));
        m_bus.send(message.createReply(QVariant::fromValue(QDBusVariant(inner))));
        return true;
    }

private:
    QDBusConnection m_bus;
};

// Owns the daemon process for the length of the test. The address stays empty when the executable
// is not found or prints nothing within five seconds, so check it before connecting.
class PrivateBus {
public:
    PrivateBus()
    {
        const QString daemon = QStandardPaths::findExecutable(u"dbus-daemon"_qs);
        if (daemon.isEmpty())
            return;
        // Without forking, the daemon stays the process that m_process started, so the kill in the
        // destructor reaches it.
        m_process.start(daemon, {u"--session"_qs, u"--nofork"_qs, u"--print-address"_qs});
        if (!m_process.waitForReadyRead(5000))
            return;
        address = QString::fromUtf8(m_process.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
    QString address;

private:
    QProcess m_process;
};

TEST(PortalSettingsOnABus, ReadsTheDesktopSettingsAndFollowsChanges)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address.isEmpty()) << "dbus-daemon is part of scripts/install-deps.sh";

    // The portal answers on its own thread, so the reader's blocking calls get their replies.
    QThread portalThread;
    portalThread.start();
    QDBusConnection portalBus = QDBusConnection::connectToBus(bus.address, u"fake-portal"_qs);
    ASSERT_TRUE(portalBus.isConnected());
    ASSERT_TRUE(portalBus.registerService(kService));
    FakePortal portal(portalBus);
    // Moved before it is registered, so that no call can be dispatched to it on the test's thread.
    portal.moveToThread(&portalThread);
    ASSERT_TRUE(portalBus.registerVirtualObject(kPath, &portal));

    std::vector<PlatformSettings> changes;
    QDBusConnection clientBus = QDBusConnection::connectToBus(bus.address, u"portal-client"_qs);
    {
        PortalSettings settings([&](const PlatformSettings& s) { changes.push_back(s); },
                                clientBus);
        // No events are processed between construction and these checks, so the constructor must
        // already have read the values.
        EXPECT_TRUE(settings.available());
        EXPECT_EQ(settings.settings().platformBrightness, Brightness::dark);
        EXPECT_TRUE(settings.settings().reducedMotion);
        EXPECT_EQ(settings.settings().textScaleFactor, 1.0) << "a setting the portal lacks";

        QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, u"SettingChanged"_qs);
        signal << u"org.freedesktop.appearance"_qs << u"color-scheme"_qs
               << QVariant::fromValue(QDBusVariant(QVariant(2u)));
        ASSERT_TRUE(portalBus.send(signal));
        // The signal arrives through this thread's event loop, hence the pumping; the deadline
        // turns a lost signal into a failed size check instead of a hang.
        QDeadlineTimer deadline(5000);
        while (changes.empty() && !deadline.hasExpired())
            quorl::processEventsOrWait(20);
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_EQ(changes[0].platformBrightness, Brightness::light);
        EXPECT_TRUE(changes[0].reducedMotion) << "the other settings stay";
    }
    // Unregistered while its thread still runs, so no later call is queued for a stopped loop; the
    // thread must have finished before its QThread is destroyed.
    portalBus.unregisterObject(kPath);
    portalThread.quit();
    portalThread.wait();
    QDBusConnection::disconnectFromBus(u"portal-client"_qs);
    QDBusConnection::disconnectFromBus(u"fake-portal"_qs);
}

} // namespace
} // namespace tk
