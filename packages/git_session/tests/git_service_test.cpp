// The window's git service: where the SSH key lives, what the engine is configured with, and that
// the engine is located once.

#include "git_session/git_service.h"

#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

class FakePrefs final : public GitAuthorPrefs {
public:
    QString name;
    QString email;
    QString authorName() const override { return name; }
    QString authorEmail() const override { return email; }
    void setAuthor(const QString& n, const QString& e) override
    {
        name = n;
        email = e;
    }
};

class GitServiceTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engineContext{{clock, {}}};
    EngineContext::Scope scope{engineContext};
    QTemporaryDir dir;
    FakePrefs prefs;
    int located = 0;

    GitService::Options options(Environment environment, bool sshThere)
    {
        GitService::Options o;
        o.environment = std::move(environment);
        o.prefs = [this] { return &prefs; };
        o.locate = [this]() -> std::optional<QString> {
            ++located;
            return std::nullopt;
        };
        o.exists = [sshThere](const QString&) { return sshThere; };
        return o;
    }
};

TEST_F(GitServiceTest, WithoutHomeTheKeyLivesUnderUserProfile)
{
    GitService service(options({{u"USERPROFILE"_qs, dir.path()}, {u"PATH"_qs, u"/usr/bin"_qs}},
                               true));
    EXPECT_EQ(service.sshKeys().privateKeyPath(), dir.path() + u"/.quorl/ssh/id_ed25519");
    EXPECT_EQ(GitService::quorlHome({}), u"/.quorl"_qs);
}

TEST_F(GitServiceTest, WithoutSshTheConfigurationHasNoSshAndMakingAKeyFails)
{
    prefs.name = u"Ann"_qs;
    GitService service(options({{u"HOME"_qs, dir.path()}}, false));
    EXPECT_FALSE(service.sshPath());
    const Result<QString> key = service.sshKeys().ensureKey();
    ASSERT_FALSE(key);
    EXPECT_EQ(key.error().message, u"no ssh-keygen on this computer"_qs);
}

TEST_F(GitServiceTest, TheEngineIsLocatedOnceAndAnEngineWithoutProgramIsMissing)
{
    GitService service(options({{u"HOME"_qs, dir.path()}}, false));
    const std::shared_ptr<SidecarGitEngine> first = service.engine();
    const std::shared_ptr<SidecarGitEngine> second = service.engine();
    EXPECT_EQ(first, second);
    EXPECT_EQ(located, 1);
    // No program: nothing is configured.
    EXPECT_FALSE(service.lastConfig());
    std::optional<GitOp<SidecarGitRepo>> opened;
    first->open(dir.path(), [&](GitOp<SidecarGitRepo> result) { opened = std::move(result); });
    clock->flush();
    ASSERT_TRUE(opened && !*opened);
    EXPECT_EQ(std::get<GitError>(opened->error()).code, GitErrorCode::engineMissing);
}

TEST_F(GitServiceTest, AnIncompleteAuthorIsNotSentToTheEngine)
{
    struct Case {
        const char* name;
        const char* email;
        bool sent;
    };
    for (const Case& c : {Case{"Ann", "", false}, Case{"Ann", "ann@x", true}}) {
        prefs.name = QString::fromUtf8(c.name);
        prefs.email = QString::fromUtf8(c.email);
        GitService::Options o = options({{u"HOME"_qs, dir.path()}}, true);
        o.locate = [] { return std::optional<QString>(u"/nonexistent/quorl-git"_qs); };
        GitService service(std::move(o));
        (void)service.engine();
        ASSERT_TRUE(service.lastConfig());
        EXPECT_EQ(service.lastConfig()->identity.has_value(), c.sent) << c.email;
        ASSERT_TRUE(service.lastConfig()->ssh);
        EXPECT_FALSE(service.lastConfig()->ssh->keyPath);
        EXPECT_EQ(service.lastConfig()->ssh->knownHostsPath, dir.path() + u"/.quorl/ssh/known_hosts");
    }
}

} // namespace
} // namespace quorl
