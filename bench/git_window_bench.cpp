// The git window: one GitData publish of a session over 200 commits with 60 changed files, 10 of
// them open with 300 diff rows each (under 8 ms: the window republishes after every change of the
// session); one screen pair, two renders and their comparison (under 400 ms: pictures appear as
// the person opens a screen); one GitLanes cell painted (under 0.1 ms: the history paints one per
// row while it scrolls).
//
//   QT_QPA_PLATFORM=offscreen build/release/bench/git_window_bench

#include "editor_builders/git_lanes_builder.h"
#include "git_session/git_data_element.h"
#include "git_session/git_session.h"
#include "git_session/screen_snapshot_diff.h"
#include "git_session/testing/no_git_access.h"

#include "git/testing/loopback_git_servers.h"

#include "engine/engine_context.h"

#include "toolkit/painting/canvas.h"
#include "toolkit/testing/finder.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/overlay.h"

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

// Process I/O until the task ends: the engine process answers on real time.
template <class T> void finish(Task<T> task)
{
    bool done = false;
    auto marking = std::move(task).then([&done](auto&&...) { done = true; });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// Frames on the tester's fake time until the task ends: the screen renders wait on frames.
template <class T> void finishFrames(tk::ViewTester& tester, Task<T> task)
{
    bool done = false;
    auto marking = std::move(task).then([&done](auto&&...) { done = true; });
    while (!done) {
        tester.pump(Duration::fromMilliseconds(16));
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

// Process I/O until `done` holds: for what the session loads without being awaited. Bounded,
// so that a session that shows less than asked ends in the counters, not in a hang.
void waitUntil(const std::function<bool()>& done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 60'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
}

void git(const std::string& dir, std::vector<std::string> args)
{
    std::vector<std::string> argv{"git", "-c", "user.name=Bench", "-c", "user.email=b@x"};
    argv.insert(argv.end(), args.begin(), args.end());
    runCommand(argv, dir);
}

QByteArray jsonOfLines(int lines, const QByteArray& value)
{
    QByteArray text = "{\n";
    for (int line = 0; line < lines; ++line)
        text += "  \"key" + QByteArray::number(line) + "\": \"" + value + "\",\n";
    return text + "  \"end\": true\n}\n";
}

// 200 commits; then 60 files changed, the first 10 of 150 lines each rewritten (300 diff rows)
// and open in the window.
struct PublishFixture {
    EngineContext engine{{}};
    EngineContext::Scope scope{engine};
    QTemporaryDir dir;
    QString root = dir.path() + u"/site";
    std::shared_ptr<SidecarGitEngine> gitEngine =
        std::make_shared<SidecarGitEngine>(QStringLiteral(QUORL_GIT_PROGRAM));
    std::shared_ptr<GitSession> session;

    PublishFixture()
    {
        const std::string path = root.toStdString();
        runCommand({"git", "init", "-q", "-b", "main", path});
        for (int n = 0; n < 60; ++n)
            writeFile(root + QStringLiteral("/data/f%1.json").arg(n),
                      jsonOfLines(n < 10 ? 150 : 20, "old"));
        writeFile(root + u"/log.txt", "0");
        git(path, {"add", "-A"});
        git(path, {"commit", "-q", "-m", "files"});
        for (int n = 1; n < 200; ++n) {
            writeFile(root + u"/log.txt", QByteArray::number(n));
            git(path, {"commit", "-q", "-a", "-m", "c" + std::to_string(n)});
        }
        for (int n = 0; n < 60; ++n)
            writeFile(root + QStringLiteral("/data/f%1.json").arg(n),
                      jsonOfLines(n < 10 ? 150 : 21, "new"));
        session = GitSession::create({
            nullptr,
            [buffers = std::make_shared<NoWorktreeBuffers>()]()
                -> std::shared_ptr<WorktreeBuffers> { return buffers; },
            std::make_shared<SecureGitCredentialStore>(std::nullopt),
            [engine = gitEngine] { return engine; },
            std::make_shared<NoProjectAccess>(),
            std::make_shared<NoSshAccess>(),
        });
        finish(session->onProjectRoot(root));
        waitUntil(
            [this] { return session->commits().size() >= 200 && session->changes().size() >= 60; });
        // Past a few files the view starts folded: the first 10 are opened and shown in full.
        finish(session->select(QStringLiteral("changes")));
        for (int n = 0; n < 10; ++n) {
            finish(session->toggleFold(QStringLiteral("data/f%1.json").arg(n)));
            session->toggleLines(QStringLiteral("data/f%1.json").arg(n));
        }
        waitUntil([this] { return openRows() >= 10 * 300; });
    }
    std::size_t openRows() const
    {
        std::size_t rows = 0;
        for (int n = 0; n < 10; ++n)
            rows += session->linesOf(QStringLiteral("data/f%1.json").arg(n)).size();
        return rows;
    }
    ~PublishFixture()
    {
        session->dispose();
        bool disposed = false;
        gitEngine->dispose([&] { disposed = true; });
        while (!disposed)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
};

void BM_GitDataPublishOf200CommitsAnd60ChangesWith10OpenFiles(benchmark::State& state)
{
    PublishFixture fixture;
    for (auto _ : state)
        benchmark::DoNotOptimize(gitDataPublication(*fixture.session, true));
    state.counters["commits"] = double(fixture.session->commits().size());
    state.counters["changes"] = double(fixture.session->changes().size());
    state.counters["openRows"] = double(fixture.openRows());
}
BENCHMARK(BM_GitDataPublishOf200CommitsAnd60ChangesWith10OpenFiles)->Unit(benchmark::kMillisecond);

// A screen of two bands filling 390 × 844.
QString bands(const char* top, int topRows)
{
    return QStringLiteral("Column\n  ColoredBox color:'%1'\n    SizedBox width:390 height:%2\n"
                          "  ColoredBox color:'#FFFFFF'\n    SizedBox width:390 height:%3\n")
        .arg(QLatin1String(top))
        .arg(topRows)
        .arg(844 - topRows);
}

void BM_ScreenPairRenderedAndCompared(benchmark::State& state)
{
    tk::ViewTester tester;
    tester.pumpView(tk::make<tk::Overlay>(
        {.initialEntries = {std::make_shared<tk::OverlayEntry>(tk::OverlayEntry::Options{
             .builder = [](tk::BuildContext&) { return tk::make<tk::SizedBox>({}); }})}}));
    tk::OverlayState* overlay = tester.state<tk::OverlayState>(tk::Finder::byType<tk::Overlay>());
    auto snapshots = std::make_shared<OffscreenScreenSnapshots>();
    snapshots->overlayProvider = [overlay] { return overlay; };
    int round = 0;
    double ratio = 0;
    for (auto _ : state) {
        // A new pair each time: a pair compared before is answered from its memo.
        ++round;
        auto comparing = snapshots->compare(SnapshotSide{bands("#E53935", 100 + round % 600), {}},
                                            SnapshotSide{bands("#FFFFFF", 100 + round % 600), {}},
                                            QStringLiteral("/p/quorl/home.quorl"));
        std::optional<SnapshotDiffResult> result;
        finishFrames(tester, std::move(comparing).then([&](std::optional<SnapshotDiffResult> r) {
            result = std::move(r);
        }));
        ratio = result ? result->ratio : -1;
    }
    state.counters["ratio"] = ratio;
}
BENCHMARK(BM_ScreenPairRenderedAndCompared)->Unit(benchmark::kMillisecond);

void BM_GitLanesCellPainted(benchmark::State& state)
{
    LanesPainter painter;
    painter.lane = 2;
    painter.edges = {{0, 0}, {1, 1}, {2, 2}, {2, 3}, {3, 1}, {4, 4}};
    painter.incoming = {0, 1, 2, 3, 4};
    painter.columns = 5;
    painter.colors = {tk::Color(0xFF4C8BF5), tk::Color(0xFFE53935), tk::Color(0xFF2E8B57),
                      tk::Color(0xFFF5A623)};
    painter.mainLane = 0;
    painter.hollow = true;
    for (auto _ : state) {
        tk::Canvas canvas;
        painter.paint(canvas, tk::Size{120, 28});
        benchmark::DoNotOptimize(canvas);
    }
}
BENCHMARK(BM_GitLanesCellPainted)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace quorl
