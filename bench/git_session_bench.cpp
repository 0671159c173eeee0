// The window's git session over the real engine: a refresh of a 200-commit repository with 60
// changed files until their change facts are in, the diff view of 30 changed files, how many
// status requests 50 file events within the debounce give (the "statusRequests" counter), a
// commit of 500 changed files to its outcome, the rows of a merge stopped on 20 conflicted JSON
// files, and how often the draft writer writes for 100 keystrokes (the "draftWrites" counter).

#include "git_session/git_session.h"
#include "git_session/testing/no_git_access.h"

#include "git/testing/loopback_git_servers.h"

#include "engine/engine_context.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace quorl {
namespace {

using git_testing::runCommand;

using git_testing::NoProjectAccess;
using git_testing::NoSshAccess;

// Drives a GitSession over a real engine process and measures what the window would wait for.
// finish() turns a session task into a blocking call by running the Qt event loop until its
// continuation sets a flag; work that the session does beyond the task is awaited by polling its
// state in a loop of events. Fixture supplies a long history with changed files, CommitFixture a
// single commit that the benchmarks build on. Both shut the session down before the engine.
// Several results are counters rather than times, read as the difference of a session count before
// and after a round.
template <class T> void finish(Task<T> task)
{
    bool done = false;
    auto marking = std::move(task).then([&done](auto&&...) { done = true; });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // Truncating matters when a shorter text replaces a longer one, as when Fixture rewrites its
    // 42-line files with four lines: no tail of the old text may remain.
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
}

// The identity holds for this one command only. The exit code is dropped, which the conflict
// benchmark relies on, as its merge is meant to stop.
void git(const std::string& dir, std::vector<std::string> args)
{
    std::vector<std::string> argv{"git", "-c", "user.name=Bench", "-c", "user.email=b@x"};
    argv.insert(argv.end(), args.begin(), args.end());
    runCommand(argv, dir);
}

// Members are initialized in the order declared: `scope` needs `engine`, and `root` needs `dir`.
struct Fixture {
    EngineContext engine{{}};
    EngineContext::Scope scope{engine};
    QTemporaryDir dir;
    QString root = dir.path() + u"/site";
    std::shared_ptr<SidecarGitEngine> gitEngine =
        std::make_shared<SidecarGitEngine>(QStringLiteral(QUORL_GIT_PROGRAM));
    std::shared_ptr<GitSession> session;

