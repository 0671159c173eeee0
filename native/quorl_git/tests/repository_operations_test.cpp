// Repository operations checked against the real git: fixtures are made by git, and what the engine
// writes is read back by git.

#include "engine_fixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <sstream>

namespace quorl::git_engine::testing {
namespace {

using Entry =
    std::tuple<std::string, std::string, std::string, bool>; // path, index, worktree, conflicted

std::string word(char letter)
{
    switch (letter) {
    case 'M':
        return "modified";
    case 'A':
        return "added";
    case 'D':
        return "deleted";
    case 'R':
        return "renamed";
    case 'T':
        return "typechange";
    default:
        return "none";
    }
}

// The rest of a porcelain line after `count` space-separated fields: the path, which may hold
// spaces.
std::string afterFields(const std::string& line, int count)
{
    std::size_t at = 0;
    for (int i = 0; i < count; ++i)
        at = line.find(' ', at) + 1;
    return line.substr(at);
}

struct PorcelainStatus {
    std::string branch;
    std::string upstream;
    int ahead = 0;
    int behind = 0;
    std::set<Entry> entries;
};

// Reads `git status --porcelain=v2 --branch` into the engine's words.
PorcelainStatus gitStatus(const std::string& dir)
{
    PorcelainStatus status;
    std::istringstream lines(
        git(dir, {"status", "--porcelain=v2", "--branch", "--untracked-files=all"}));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        if (kind == "#") {
            std::string key, value;
            fields >> key >> value;
            if (key == "branch.head")
                status.branch = value;
            else if (key == "branch.upstream")
                status.upstream = value;
            else if (key == "branch.ab") {
                std::string behind;
                fields >> behind;
                status.ahead = std::stoi(value.substr(1));
                status.behind = std::stoi(behind.substr(1));
            }
        } else if (kind == "?") {
            status.entries.insert({line.substr(2), "none", "untracked", false});
        } else if (kind == "1" || kind == "2") {
            std::string xy;
            fields >> xy;
            std::string path = afterFields(line, kind == "1" ? 8 : 9);
            if (kind == "2")
                path = path.substr(0, path.find('\t'));
            status.entries.insert({path, word(xy[0]), word(xy[1]), false});
        } else if (kind == "u") {
            status.entries.insert({afterFields(line, 10), "none", "none", true});
        }
    }
    return status;
}

std::set<Entry> engineEntries(const Json& status)
{
    std::set<Entry> entries;
    for (const Json& e : status["entries"])
        entries.insert({e["path"].get<std::string>(), e["index"].get<std::string>(),
                        e["worktree"].get<std::string>(), e["conflicted"].get<bool>()});
    return entries;
}

class RepositoryOperationsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { useTestHome(); }

    QTemporaryDir tmp;
    EngineProcess engine;
};

TEST_F(RepositoryOperationsTest, StatusMatchesGitForStagedUntrackedRenamedAndDeleted)
{
    const std::string repo = makeRepo(tmp);
    writeFile(repo, "b.txt", "bee\n");
    writeFile(repo, "gone.txt", "soon gone\n");
    writeFile(repo, "old name.txt", "a file that moves somewhere else entirely\n");
    git(repo, {"add", "."});
    git(repo, {"commit", "-q", "-m", "more"});
    writeFile(repo, "a.txt", "one\ntwo\nthree\nfour\n"); // unstaged change
    writeFile(repo, "b.txt", "bee staged\n");            // staged change
    git(repo, {"add", "b.txt"});
    writeFile(repo, "b.txt", "bee staged then changed\n"); // and again, unstaged
    git(repo, {"mv", "old name.txt", "new name.txt"});     // staged rename
    git(repo, {"rm", "-q", "gone.txt"});                   // staged delete
    writeFile(repo, "dir/untracked.txt", "new\n");         // untracked in a folder
    writeFile(repo, "added.txt", "added\n");
    git(repo, {"add", "added.txt"});

    const Json status = engine.ok("status", repo, Json{{"includeIgnored", false}});
    const PorcelainStatus expected = gitStatus(repo);
    EXPECT_EQ(engineEntries(status), expected.entries);
    EXPECT_EQ(status["branch"], expected.branch);
    EXPECT_EQ(status["state"], "clean");
    for (const Json& e : status["entries"]) {
        if (e["path"] == "new name.txt") {
            EXPECT_EQ(e["origPath"], "old name.txt");
        }
    }
}

