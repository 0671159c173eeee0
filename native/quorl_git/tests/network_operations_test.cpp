// Network operations against loopback servers: bare repositories over file://, git's http-backend
// under lighttpd with basic authentication, and sshd with throwaway keys. What the engine pushes is
// read back by git in the bare repository.

#include "engine_fixture.h"

#include "git/testing/loopback_git_servers.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace quorl::git_engine::testing {
namespace {

using git_testing::BareRepositories;
using git_testing::HttpGitServer;
using git_testing::SilentServer;
using git_testing::SshGitServer;

constexpr const char* kUser = "alice";
constexpr const char* kToken = "s3cret-token";

class NetworkOperationsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        useTestHome();
        s_repos = new BareRepositories;
        s_http = new HttpGitServer(*s_repos, kUser, kToken);
        s_ssh = new SshGitServer;
    }
    static void TearDownTestSuite()
    {
        delete s_ssh;
        delete s_http;
        delete s_repos;
    }

    std::string work(const std::string& name) { return tmp.path().toStdString() + "/" + name; }
    Json auth(const std::string& token = kToken)
    {
        return Json{{"username", kUser}, {"token", token}};
    }
    std::string bareLog(const std::string& name, const std::string& ref = "main")
    {
        return git(s_repos->path(name), {"log", "--format=%s", ref});
    }
    void commitFile(const std::string& repo, const std::string& path, const std::string& message)
    {
        writeFile(repo, path, message + "\n");
        engine.ok("commit", repo, Json{{"message", message}, {"paths", nullptr}});
    }
    void configureSsh(const std::string& key, const std::string& knownHosts)
    {
        engine.ok("configure", std::nullopt,
                  Json{{"ssh", Json{{"command", "/usr/bin/ssh"},
                                    {"keyPath", key},
                                    {"knownHostsPath", knownHosts}}},
                       {"identity", nullptr}});
    }

    static BareRepositories* s_repos;
    static HttpGitServer* s_http;
    static SshGitServer* s_ssh;
    QTemporaryDir tmp;
    EngineProcess engine;
};

BareRepositories* NetworkOperationsTest::s_repos = nullptr;
HttpGitServer* NetworkOperationsTest::s_http = nullptr;
SshGitServer* NetworkOperationsTest::s_ssh = nullptr;

TEST_F(NetworkOperationsTest, FileTransportClonesFetchesPullsAndPushes)
{
    s_repos->create("local");
    const std::string repo = work("clone");
    engine.ok("clone", repo, Json{{"url", s_repos->fileUrl("local")}});
    EXPECT_EQ(readFile(repo + "/README.md"), "# local\n");
    EXPECT_EQ(engine.ok("branches", repo)["defaultRemoteHead"], "origin/main");

    commitFile(repo, "one.txt", "engine one");
    const Json pushed = engine.ok(
        "push", repo,
        Json{{"remote", "origin"}, {"setUpstream", true}, {"force", false}, {"delete", false}});
    EXPECT_EQ(pushed["ref"], "refs/heads/main");
    EXPECT_EQ(bareLog("local"), "engine one\nseed\n");
    EXPECT_EQ(git(repo, {"rev-parse", "--abbrev-ref", "main@{upstream}"}), "origin/main\n");

    // Another clone moves the remote on; pull brings it in as a fast-forward.
    const std::string other = work("other");
    git(tmp.path().toStdString(), {"clone", "-q", s_repos->path("local"), other});
    writeFile(other, "two.txt", "two\n");
    git(other, {"add", "two.txt"});
    git(other, {"commit", "-q", "-m", "git two"});
    git(other, {"push", "-q", "origin", "main"});
    const Json fetched = engine.ok("fetch", repo, Json{{"remote", "origin"}, {"prune", true}});
    EXPECT_EQ(fetched["updated"].size(), 1u);
    EXPECT_EQ(fetched["defaultRemoteHead"], "origin/main");
    EXPECT_EQ(engine.ok("status", repo)["behind"], 1);
    EXPECT_EQ(
        engine.ok("pull", repo, Json{{"remote", "origin"}, {"strategy", "ff_only"}})["result"],
        "fast_forward");
    EXPECT_EQ(readFile(repo + "/two.txt"), "two\n");

    // Diverged: ff_only refuses, rebase replays ours on top, and the push goes through.
    writeFile(other, "three.txt", "three\n");
    git(other, {"add", "three.txt"});
    git(other, {"commit", "-q", "-m", "git three"});
    git(other, {"push", "-q", "origin", "main"});
    commitFile(repo, "four.txt", "engine four");
    EXPECT_EQ(engine.failCode("push", repo, Json{{"remote", "origin"}, {"setUpstream", true}}),
              "non_fast_forward");
    EXPECT_EQ(engine.failCode("pull", repo, Json{{"remote", "origin"}, {"strategy", "ff_only"}}),
              "non_fast_forward");
    EXPECT_EQ(engine.ok("pull", repo, Json{{"remote", "origin"}, {"strategy", "rebase"}})["result"],
              "rebased");
    engine.ok("push", repo, Json{{"remote", "origin"}, {"setUpstream", true}});
    EXPECT_EQ(bareLog("local"), "engine four\ngit three\ngit two\nengine one\nseed\n");

    // A branch pushed, then deleted on the remote.
    engine.ok("branch_create", repo, Json{{"name", "topic"}, {"checkout", true}});
    engine.ok("push", repo, Json{{"remote", "origin"}, {"branch", "topic"}, {"setUpstream", true}});
    EXPECT_EQ(bareLog("local", "topic").substr(0, 12), "engine four\n");
    const Json deleted =
        engine.ok("push", repo, Json{{"remote", "origin"}, {"branch", "topic"}, {"delete", true}});
    EXPECT_EQ(deleted["deleted"], true);
    EXPECT_EQ(git(s_repos->path("local"), {"branch", "--list", "topic"}), "");

    EXPECT_EQ(engine.failCode("clone", repo, Json{{"url", s_repos->fileUrl("local")}}),
              "repo_exists");
    EXPECT_EQ(engine.failCode("clone", work("nowhere"), Json{{"url", s_repos->fileUrl("missing")}}),
              "remote_not_found");
    EXPECT_FALSE(std::filesystem::exists(work("nowhere")));
}