    // 200 commits, then `changed` files changed in the working tree, each a 40-line JSON file.
    explicit Fixture(int changed)
    {
        const std::string path = root.toStdString();
        runCommand({"git", "init", "-q", "-b", "main", path});
        // 80 files are committed, so `changed` can be at most 80 if each is to be a modified file;
        // beyond that, the later loop would add untracked ones.
        for (int n = 0; n < 80; ++n) {
            QByteArray text;
            for (int line = 0; line < 40; ++line)
                text +=
                    "  \"key" + QByteArray::number(line) + "\": " + QByteArray::number(n) + ",\n";
            writeFile(root + QStringLiteral("/data/f%1.json").arg(n), "{\n" + text + "}\n");
        }
        writeFile(root + u"/log.txt", "0");
        git(path, {"add", "-A"});
        git(path, {"commit", "-q", "-m", "files"});
        // Starts at 1 because the commit of the files counts as the first: 1 + 199 = 200. A new
        // number in log.txt each time gives `commit -a` something to commit.
        for (int n = 1; n < 200; ++n) {
            writeFile(root + u"/log.txt", QByteArray::number(n));
            git(path, {"commit", "-q", "-a", "-m", "c" + std::to_string(n)});
        }
        for (int n = 0; n < changed; ++n)
            writeFile(root + QStringLiteral("/data/f%1.json").arg(n),
                      "{\n  \"key0\": \"changed\",\n  \"added\": true\n}\n");
        session = GitSession::create({
            nullptr,
            [buffers = std::make_shared<NoWorktreeBuffers>()]()
                -> std::shared_ptr<WorktreeBuffers> { return buffers; },
            std::make_shared<SecureGitCredentialStore>(std::nullopt),
            [engine = gitEngine] { return engine; },
            std::make_shared<NoProjectAccess>(),
            std::make_shared<NoSshAccess>(),
        });
        // The session has loaded the repository once before any benchmark loop starts.
        finish(session->onProjectRoot(root));
    }
    ~Fixture()
    {
        // The session goes first because it works through the engine. The engine's dispose reports
        // by callback, so events are processed until it has; only then do the members go, the
        // temporary directory among them.
        session->dispose();
        bool disposed = false;
        gitEngine->dispose([&] { disposed = true; });
        while (!disposed)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // Counts the rows whose facts have arrived; a row can be listed before it has them.
    bool factsIn(int rows) const
    {
        int with = 0;
        for (const GitChangeRow& row : session->changes())
            with += row.facts ? 1 : 0;
        return with >= rows;
    }
};

void BM_RefreshOf200CommitsAnd60ChangesWithFacts(benchmark::State& state)
{
    Fixture fixture(60);
    for (auto _ : state) {
        finish(fixture.session->onProjectRoot(fixture.root));
        // The task's end does not promise the facts, so the timed round goes on until all 60 rows
        // have theirs.
        while (!fixture.factsIn(60))
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        benchmark::DoNotOptimize(fixture.session->graph().size());
    }
}
BENCHMARK(BM_RefreshOf200CommitsAnd60ChangesWithFacts)->Unit(benchmark::kMillisecond);

void BM_FileViewOf30ChangedFiles(benchmark::State& state)
{
    Fixture fixture(30);
    for (auto _ : state) {
        finish(fixture.session->showFiles());
        benchmark::DoNotOptimize(fixture.session->linesOf(u"data/f0.json"_qs).size());
    }
    // Reported beside the time, so that a view that came out empty can be told from a fast one.
    state.counters["files"] = double(fixture.session->changes().size());
    state.counters["rows"] = double(fixture.session->linesOf(u"data/f0.json"_qs).size());
}
BENCHMARK(BM_FileViewOf30ChangedFiles)->Unit(benchmark::kMillisecond);

void BM_FiftyFileEventsGiveOneStatus(benchmark::State& state)
{
    Fixture fixture(1);
    int requests = 0;
    for (auto _ : state) {
        const int before = fixture.session->statusRequests();
        // No events are processed between these calls, so all 50 fall into one burst before any
        // timer of the session can fire.
        for (int event = 0; event < 50; ++event)
            fixture.session->refresh();
        QElapsedTimer waited;
        waited.start();
        // The wait must outlast the session's debounce and keeps events running so that its timer
        // can fire. It also makes each round last at least 700 ms, so the result here is the
        // counter, not the time.
        while (waited.elapsed() < 700)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        requests = fixture.session->statusRequests() - before;
    }
    state.counters["statusRequests"] = requests;
}
BENCHMARK(BM_FiftyFileEventsGiveOneStatus)->Unit(benchmark::kMillisecond)->Iterations(3);

// A session over the given engine.
std::shared_ptr<GitSession> sessionOver(std::shared_ptr<SidecarGitEngine> engine)
{
    // The lambda copies the shared pointer, so the session shares ownership of the engine;
    // disposing it stays with the caller.
    return GitSession::create({
        nullptr,
        [buffers = std::make_shared<NoWorktreeBuffers>()]() -> std::shared_ptr<WorktreeBuffers> {
            // The capture made this object once, so each call hands out the same buffers.
            return buffers;
        },
        std::make_shared<SecureGitCredentialStore>(std::nullopt),
        [engine] { return engine; },
        std::make_shared<NoProjectAccess>(),
        std::make_shared<NoSshAccess>(),
    });
}

// `root`, `path` and `session` are each initialized from a member above them, so the order of
// declaration must stay. The constructor does not open the project: a benchmark first brings the
// repository into the state it needs, then calls onProjectRoot().
struct CommitFixture {
    EngineContext engine{{}};
    EngineContext::Scope scope{engine};
    QTemporaryDir dir;
    QString root = dir.path() + u"/site";
    std::string path = root.toStdString();
    std::shared_ptr<SidecarGitEngine> gitEngine =
        std::make_shared<SidecarGitEngine>(QStringLiteral(QUORL_GIT_PROGRAM));
    std::shared_ptr<GitSession> session = sessionOver(gitEngine);

    // A repository of `files` JSON files in one commit, with an author for the engine's commits.

