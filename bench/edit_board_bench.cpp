// The edit board with 20 artboards (10 routes of a 300-element screen, each with two variants):
// one artboard's transient edit, from the new text to the repainted frame (target under 16 ms).
// The first layout of the whole board is reported once as "first_layout_ms".
//   QT_QPA_PLATFORM=offscreen build/release/bench/edit_board_bench

#include "visual_edit/edit_board.h"

#include "design_tokens/quorl_editor_theme.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include "toolkit/hosts/offscreen_host.h"
#include "toolkit/widgets/app_root.h"
#include "toolkit/widgets/binding.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace quorl {
namespace {

constexpr int kRoutes = 10;

// A screen of 300 elements that fits the phone: a Column holding a switcher and 99 Rows, each a
// Container and a small Text.
QString screen(const QString& word)
{
    QString text = QStringLiteral("Column\n  Switcher $tab\n    Text 'a'\n    Text 'b' id: login\n");
    for (int row = 0; row < 99; ++row)
        text += QStringLiteral("  Row\n    Container width:20 height:4 color:'#FF1E90FF'\n"
                               "    Text '%1 %2'\n      #style fontSize:5\n")
                    .arg(word)
                    .arg(row);
    return text;
}

std::vector<ArtboardSpec> artboards()
{
    std::vector<ArtboardSpec> specs;
    for (int route = 0; route < kRoutes; ++route)
        for (int variant = 0; variant < 2; ++variant) {
            ArtboardSpec spec;
            spec.id = QStringLiteral("/r%1#sw0v%2").arg(route).arg(variant);
            spec.source = screen(QStringLiteral("row"));
            spec.path = QStringLiteral("/project/quorl/r%1.quorl").arg(route);
            spec.title = spec.id;
            spec.group = route;
            spec.order = variant;
            spec.pin = ArtboardPin{{SwitcherPin{9, variant}}};
            specs.push_back(std::move(spec));
        }
    return specs;
}

tk::ViewPtr board(const std::vector<ArtboardSpec>& specs, std::optional<QString> transient)
{
    return EditorThemeScope::wrap(
        QuorlEditorTheme::dark(),
        tk::make<tk::AppRoot>({.child = tk::make<EditBoard>(
                                   {.artboards = specs,
                                    .transientId = transient ? std::optional<QString>(specs[7].id)
                                                             : std::nullopt,
                                    .transientSource = std::move(transient)})}));
}

void BM_OneArtboardsTransientEditOnATwentyArtboardBoard(benchmark::State& state)
{
    auto clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, QStringLiteral("edit board bench")}};
    EngineContext::Scope scope{engine};
    tk::OffscreenHost host{engine, {.size = {1600, 1000}}};
    const std::vector<ArtboardSpec> specs = artboards();
    const auto started = std::chrono::steady_clock::now();
    host.binding().attachRootView(board(specs, std::nullopt));
    host.renderFrame();
    // The fit lands on the frame after the first layout.
    host.renderFrame();
    const double firstLayout =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
            .count();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString edited = screen(QStringLiteral("edit%1").arg(round++));
        state.ResumeTiming();
        host.binding().attachRootView(board(specs, edited));
        host.renderFrame();
    }
    state.counters["first_layout_ms"] = firstLayout;
}
BENCHMARK(BM_OneArtboardsTransientEditOnATwentyArtboardBoard)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorl
