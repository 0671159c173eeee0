// The whole "quorl edit" window on an offscreen host: the editor, the outline beside it, the
// problems strip below it and the status bar, as the command puts them together, on a 2,000-line
// markup file whose analysis found a problem on every element. Measured: a keystroke and the frame
// that shows it (target under 16 ms), a caret move and its frame (under 8 ms), the completion list
// opening after a typed character (under 16 ms), and a caret move with the find bar open (under
// 2 ms). The counters say how often the outline worked out its rows per step (0: a keystroke
// that did not change the analysis leaves the outline alone).
//
// Text needs a QGuiApplication: the program's main is the shared GUI benchmark main.
//   QT_QPA_PLATFORM=offscreen build/release/bench/edit_window_bench

#include "edit_window_layout.h"

#include "code_editor/code_editor_model.h"
#include "code_editor/diagnostics_hub.h"
#include "code_editor/editor_state_controller.h"
#include "code_editor/file_outline_widget.h"
#include "design_tokens/quorl_editor_theme.h"
#include "editor_core/in_memory_editor_file_system.h"
#include "editor_ui/l10n/editor_localizations.h"
#include "vocabulary/builder_registry.h"

#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "toolkit/hosts/offscreen_host.h"
#include "toolkit/widgets/app_root.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/routes.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

using namespace quorl;

constexpr int kLines = 2000;

// Proposes a fixed list, as a vocabulary's provider would at an element name.
class ListedCompletions final : public CompletionProvider {
public:
    std::vector<CompletionItem> complete(const AnalysisResult&, const QString&, int,
                                         const AnalysisResult*) const override
    {
        std::vector<CompletionItem> items;
        for (int i = 0; i < 40; ++i)
            items.push_back({.label = QStringLiteral("Element%1").arg(i),
                             .kind = CompletionKind::elementName,
                             .detail = QStringLiteral("widget")});
        return items;
    }
};

// A page of nested elements, four lines a group.
QString markupPage(int lines)
{
    QString text = QStringLiteral("Column\n");
    for (int i = 1; i + 4 <= lines; i += 4) {
        text += QStringLiteral("  Row\n    Text \"item %1\"\n    Icon \"star\"\n    Spacer\n")
                    .arg(i / 4);
    }
    return text;
}

struct EditWindowBench {
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, QStringLiteral("edit window bench")}};
    EngineContext::Scope scope{engine};
    tk::OffscreenHost host{engine, {.size = {1024, 768}}};
    InMemoryEditorFileSystem files;
    DiagnosticsHub hub;
    std::shared_ptr<EditorStateController> controller = std::make_shared<EditorStateController>();
    std::shared_ptr<CodeEditorModel> model;

    EditWindowBench()
    {
        files.putFile(QStringLiteral("/p/pages/home.quorl"), markupPage(kLines));
        AnalysisProviders providers;
        // An empty vocabulary: every element is unknown, so the problems strip is full.
        providers.registry = [registry = std::make_shared<const BuilderRegistry>()] {
            return registry;
        };
        model = std::make_shared<CodeEditorModel>(CodeEditorModel::Options{
            .documents = {&files, QStringLiteral("/p"), nullptr, providers},
            .measurer = std::make_unique<ParagraphLineMeasurer>(
                editorTextStyle(13, QString::fromUtf16(kQuorlCodeFontFamily))),
            .diagnosticsHub = &hub,
            .completionProvider = [](const std::shared_ptr<const BuilderRegistry>&) {
                return std::make_shared<const ListedCompletions>();
            }});
        const EditorLocalizations& texts = resolveEditorLocalizations({QStringLiteral("en")});
        auto editor = tk::make<EditorStateProvider>(
            {.controller = controller.get(),
             .child = editWindowLayout({.model = model,
                                        .hub = &hub,
                                        .controller = controller.get(),
                                        .findInFilesRequests =
                                            std::make_shared<ValueNotifier<int>>(0),
                                        .problemsOpen = true})});
        auto page = std::make_shared<tk::PageRoute>(tk::PageRoute::Options{
            .builder = [editor](tk::BuildContext&, const tk::AnimationPtr&) { return editor; }});
        auto navigator = tk::make<tk::Navigator>({.initialRoutes = {std::move(page)}});
        host.binding().attachRootView(EditorThemeScope::wrap(
            QuorlEditorTheme::dark(),
            tk::make<EditorLocalizationsScope>(
                {.texts = &texts, .child = tk::make<tk::AppRoot>({.child = navigator})})));
        host.renderFrame();
        (void)model->loadFile(QStringLiteral("/p/pages/home.quorl"));
        for (int i = 0; i < 400 && model->document().lineCount() < kLines - 4; ++i) {
            QCoreApplication::processEvents();
            clock->advanceMillis(1);
        }
        // The analysis of the page fills the outline and the problems strip.
        for (int i = 0; i < 400 && !model->document().analysisResult(); ++i) {
            QCoreApplication::processEvents();
            clock->advanceMillis(10);
        }
        model->setFocused(true);
        model->goToLine(kLines / 2);
        host.renderFrame();
    }
};