    explicit CommitFixture(int files)
    {
        runCommand({"git", "init", "-q", "-b", "main", path});
        // Written to the repository's own configuration because the `-c` options of git() do not
        // reach commits made by the engine.
        git(path, {"config", "user.name", "Bench"});
        git(path, {"config", "user.email", "b@x"});
        writeAll(files, "0");
        git(path, {"add", "-A"});
        git(path, {"commit", "-q", "-m", "files"});
    }
    // `value` goes in without quotes, so it has to be valid JSON as it stands, such as a number.
    void writeAll(int files, const QByteArray& value)
    {
        for (int n = 0; n < files; ++n)
            writeFile(root + QStringLiteral("/data/f%1.json").arg(n),
                      "{\n  \"title\": \"Shop\",\n  \"value\": " + value +
                          ",\n  \"cart\": \"Cart\"\n}\n");
    }
    ~CommitFixture()
    {
        // Same order as in Fixture: the session, then the engine, with events processed until its
        // callback has run.
        session->dispose();
        bool disposed = false;
        gitEngine->dispose([&] { disposed = true; });
        while (!disposed)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
};

void BM_CommitOf500ChangedFiles(benchmark::State& state)
{
    CommitFixture fixture(500);
    finish(fixture.session->onProjectRoot(fixture.root));
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The repository starts with value 0 and rounds count from 1, so each round's text differs
        // from the one last committed; equal text would leave nothing to commit.
        fixture.writeAll(500, QByteArray::number(++round));
        // Lets the session see the new changes before the clock runs again, so that only the
        // commit is timed.
        finish(fixture.session->refreshNow());
        state.ResumeTiming();
        finish(fixture.session->commit(u"Change every file"_qs));
        benchmark::DoNotOptimize(fixture.session->outcome());
    }
    state.counters["files"] = fixture.session->outcomeLabel().toDouble();
}
BENCHMARK(BM_CommitOf500ChangedFiles)->Unit(benchmark::kMillisecond);

void BM_ConflictRowsOf20JsonFiles(benchmark::State& state)
{
    CommitFixture fixture(20);
    const std::string& path = fixture.path;
    git(path, {"checkout", "-q", "-b", "feature"});
    for (int n = 0; n < 20; ++n)
        writeFile(fixture.root + QStringLiteral("/data/f%1.json").arg(n),
                  "{\n  \"title\": \"My shop\",\n  \"value\": 0,\n  \"cart\": \"Cart\"\n}\n");
    git(path, {"commit", "-q", "-a", "-m", "feature"});
    git(path, {"checkout", "-q", "main"});
    // The feature branch changed only the title and main changes only the value, 0 to 1. The two
    // lines are neighbours, so git's line merge conflicts in each file although the keys differ.
    for (int n = 0; n < 20; ++n)
        writeFile(fixture.root + QStringLiteral("/data/f%1.json").arg(n),
                  "{\n  \"title\": \"Shop\",\n  \"value\": 1,\n  \"cart\": \"Cart\"\n}\n");
    git(path, {"commit", "-q", "-a", "-m", "main"});
    // Stops on the conflicts and leaves the merge in progress, which is the state the session is
    // to load.
    git(path, {"merge", "-q", "feature"});
    for (auto _ : state) {
        // A new project root drops the rows; the refresh it ends with loads them anew.
        finish(fixture.session->onProjectRoot(fixture.root));
        // Also guarantees that front() below has a row to read.
        while (fixture.session->conflicts().size() < 20)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        benchmark::DoNotOptimize(fixture.session->conflicts().front().proposal);
    }
    state.counters["rows"] = double(fixture.session->conflicts().size());
}
BENCHMARK(BM_ConflictRowsOf20JsonFiles)->Unit(benchmark::kMillisecond);

void BM_DraftWriterFor100Keystrokes(benchmark::State& state)
{
    CommitFixture fixture(1);
    finish(fixture.session->onProjectRoot(fixture.root));
    int writes = 0;
    for (auto _ : state) {
        const int before = fixture.session->draftWrites();
        QString text;
        for (int key = 0; key < 100; ++key) {
            // The letters run from a to z and start over at key 26, so each call passes a text one
            // character longer than the last.
            text += QChar(u'a' + key % 26);
            fixture.session->setDraft(text);
        }
        // Events run only from here on, after all 100 calls; the count is read once the writer has
        // come to rest.
        while (fixture.session->draftPumping())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        writes = fixture.session->draftWrites() - before;
        // Clears the draft so that each round starts from an empty one. Waiting for this write to
        // settle keeps it out of the next round's count, though it is part of the measured time.
        fixture.session->setDraft(QString());
        while (fixture.session->draftPumping())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    state.counters["draftWrites"] = writes;
}
BENCHMARK(BM_DraftWriterFor100Keystrokes)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorl

int main(int argc, char** argv)
{
    // Must outlive the fixtures, whose destructors still process events; they are locals of the
    // benchmark functions and so end within the run.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