TEST_F(RepositoryOperationsTest, StatusShowsAheadBehindAndConflictsAfterARealMerge)
{
    const std::string origin = makeRepo(tmp, "origin");
    const std::string repo = tmp.path().toStdString() + "/clone";
    git(tmp.path().toStdString(), {"clone", "-q", origin, repo});
    writeFile(origin, "a.txt", "one\nTWO from origin\nthree\n");
    git(origin, {"commit", "-q", "-am", "origin change"});
    writeFile(repo, "a.txt", "one\nTWO from clone\nthree\n");
    git(repo, {"commit", "-q", "-am", "clone change"});
    git(repo, {"fetch", "-q"});

    Json status = engine.ok("status", repo);
    PorcelainStatus expected = gitStatus(repo);
    EXPECT_EQ(status["upstream"], expected.upstream);
    EXPECT_EQ(status["ahead"], expected.ahead);
    EXPECT_EQ(status["behind"], expected.behind);
    EXPECT_EQ(status["ahead"], 1);
    EXPECT_EQ(status["behind"], 1);

    git(repo, {"merge", "-q", "origin/main"}, true);
    status = engine.ok("status", repo);
    expected = gitStatus(repo);
    EXPECT_EQ(engineEntries(status), expected.entries);
    EXPECT_EQ(status["state"], "merge");
    ASSERT_EQ(status["conflicts"].size(), 1u);
    const Json conflict = status["conflicts"][0];
    EXPECT_EQ(conflict["path"], "a.txt");
    EXPECT_EQ(conflict["ours"], git(repo, {"rev-parse", ":2:a.txt"}).substr(0, 40));
    EXPECT_EQ(conflict["theirs"], git(repo, {"rev-parse", ":3:a.txt"}).substr(0, 40));
    EXPECT_EQ(conflict["ancestor"], git(repo, {"rev-parse", ":1:a.txt"}).substr(0, 40));
}

TEST_F(RepositoryOperationsTest, LogAndRefsMatchGitLog)
{
    const std::string repo = makeRepo(tmp);
    git(repo, {"checkout", "-q", "-b", "feature"});
    writeFile(repo, "f.txt", "feature\n");
    git(repo, {"add", "f.txt"});
    git(repo, {"commit", "-q", "-m", "feature work", "-m", "with a body"});
    git(repo, {"checkout", "-q", "main"});
    writeFile(repo, "m.txt", "main\n");
    git(repo, {"add", "m.txt"});
    git(repo, {"commit", "-q", "-m", "main work"});
    git(repo, {"merge", "-q", "--no-ff", "-m", "merge feature", "feature"});
    git(repo, {"tag", "v1"});

    const Json log = engine.ok("log", repo, Json{{"from", {"--all"}}, {"limit", 200}, {"skip", 0}});
    std::istringstream lines(git(repo, {"log", "--all", "--date-order", "--format=%H %P|%D"}));
    std::size_t i = 0;
    for (std::string line; std::getline(lines, line); ++i) {
        ASSERT_LT(i, log["commits"].size());
        const Json& commit = log["commits"][i];
        std::string ids = line.substr(0, line.find('|'));
        while (!ids.empty() && ids.back() == ' ')
            ids.pop_back();
        std::string engineIds = commit["oid"];
        for (const Json& parent : commit["parents"])
            engineIds += " " + parent.get<std::string>();
        EXPECT_EQ(engineIds, ids);
        std::set<std::string> gitRefs;
        std::string decorations = line.substr(line.find('|') + 1);
        for (std::size_t start = 0; !decorations.empty() && start <= decorations.size();) {
            const std::size_t end = std::min(decorations.find(", ", start), decorations.size());
            gitRefs.insert(decorations.substr(start, end - start));
            start = end + 2;
        }
        std::set<std::string> engineRefs(commit["refs"].begin(), commit["refs"].end());
        EXPECT_EQ(engineRefs, gitRefs) << line;
    }
    EXPECT_EQ(i, log["commits"].size());
    EXPECT_EQ(log["commits"][0]["summary"], "merge feature");
    EXPECT_EQ(log["commits"][0]["authorName"], "Test Person");

    const Json limited =
        engine.ok("log", repo, Json{{"from", {"HEAD"}}, {"limit", 2}, {"skip", 1}});
    EXPECT_EQ(limited["commits"].size(), 2u);
    EXPECT_EQ(limited["hasMore"], true);
    EXPECT_EQ(limited["commits"][0]["oid"], git(repo, {"rev-parse", "HEAD~1"}).substr(0, 40));
}

