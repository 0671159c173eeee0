// Address kinds, the host a remote shows, the host and user its token is kept under, and the
// rules for where a token may go.

#include "git_session/git_collaborators.h"
#include "git_session/git_remote_address.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

TEST(GitRemoteAddressTest, AddressKindsAndShownHosts)
{
    struct Case {
        const char* url;
        bool ssh;
        bool network;
        const char* kind;
        const char* host;
    };
    const Case cases[] = {
        {"", false, false, "", ""},
        {"git@github.com:me/site.git", true, true, "ssh", "github.com"},
        {"ssh://git@example.org:2222/x.git", true, true, "ssh", "example.org"},
        {"SSH://h/x", true, true, "ssh", "h"},
        {"https://github.com/me/site.git", false, true, "https", "github.com"},
        {"HTTP://127.0.0.1:8080/git/a.git", false, true, "https", "127.0.0.1"},
        {"@h:x", false, false, "ssh", "h"},
        {"/home/me/repos/site.git", false, false, "ssh", "site.git"},
        {"file:///etc", false, false, "ssh", "etc"},
        {"ext::sh -c x", false, false, "ssh", "ext::sh -c x"},
        {"me@host:path://x", false, false, "ssh", "host"},
    };
    for (const Case& c : cases) {
        const QString url = QString::fromUtf8(c.url);
        EXPECT_EQ(isSshGitUrl(url), c.ssh) << c.url;
        EXPECT_EQ(isNetworkGitUrl(url), c.network) << c.url;
        const GitRemoteInfo info{url, false};
        EXPECT_EQ(info.kind(), QString::fromUtf8(c.kind)) << c.url;
        EXPECT_EQ(info.host(), QString::fromUtf8(c.host)) << c.url;
    }
}

TEST(GitRemoteAddressTest, AddressesTheEngineIsNeverHanded)
{
    for (const char* url : {"", "@h:x", "ssh://", "https://", "file:///etc", "ext::sh -c x",
                            "ssh://-oProxyCommand=x/y", "-oProxyCommand=x@h:y", "ssh://-u@h/x",
                            "https://-h/x", "/tmp/repo.git"})
        EXPECT_TRUE(unsafeRemoteReason(QString::fromUtf8(url))) << url;
    for (const char* url : {"https://github.com/me/x.git", "git@github.com:me/x.git",
                            "ssh://git@127.0.0.1:2222/srv/x.git", "http://127.0.0.1:81/git/a.git"})
        EXPECT_FALSE(unsafeRemoteReason(QString::fromUtf8(url))) << url;
}

TEST(GitRemoteAddressTest, TokensAreKeptByHostAndUserAndTravelOnlyOverHttpsOrLoopback)
{
    struct Case {
        const char* url;
        const char* host;
        const char* user;
    };
    const Case cases[] = {
        {"https://GitHub.com/me/x.git", "github.com", "x-access-token"},
        {"https://alice@github.com/me/x.git", "github.com", "alice"},
        {"https://alice:pw@github.com/me/x.git", "github.com", "alice"},
        {"http://bob@127.0.0.1:8080/git/a.git", "127.0.0.1", "bob"},
    };
    for (const Case& c : cases) {
        const std::optional<GitHost> host = GitHost::fromUrl(QString::fromUtf8(c.url));
        ASSERT_TRUE(host) << c.url;
        EXPECT_EQ(host->host, QString::fromUtf8(c.host)) << c.url;
        EXPECT_EQ(host->username, QString::fromUtf8(c.user)) << c.url;
    }
    for (const char* url : {"git@github.com:me/x.git", "ssh://h/x", "ftp://h/x", "https:///x"})
        EXPECT_FALSE(GitHost::fromUrl(QString::fromUtf8(url))) << url;
    EXPECT_NE(GitHost::fromUrl(u"https://a@h/x"_qs), GitHost::fromUrl(u"https://b@h/x"_qs));
    EXPECT_EQ(SecureGitCredentialStore::keyFor({u"github.com"_qs, u"alice"_qs}),
              u"git:https://github.com/alice"_qs);

    EXPECT_TRUE(tokenMayTravelTo(u"https://h/x"_qs));
    EXPECT_TRUE(tokenMayTravelTo(u"http://127.0.0.1:9/x"_qs));
    EXPECT_TRUE(tokenMayTravelTo(u"http://localhost/x"_qs));
    EXPECT_FALSE(tokenMayTravelTo(u"http://example.org/x"_qs));
    EXPECT_FALSE(tokenMayTravelTo(u"http://127.0.0.1.example.org/x"_qs));

    const SplitRemoteUrl split = splitPasswordFromUrl(u"https://alice:p%40ss@h.org/x.git"_qs);
    EXPECT_EQ(split.url, u"https://alice@h.org/x.git"_qs);
    EXPECT_EQ(split.password, u"p@ss"_qs);
    EXPECT_EQ(splitPasswordFromUrl(u"git@h:x"_qs).url, u"git@h:x"_qs);
    EXPECT_EQ(withoutUserInfo(u"https://a:b@h/x@y"_qs), u"https://h/x@y"_qs);
    EXPECT_EQ(withoutUserInfo(u"git@h:x"_qs), u"git@h:x"_qs);
}

TEST(GitRemoteAddressTest, WithoutSecretStorageTokensStayInMemoryOnly)
{
    SecureGitCredentialStore memory(std::nullopt);
    const GitHost host{u"h"_qs, u"me"_qs};
    EXPECT_FALSE(memory.read(host));
    ASSERT_TRUE(memory.write(host, u"  tok\n"_qs));
    EXPECT_EQ(memory.read(host), u"tok"_qs);
    ASSERT_TRUE(memory.remove(host));
    EXPECT_FALSE(memory.read(host));

    QHash<QString, QString> kept;
    SecureGitCredentialStore stored(SecureGitCredentialStore::Storage{
        [&](const QString& key) -> std::optional<QString> {
            if (!kept.contains(key))
                return std::nullopt;
            return kept.value(key);
        },
        [&](const QString& key, const std::optional<QString>& value) -> Result<void> {
            if (value)
                kept.insert(key, *value);
            else
                kept.remove(key);
            return {};
        }});
    ASSERT_TRUE(stored.write(host, u""_qs));
    EXPECT_TRUE(kept.isEmpty());
    ASSERT_TRUE(stored.write(host, u"tok"_qs));
    EXPECT_EQ(kept.value(u"git:https://h/me"_qs), u"tok"_qs);
}

} // namespace
} // namespace quorl