TEST_F(NetworkOperationsTest, PullWithoutUpstreamAndPullOnADirtyTreeAreRefused)
{
    s_repos->create("refusals");
    const std::string repo = work("clone");
    engine.ok("clone", repo, Json{{"url", s_repos->fileUrl("refusals")}});
    engine.ok("branch_create", repo, Json{{"name", "lonely"}, {"checkout", true}});
    EXPECT_EQ(engine.failCode("pull", repo, Json{{"remote", "origin"}}), "no_upstream");
    engine.ok("checkout", repo, Json{{"branch", "main"}});
    writeFile(repo, "README.md", "dirty\n");
    EXPECT_EQ(engine.failCode("pull", repo, Json{{"remote", "origin"}}), "dirty_worktree");
}

TEST_F(NetworkOperationsTest, HttpAsksForTheTokenOnceAndPushesWithIt)
{
    ASSERT_TRUE(s_http->running()) << s_http->startError();
    s_repos->create("web");
    const std::string url = s_http->url("web");
    EXPECT_EQ(engine.failCode("ls_remote", ".", Json{{"url", url}}), "auth_required");
    Json wrong = engine.call("ls_remote", ".", Json{{"url", url}, {"auth", auth("wrong")}});
    EXPECT_EQ(wrong["error"]["code"], "auth_failed");
    EXPECT_EQ(wrong.dump().find("wrong"), wrong.dump().rfind("wrong"))
        << "the token must not be echoed";
    const Json listed = engine.ok("ls_remote", ".", Json{{"url", url}, {"auth", auth()}});
    EXPECT_EQ(listed["empty"], false);
    EXPECT_EQ(listed["head"], "refs/heads/main");

    const std::string repo = work("clone");
    engine.ok("clone", repo, Json{{"url", url}, {"auth", auth()}});
    commitFile(repo, "web.txt", "over http");
    EXPECT_EQ(engine.failCode("push", repo, Json{{"remote", "origin"}, {"setUpstream", true}}),
              "auth_required");
    engine.ok("push", repo, Json{{"remote", "origin"}, {"setUpstream", true}, {"auth", auth()}});
    EXPECT_EQ(bareLog("web"), "over http\nseed\n");
    EXPECT_EQ(
        engine.ok(
            "fetch", repo,
            Json{{"remote", "origin"}, {"prune", true}, {"auth", auth()}})["defaultRemoteHead"],
        "origin/main");
}

TEST_F(NetworkOperationsTest, MessagesNeverCarryUserInformation)
{
    ASSERT_TRUE(s_http->running()) << s_http->startError();
    const std::string url = s_http->url("absent");
    const std::string withUser = "http://alice:leaked-secret@" + url.substr(7);
    const Json reply =
        engine.call("ls_remote", ".", Json{{"url", withUser}, {"auth", auth("nope")}});
    EXPECT_EQ(reply["ok"], false);
    EXPECT_EQ(reply.dump().find("leaked-secret"), std::string::npos) << reply.dump();
}

TEST_F(NetworkOperationsTest, SshWithTheEditorKeyClonesAndPushes)
{
    ASSERT_TRUE(s_ssh->running()) << s_ssh->startError();
    s_repos->create("viassh");
    // A space in the path: ssh splits this option's value at spaces unless it is quoted.
    const std::string knownHosts = work("known hosts");
    configureSsh(s_ssh->clientKeyPath(), knownHosts);
    const std::string repo = work("clone");
    engine.ok("clone", repo, Json{{"url", s_ssh->url(s_repos->path("viassh"))}});
    EXPECT_NE(readFile(knownHosts).find("ssh-ed25519"), std::string::npos)
        << "first contact records the host key";
    commitFile(repo, "ssh.txt", "over ssh");
    engine.ok("push", repo, Json{{"remote", "origin"}, {"setUpstream", true}});
    EXPECT_EQ(bareLog("viassh"), "over ssh\nseed\n");
    EXPECT_EQ(
        engine.ok("fetch", repo, Json{{"remote", "origin"}, {"prune", true}})["defaultRemoteHead"],
        "origin/main");
    EXPECT_EQ(engine.failCode("ls_remote", ".", Json{{"url", s_ssh->url("/no/such/repo.git")}}),
              "remote_not_found");
}

