// The git engine through the editor's client: status of a 10,000-file tree with one change, a
// 200-commit log, a no-op round trip, and a 20 MB clone over loopback HTTP beside `git clone`.

#include "git/sidecar_git_engine.h"
#include "git/testing/loopback_git_servers.h"

#include "engine/engine_context.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace quorl {
namespace {

using git_testing::runCommand;

// Times requests to the git engine as if they were blocking calls: a callback puts the reply into
// an optional, and waitFor() runs the Qt event loop until it is there. The repositories are built
// on the first call of fixture() or httpFixture() and shared from then on; both calls come before
// the timed loops, so setup is not measured. The status, log and clone benchmarks also check their
// result, so that a failed request does not pass for a fast one.
const std::vector<std::string> kIdentity{"-c", "user.name=Bench", "-c",
                                         "user.email=bench@example.com"};

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
}

// The identity goes between `git` and the subcommand, because `-c` is an option of git itself.
// Commits then work on a machine with no git user configured.
void gitIn(const std::string& dir, std::vector<std::string> args)
{
    std::vector<std::string> argv{"git"};
    argv.insert(argv.end(), kIdentity.begin(), kIdentity.end());
    argv.insert(argv.end(), args.begin(), args.end());
    runCommand(argv, dir);
}

// Sleeps in the event loop between events and has no time limit, so the callback must run at some
// point. Emptying the slot lets a benchmark reuse one optional: without the reset, the next round
// would return at once with a stale value.
template <class T> T waitFor(std::optional<T>& slot)
{
    while (!slot)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    T value = std::move(*slot);
    slot.reset();
    return value;
}

struct Fixture {
    EngineContext engine{{}};
    EngineContext::Scope scope{engine};
    QTemporaryDir dir;
    SidecarGitEngine gitEngine{QStringLiteral(QUORL_GIT_PROGRAM)};
    std::string bigTree;
    std::string history;

    Fixture()
    {
        bigTree = dir.path().toStdString() + "/big";
        runCommand({"git", "init", "-q", "-b", "main", bigTree});
        for (int i = 0; i < 10000; ++i)
            writeFile(QString::fromStdString(bigTree) + u"/d" + QString::number(i / 100) + u"/f" +
                          QString::number(i) + u".txt",
                      "file " + QByteArray::number(i) + "\n");
        gitIn(bigTree, {"add", "."});
        gitIn(bigTree, {"commit", "-q", "-m", "tree"});
        // File 777 was written to directory 777 / 100 = 7, so this rewrites a committed file and
        // gives exactly one change, which the status benchmark checks for.
        writeFile(QString::fromStdString(bigTree) + u"/d7/f777.txt", "changed\n");

        history = dir.path().toStdString() + "/history";
        runCommand({"git", "init", "-q", "-b", "main", history});
        // Empty commits need no file writes and leave a history of exactly 200 entries.
        for (int i = 0; i < 200; ++i)
            gitIn(history, {"commit", "-q", "--allow-empty", "-m", "commit " + std::to_string(i)});
    }

    SidecarGitRepo open(const std::string& path)
    {
        std::optional<GitOp<SidecarGitRepo>> opened;
        gitEngine.open(QString::fromStdString(path), [&](auto r) { opened = std::move(r); });
        // The callback writes to a local by reference, which holds because waitFor() does not
        // return before it has run. The dereference requires that the open succeeded.
        return *waitFor(opened);
    }
};

Fixture& fixture()
{
    // Never deleted: static destruction runs after main's QCoreApplication is gone, too late to
    // take an engine down.
    static Fixture* made = new Fixture;
    return *made;
}

void BM_StatusOf10000FilesWithOneChange(benchmark::State& state)
{
    SidecarGitRepo repo = fixture().open(fixture().bigTree);
    std::optional<GitOp<GitStatus>> status;
    for (auto _ : state) {
        repo.status([&](auto r) { status = std::move(r); });
        auto result = waitFor(status);
        // Two levels are checked: waitFor() returning means that a reply came, while `result`
        // tells whether the request succeeded.
        if (!result || result->changes().size() != 1)
            state.SkipWithError("status did not show the one change");
    }
}
BENCHMARK(BM_StatusOf10000FilesWithOneChange)->Unit(benchmark::kMillisecond);