TEST_F(RepositoryOperationsTest, EngineCommitsPassFsckAndReadBackInGit)
{
    const std::string repo = makeRepo(tmp);
    writeFile(repo, "a.txt", "changed\n");
    writeFile(repo, "new/file.txt", "new\n");
    ::unlink((repo + "/a.txt").c_str());
    engine.ok("configure", std::nullopt,
              Json{{"ssh", nullptr},
                   {"identity", Json{{"name", "Editor Author"}, {"email", "editor@example.com"}}}});
    const Json result = engine.ok("commit", repo,
                                  Json{{"message", "engine commit\n\nbody line"},
                                       {"paths", nullptr},
                                       {"author", nullptr},
                                       {"allowEmpty", false}});
    EXPECT_EQ(result["filesChanged"], 2);
    const std::string oid = result["oid"];
    EXPECT_EQ(git(repo, {"rev-parse", "HEAD"}).substr(0, 40), oid);
    const ProcessResult fsck = runProgram({"git", "fsck", "--strict"}, repo);
    EXPECT_EQ(fsck.exitCode, 0) << fsck.err << fsck.out;
    EXPECT_EQ(git(repo, {"log", "-1", "--format=%an <%ae>|%s|%b"}),
              "Editor Author <editor@example.com>|engine commit|body line\n\n");
    EXPECT_EQ(git(repo, {"status", "--porcelain"}), "");

    EXPECT_EQ(engine.failCode("commit", repo, Json{{"message", "again"}, {"paths", nullptr}}),
              "nothing_to_commit");
}

TEST_F(RepositoryOperationsTest, CommitOfChosenPathsLeavesTheRestUncommitted)
{
    const std::string repo = makeRepo(tmp);
    writeFile(repo, "one.txt", "1\n");
    writeFile(repo, "two.txt", "2\n");
    engine.ok("commit", repo, Json{{"message", "only one"}, {"paths", {"one.txt"}}});
    EXPECT_EQ(git(repo, {"show", "--name-only", "--format=", "HEAD"}), "one.txt\n");
    EXPECT_EQ(git(repo, {"status", "--porcelain"}), "?? two.txt\n");
}

TEST_F(RepositoryOperationsTest, CommitWithoutAnyIdentityFails)
{
    const std::string repo = makeRepo(tmp);
    writeFile(repo, "a.txt", "changed\n");
    // Another HOME without a .gitconfig: neither the editor nor git knows an author.
    QTemporaryDir bareHome;
    const std::string saved = testHome();
    ::setenv("HOME", bareHome.path().toStdString().c_str(), 1);
    EngineProcess anonymous;
    ::setenv("HOME", saved.c_str(), 1);
    EXPECT_EQ(anonymous.failCode("commit", repo, Json{{"message", "who?"}, {"paths", nullptr}}),
              "identity_missing");
    EXPECT_EQ(git(repo, {"rev-list", "--count", "HEAD"}), "1\n");
}

TEST_F(RepositoryOperationsTest, CheckoutCarriesChangesThatDoNotCollideAndRefusesThoseThatDo)
{
    const std::string repo = makeRepo(tmp);
    writeFile(repo, "b.txt", "b on main\n");
    git(repo, {"add", "b.txt"});
    git(repo, {"commit", "-q", "-m", "b"});
    git(repo, {"checkout", "-q", "-b", "other"});
    writeFile(repo, "b.txt", "b on other\n");
    git(repo, {"commit", "-q", "-am", "b differs"});
    git(repo, {"checkout", "-q", "main"});

    writeFile(repo, "a.txt", "my uncommitted a\n");
    Json switched =
        engine.ok("checkout", repo,
                  Json{{"branch", "other"}, {"dirty", "carry"}, {"createFromRemote", true}});
    EXPECT_EQ(switched["name"], "other");
    EXPECT_EQ(git(repo, {"branch", "--show-current"}), "other\n");
    EXPECT_EQ(readFile(repo + "/a.txt"), "my uncommitted a\n");
    EXPECT_EQ(readFile(repo + "/b.txt"), "b on other\n");

    writeFile(repo, "b.txt", "my uncommitted b\n");
    Json refused = engine.call(
        "checkout", repo, Json{{"branch", "main"}, {"dirty", "carry"}, {"createFromRemote", true}});
    EXPECT_EQ(refused["error"]["code"], "dirty_worktree");
    EXPECT_EQ(refused["error"]["detail"]["paths"], Json::array({"b.txt"}));
    EXPECT_EQ(git(repo, {"branch", "--show-current"}), "other\n");
    EXPECT_EQ(readFile(repo + "/b.txt"), "my uncommitted b\n");

    EXPECT_EQ(
        engine.failCode("checkout", repo, Json{{"branch", "nope"}, {"createFromRemote", true}}),
        "branch_missing");
}

