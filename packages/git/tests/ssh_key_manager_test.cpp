/*
 * Tests the making of an SSH key pair, first with the real ssh-keygen, then with lambdas that
 * return a fixed process outcome to force failures. Each test has its own temporary home, so no
 * key carries over. The first two need the program at the path below.
 */
#include "git/ssh_key_manager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

const QString kKeygen = u"/usr/bin/ssh-keygen"_qs;

TEST(SshKeyManagerTest, MakesAnEd25519PairWithRealSshKeygen)
{
    QTemporaryDir home;
    SshKeyManager keys(kKeygen, home.path(), runProcess, u"devbox"_qs);
    EXPECT_EQ(keys.knownHostsPath(), home.path() + u"/ssh/known_hosts");
    EXPECT_FALSE(keys.hasKey());
    EXPECT_FALSE(keys.readPublicKey());
    auto made = keys.ensureKey();
    ASSERT_TRUE(made) << made.error().message.toStdString();
    EXPECT_TRUE(made->startsWith(u"ssh-ed25519 "_qs));
    EXPECT_TRUE(made->endsWith(u" quorl-editor@devbox"_qs));
    EXPECT_TRUE(keys.hasKey());
    // The key folder must be unreadable for group and others; the mask keeps just those two bits.
    EXPECT_EQ(
        QFileInfo(keys.dir()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    // A second call keeps the pair.
    EXPECT_EQ(keys.ensureKey().value_or(QString()), *made);
}

TEST(SshKeyManagerTest, WritesAMissingPublicHalfFromThePrivateKey)
{
    QTemporaryDir home;
    SshKeyManager keys(kKeygen, home.path(), runProcess, u"devbox"_qs);
    const QString first = keys.ensureKey().value_or(QString());
    ASSERT_FALSE(first.isEmpty());
    // With just the public half gone, ensureKey() must rebuild it from the private key, not make a
    // new pair.
    QFile::remove(keys.publicKeyPath());
    auto again = keys.ensureKey();
    ASSERT_TRUE(again) << again.error().message.toStdString();
    // Fields 0 and 1 are the key type and the key itself; the trailing comment is left out of the
    // comparison.
    EXPECT_EQ(again->section(u' ', 0, 1), first.section(u' ', 0, 1));
}

TEST(SshKeyManagerTest, ReportsWhatWentWrong)
{
    QTemporaryDir home;
    auto none = SshKeyManager(std::nullopt, home.path()).ensureKey();
    ASSERT_FALSE(none);
    EXPECT_EQ(sshKeygenExceptionText(none.error()),
              u"SshKeygenException: no ssh-keygen on this computer"_qs);

    // The exit code goes into the message and the program's text is trimmed, "  bad things \n" to
    // "bad things".
    auto failing = [](const QString&, const QStringList&) {
        return ProcessOutcome{3, {}, u"  bad things \n"_qs};
    };
    auto failed = SshKeyManager(kKeygen, home.path(), failing).ensureKey();
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message, u"ssh-keygen exited with 3: bad things"_qs);

    // Exit code 0 is not enough: without a public key file the call still fails.
    auto silent = [](const QString&, const QStringList&) { return ProcessOutcome{0, {}, {}}; };
    auto nothing = SshKeyManager(kKeygen, home.path(), silent).ensureKey();
    ASSERT_FALSE(nothing);
    EXPECT_EQ(nothing.error().message, u"ssh-keygen wrote no public key"_qs);
}

} // namespace
} // namespace quorl