TEST_F(NetworkOperationsTest, SshRefusesAnUnknownKeyAChangedHostKeyAndOptionLikeHosts)
{
    ASSERT_TRUE(s_ssh->running()) << s_ssh->startError();
    s_repos->create("guarded");
    const std::string url = s_ssh->url(s_repos->path("guarded"));
    const std::string knownHosts = work("known_hosts");

    const std::string strangerKey = work("stranger");
    git_testing::runCommand({"ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", strangerKey});
    configureSsh(strangerKey, knownHosts);
    EXPECT_EQ(engine.failCode("ls_remote", ".", Json{{"url", url}}), "auth_failed");

    configureSsh(s_ssh->clientKeyPath(), knownHosts);
    engine.ok("ls_remote", ".", Json{{"url", url}});
    ASSERT_TRUE(s_ssh->changeHostKey()) << s_ssh->startError();
    EXPECT_EQ(engine.failCode("ls_remote", ".", Json{{"url", url}}), "host_key_rejected");

    EXPECT_EQ(
        engine.failCode("ls_remote", ".", Json{{"url", "ssh://-oProxyCommand=touch%20x/repo.git"}}),
        "invalid_request");
    EXPECT_EQ(engine.failCode("ls_remote", ".", Json{{"url", "-oProxyCommand=x:repo.git"}}),
              "invalid_request");
    configureSsh(work("missing_key"), knownHosts);
    EXPECT_EQ(engine.failCode("ls_remote", ".", Json{{"url", url}}), "ssh_key_missing");
    engine.ok("configure", std::nullopt, Json{{"ssh", nullptr}, {"identity", nullptr}});
    EXPECT_EQ(engine.failCode("ls_remote", ".", Json{{"url", url}}), "ssh_missing");
}

TEST_F(NetworkOperationsTest, AFakeSshRunsThePackProgramLocally)
{
    s_repos->create("fakessh");
    const std::string fakeSsh = git_testing::writeFakeSsh(tmp.path().toStdString());
    engine.ok(
        "configure", std::nullopt,
        Json{{"ssh", Json{{"command", fakeSsh}, {"keyPath", nullptr}, {"knownHostsPath", nullptr}}},
             {"identity", nullptr}});
    const std::string repo = work("clone");
    engine.ok("clone", repo, Json{{"url", "git@example.invalid:" + s_repos->path("fakessh")}});
    commitFile(repo, "fake.txt", "through the fake ssh");
    engine.ok("push", repo, Json{{"remote", "origin"}, {"setUpstream", true}});
    EXPECT_EQ(bareLog("fakessh"), "through the fake ssh\nseed\n");
}

TEST_F(NetworkOperationsTest, ARemoteThatAnswersGarbageIsANetworkFailure)
{
    SilentServer garbage("HTTP/1.1 200 OK\r\nContent-Length: 12\r\n\r\nnot git data");
    const std::string url = "http://127.0.0.1:" + std::to_string(garbage.port()) + "/x.git";
    const std::string code = engine.failCode("ls_remote", ".", Json{{"url", url}});
    EXPECT_EQ(code, "network");
    EXPECT_EQ(engine.ok("ping", std::nullopt)["pong"], true);
}

TEST_F(NetworkOperationsTest, ACancelEndsAFetchFromAStalledServerWhileStatusStillAnswers)
{
    SilentServer silent;
    s_repos->create("stall");
    const std::string repo = work("clone");
    engine.ok("clone", repo, Json{{"url", s_repos->fileUrl("stall")}});
    engine.ok("remote_set_url", repo,
              Json{{"name", "origin"},
                   {"url", "http://127.0.0.1:" + std::to_string(silent.port()) + "/x.git"}});
    const std::int64_t fetchId =
        engine.send("fetch", repo, Json{{"remote", "origin"}, {"prune", true}});
    const Json status = engine.ok("status", repo);
    EXPECT_EQ(status["branch"], "main");
    const std::int64_t cancelId = engine.send("cancel", std::nullopt, Json{{"target", fetchId}});
    EXPECT_EQ(engine.replyFor(cancelId)["result"]["cancelled"], true);
    const Json ended = engine.replyFor(fetchId, std::chrono::seconds(5));
    EXPECT_EQ(ended["ok"], false);
    EXPECT_EQ(ended["error"]["code"], "cancelled");
}

} // namespace
} // namespace quorl::git_engine::testing