TEST_F(RepositoryOperationsTest, CheckoutFromARemoteBranchTracksIt)
{
    const std::string origin = makeRepo(tmp, "origin");
    git(origin, {"branch", "topic"});
    const std::string repo = tmp.path().toStdString() + "/clone";
    git(tmp.path().toStdString(), {"clone", "-q", origin, repo});
    const Json result =
        engine.ok("checkout", repo,
                  Json{{"branch", "topic"}, {"dirty", "carry"}, {"createFromRemote", true}});
    EXPECT_EQ(result["name"], "topic");
    EXPECT_EQ(git(repo, {"rev-parse", "--abbrev-ref", "topic@{upstream}"}), "origin/topic\n");
    const Json branches = engine.ok("branches", repo);
    EXPECT_EQ(branches["defaultRemoteHead"], "origin/main");
    bool sawTopic = false;
    for (const Json& b : branches["local"]) {
        if (b["name"] == "topic") {
            sawTopic = true;
            EXPECT_EQ(b["isHead"], true);
            EXPECT_EQ(b["upstream"], "origin/topic");
        }
    }
    EXPECT_TRUE(sawTopic);
}

TEST_F(RepositoryOperationsTest, FastForwardOnlyRefusesDivergedHistory)
{
    const std::string repo = makeRepo(tmp);
    git(repo, {"checkout", "-q", "-b", "side"});
    writeFile(repo, "s.txt", "side\n");
    git(repo, {"add", "s.txt"});
    git(repo, {"commit", "-q", "-m", "side"});
    git(repo, {"checkout", "-q", "main"});
    // side is ahead only: a fast-forward.
    Json ff = engine.ok("merge", repo, Json{{"branch", "side"}, {"strategy", "ff_only"}});
    EXPECT_EQ(ff["result"], "fast_forward");
    EXPECT_EQ(git(repo, {"rev-parse", "main"}), git(repo, {"rev-parse", "side"}));
    EXPECT_EQ(engine.ok("merge", repo, Json{{"branch", "side"}, {"strategy", "ff_only"}})["result"],
              "up_to_date");

    writeFile(repo, "m.txt", "main\n");
    git(repo, {"add", "m.txt"});
    git(repo, {"commit", "-q", "-m", "main"});
    git(repo, {"checkout", "-q", "side"});
    writeFile(repo, "s2.txt", "side 2\n");
    git(repo, {"add", "s2.txt"});
    git(repo, {"commit", "-q", "-m", "side 2"});
    const std::string before = git(repo, {"rev-parse", "HEAD"});
    EXPECT_EQ(engine.failCode("merge", repo, Json{{"branch", "main"}, {"strategy", "ff_only"}}),
              "non_fast_forward");
    EXPECT_EQ(git(repo, {"rev-parse", "HEAD"}), before);

    const Json merged = engine.ok("merge", repo, Json{{"branch", "main"}, {"strategy", "merge"}});
    EXPECT_EQ(merged["result"], "merged");
    EXPECT_EQ(git(repo, {"rev-list", "--parents", "-1", "HEAD"}).size(), 41u * 3);
    EXPECT_EQ(runProgram({"git", "fsck", "--strict"}, repo).exitCode, 0);
    EXPECT_EQ(git(repo, {"status", "--porcelain"}), "");
}

TEST_F(RepositoryOperationsTest, ADirtyTreeRefusesMergeAndRebase)
{
    const std::string repo = makeRepo(tmp);
    git(repo, {"branch", "other"});
    writeFile(repo, "a.txt", "dirty\n");
    Json reply = engine.call("merge", repo, Json{{"branch", "other"}, {"strategy", "merge"}});
    EXPECT_EQ(reply["error"]["code"], "dirty_worktree");
    EXPECT_EQ(reply["error"]["detail"]["paths"], Json::array({"a.txt"}));
    EXPECT_EQ(engine.failCode("rebase", repo, Json{{"onto", "other"}}), "dirty_worktree");
}

