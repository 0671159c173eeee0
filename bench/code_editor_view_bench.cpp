// The code editor view on an offscreen host: a keystroke and the frame that shows it in a
// 10,000-line document (target under 16 ms), a scroll frame (under 8 ms), and a caret move with
// the find bar open on 50,000 lines (under 2 ms, with its frame); the completion list opening
// after a trigger character in 10,000 lines (within one 16 ms frame, the analysis of the typed
// text included), and pointer moves over one word of a 50,000-line file, which rebuild nothing
// while the hover content stays the same (counted).
//
// Text needs a QGuiApplication: the program's main is the shared GUI benchmark main.
//   QT_QPA_PLATFORM=offscreen build/release/bench/code_editor_view_bench

#include "analyzer/completion/quorl_completion_provider.h"
#include "code_editor/analyzer_language_services.h"
#include "code_editor/code_editor_model.h"
#include "code_editor/code_editor_widget.h"
#include "design_tokens/quorl_editor_theme.h"
#include "editor_core/in_memory_editor_file_system.h"
#include "vocabulary/builder_registry.h"

#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "toolkit/hosts/offscreen_host.h"
#include "toolkit/widgets/app_root.h"
#include "toolkit/widgets/binding.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

using namespace quorl;

// Builds a complete editor over an in-memory document and times user actions on it, each followed
// by a rendered frame. The constructor does the untimed work: it generates the text, picks the
// language services, attaches the view, waits for the load and puts the caret in the middle. The
// benchmarks then drive the shared model with keys, scrolls or pointer moves and let the host
// draw. The fake clock moves only when code advances it, so scheduled work needs the pumping loops
// that pair it with Qt events. Timed steps undo themselves or alternate, which keeps the document
// the same size however many iterations run.
struct CodeEditorBench {
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, QStringLiteral("code editor bench")}};
    EngineContext::Scope scope{engine};
    tk::OffscreenHost host{engine, {.size = {1280, 800}}};
    InMemoryEditorFileSystem files;
    std::shared_ptr<CodeEditorModel> model;

    // Proposes a fixed list, as a vocabulary's provider would at an element name.
    class ListedCompletions final : public CompletionProvider {
    public:
        std::vector<CompletionItem> complete(const AnalysisResult&, const QString&, int,
                                             const AnalysisResult*) const override
        {
            // The same 40 items come back whatever the source or offset is, so the cost of finding
            // candidates stays out of the measurement and the list always has something to show.
            std::vector<CompletionItem> items;
            for (int i = 0; i < 40; ++i)
                items.push_back({.label = QStringLiteral("Element%1").arg(i),
                                 .kind = CompletionKind::elementName,
                                 .detail = QStringLiteral("widget")});
            return items;
        }
    };
    // Names the word under the offset.
    class WordHover final : public HoverResolver {
    public:
        std::optional<HoverInfo> resolve(const AnalysisResult&, const QString& source,
                                         int offset) const override
        {
            // Grows the range from the offset both ways over letters. In a line starting with two
            // spaces and Text, offset 4 gives start 2 and end 6, hence "Text". Offset 6, just
            // behind the word, still finds it because the first scan looks at the character
            // before. With no letter on either side both ends stay equal and there is nothing to
            // show. The offset must lie between 0 and the source's length.
            int start = offset;
            while (start > 0 && source[start - 1].isLetter())
                --start;
            int end = offset;
            while (end < source.size() && source[end].isLetter())
                ++end;
            if (start == end)
                return std::nullopt;
            return HoverInfo{.element = source.mid(start, end - start)};
        }
    };

    // A vocabulary with a few elements, for the analyzer's own completion provider.
    static std::shared_ptr<const BuilderRegistry> smallVocabulary()
    {
        // The result is dereferenced without a check, so this text has to remain a valid
        // vocabulary when elements are added to it.
        return *BuilderRegistry::fromQuorl(
            QStringLiteral("Builder \"Column\" type:\"multiWidget\"\n"
                           "  Param \"spacing\" hostType:\"double?\"\n"
                           "Builder \"Text\"\n  Argument hostType:\"String\"\n"
                           "  Param \"maxLines\" hostType:\"int?\"\n"
                           "Builder \"TextField\"\n"));
    }

    // The two flags choose the registry the analysis sees: an empty one for languageServices, the
    // small vocabulary for analyzerServices. If both are set the second assignment wins, and with
    // neither the provider stays unset. The registry has to be chosen before the options are
    // built, because they take the providers at that point.
    explicit CodeEditorBench(int lines, bool languageServices = false,
                             bool analyzerServices = false)
    {
        QString text;
        for (int i = 0; i < lines; ++i) {
            text += QStringLiteral("  Text \"line %1\" with some words (and brackets)\n").arg(i);
        }
        files.putFile(QStringLiteral("/p/doc.quorl"), text);
        AnalysisProviders providers;
        // The registry is created once, in the capture, so repeated calls hand out the same object
        // instead of a new vocabulary each time.
        if (languageServices)
            providers.registry = [registry = std::make_shared<const BuilderRegistry>()] {
                return registry;
            };
        if (analyzerServices)
            providers.registry = [registry = smallVocabulary()] { return registry; };
        CodeEditorModel::Options options{
            .documents = {&files, QStringLiteral("/p"), nullptr, providers},
            .measurer = std::make_unique<ParagraphLineMeasurer>(
                editorTextStyle(13, QStringLiteral("monospace"))),
            .completionProvider =
                [](const std::shared_ptr<const BuilderRegistry>&) {
                    return std::make_shared<const ListedCompletions>();
                },
            .hoverResolver =
                [](const std::shared_ptr<const BuilderRegistry>&) {
                    return std::make_shared<const WordHover>();
                }};
        // Has to come before the options are moved into the model, as it works on the options
        // themselves.
        if (analyzerServices)
            useAnalyzerLanguageServices(options, nullptr);
        model = std::make_shared<CodeEditorModel>(std::move(options));
        host.binding().attachRootView(tk::make<tk::AppRoot>(
            {.child = EditorThemeScope::wrap(QuorlEditorTheme::dark(),
                                             tk::make<CodeEditorWidget>({.model = model}))}));
        // One frame is drawn while the document is still empty, so the view exists and is laid out
        // before the file arrives.
        host.renderFrame();
        (void)model->loadFile(QStringLiteral("/p/doc.quorl"));
        // Loading finishes through queued events and timers, so both are pumped until the lines
        // are there. The bound of 200 rounds keeps a failed load from hanging the program; the
        // benchmark then goes on with whatever the document holds.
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
        // Even rounds type a letter and odd rounds delete it, so the text returns to its starting
        // state after each pair and later iterations do not work on an ever longer line.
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
        // Down by 57 and back up again: each round changes the offset, yet the view never drifts
        // towards an end of the document, where scrolling would stop having an effect.
        bench.model->scrollBy(0, i++ % 2 ? -57 : 57, false);
        bench.host.renderFrame();
    }
}
BENCHMARK(BM_CodeEditorScrollFrame)->Unit(benchmark::kMillisecond);

