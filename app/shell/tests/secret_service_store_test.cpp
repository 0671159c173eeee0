// The secret store against a real Secret Service: GNOME Keyring on a private session bus, with
// its keyring in a temporary folder. This binary holds only these tests, so that no earlier test
// has connected the process to another session bus.

#include "shell/secret_service_store.h"

#include "common/app_logger.h"
#include "engine/engine_context.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// Each test gets its own bus process and a keyring inside m_home. SetUp has to go in order: the
// bus must run before its address is known, and both this process and the keyring daemon need that
// address before they connect.
class SecretServiceStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        initializeAppLogger({false, {}});
        ASSERT_TRUE(m_home.isValid());
        for (const char* folder : {"data", "run", "home"})
            ASSERT_TRUE(QDir(m_home.path()).mkpath(QString::fromLatin1(folder)));
        // The XDG base directory rules ask for a runtime folder that only its owner can access,
        // which is mode 0700.
        QFile::setPermissions(m_home.filePath(u"run"_qs),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                  QFileDevice::ExeOwner);

        // With --nofork the daemon stays a child of m_bus, so TearDown can kill it. The address
        // goes to standard output, where the next lines read it.
        m_bus.start(u"dbus-daemon"_qs, {u"--session"_qs, u"--nofork"_qs, u"--print-address=1"_qs});
        ASSERT_TRUE(m_bus.waitForReadyRead(10000)) << "dbus-daemon did not start";
        const QByteArray address = m_bus.readLine().trimmed();
        ASSERT_FALSE(address.isEmpty());
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);

        // The folder settings go to the daemon alone, which keeps its files away from the user's
        // own keyring.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_qs, QString::fromLatin1(address));
        environment.insert(u"XDG_DATA_HOME"_qs, m_home.filePath(u"data"_qs));
        environment.insert(u"XDG_RUNTIME_DIR"_qs, m_home.filePath(u"run"_qs));
        environment.insert(u"HOME"_qs, m_home.filePath(u"home"_qs));
        QProcess keyring;
        keyring.setProcessEnvironment(environment);
        // The daemon takes the password from standard input up to its end. Because of --daemonize
        // the started process exits once the daemon runs in the background, so waitForFinished
        // returns while the keyring lives on.
        keyring.start(u"gnome-keyring-daemon"_qs,
                      {u"--unlock"_qs, u"--components=secrets"_qs, u"--daemonize"_qs});
        ASSERT_TRUE(keyring.waitForStarted(10000));
        keyring.write("test-password");
        keyring.closeWriteChannel();
        ASSERT_TRUE(keyring.waitForFinished(10000));

        QElapsedTimer waited;
        waited.start();
        // The daemon may not have reached the bus yet, so connecting is retried every 50 ms for up
        // to ten seconds. After that m_store stays null, which the test itself asserts against.
        while (!(m_store = SecretServiceStore::connect()) && waited.elapsed() < 10000)
            QThread::msleep(50);
    }

    void TearDown() override
    {
        m_bus.kill();
        m_bus.waitForFinished();
    }

    EngineContext m_engine;
    // Declared after the engine it refers to, so it is destroyed first.
    EngineContext::Scope m_scope{m_engine};
    QTemporaryDir m_home;
    QProcess m_bus;
    std::shared_ptr<SecretServiceStore> m_store;
};

TEST_F(SecretServiceStoreTest, KeepsReplacesAndRemovesSecretsByKey)
{
    ASSERT_TRUE(m_store) << "no Secret Service on the private bus";
    const QString access = u"session:shop:access"_qs;
    const QString refresh = u"session:shop:refresh"_qs;
    // A key without a secret reads as nullopt, not as an empty string.
    EXPECT_EQ(m_store->readSecret(access), std::nullopt);
    m_store->writeSecret(access, u"tok-1 ünïcödé"_qs);
    m_store->writeSecret(refresh, u"ref-1"_qs);
    EXPECT_EQ(m_store->readSecret(access), u"tok-1 ünïcödé"_qs);
    m_store->writeSecret(access, u"tok-2"_qs);
    EXPECT_EQ(m_store->readSecret(access), u"tok-2"_qs) << "a second write replaces the first";
    // Writing nullopt removes the secret; the refresh key beside it must keep its value.
    m_store->writeSecret(access, std::nullopt);
    EXPECT_EQ(m_store->readSecret(access), std::nullopt);
    EXPECT_EQ(m_store->readSecret(refresh), u"ref-1"_qs);

    // A second store (another window, a later run) finds what the first kept.
    EXPECT_EQ(SecretServiceStore::connect()->readSecret(refresh), u"ref-1"_qs);
    m_store->writeSecret(refresh, std::nullopt);
}

} // namespace
} // namespace quorl
