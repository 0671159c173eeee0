// The recursive project watch at scale: setting up the watch of a large tree, and how long a
// burst of writes takes to come out of the project service as its single source batch.
//
//   cmake --preset release -B build/release && cmake --build build/release --target
//   folder_watch_bench build/release/bench/folder_watch_bench
//
// Times are wall-clock; CPU time is the whole process's (the watch reads on a worker thread).

#include "common/app_logger.h"
#include "editor_core/editor_project_state.h"
#include "editor_core/local_editor_file_system.h"
#include "editor_core/project_history.h"
#include "editor_core/project_service.h"
#include "engine/engine_context.h"
#include "watch/inotify_folder_watch.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <functional>

namespace quorl {
namespace {

constexpr int kTopFolders = 100;
constexpr int kFoldersEach = 199; // 100 + 100 * 199 = 20,000 folders
constexpr int kBurstFolders = 100;
constexpr int kFilesPerFolder = 100; // 10,000 files

// Runs the event loop until `done`, sleeping while nothing happens, so that the measured CPU time
// is the work's and not a busy wait's.
bool spinUntil(const std::function<bool()>& done, int timeoutMs = 60000)
{
    QDeadlineTimer deadline(timeoutMs);
    QTimer wake;
    wake.start(5);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// A tree of 20,000 folders, made once.
const QString& largeTree()
{
    static QTemporaryDir dir;
    static const bool made = [] {
        for (int top = 0; top < kTopFolders; ++top) {
            for (int sub = 0; sub < kFoldersEach; ++sub)
                QDir(dir.path()).mkpath(QStringLiteral("t%1/s%2").arg(top).arg(sub));
        }
        return true;
    }();
    (void)made;
    static const QString path = dir.path();
    return path;
}

void BM_WatchSetUpOf20000Folders(benchmark::State& state)
{
    const QString root = largeTree();
    EngineContext engine;
    EngineContext::Scope scope(engine);
    InotifyFolderWatcher watcher;
    for (auto _ : state) {
        Result<std::unique_ptr<FolderWatch>> watch = watcher.watch(root);
        if (!watch) {
            state.SkipWithError(watch.error().message.toStdString().c_str());
            return;
        }
        bool failed = false;
        Subscription errors = (*watch)->changes().listen({}, [&](const Error&) { failed = true; });
        if (!spinUntil([&] { return (*watch)->ready().value() || failed; }) || failed) {
            state.SkipWithError("the watch did not become ready");
            return;
        }
        state.PauseTiming();
        watch->reset();
        state.ResumeTiming();
    }
    state.counters["folders"] = kTopFolders * (kFoldersEach + 1);
}
BENCHMARK(BM_WatchSetUpOf20000Folders)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

void writeFile(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    [[maybe_unused]] const ssize_t n = ::write(fd, "Column\n", 7);
    ::close(fd);
}

// The files of the burst: 100 folders of 100 markup documents under "quorl".
std::vector<QByteArray> makeBurstFiles(const QString& root)
{
    std::vector<QByteArray> files;
    for (int folder = 0; folder < kBurstFolders; ++folder) {
        QDir(root).mkpath(QStringLiteral("quorl/f%1").arg(folder));
        for (int i = 0; i < kFilesPerFolder; ++i)
            files.push_back(QFile::encodeName(
                root + QStringLiteral("/quorl/f%1/s%2.quorl").arg(folder).arg(i)));
    }
    return files;
}

// The baseline: the same burst with nothing watching.
void BM_BurstOf10000WritesUnwatched(benchmark::State& state)
{
    QTemporaryDir projectDir;
    const std::vector<QByteArray> files = makeBurstFiles(projectDir.path());
    for (auto _ : state) {
        for (const QByteArray& file : files)
            writeFile(file);
    }
}
BENCHMARK(BM_BurstOf10000WritesUnwatched)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

void BM_BurstOf10000WritesToOneBatch(benchmark::State& state)
{
    QTemporaryDir userDir;
    QTemporaryDir projectDir;
    const QString root = projectDir.path();
    QFile manifest(root + QStringLiteral("/project.json"));
    manifest.open(QIODevice::WriteOnly);
    manifest.write(R"({"title": "Bench"})");
    manifest.close();
    const std::vector<QByteArray> files = makeBurstFiles(root);

    EngineContext engine;
    EngineContext::Scope scope(engine);
    initializeAppLogger({false, {}});
    ProjectHistory history({userDir.filePath(QStringLiteral("projects.json"))});
    LocalEditorFileSystem fileSystem;
    EditorProjectState projectState(fileSystem, history);
    InotifyFolderWatcher watcher;
    ProjectService service(projectState, fileSystem, watcher);
    std::vector<QStringList> batches;
    Subscription sources =
        service.sourceChanges().listen([&](const QStringList& batch) { batches.push_back(batch); });
    auto opening = projectState.setProjectRoot(root, RememberProject::No);
    if (!spinUntil([&] { return service.isProject(); })) {
        state.SkipWithError("the project did not open");
        return;
    }
    // Let the watch take hold of the tree.
    QElapsedTimer settle;
    settle.start();
    spinUntil([&] { return settle.elapsed() > 300; });

    double afterLastWriteMs = 0;
    std::size_t batchSize = 0;
    for (auto _ : state) {
        batches.clear();
        for (const QByteArray& file : files)
            writeFile(file);
        QElapsedTimer sinceLastWrite;
        sinceLastWrite.start();
        if (!spinUntil([&] { return !batches.empty(); })) {
            state.SkipWithError("no batch arrived");
            return;
        }
        afterLastWriteMs = double(sinceLastWrite.nsecsElapsed()) / 1e6;
        batchSize = std::size_t(batches.front().size());
        state.PauseTiming();
        // Nothing more may follow the single batch.
        QElapsedTimer quiet;
        quiet.start();
        spinUntil([&] { return quiet.elapsed() > 600; });
        if (batches.size() != 1)
            state.SkipWithError("the burst did not give exactly one batch");
        state.ResumeTiming();
    }
    state.counters["files_in_batch"] = double(batchSize);
    state.counters["after_last_write_ms"] = afterLastWriteMs;
}
BENCHMARK(BM_BurstOf10000WritesToOneBatch)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(5);

} // namespace
} // namespace quorl

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