void BM_CodeEditorCaretMoveWithFindBar(benchmark::State& state)
{
    CodeEditorBench bench(50000);
    bench.model->openSearch();
    // Each generated line contains "words" once, so the open search holds about 50,000 matches
    // while the caret moves.
    bench.model->search()->editQuery(QStringLiteral("words"));
    bench.host.renderFrame();
    int i = 0;
    for (auto _ : state) {
        bench.model->handleKey(EditorKey::of(i++ % 2 ? EditorKeyCode::up : EditorKeyCode::down));
        bench.host.renderFrame();
    }
    // A total that includes the search made during setup. If it grows with the number of
    // iterations, moving the caret has started to search again.
    state.counters["searches"] = bench.model->search()->searchCount();
}
BENCHMARK(BM_CodeEditorCaretMoveWithFindBar)->Unit(benchmark::kMillisecond);

void BM_CodeEditorCompletionOpensAfterTrigger(benchmark::State& state)
{
    CodeEditorBench bench(10000, /*languageServices=*/true);
    int opened = 0;
    for (auto _ : state) {
        bench.model->handleKey(EditorKey::typed(QStringLiteral("T")));
        bench.host.renderFrame();
        // Checked right after the single frame, so a list that needs a further frame or a clock
        // step to appear is not counted.
        opened += bench.model->autocomplete().visible() ? 1 : 0;
        // The cleanup is untimed. Escape closes the list first, so the backspace that follows
        // removes the typed T with no list open, and the frame settles the view before the next
        // round.
        state.PauseTiming();
        bench.model->handleKey(EditorKey::of(EditorKeyCode::escape));
        bench.model->handleKey(EditorKey::of(EditorKeyCode::backspace));
        bench.host.renderFrame();
        state.ResumeTiming();
    }
    // Averaged over the iterations: 1 means the list was visible after each keystroke, while 50
    // openings in 100 rounds would give 0.5. A fast time means little when this falls below 1.
    state.counters["opened"] = benchmark::Counter(opened, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CodeEditorCompletionOpensAfterTrigger)->Unit(benchmark::kMillisecond);

// The same with the analyzer's completion provider over a small vocabulary (target under 20 ms).
void BM_CodeEditorAnalyzerCompletionOpensAfterTrigger(benchmark::State& state)
{
    // Only the services differ from the benchmark above; the typed key, the cleanup and the
    // counter are the same, so the two times can be compared directly.
    CodeEditorBench bench(10000, /*languageServices=*/false, /*analyzerServices=*/true);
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
BENCHMARK(BM_CodeEditorAnalyzerCompletionOpensAfterTrigger)->Unit(benchmark::kMillisecond);

void BM_CodeEditorHoverOverOneWord(benchmark::State& state)
{
    CodeEditorBench bench(50000, /*languageServices=*/true);
    // The scheduled analysis gives hover its result.
    for (int i = 0; i < 400 && !bench.model->document().analysisResult(); ++i) {
        // Up to 400 steps of 10 ms give the scheduled analysis 4 seconds of fake time, and the
        // loop ends as soon as a result exists.
        QCoreApplication::processEvents();
        bench.clock->advanceMillis(10);
    }
    const int line = bench.model->document().cursor().line;
    // Subtracting the scroll offset turns the document position into one inside the view; the
    // extra 5 moves the pointer off the line's top edge.
    const double y = bench.model->yOfLine(line) - bench.model->scrollOffset() + 5;
    // Column 4 is the x of "Text", whose letters fill columns 2 to 5 after the two leading spaces.
    const double x = bench.model->textLeft() + bench.model->xFromCol(line, 4);
    int rebuilds = 0;
    Subscription counting = bench.model->addListener([&rebuilds] { ++rebuilds; });
    // The first hover brings up the content and is expected to cause changes. It happens before
    // the loop, and the counters are reset or noted after it, so they show only what the repeated
    // moves cause.
    bench.model->pointerHover(x, y);
    bench.host.renderFrame();
    rebuilds = 0;
    const int changesBefore = bench.model->hover().changes();
    int i = 0;
    for (auto _ : state) {
        // Within the word "Text": the content stays the same.
        bench.model->pointerHover(x + (i++ % 3), y);
        bench.host.renderFrame();
    }
    state.counters["rebuilds"] = rebuilds;
    state.counters["hoverChanges"] = bench.model->hover().changes() - changesBefore;
}
BENCHMARK(BM_CodeEditorHoverOverOneWord)->Unit(benchmark::kMicrosecond);

} // namespace