TEST_F(RepositoryOperationsTest, RebaseStopsAtAConflictThenContinuesOrAborts)
{
    auto setUp = [&](const std::string& name) {
        const std::string repo = makeRepo(tmp, name);
        git(repo, {"checkout", "-q", "-b", "topic"});
        writeFile(repo, "a.txt", "one\ntopic\nthree\n");
        git(repo, {"commit", "-q", "-am", "topic edits a"});
        writeFile(repo, "t.txt", "topic only\n");
        git(repo, {"add", "t.txt"});
        git(repo, {"commit", "-q", "-m", "topic adds t"});
        git(repo, {"checkout", "-q", "main"});
        writeFile(repo, "a.txt", "one\nmain\nthree\n");
        git(repo, {"commit", "-q", "-am", "main edits a"});
        git(repo, {"checkout", "-q", "topic"});
        return repo;
    };

    const std::string repo = setUp("continued");
    Json stopped = engine.ok("rebase", repo, Json{{"onto", "main"}});
    EXPECT_EQ(stopped["result"], "conflict");
    EXPECT_EQ(stopped["state"], "rebase");
    EXPECT_EQ(stopped["total"], 2);
    EXPECT_NE(git(repo, {"status"}).find("rebase in progress"), std::string::npos);
    EXPECT_EQ(engine.ok("continue", repo)["result"], "conflict");
    Json resolved = engine.ok("mark_resolved", repo,
                              Json{{"path", "a.txt"}, {"content", "one\nboth\nthree\n"}});
    EXPECT_EQ(resolved["remaining"], 0);
    Json done = engine.ok("continue", repo);
    EXPECT_EQ(done["result"], "rebased");
    EXPECT_EQ(done["state"], "clean");
    EXPECT_EQ(git(repo, {"log", "--format=%s", "main..topic"}), "topic adds t\ntopic edits a\n");
    EXPECT_EQ(git(repo, {"merge-base", "main", "topic"}), git(repo, {"rev-parse", "main"}));
    EXPECT_EQ(git(repo, {"branch", "--show-current"}), "topic\n");
    EXPECT_EQ(runProgram({"git", "fsck", "--strict"}, repo).exitCode, 0);

    const std::string aborted = setUp("aborted");
    const std::string before = git(aborted, {"rev-parse", "HEAD"});
    EXPECT_EQ(engine.ok("rebase", aborted, Json{{"onto", "main"}})["result"], "conflict");
    EXPECT_EQ(engine.ok("abort", aborted)["result"], "aborted");
    EXPECT_EQ(git(aborted, {"rev-parse", "HEAD"}), before);
    EXPECT_EQ(git(aborted, {"status", "--porcelain"}), "");
    EXPECT_EQ(git(aborted, {"branch", "--show-current"}), "topic\n");
    EXPECT_EQ(engine.failCode("abort", aborted), "not_in_progress");
    EXPECT_EQ(engine.failCode("continue", aborted), "not_in_progress");
}

TEST_F(RepositoryOperationsTest, MergeConflictResolvedThroughMergeFileAndContinue)
{
    const std::string repo = makeRepo(tmp);
    git(repo, {"checkout", "-q", "-b", "theirs"});
    writeFile(repo, "a.txt", "one\ntheirs\nthree\n");
    git(repo, {"commit", "-q", "-am", "theirs"});
    git(repo, {"checkout", "-q", "main"});
    writeFile(repo, "a.txt", "one\nours\nthree\n");
    git(repo, {"commit", "-q", "-am", "ours"});
    Json conflicted = engine.ok("merge", repo, Json{{"branch", "theirs"}, {"strategy", "merge"}});
    EXPECT_EQ(conflicted["result"], "conflict");
    ASSERT_EQ(conflicted["conflicts"].size(), 1u);
    const Json entry = conflicted["conflicts"][0];
    Json args =
        Json{{"path", "a.txt"},       {"ancestor", entry["ancestor"]},
             {"ours", entry["ours"]}, {"theirs", entry["theirs"]},
             {"favor", "normal"},     {"labels", Json{{"ours", "ours"}, {"theirs", "theirs"}}}};
    const Json normal = engine.ok("merge_file", repo, args);
    EXPECT_EQ(normal["automergeable"], false);
    EXPECT_EQ(normal["content"],
              "one\n<<<<<<< ours\nours\n=======\ntheirs\n>>>>>>> theirs\nthree\n");
    args["favor"] = "theirs";
    EXPECT_EQ(engine.ok("merge_file", repo, args)["content"], "one\ntheirs\nthree\n");
    EXPECT_EQ(engine.failCode("commit", repo, Json{{"message", "too soon"}}), "conflict");
    engine.ok("mark_resolved", repo, Json{{"path", "a.txt"}, {"content", "one\ntheirs\nthree\n"}});
    const Json done = engine.ok("continue", repo);
    EXPECT_EQ(done["result"], "merged");
    EXPECT_EQ(git(repo, {"rev-list", "--parents", "-1", "HEAD"}).size(), 41u * 3);
    EXPECT_EQ(git(repo, {"status", "--porcelain"}), "");
}

TEST_F(RepositoryOperationsTest, AbortOfAMergeRestoresTheBranch)
{
    const std::string repo = makeRepo(tmp);
    git(repo, {"checkout", "-q", "-b", "theirs"});
    writeFile(repo, "a.txt", "theirs\n");
    git(repo, {"commit", "-q", "-am", "theirs"});
    git(repo, {"checkout", "-q", "main"});
    writeFile(repo, "a.txt", "ours\n");
    git(repo, {"commit", "-q", "-am", "ours"});
    EXPECT_EQ(engine.ok("merge", repo, Json{{"branch", "theirs"}, {"strategy", "merge"}})["result"],
              "conflict");
    EXPECT_EQ(engine.ok("abort", repo)["state"], "clean");
    EXPECT_EQ(readFile(repo + "/a.txt"), "ours\n");
    EXPECT_EQ(git(repo, {"status", "--porcelain"}), "");
}