void BM_LogOf200Commits(benchmark::State& state)
{
    SidecarGitRepo repo = fixture().open(fixture().history);
    std::optional<GitOp<GitLog>> log;
    for (auto _ : state) {
        repo.log(200, {}, [&](auto r) { log = std::move(r); });
        auto result = waitFor(log);
        if (!result || result->commits.size() != 200)
            state.SkipWithError("log did not give 200 commits");
    }
}
BENCHMARK(BM_LogOf200Commits)->Unit(benchmark::kMillisecond);

void BM_NoOpRoundTrip(benchmark::State& state)
{
    SidecarClient client(QStringLiteral(QUORL_GIT_PROGRAM));
    std::optional<GitResult> reply;
    // One reply is awaited before the loop, so that whatever the first call has to set up is not
    // timed.
    client.call(u"ping"_qs, std::nullopt, Value::map(), [&](GitResult r) { reply = std::move(r); });
    waitFor(reply);
    for (auto _ : state) {
        client.call(u"ping"_qs, std::nullopt, Value::map(),
                    [&](GitResult r) { reply = std::move(r); });
        waitFor(reply);
    }
}
BENCHMARK(BM_NoOpRoundTrip)->Unit(benchmark::kMicrosecond);

struct HttpFixture {
    git_testing::BareRepositories repos;
    std::unique_ptr<git_testing::HttpGitServer> server;
    QTemporaryDir work;
    std::string url;

    HttpFixture()
    {
        repos.create("large");
        const std::string seed = work.path().toStdString() + "/seed";
        runCommand({"git", "clone", "-q", repos.path("large"), seed});
        // The fixed seed gives the same blobs in each run, and random bytes hardly compress, so
        // about 20 MB really cross the connection.
        QRandomGenerator random(7);
        for (int i = 0; i < 20; ++i) {
            QByteArray bytes(1024 * 1024, Qt::Uninitialized);
            random.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
            writeFile(QString::fromStdString(seed) + u"/blob" + QString::number(i), bytes);
        }
        gitIn(seed, {"add", "."});
        gitIn(seed, {"commit", "-q", "-m", "20 MB"});
        // The seed was cloned from the bare repository's path, so `origin` needs no server yet.
        // The clone must be on `main` for this push to find the commit.
        runCommand({"git", "push", "-q", "origin", "main"}, seed);
        server = std::make_unique<git_testing::HttpGitServer>(repos, "bench", "token");
        url = server->url("large");
    }
};

HttpFixture& httpFixture()
{
    static HttpFixture* made = new HttpFixture;
    return *made;
}

void BM_HttpClone20MB_Engine(benchmark::State& state)
{
    auto& http = httpFixture();
    SidecarGitEngine gitEngine(QStringLiteral(QUORL_GIT_PROGRAM));
    int n = 0;
    for (auto _ : state) {
        const QString target = http.work.path() + u"/engine" + QString::number(n++);
        std::optional<GitOp<SidecarGitRepo>> cloned;
        // The clone request carries no auth; the fixture's server asks, so clone through the URL's
        // user information, which the engine passes to libgit2 and cuts from its messages.
        const QString url = QString::fromStdString("http://bench:token@" + http.url.substr(7));
        gitEngine.clone(target, url, std::nullopt, [&](auto r) { cloned = std::move(r); });
        if (!waitFor(cloned))
            state.SkipWithError("the engine's clone failed");
    }
}
// The fixed count also keeps the targets fresh: `n` starts at 0 in each call of the function, and
// a second call would meet the directories of the first.
BENCHMARK(BM_HttpClone20MB_Engine)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_HttpClone20MB_Git(benchmark::State& state)
{
    auto& http = httpFixture();
    int n = 0;
    for (auto _ : state) {
        const std::string target = http.work.path().toStdString() + "/git" + std::to_string(n++);
        // The time includes starting the git process. The `git0`, `git1` targets lie beside the
        // engine's in the same work directory without clashing.
        if (runCommand({"git", "clone", "-q", "http://bench:token@" + http.url.substr(7), target})
                .exitCode != 0)
            state.SkipWithError("git clone failed");
    }
}
BENCHMARK(BM_HttpClone20MB_Git)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace quorl

int main(int argc, char** argv)
{
    // Must exist before the benchmarks run, since waitFor() processes events through it.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