void BM_EditWindowKeystrokeToFrame(benchmark::State& state)
{
    EditWindowBench bench;
    const std::uint64_t outlinesBefore = outlineRowListsBuilt();
    int i = 0;
    for (auto _ : state) {
        bench.model->handleKey(i++ % 2 ? EditorKey::of(EditorKeyCode::backspace)
                                       : EditorKey::typed(QStringLiteral("a")));
        bench.host.renderFrame();
    }
    state.counters["outlineRowLists"] = benchmark::Counter(
        double(outlineRowListsBuilt() - outlinesBefore), benchmark::Counter::kAvgIterations);
    state.counters["problems"] = double(bench.hub.deduplicated().size());
}
BENCHMARK(BM_EditWindowKeystrokeToFrame)->Unit(benchmark::kMillisecond);

void BM_EditWindowCaretMove(benchmark::State& state)
{
    EditWindowBench bench;
    const std::uint64_t outlinesBefore = outlineRowListsBuilt();
    int i = 0;
    for (auto _ : state) {
        bench.model->handleKey(EditorKey::of(i++ % 2 ? EditorKeyCode::up : EditorKeyCode::down));
        bench.host.renderFrame();
    }
    state.counters["outlineRowLists"] = benchmark::Counter(
        double(outlineRowListsBuilt() - outlinesBefore), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_EditWindowCaretMove)->Unit(benchmark::kMillisecond);

void BM_EditWindowCompletionOpens(benchmark::State& state)
{
    EditWindowBench bench;
    bench.model->handleKey(EditorKey::of(EditorKeyCode::end));
    bench.model->handleKey(EditorKey::of(EditorKeyCode::enter));
    bench.host.renderFrame();
    int opened = 0;
    for (auto _ : state) {
        bench.model->handleKey(EditorKey::typed(QStringLiteral("T")));
        bench.host.renderFrame();
        opened += bench.model->autocomplete().visible() ? 1 : 0;
        state.PauseTiming();
        bench.model->handleKey(EditorKey::of(EditorKeyCode::escape));
        bench.model->handleKey(EditorKey::of(EditorKeyCode::backspace));
        bench.host.renderFrame();
        state.ResumeTiming();
    }
    state.counters["opened"] = benchmark::Counter(opened, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_EditWindowCompletionOpens)->Unit(benchmark::kMillisecond);

void BM_EditWindowCaretMoveWithFindBar(benchmark::State& state)
{
    EditWindowBench bench;
    bench.model->openSearch();
    bench.model->search()->editQuery(QStringLiteral("item"));
    bench.host.renderFrame();
    int i = 0;
    for (auto _ : state) {
        bench.model->handleKey(EditorKey::of(i++ % 2 ? EditorKeyCode::up : EditorKeyCode::down));
        bench.host.renderFrame();
    }
    state.counters["searches"] = bench.model->search()->searchCount();
}
BENCHMARK(BM_EditWindowCaretMoveWithFindBar)->Unit(benchmark::kMillisecond);

} // namespace