TEST_F(RepositoryOperationsTest, DiffNameStatusMatchesGit)
{
    const std::string repo = makeRepo(tmp);
    writeFile(repo, "keep.txt",
              "the content of a file that is renamed, long enough to be similar\n");
    writeFile(repo, "del.txt", "deleted\n");
    git(repo, {"add", "."});
    git(repo, {"commit", "-q", "-m", "base"});
    git(repo, {"mv", "keep.txt", "moved.txt"});
    git(repo, {"rm", "-q", "del.txt"});
    writeFile(repo, "a.txt", "changed\n");
    writeFile(repo, "added.txt", "added\n");
    git(repo, {"add", "-A"});
    git(repo, {"commit", "-q", "-m", "change"});
    const Json result =
        engine.ok("diff_name_status", repo, Json{{"from", "HEAD^"}, {"to", "HEAD"}});
    std::set<std::string> engineLines;
    for (const Json& e : result["entries"])
        engineLines.insert(
            e["status"].get<std::string>() + "\t" +
            (e["origPath"].is_string() ? e["origPath"].get<std::string>() + "\t" : "") +
            e["path"].get<std::string>());
    std::set<std::string> gitLines;
    std::istringstream lines(git(repo, {"diff", "--name-status", "-M", "HEAD^", "HEAD"}));
    for (std::string line; std::getline(lines, line);)
        gitLines.insert(line[0] == 'R' ? "R" + line.substr(line.find('\t')) : line);
    EXPECT_EQ(engineLines, gitLines);

    const std::string emptyTree = "4b825dc642cb6eb9a060e54bf8d69288fbee4904";
    const std::string root = git(repo, {"rev-list", "--max-parents=0", "HEAD"}).substr(0, 40);
    const Json first = engine.ok("diff_name_status", repo, Json{{"from", emptyTree}, {"to", root}});
    ASSERT_EQ(first["entries"].size(), 1u);
    EXPECT_EQ(first["entries"][0]["status"], "A");
}

TEST_F(RepositoryOperationsTest, ReadTreeAndShowBlobKeepTheirLimits)
{
    const std::string repo = makeRepo(tmp);
    writeFile(repo, "quorl/main.quorl", "Column\n");
    writeFile(repo, "quorl/big.quorl", std::string(300000, 'x'));
    writeFile(repo, "data/items.json", "[]");
    writeFile(repo, "data/empty.json", "");
    writeFile(repo, "data/logo.bin", std::string("\x89PNG\0\0\x01\x02", 8));
    writeFile(repo, "other/skip.txt", "outside\n");
    git(repo, {"add", "."});
    git(repo, {"commit", "-q", "-m", "tree"});
    const Json tree = engine.ok("read_tree", repo,
                                Json{{"rev", "HEAD"},
                                     {"prefixes", {"quorl", "data"}},
                                     {"maxBytes", 262144},
                                     {"maxFiles", 400}});
    std::map<std::string, std::string> files;
    for (const Json& f : tree["files"])
        files[f["path"]] = f["text"];
    EXPECT_EQ(files, (std::map<std::string, std::string>{{"data/empty.json", ""},
                                                         {"data/items.json", "[]"},
                                                         {"quorl/main.quorl", "Column\n"}}));
    const Json few = engine.ok(
        "read_tree", repo, Json{{"rev", "HEAD"}, {"prefixes", {"quorl", "data"}}, {"maxFiles", 1}});
    EXPECT_EQ(few["files"].size(), 1u);
    EXPECT_EQ(few["truncated"], true);

    const Json text = engine.ok(
        "show_blob", repo, Json{{"rev", "HEAD"}, {"path", "quorl/main.quorl"}, {"force", false}});
    EXPECT_EQ(text["encoding"], "utf8");
    EXPECT_EQ(text["content"], "Column\n");
    const Json binary = engine.ok(
        "show_blob", repo, Json{{"rev", "HEAD"}, {"path", "data/logo.bin"}, {"force", false}});
    EXPECT_EQ(binary["binary"], true);
    EXPECT_FALSE(binary.contains("content"));
    EXPECT_EQ(
        engine.ok("show_blob", repo,
                  Json{{"rev", "HEAD"}, {"path", "data/logo.bin"}, {"force", true}})["content"],
        "iVBORwAAAQI=");
    const std::string blobId = git(repo, {"rev-parse", "HEAD:quorl/main.quorl"}).substr(0, 40);
    EXPECT_EQ(engine.ok("show_blob", repo,
                        Json{{"rev", blobId}, {"path", "quorl/main.quorl"}})["content"],
              "Column\n");
    EXPECT_EQ(engine.failCode("show_blob", repo, Json{{"rev", "HEAD"}, {"path", "missing.txt"}}),
              "object_missing");
}

