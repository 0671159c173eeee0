// The typed operations: requests as the engine receives them, replies decoded by the rules, and a
// repository made by git read through the real engine.

#include "git/sidecar_git_engine.h"
#include "git/testing/loopback_git_servers.h"
#include "git/testing/scripted_sidecar.h"

#include "base/json.h"
#include "base/value_map.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using git_testing::ScriptedSidecars;

Value json(const char* text)
{
    return *decodeJsonUtf8(QByteArray(text));
}

template <class T> T decoded(const char* text)
{
    return T::fromJson(json(text));
}

TEST(GitRecordsTest, DecodingRulesFillDefaultsAndReadNumbersAndFlags)
{
    const GitStatus empty = decoded<GitStatus>("{}");
    EXPECT_EQ(empty.state, u"clean"_qs);
    EXPECT_TRUE(empty.entries.empty() && empty.conflicts.empty());
    EXPECT_EQ(decoded<GitStatus>(R"({"ahead":2.9,"behind":null})").ahead, 2);
    EXPECT_FALSE(decoded<GitStatus>("{}").hasUpstream());

    struct EntryCase {
        const char* json;
        const char16_t* kind;
    };
    for (const EntryCase& c :
         {EntryCase{R"({"index":"deleted"})", u"deleted"},
          EntryCase{R"({"worktree":"untracked"})", u"added"},
          EntryCase{R"({"index":"added","worktree":"modified"})", u"added"},
          EntryCase{R"({"index":"modified"})", u"modified"},
          EntryCase{R"({"index":"renamed"})", u"renamed"},
          EntryCase{R"({"conflicted":true,"worktree":"deleted"})", u"conflicted"},
          EntryCase{R"({"conflicted":"true","worktree":"deleted"})", u"deleted"}})
        EXPECT_EQ(decoded<GitStatusEntry>(c.json).kind(), QString::fromUtf16(c.kind)) << c.json;
    EXPECT_EQ(decoded<GitConflictEntry>(R"({"theirs":"b"})").kind(), u"deletedByUs"_qs);
    EXPECT_EQ(decoded<GitConflictEntry>(R"({"ours":"a"})").kind(), u"deletedByThem"_qs);
    EXPECT_EQ(decoded<GitConflictEntry>("{}").kind(), u"both"_qs);
    const GitStatus withIgnored =
        decoded<GitStatus>(R"({"entries":[{"path":"a","worktree":"ignored"},{"path":"b"}]})");
    ASSERT_EQ(withIgnored.changes().size(), 1u);
    EXPECT_EQ(withIgnored.changes()[0].path, u"b"_qs);

    const GitMergeOutcome ff = decoded<GitMergeOutcome>(R"({"result":"fast_forward"})");
    EXPECT_EQ(ff.result, u"fastForward"_qs);
    EXPECT_FALSE(ff.isConflict());
    EXPECT_EQ(decoded<GitMergeOutcome>("{}").result, u"unknown"_qs);
    EXPECT_TRUE(decoded<GitMergeOutcome>(R"({"result":"conflict"})").isConflict());

    EXPECT_EQ(decoded<GitCommit>("{}").time, QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
    EXPECT_EQ(decoded<GitCommit>(R"({"parents":["a",1,null,"b"]})").parents,
              (QStringList{u"a"_qs, u"b"_qs}));
    EXPECT_FALSE(decoded<GitBranch>(R"({"time":"yesterday"})").time);
    EXPECT_EQ(decoded<GitBranch>(R"({"time":10})").time,
              QDateTime::fromMSecsSinceEpoch(10000, Qt::UTC));
    EXPECT_EQ(decoded<GitNameStatus>("{}").status, u"M"_qs);
    EXPECT_EQ(decoded<GitBlob>(R"({"encoding":"utf8","content":"x"})").content, u"x"_qs);
    EXPECT_FALSE(decoded<GitBlob>(R"({"encoding":"base64","content":"eA=="})").content);

    const auto files = decodeReadTree(json(
        R"({"files":[{"path":"a","text":"1"},{"path":"b"},{"path":3,"text":"x"},{"path":"e","text":""},{"path":"a","text":"2"}]})"));
    EXPECT_EQ(files,
              (std::vector<std::pair<QString, QString>>{{u"a"_qs, u"2"_qs}, {u"e"_qs, QString()}}));
}

TEST(GitRecordsTest, WrongTypesFailWithATypeError)
{
    for (const char* text : {R"({"branch":5})", R"({"ahead":"2"})", R"({"entries":{}})",
                             R"({"entries":[1]})", R"({"conflicts":[{"ours":7}]})"}) {
        try {
            (void)decoded<GitStatus>(text);
            ADD_FAILURE() << text << " decoded";
        } catch (const GitDecodeError& wrong) {
            EXPECT_EQ(wrong.error.kind, u"TypeError"_qs) << text;
        }
    }
    try {
        (void)decoded<GitBlob>(R"({"encoding":"base64","content":"!!!"})");
        ADD_FAILURE() << "bad Base64 decoded";
    } catch (const GitDecodeError& wrong) {
        EXPECT_EQ(wrong.error.kind, u"FormatError"_qs);
    }
    EXPECT_EQ(GitAuth({u"me"_qs, u"tok-123"_qs}).toText(), u"GitAuth(me, <redacted>)"_qs);
}

class SidecarGitEngineTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, {}}};
    EngineContext::Scope scope{engine};
    ScriptedSidecars sidecars;
    std::shared_ptr<SidecarClient> client = [this] {
        SidecarClient::Options options;
        options.startProcess = sidecars.starter();
        return std::make_shared<SidecarClient>(u"quorl-git"_qs, options);
    }();
    SidecarGitRepo repo{client, u"/r"_qs};

    // The request the operation sent, after the engine greeted.
    QString sent()
    {
        if (!sidecars.last().written().isEmpty())
            return sidecars.last().written().last();
        sidecars.last().hello();
        return sidecars.last().written().last();
    }
    void reply(const QByteArray& result)
    {
        const std::int64_t id = decodeJson(sent())->toMap()->value(u"id"_qs).toInt();
        sidecars.last().printLine(R"({"id":)" + QByteArray::number(id) + R"(,"ok":true,"result":)" +
                                  result + "}");
        clock->flush();
    }
};

