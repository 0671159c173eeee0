#include "git/git_sidecar_locator.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

FileExists existsIn(QStringList files)
{
    return [files](const QString& path) { return files.contains(path); };
}

TEST(GitSidecarLocatorTest, FindsTheEngineInItsPlacesInOrder)
{
    const QString editor = u"/opt/quorl/bin/quorl"_qs;
    struct Case {
        const char* name;
        Environment environment;
        QStringList files;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"beside the editor",
         {},
         {u"/opt/quorl/bin/quorl-git"_qs, u"/opt/quorl/libexec/quorl/quorl-git"_qs},
         u"/opt/quorl/bin/quorl-git"_qs},
        {"libexec",
         {},
         {u"/opt/quorl/libexec/quorl/quorl-git"_qs},
         u"/opt/quorl/libexec/quorl/quorl-git"_qs},
        {"nowhere", {}, {}, std::nullopt},
        {"override wins",
         {{u"QUORL_GIT_BIN"_qs, u" /x/engine "_qs}},
         {u"/x/engine"_qs, u"/opt/quorl/bin/quorl-git"_qs},
         u"/x/engine"_qs},
        {"override to a missing file finds nothing",
         {{u"QUORL_GIT_BIN"_qs, u"/x/none"_qs}},
         {u"/opt/quorl/bin/quorl-git"_qs},
         std::nullopt},
        {"blank override is ignored",
         {{u"QUORL_GIT_BIN"_qs, u"  "_qs}},
         {u"/opt/quorl/bin/quorl-git"_qs},
         u"/opt/quorl/bin/quorl-git"_qs},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolveGitSidecar(c.environment, editor, existsIn(c.files)), c.expected)
            << c.name;
}

TEST(GitSidecarLocatorTest, TakesOnlyAnEngineThatSaysHelloAndLooksOnce)
{
    QTemporaryDir dir;
    const QString editor = dir.path() + u"/quorl";
    auto script = [&](const QByteArray& body) {
        QFile file(dir.path() + u"/quorl-git");
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write("#!/bin/sh\n" + body + "\n");
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                            QFileDevice::ExeOwner);
    };
    script("exit 1");
    EXPECT_FALSE(GitSidecarLocator({}, editor).resolve());
    script("echo '{\"id\":1,\"ok\":true}'");
    EXPECT_FALSE(GitSidecarLocator({}, editor).resolve());

    // The real engine.
    Environment environment{{u"QUORL_GIT_BIN"_qs, QStringLiteral(QUORL_GIT_PROGRAM)}};
    auto hello = probeSidecar(QStringLiteral(QUORL_GIT_PROGRAM));
    ASSERT_TRUE(hello);
    EXPECT_EQ(hello->protocol, 1);
    int probes = 0;
    GitSidecarLocator locator(environment, editor, regularFileExists, [&](const QString& path) {
        ++probes;
        return probeSidecar(path);
    });
    EXPECT_EQ(locator.resolve(), QStringLiteral(QUORL_GIT_PROGRAM));
    EXPECT_EQ(locator.resolve(), QStringLiteral(QUORL_GIT_PROGRAM));
    EXPECT_EQ(probes, 1);
}

TEST(GitSidecarLocatorTest, FindsSshAndItsKeygen)
{
    const Environment path{{u"PATH"_qs, u"/usr/local/bin:relative:/usr/bin"_qs}};
    EXPECT_EQ(sshCandidates(path), (QStringList{u"/usr/local/bin/ssh"_qs, u"/usr/bin/ssh"_qs}));
    EXPECT_EQ(resolveSsh(path, existsIn({u"/usr/bin/ssh"_qs})), u"/usr/bin/ssh"_qs);
    EXPECT_EQ(resolveSsh({{u"QUORL_SSH_BIN"_qs, u"/my/ssh"_qs}}, existsIn({u"/usr/bin/ssh"_qs})),
              std::nullopt);
    EXPECT_EQ(resolveSsh({{u"QUORL_SSH_BIN"_qs, u"/my/ssh"_qs}}, existsIn({u"/my/ssh"_qs})),
              u"/my/ssh"_qs);
    EXPECT_EQ(resolveSsh({}, existsIn({})), std::nullopt);
    EXPECT_EQ(sshKeygenBeside(u"/usr/bin/ssh"_qs), u"/usr/bin/ssh-keygen"_qs);
    EXPECT_EQ(sshKeygenBeside(uR"(C:\Tools\SSH.EXE)"_qs), uR"(C:\Tools\ssh-keygen.exe)"_qs);
}

} // namespace
} // namespace quorl