TEST_F(RepositoryOperationsTest, PathsThatLeaveTheWorkTreeAreRefused)
{
    const std::string repo = makeRepo(tmp);
    const std::string outside = tmp.path().toStdString() + "/outside.txt";
    for (const std::string path :
         {"../outside.txt", ".git/config", "/etc/passwd", "a/../../x", ".GIT/hooks/x", ""}) {
        EXPECT_EQ(engine.failCode("commit", repo, Json{{"message", "m"}, {"paths", {path}}}),
                  "invalid_request")
            << path;
        EXPECT_EQ(engine.failCode("mark_resolved", repo, Json{{"path", path}, {"content", "x"}}),
                  "invalid_request")
            << path;
        EXPECT_EQ(engine.failCode("show_blob", repo, Json{{"rev", "HEAD"}, {"path", path}}),
                  "invalid_request")
            << path;
    }
    // A link inside the work tree that points out of it is never written through.
    std::filesystem::create_directory_symlink(tmp.path().toStdString(), repo + "/link");
    EXPECT_EQ(engine.failCode("mark_resolved", repo,
                              Json{{"path", "link/outside.txt"}, {"content", "x"}}),
              "io");
    EXPECT_FALSE(std::filesystem::exists(outside));
}

TEST_F(RepositoryOperationsTest, OpenTakesExactlyTheFolder)
{
    const std::string repo = makeRepo(tmp);
    std::filesystem::create_directories(repo + "/sub");
    const Json opened = engine.ok("open", repo);
    EXPECT_EQ(opened["root"], repo);
    EXPECT_EQ(opened["state"], "clean");
    EXPECT_EQ(opened["head"]["branch"], "main");
    EXPECT_EQ(engine.failCode("open", repo + "/sub"), "not_a_repo");
    EXPECT_EQ(engine.failCode("open", tmp.path().toStdString() + "/missing"), "not_a_repo");
    writeFile(tmp.path().toStdString(), "file", "x");
    EXPECT_EQ(engine.failCode("open", tmp.path().toStdString() + "/file"), "io");
    EXPECT_EQ(engine.failCode("status", tmp.path().toStdString() + "/file"), "io");

    const std::string sha256 = tmp.path().toStdString() + "/sha256";
    std::filesystem::create_directories(sha256);
    git(sha256, {"init", "-q", "--object-format=sha256"});
    EXPECT_EQ(engine.failCode("open", sha256), "unsupported_op");
}

