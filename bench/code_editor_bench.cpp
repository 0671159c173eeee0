// The code editor's document model at size: one typed character with its undo snapshot, caret
// moves (which must do no work derived from the text: counted, not timed), loading and saving a
// large file, and the memory of a large document with a full undo history.
//
//   cmake --preset release && cmake --build --preset release --target code_editor_bench
//   build/release/bench/code_editor_bench

#include "code_editor/editor_document.h"
#include "code_editor/undo_stack.h"
#include "common/app_logger.h"
#include "editor_core/local_editor_file_system.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <functional>
#include <optional>

namespace quorl {
namespace {

// A markup-like document of `lines` lines of about 40 characters.
QString documentText(int lines)
{
    QStringList text;
    text.reserve(lines);
    for (int i = 0; i < lines; ++i)
        text << QStringLiteral("    Text \"line %1 of the document\" size: 14").arg(i);
    return text.join(u'\n');
}

// An engine whose clock stands still: timers of the edits are scheduled, never fired.
struct BenchEngine {
    BenchEngine() { initializeAppLogger({false, {}}); }
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, {}}};
    EngineContext::Scope scope{engine};
};

void runUntil(FakeClock& clock, const std::function<bool()>& done)
{
    const QDeadlineTimer deadline(60000);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents();
        clock.flush();
        if (!done())
            QThread::usleep(50);
    }
}

template <class T> T finish(FakeClock& clock, Task<T> task)
{
    std::optional<T> result;
    auto runner = [](Task<T> task, std::optional<T>* out) -> Task<> {
        *out = co_await std::move(task);
    }(std::move(task), &result);
    runUntil(clock, [&result] { return result.has_value(); });
    return std::move(*result);
}

void BM_InsertWithUndoSnapshot(benchmark::State& state)
{
    BenchEngine bench;
    EditorDocument document{EditorDocumentContext()};
    document.setText(documentText(int(state.range(0))));
    document.setCursor({int(state.range(0)) / 2, 4});
    for (auto _ : state)
        document.insertAtCursor(QStringLiteral("x"));
    state.counters["undo_steps"] = document.history().undoCount();
}
BENCHMARK(BM_InsertWithUndoSnapshot)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

void BM_CaretMoveDoesNoTextWork(benchmark::State& state)
{
    BenchEngine bench;
    EditorDocument document{EditorDocumentContext()};
    document.setText(documentText(int(state.range(0))));
    int textChanges = 0;
    Subscription listening = document.addTextListener([&] { ++textChanges; });
    const quint64 version = document.textVersion();
    bool down = true;
    for (auto _ : state) {
        if (document.cursor().line == 0)
            down = true;
        else if (document.cursor().line == document.lineCount() - 1)
            down = false;
        down ? document.moveCursorDown() : document.moveCursorUp();
        document.moveCursorRight();
    }
    // Both must stay 0: a caret move is no text change.
    state.counters["text_changes"] = textChanges;
    state.counters["text_versions"] = double(document.textVersion() - version);
}
BENCHMARK(BM_CaretMoveDoesNoTextWork)->Arg(50000)->Unit(benchmark::kMicrosecond);

void BM_LoadAndSave(benchmark::State& state)
{
    BenchEngine bench;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.quorl"));
    {
        QFile out(path);
        (void)out.open(QIODevice::WriteOnly);
        out.write(documentText(int(state.range(0))).toUtf8());
    }
    LocalEditorFileSystem files;
    for (auto _ : state) {
        EditorDocument document(EditorDocumentContext{&files, dir.path(), nullptr, {}});
        if (!finish(*bench.clock, document.loadFile(path)))
            state.SkipWithError("load failed");
        document.insertAtCursor(QStringLiteral("x"));
        if (!finish(*bench.clock, document.saveFile()))
            state.SkipWithError("save failed");
    }
    state.counters["bytes"] = double(QFile(path).size());
}
BENCHMARK(BM_LoadAndSave)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Not a timing: the heap a document of 50,000 lines holds with 200 undo steps spread over it,
// against the size of its text (UTF-16, as held; and UTF-8, as on disk).
void BM_MemoryWithFullUndoHistory(benchmark::State& state)
{
    BenchEngine bench;
    const QString text = documentText(int(state.range(0)));
    for (auto _ : state) {
        malloc_trim(0);
        const std::size_t before = mallinfo2().uordblks;
        {
            EditorDocument document{EditorDocumentContext()};
            document.setText(text);
            for (int step = 0; step < UndoStack::maxDepth; ++step) {
                document.setCursor({(step * 7919) % document.lineCount(), 4});
                document.insertAtCursor(QStringLiteral("x"));
            }
            const std::size_t held = mallinfo2().uordblks - before;
            const double utf16 = double(text.size()) * 2;
            state.counters["document_MB"] = double(held) / 1e6;
            state.counters["text_utf16_MB"] = utf16 / 1e6;
            state.counters["text_utf8_MB"] = double(text.toUtf8().size()) / 1e6;
            state.counters["x_utf16_text"] = double(held) / utf16;
            state.counters["undo_steps"] = document.history().undoCount();
        }
    }
}
BENCHMARK(BM_MemoryWithFullUndoHistory)->Arg(50000)->Iterations(1)->Unit(benchmark::kMillisecond);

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
