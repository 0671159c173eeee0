// The code editor view on an offscreen host: a keystroke and the frame that shows it in a
// 10,000-line document (target under 16 ms), a scroll frame (under 8 ms), and a caret move with
// the find bar open on 50,000 lines (under 2 ms, with its frame).
//
// Text needs a QGuiApplication: the program's main is the shared GUI benchmark main.
//   QT_QPA_PLATFORM=offscreen build/release/bench/code_editor_view_bench

#include "code_editor/code_editor_model.h"
#include "code_editor/code_editor_widget.h"
#include "design_tokens/quorl_editor_theme.h"
#include "editor_core/in_memory_editor_file_system.h"

#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "toolkit/hosts/offscreen_host.h"
#include "toolkit/widgets/app_root.h"
#include "toolkit/widgets/binding.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

using namespace quorl;

struct CodeEditorBench {
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, QStringLiteral("code editor bench")}};
    EngineContext::Scope scope{engine};
    tk::OffscreenHost host{engine, {.size = {1280, 800}}};
    InMemoryEditorFileSystem files;
    std::shared_ptr<CodeEditorModel> model;

    explicit CodeEditorBench(int lines)
    {
        QString text;
        for (int i = 0; i < lines; ++i) {
            text += QStringLiteral("  Text \"line %1\" with some words (and brackets)\n")
                        .arg(i);
        }
        files.putFile(QStringLiteral("/p/doc.quorl"), text);
        model = std::make_shared<CodeEditorModel>(CodeEditorModel::Options{
            .documents = {&files, QStringLiteral("/p"), nullptr, {}},
            .measurer = std::make_unique<ParagraphLineMeasurer>(
                editorTextStyle(13, QStringLiteral("monospace")))});
        host.binding().attachRootView(tk::make<tk::AppRoot>({.child = EditorThemeScope::wrap(
            QuorlEditorTheme::dark(), tk::make<CodeEditorWidget>({.model = model}))}));
        host.renderFrame();
        (void)model->loadFile(QStringLiteral("/p/doc.quorl"));
        for (int i = 0; i < 200 && model->document().lineCount() < lines; ++i) {
            QCoreApplication::processEvents();
            clock->advanceMillis(1);
        }
        model->setFocused(true);
        model->goToLine(lines / 2);
        host.renderFrame();
    }
};

void BM_CodeEditorKeystrokeToFrame(benchmark::State& state)
{
    CodeEditorBench bench(10000);
    int i = 0;
    for (auto _ : state) {
        bench.model->handleKey(i++ % 2 ? EditorKey::of(EditorKeyCode::backspace)
                                       : EditorKey::typed(QStringLiteral("a")));
        bench.host.renderFrame();
    }
}
BENCHMARK(BM_CodeEditorKeystrokeToFrame)->Unit(benchmark::kMillisecond);

void BM_CodeEditorScrollFrame(benchmark::State& state)
{
    CodeEditorBench bench(10000);
    int i = 0;
    for (auto _ : state) {
        bench.model->scrollBy(0, i++ % 2 ? -57 : 57, false);
        bench.host.renderFrame();
    }
}
BENCHMARK(BM_CodeEditorScrollFrame)->Unit(benchmark::kMillisecond);

void BM_CodeEditorCaretMoveWithFindBar(benchmark::State& state)
{
    CodeEditorBench bench(50000);
    bench.model->openSearch();
    bench.model->search()->editQuery(QStringLiteral("words"));
    bench.host.renderFrame();
    int i = 0;
    for (auto _ : state) {
        bench.model->handleKey(EditorKey::of(i++ % 2 ? EditorKeyCode::up : EditorKeyCode::down));
        bench.host.renderFrame();
    }
    state.counters["searches"] = bench.model->search()->searchCount();
}
BENCHMARK(BM_CodeEditorCaretMoveWithFindBar)->Unit(benchmark::kMillisecond);

} // namespace