TEST_F(RepositoryOperationsTest, InitBranchesRemotesAndConfig)
{
    const std::string repo = tmp.path().toStdString() + "/fresh";
    const Json made = engine.ok("init", repo, Json{{"initialBranch", "trunk"}, {"bare", false}});
    EXPECT_EQ(made["head"]["unborn"], true);
    EXPECT_EQ(made["head"]["branch"], "trunk");
    EXPECT_EQ(engine.failCode("init", repo, Json{{"initialBranch", "main"}}), "repo_exists");
    EXPECT_EQ(engine.ok("status", repo)["branch"], "trunk");
    EXPECT_EQ(engine.failCode("branch_create", repo, Json{{"name", "x"}}), "unborn");

    writeFile(repo, "a.txt", "a\n");
    engine.ok("commit", repo, Json{{"message", "first"}});
    EXPECT_EQ(git(repo, {"log", "--format=%s", "trunk"}), "first\n");
    engine.ok(
        "branch_create", repo,
        Json{{"name", "feature"}, {"target", "HEAD"}, {"checkout", true}, {"dirty", "carry"}});
    EXPECT_EQ(git(repo, {"branch", "--show-current"}), "feature\n");
    EXPECT_EQ(engine.failCode("branch_create", repo, Json{{"name", "feature"}}), "branch_exists");
    EXPECT_EQ(engine.failCode("branch_create", repo, Json{{"name", "-bad"}}), "invalid_request");
    EXPECT_EQ(engine.failCode("branch_delete", repo, Json{{"name", "feature"}, {"force", true}}),
              "invalid_request");
    engine.ok("checkout", repo, Json{{"branch", "trunk"}});
    engine.ok("branch_delete", repo, Json{{"name", "feature"}, {"force", true}});
    EXPECT_EQ(git(repo, {"branch", "--list", "feature"}), "");

    engine.ok("remote_add", repo, Json{{"name", "origin"}, {"url", "https://example.com/r.git"}});
    EXPECT_EQ(engine.failCode("remote_add", repo, Json{{"name", "origin"}, {"url", "https://x"}}),
              "remote_exists");
    engine.ok("remote_set_url", repo,
              Json{{"name", "origin"}, {"url", "https://user:secret@example.com/s.git"}});
    EXPECT_EQ(git(repo, {"remote", "get-url", "origin"}),
              "https://user:secret@example.com/s.git\n");
    const Json remotes = engine.ok("remote_list", repo);
    EXPECT_EQ(remotes["remotes"][0]["fetchUrl"], "https://example.com/s.git");
    engine.ok("remote_remove", repo, Json{{"name", "origin"}});
    EXPECT_EQ(git(repo, {"remote"}), "");
    EXPECT_EQ(engine.failCode("remote_remove", repo, Json{{"name", "origin"}}), "remote_missing");

    engine.ok(
        "config_set", repo,
        Json{{"values", Json{{"user.name", "Repo Name"}, {"user.email", "repo@example.com"}}}});
    EXPECT_EQ(git(repo, {"config", "--local", "user.name"}), "Repo Name\n");
    const Json local = engine.ok("config_get", repo,
                                 Json{{"keys", {"user.name", "user.email"}}, {"scope", "repo"}});
    EXPECT_EQ(local["values"]["user.email"], "repo@example.com");
    engine.ok("config_set", repo, Json{{"values", Json{{"user.name", nullptr}}}});
    EXPECT_TRUE(engine
                    .ok("config_get", repo,
                        Json{{"keys", {"user.name"}}, {"scope", "repo"}})["values"]["user.name"]
                    .is_null());
    EXPECT_EQ(engine.ok("config_get", repo,
                        Json{{"keys", {"user.name"}}, {"scope", "all"}})["values"]["user.name"],
              "Test Person");

    const Json head = engine.ok("head_set", repo, Json{{"branch", "newborn"}});
    EXPECT_EQ(head["head"]["unborn"], true);
    EXPECT_EQ(git(repo, {"symbolic-ref", "HEAD"}), "refs/heads/newborn\n");
}

TEST_F(RepositoryOperationsTest, StatesOfOperationsGitLeftInProgress)
{
    const std::string repo = makeRepo(tmp);
    git(repo, {"checkout", "-q", "-b", "other"});
    writeFile(repo, "a.txt", "other\n");
    git(repo, {"commit", "-q", "-am", "other"});
    git(repo, {"checkout", "-q", "main"});
    writeFile(repo, "a.txt", "main\n");
    git(repo, {"commit", "-q", "-am", "main"});

    git(repo, {"cherry-pick", "other"}, true);
    EXPECT_EQ(engine.ok("status", repo)["state"], "cherry_pick");
    EXPECT_EQ(engine.failCode("merge", repo, Json{{"branch", "other"}, {"strategy", "merge"}}),
              "in_progress");
    EXPECT_EQ(engine.ok("abort", repo)["state"], "clean");
    EXPECT_EQ(readFile(repo + "/a.txt"), "main\n");

    writeFile(repo, "a.txt", "main again\n");
    git(repo, {"commit", "-q", "-am", "main again"});
    git(repo, {"revert", "--no-edit", "HEAD~1"}, true);
    EXPECT_EQ(engine.ok("status", repo)["state"], "revert");
    EXPECT_EQ(engine.failCode("continue", repo), "unsupported_op");
    engine.ok("abort", repo);

    EXPECT_EQ(engine.failCode("branch_delete", repo, Json{{"name", "other"}, {"force", false}}),
              "invalid_request");
    engine.ok("branch_delete", repo, Json{{"name", "other"}, {"force", true}});
    EXPECT_EQ(git(repo, {"branch", "--list", "other"}), "");
}

TEST_F(RepositoryOperationsTest, ResetMixedKeepsTheWorkTree)
{
    const std::string repo = makeRepo(tmp);
    const std::string first = git(repo, {"rev-parse", "HEAD"}).substr(0, 40);
    writeFile(repo, "a.txt", "second\n");
    git(repo, {"commit", "-q", "-am", "second"});
    const Json result = engine.ok("reset", repo, Json{{"target", first}, {"mode", "mixed"}});
    EXPECT_EQ(result["oid"], first);
    EXPECT_EQ(result["changedPaths"], Json::array({"a.txt"}));
    EXPECT_EQ(git(repo, {"rev-parse", "HEAD"}).substr(0, 40), first);
    EXPECT_EQ(git(repo, {"status", "--porcelain"}), " M a.txt\n");
}

} // namespace
} // namespace quorl::git_engine::testing
