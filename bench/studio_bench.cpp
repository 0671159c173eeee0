// The studio's file work: scanning a 20,000-file tree into the file tree's root entry (target under
// 300 ms) and quick open's file rows for one keystroke over 20,000 names (under 20 ms).
//   build/release/bench/studio_bench

#include "editing/frame_scheduler.h"
#include "editor/studio/directory_scanner.h"
#include "editor/studio/quick_open_search.h"
#include "editor_core/editor_project_state.h"
#include "editor_core/in_memory_editor_file_system.h"
#include "editor_core/local_editor_file_system.h"
#include "editor_core/project_history.h"
#include "editor_core/project_service.h"
#include "engine/engine_context.h"
#include "watch/fake_folder_watch.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <functional>

namespace quorl {
namespace {

// Times a rescan of a real folder tree and a quick open search over an in-memory list of the same
// size. Both benchmarks first wait in spinUntil for their initial load, so the loops measure work
// on a warmed-up object. The scan keeps waiting on the event loop in each iteration, while the
// search reads its rows straight after the call. The two constants shape both the tree on disk and
// the in-memory names.
constexpr int kFolders = 200;
constexpr int kFilesEach = 100; // 20,000 files

// Runs the event loop until the condition holds, and returns false once the time is up. The
// condition is tested first, so one that is already true succeeds without processing an event.
bool spinUntil(const std::function<bool()>& done, int timeoutMs = 60000)
{
    QDeadlineTimer deadline(timeoutMs);
    QTimer wake;
    // WaitForMoreEvents blocks until something arrives. This tick wakes it every 5 ms, so the
    // condition and the deadline are looked at even when no other event comes.
    wake.start(5);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The tree is made on the first call and kept in statics, so repeated runs of the benchmark do not
// write 20,000 files again.
const QString& largeTree()
{
    static QTemporaryDir dir;
    static const bool made = [] {
        for (int folder = 0; folder < kFolders; ++folder) {
            const QString path = dir.filePath(QStringLiteral("pages/group%1").arg(folder));
            QDir().mkpath(path);
            for (int file = 0; file < kFilesEach; ++file) {
                // Opening for writing creates an empty file, and the temporary QFile closes it at
                // the end of the statement. Numbers run on across folders: file 7 of folder 3 is
                // card307.
                QFile(path + QStringLiteral("/card%1.quorl").arg(folder * kFilesEach + file))
                    .open(QIODevice::WriteOnly);
            }
        }
        return true;
    }();
    (void)made;
    static const QString path = dir.path();
    return path;
}

// Frames that run their callbacks at once: the scan itself is measured.
class ImmediateFrames final : public FrameScheduler {
public:
    bool isInFrame() const override { return false; }
    // The callback has finished by the time this returns, so the caller must be ready for it to
    // run inside the call.
    void addPostFrameCallback(std::function<void()> callback) override { callback(); }
    void scheduleFrame() override {}
    void scheduleForcedFrame() override {}
    bool producesFrames() const override { return true; }
    Task<> endOfFrame() override { co_return; }
};

void BM_ScanOf20000FileTree(benchmark::State& state)
{
    const QString root = largeTree();
    EngineContext engine;
    EngineContext::Scope scope(engine);
    QTemporaryDir userFolder;
    // The history gets a file in a temporary folder, which keeps the benchmark's project list
    // apart from the user's.
    ProjectHistory history{{userFolder.filePath(QStringLiteral("projects.json"))}};
    LocalEditorFileSystem files;
    EditorProjectState projectState{files, history};
    FakeFolderWatcher watcher;
    ProjectService service{projectState, files, watcher};
    ImmediateFrames frames;
    DirectoryScanner scanner{files, service, frames, root, QStringLiteral(".quorl,.json")};
    if (!spinUntil([&] { return scanner.hasScanned(); }))
        state.SkipWithError("the first scan did not finish");
    for (auto _ : state) {
        // The count tells a finished scan from one that has not begun: straight after the request
        // isScanning() may still be false, and that alone would end the wait too early.
        const int before = scanner.scansStarted();
        scanner.requestScan();
        if (!spinUntil([&] { return scanner.scansStarted() > before && !scanner.isScanning(); })) {
            state.SkipWithError("a scan did not finish");
            // SkipWithError only marks the run as failed. Leaving the loop is up to the code.
            break;
        }
    }
}
// The loop spends time asleep waiting for events, which CPU time would leave out, so wall time is
// used.
BENCHMARK(BM_ScanOf20000FileTree)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_QuickOpenFileRowsOver20000Names(benchmark::State& state)
{
    EngineContext engine;
    EngineContext::Scope scope(engine);
    InMemoryEditorFileSystem files;
    const QString root = QStringLiteral("/work/site");
    // Gives the same layout as the tree on disk: i = 12,345 becomes group123/card12345.
    for (int i = 0; i < kFolders * kFilesEach; ++i)
        files.putFile(root +
                          QStringLiteral("/pages/group%1/card%2.quorl").arg(i / kFilesEach).arg(i),
                      QString());
    QuickOpenSearch search{files, {}, {}, root, {}};
    // The first search brings in the file list. Every name contains a "c", so rows must appear
    // once the list is there.
    search.search(QStringLiteral("c"));
    if (!spinUntil([&] { return !search.rows().empty(); }))
        state.SkipWithError("the file list did not load");
    const QString keystrokes[] = {QStringLiteral("ca"), QStringLiteral("card1"),
                                  QStringLiteral("crd12"), QStringLiteral("cd"),
                                  QStringLiteral("card19")};
    std::size_t next = 0;
    for (auto _ : state) {
        // Five queries take turns, so no search repeats the one before it. No events are processed
        // before the rows are read.
        search.search(keystrokes[next++ % std::size(keystrokes)]);
        benchmark::DoNotOptimize(search.rows().size());
    }
}
BENCHMARK(BM_QuickOpenFileRowsOver20000Names)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorl

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Initialize has already removed the flags it knows, so whatever remains is a mistyped
    // argument and ends the program with 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
