// The editor's chrome: the inspector's rows for an element with 40 described parameters (half of
// them set, two groups), which must stay under 5 ms so that picking an element feels immediate;
// and the first show of a 300-element markup screen on a chrome surface (read, parse, check,
// render and lay out in one frame).
//
//   QT_QPA_PLATFORM=offscreen build/release/bench/editor_chrome_bench

#include "ai_ui/chrome/chrome_surface.h"
#include "editor_builders/inspector_rows.h"
#include "vocabulary/builder_registry.h"

#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "render/element_register.h"

#include "toolkit/foundation/counters.h"
#include "toolkit/hosts/offscreen_host.h"
#include "toolkit/widgets/app_root.h"
#include "toolkit/widgets/binding.h"

#include <benchmark/benchmark.h>

namespace {

using namespace quorl;

// Times the building of inspector rows from generated markup, and the first frame of a generated
// screen on an offscreen host. Both benchmarks make a BenchEngine first, since the rest runs
// inside its scope; its fields are built in the order written, clock, engine, scope, because each
// needs the one before, and go in reverse. The texts are generated ahead of the timed loops, so
// their cost is not counted.
struct BenchEngine {
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, QStringLiteral("editor chrome bench")}};
    EngineContext::Scope scope{engine};
};

// "Panel" with 36 plain parameters of every field type and two groups of two fields each.
QString panelVocabulary()
{
    QString text = QStringLiteral("Builder \"Panel\"\n");
    const char* types[] = {"double?", "String", "bool", "Color"};
    // The type follows i % 4: p0 is double?, p1 String, p2 bool and p3 Color, and only the Color
    // ones carry an access text.
    for (int i = 0; i < 36; ++i) {
        text += QStringLiteral("  Param \"p%1\" hostType:\"%2\"%3\n")
                    .arg(i)
                    .arg(QLatin1String(types[i % 4]))
                    .arg(i % 4 == 3 ? QStringLiteral(" access:\"getColor\"") : QString());
        text += QStringLiteral("    Doc text:\"Parameter %1.\"\n").arg(i);
    }
    // Two groups of two fields bring the 36 plain parameters to 40.
    for (const char* group : {"padding", "border"}) {
        text += QStringLiteral("  Param \"%1\"\n").arg(QLatin1String(group));
        text += QStringLiteral("    Param \"a\" hostType:\"double\"\n");
        text += QStringLiteral("    Param \"b\" hostType:\"double\"\n");
    }
    return text;
}

QString panelSource()
{
    // Steps of two set 18 of the 36 plain parameters, for example p4:4.125; the three group fields
    // at the end make it 21 of 40. The word extra is not in the vocabulary.
    QString line = QStringLiteral("Column\n  Panel");
    for (int i = 0; i < 36; i += 2)
        line += i % 4 == 2 ? QStringLiteral(" p%1:'text %1'").arg(i)
                           : QStringLiteral(" p%1:%2.125").arg(i).arg(i);
    return line + QStringLiteral(" extra:1\n    #padding a:4 b:8\n    #border a:1\n");
}

void BM_InspectorRowsOfFortyParameters(benchmark::State& state)
{
    BenchEngine engine;
    auto registry = BuilderRegistry::fromQuorl(panelVocabulary());
    if (!registry) {
        state.SkipWithError("the vocabulary did not read");
        return;
    }
    InspectorRowsInput input;
    input.text = panelSource();
    // This must match panelSource: Panel stands on the second line after two spaces, so lines
    // count from 1 and columns from 0.
    input.line = 2;
    input.column = 2;
    input.elementName = QStringLiteral("Panel");
    input.registry = registry->get();
    input.themeColours = {{QStringLiteral("accent"), QStringLiteral("#FF3366")}};
    std::size_t rows = 0;
    for (auto _ : state) {
        Result<ValueList> built = buildInspectorRows(input);
        // A failed build counts as zero rows, so it shows in the counter and does not stop the
        // run.
        rows = built ? built->size() : 0;
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_InspectorRowsOfFortyParameters)->Unit(benchmark::kMicrosecond);

// A settings-like screen: sections of a heading and rows of a label and a value.
QString screenOf300Elements()
{
    QString text = QStringLiteral("SingleChildScrollView\n  Column\n");
    int elements = 2;
    for (int section = 0; elements < 300; ++section) {
        text += QStringLiteral("    Text 'Section %1'\n").arg(section);
        ++elements;
        // A full section adds 13 elements, so 22 of them take the count from 2 to 288. The next
        // one stops at 298, as a fourth row would pass 300, and two lone headings then end at
        // exactly 300.
        for (int row = 0; row < 4 && elements + 3 <= 300; ++row) {
            text += QStringLiteral("    Row\n      Text 'Setting %1.%2'\n      Text 'value'\n")
                        .arg(section)
                        .arg(row);
            elements += 3;
        }
    }
    return text;
}

void BM_ChromeScreenFirstShowOf300Elements(benchmark::State& state)
{
    BenchEngine engine;
    tk::OffscreenHost host{engine.engine, {.size = {800, 1200}}};
    const QString screen = screenOf300Elements();
    int shown = 0;
    std::int64_t elementsBuilt = 0;
    for (auto _ : state) {
        // Resetting in each pass makes the reported count that of the last first show alone.
        tk::workCounters().reset();
        host.binding().attachRootView(tk::make<tk::AppRoot>(
            {.child = tk::make<ChromeSurface>(
                 {.load = [screen]() -> Task<std::optional<QString>> { co_return screen; },
                  .fallback = [](tk::BuildContext&) { return tk::ViewPtr(); },
                  .path = QStringLiteral("chrome/settings.quorl"),
                  .onReady = [&shown] { ++shown; }})}));
        host.renderFrame();
        elementsBuilt = tk::workCounters().elementsRebuilt;
        state.PauseTiming();
        // An empty root takes the screen down outside the timed part, so the next pass is a first
        // show again.
        host.binding().attachRootView(tk::make<tk::AppRoot>({}));
        host.renderFrame();
        state.ResumeTiming();
    }
    state.counters["elementsBuilt"] = double(elementsBuilt);
    // A value of 1 means onReady ran once per pass on average.
    state.counters["shown"] = double(shown) / double(state.iterations());
}
BENCHMARK(BM_ChromeScreenFirstShowOf300Elements)->Unit(benchmark::kMillisecond);

} // namespace
