// Compiling paint surfaces and animated loops. Fixture Paint: one chart of 2,000 points over a
// view box, with a stroke, an area fill and a reactive arc (the counter "svgBytes" is the size of
// the page's inline SVG); the target is under 20 ms a page. Fixture Loop: 20 keyframe loops of 5
// reading elements each, every reader sampled at eleven points (the counter "rebuilds" is the
// builder runs of one compile); the target is under 50 ms a page.
//
//   cmake --preset release -B build/release && cmake --build build/release --target
//   web_motion_bench && build/release/bench/web_motion_bench

#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"
#include "engine/engine_context.h"
#include "web_render/compile.h"
#include "web_render/web_ambient.h"
#include "web_render/web_node.h"
#include "web_render/web_page_state.h"

#include <QString>

#include <benchmark/benchmark.h>

#include <cmath>

namespace quorl {
namespace {

QString fixturePaint()
{
    QStringList values;
    for (int i = 0; i < 2000; ++i)
        values.append(QString::number(std::sin(i / 40.0) * 50 + i % 17, 'f', 3));
    return QStringLiteral("@p:0.3\nColumn\n  SizedBox width:800 height:300\n"
                          "    *Stack viewBox:[800, 300]\n"
                          "      *Colored color:#f4f6ff\n"
                          "      *Points mode:area color:#3355ff strokeWidth:2 values:[") +
           values.join(QStringLiteral(", ")) +
           QStringLiteral("]\n      *Arc value:$p strokeWidth:4 color:#2a2 r:0.1\n"
                          "  ElevatedButton onPressed:() {p = p + 0.1}\n    Text 'More'\n");
}

QString fixtureLoop()
{
    QString text = QStringLiteral("Column\n");
    for (int loop = 0; loop < 20; ++loop) {
        text += QStringLiteral("  Animated loop:true value:$t%1 duration:1200 curve:easeInOut\n"
                               "    Column\n")
                    .arg(loop);
        for (int reader = 0; reader < 5; ++reader)
            text += QStringLiteral("      AnimatedOpacity opacity:{0.2 + t%1 * 0.%2}\n"
                                   "        Text 'Loop %1 reader %2'\n")
                        .arg(loop)
                        .arg(reader + 3);
    }
    QString vars;
    for (int loop = 0; loop < 20; ++loop)
        vars += QStringLiteral("@t%1:0\n").arg(loop);
    return vars + text;
}

struct Compiled {
    std::size_t svgBytes = 0;
    std::int64_t rebuilds = 0;
    std::size_t keyframes = 0;
};

void compilePage(benchmark::State& state, const QString& markup)
{
    EngineContext engine;
    EngineContext::Scope scope(engine);
    WebCompilerOptions options;
    options.ambient = QuorlWebAmbient::build(QuorlWebAmbientInputs()).value();
    WebCompiler compiler(std::move(options));
    const std::shared_ptr<QuorlRootElement> root = QuorlElementParser::fromString(markup);
    if (!compiler.compilePlanRoot(root)) {
        state.SkipWithError("the page does not compile");
        return;
    }
    Compiled last;
    for (auto _ : state) {
        Result<RenderPlan> plan = compiler.compileToPlan(root, {});
        if (plan) {
            const qsizetype start = plan->html.indexOf(QLatin1String("<svg"));
            const qsizetype end = plan->html.lastIndexOf(QLatin1String("</svg>"));
            last.svgBytes = start >= 0 && end > start
                                ? plan->html.mid(start, end + 6 - start).toUtf8().size()
                                : 0;
        }
        benchmark::DoNotOptimize(plan);
    }
    state.counters["svgBytes"] = double(last.svgBytes);
    state.counters["rebuilds"] = double(compiler.page().probeRebuilds);
    state.counters["keyframes"] = double(compiler.page().keyframes.size());
}

void BM_CompilePaintFixture(benchmark::State& state)
{
    compilePage(state, fixturePaint());
}
BENCHMARK(BM_CompilePaintFixture)->Unit(benchmark::kMillisecond);

void BM_CompileLoopFixture(benchmark::State& state)
{
    compilePage(state, fixtureLoop());
}
BENCHMARK(BM_CompileLoopFixture)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorl
