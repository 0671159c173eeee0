// The editor window's file system and shutdown: listing a project of 50,000 files (warm: the
// folders are in the kernel's cache after the first run), 1,000 writes of one small file queued at
// once, and the shutdown of a window whose services all hang (the 2 s budget plus 150 ms for each
// late step).
//
//   build/release/bench/editor_window_bench

#include "editor/editor_shutdown.h"

#include "editor_core/local_editor_file_system.h"
#include "engine/engine_context.h"
#include "engine/microtask_queue.h"
#include "fs/files.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>

namespace quorl {
namespace {

template <class T> T finishBenchTask(EngineContext& engine, Task<T> task)
{
    std::optional<T> result;
    auto done = task.then([&](T value) { result = std::move(value); });
    while (!result) {
        engine.microtasks().drain();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return std::move(*result);
}

// 50,000 files in 500 folders of 100, two levels deep, made once.
const QString& largeProject()
{
    static QTemporaryDir root;
    static const bool made = [] {
        for (int a = 0; a < 20; ++a) {
            for (int b = 0; b < 25; ++b) {
                const QString folder = root.filePath(u"f%1/g%2"_qs.arg(a).arg(b));
                QDir().mkpath(folder);
                for (int c = 0; c < 100; ++c)
                    (void)writeFileAtomically(folder + u"/page_%1.quorl"_qs.arg(c), "Text 'x'");
            }
        }
        return true;
    }();
    (void)made;
    static const QString path = root.path();
    return path;
}

void BM_ListFilesRecursive50k(benchmark::State& state)
{
    const QString root = largeProject();
    EngineContext engine;
    EngineContext::Scope scope(engine);
    LocalEditorFileSystem files;
    std::size_t listed = 0;
    for (auto _ : state)
        listed = finishBenchTask(engine, files.listFilesRecursive(root)).size();
    state.counters["files"] = double(listed);
}
BENCHMARK(BM_ListFilesRecursive50k)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ThousandQueuedWritesOfOneFile(benchmark::State& state)
{
    QTemporaryDir root;
    EngineContext engine;
    EngineContext::Scope scope(engine);
    LocalEditorFileSystem files;
    for (auto _ : state) {
        std::vector<Task<Result<void>>> writes;
        for (int i = 0; i < 1000; ++i)
            writes.push_back(
                files.writeFile(root.path(), u"page.quorl"_qs, u"Text '%1'"_qs.arg(i)));
        for (Task<Result<void>>& write : writes)
            (void)finishBenchTask(engine, std::move(write));
    }
    state.counters["writes"] = 1000;
}
BENCHMARK(BM_ThousandQueuedWritesOfOneFile)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

Task<Result<void>> hangFor(std::int64_t ms)
{
    auto pause = delay(Duration::fromMilliseconds(ms));
    co_await std::move(pause);
    co_return Result<void>();
}

// A window whose seven services all hang: what its close costs before the sweep.
void BM_WindowCloseWithHangingServices(benchmark::State& state)
{
    for (auto _ : state) {
        EngineContext engine;
        EngineContext::Scope scope(engine);
        EditorShutdownActions actions;
        const auto hanging = [] { return hangFor(60'000); };
        actions.engines = actions.browser = actions.git = actions.debugPort = actions.mcp =
            actions.agent = actions.owner = hanging;
        registerEditorExitHandling(actions);
        EngineShutdown::current().setObserver({});
        const std::int64_t deadline =
            engine.clock().monotonicMicros() + kShutdownBudget.microseconds;
        const ShutdownReport report =
            finishBenchTask(engine, EngineShutdown::current().run(deadline));
        state.counters["failed_steps"] = double(report.failures().size());
    }
}
BENCHMARK(BM_WindowCloseWithHangingServices)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace
} // namespace quorl

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