TEST_F(SidecarGitEngineTest, RequestsCarryExactlyTheirArguments)
{
    repo.push(std::nullopt, std::nullopt, false, [](auto) {});
    EXPECT_EQ(
        sent(),
        uR"({"id":1,"op":"push","repo":"/r","args":{"remote":"origin","setUpstream":true,"force":false,"delete":false}})"_qs);
    repo.mergeFile(GitConflictEntry{u"a.txt"_qs, std::nullopt, u"o"_qs, u"t"_qs},
                   MergeFavor::normal, [](auto) {});
    EXPECT_EQ(
        sent(),
        uR"({"id":2,"op":"merge_file","repo":"/r","args":{"path":"a.txt","ours":"o","theirs":"t","favor":"normal","labels":{"ours":"ours","theirs":"theirs"}}})"_qs);
    repo.pull(GitAuth{u"u"_qs, u"t"_qs}, PullStrategy::ffOnly, [](auto) {});
    EXPECT_EQ(
        sent(),
        uR"({"id":3,"op":"pull","repo":"/r","args":{"remote":"origin","strategy":"ff_only","auth":{"username":"u","token":"t"}}})"_qs);
    repo.commit(u"m"_qs, std::nullopt, [](auto) {});
    EXPECT_EQ(
        sent(),
        uR"({"id":4,"op":"commit","repo":"/r","args":{"message":"m","paths":null,"author":null,"allowEmpty":false}})"_qs);
    SidecarGitEngine gitEngine(client);
    gitEngine.probeRemote(QString(), u"https://h/r.git"_qs, std::nullopt, [](auto) {});
    EXPECT_EQ(sent(),
              uR"({"id":5,"op":"ls_remote","repo":".","args":{"url":"https://h/r.git"}})"_qs);
}

TEST_F(SidecarGitEngineTest, RepliesAreDecodedAndTypeErrorsAreNotGitErrors)
{
    std::optional<GitOp<GitStatus>> status;
    repo.status([&](GitOp<GitStatus> r) { status = std::move(r); });
    reply(R"({"branch":"main","ahead":1,"entries":[{"path":"a","worktree":"modified"}]})");
    ASSERT_TRUE(status && *status);
    EXPECT_EQ((*status)->branch, u"main"_qs);
    EXPECT_EQ((*status)->entries.size(), 1u);

    std::optional<GitOp<GitStatus>> wrong;
    repo.status([&](GitOp<GitStatus> r) { wrong = std::move(r); });
    reply(R"({"branch":1})");
    ASSERT_TRUE(wrong && !*wrong);
    ASSERT_TRUE(std::holds_alternative<Error>(wrong->error()));
    EXPECT_EQ(std::get<Error>(wrong->error()).kind, u"TypeError"_qs);

    std::optional<GitOp<std::vector<std::pair<QString, std::optional<QString>>>>> config;
    repo.configGet(false, [&](auto r) { config = std::move(r); });
    EXPECT_TRUE(sent().contains(uR"("keys":["user.name","user.email"],"scope":"repo")"_qs));
    reply(R"({"values":{"user.email":"e@x","other":1}})");
    ASSERT_TRUE(config && *config);
    EXPECT_EQ((**config)[0].second, std::nullopt);
    EXPECT_EQ((**config)[1].second, u"e@x"_qs);
}

TEST_F(SidecarGitEngineTest, AnEngineWithoutAPathShipsNoEngine)
{
    SidecarGitEngine none(std::nullopt);
    std::optional<GitOp<SidecarGitRepo>> opened;
    none.open(u"/r"_qs, [&](auto r) { opened = std::move(r); });
    EXPECT_FALSE(opened);
    clock->flush();
    ASSERT_TRUE(opened && !*opened);
    const GitError error = std::get<GitError>(opened->error());
    EXPECT_EQ(error.code, GitErrorCode::engineMissing);
    EXPECT_EQ(error.message, u"this build of the editor ships no git engine"_qs);
    bool disposed = false;
    none.dispose([&] { disposed = true; });
    EXPECT_TRUE(disposed);
}

// Through the real engine and process: a repository made by git shows its status and history.
TEST(SidecarGitEngineRealTest, ARepositoryMadeByGitShowsStatusAndHistoryThroughTheClient)
{
    EngineContext engine{{}};
    EngineContext::Scope scope{engine};
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString();
    using git_testing::runCommand;
    const std::vector<std::string> who{"-c", "user.name=T", "-c", "user.email=t@x"};
    runCommand({"git", "init", "-q", "-b", "main", path});
    QFile(dir.path() + u"/a.txt").open(QIODevice::WriteOnly);
    runCommand({"git", "add", "a.txt"}, path);
    runCommand({"git", "-c", "user.name=T", "-c", "user.email=t@x", "commit", "-q", "-m", "first"},
               path);
    QFile file(dir.path() + u"/b.txt");
    file.open(QIODevice::WriteOnly);
    file.write("new\n");
    file.close();

    SidecarGitEngine gitEngine(QStringLiteral(QUORL_GIT_PROGRAM));
    auto waitFor = [](const std::function<bool()>& done) {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    };
    std::optional<GitOp<SidecarGitRepo>> opened;
    gitEngine.open(dir.path(), [&](auto r) { opened = std::move(r); });
    ASSERT_TRUE(waitFor([&] { return opened.has_value(); }));
    ASSERT_TRUE(*opened);
    std::optional<GitOp<GitStatus>> status;
    (*opened)->status([&](auto r) { status = std::move(r); });
    std::optional<GitOp<GitLog>> log;
    (*opened)->log(200, {}, [&](auto r) { log = std::move(r); });
    ASSERT_TRUE(waitFor([&] { return status.has_value() && log.has_value(); }));
    ASSERT_TRUE(*status);
    EXPECT_EQ((*status)->branch, u"main"_qs);
    ASSERT_EQ((*status)->changes().size(), 1u);
    EXPECT_EQ((*status)->changes()[0].path, u"b.txt"_qs);
    EXPECT_EQ((*status)->changes()[0].kind(), u"added"_qs);
    ASSERT_TRUE(*log);
    ASSERT_EQ((*log)->commits.size(), 1u);
    EXPECT_EQ((*log)->commits[0].summary, u"first"_qs);
    EXPECT_EQ((*log)->commits[0].oid.toStdString() + "\n",
              runCommand({"git", "rev-parse", "HEAD"}, path).out);
    bool disposed = false;
    gitEngine.dispose([&] { disposed = true; });
    EXPECT_TRUE(waitFor([&] { return disposed; }));
}

} // namespace
} // namespace quorl
