// Compiling pages whose styles follow variables. Fixture R: 300 elements whose widths, heights and
// opacities are expressions over two variables, each probed by rebuilding its node (the counter
// "rebuilds" is the probe rebuilds of one compile); the target is under 50 ms a page. Fixture L:
// 5,000 elements copied through one Repeat, each reading its index; the target is under 300 ms.
//
//   cmake --preset release -B build/release && cmake --build build/release --target
//   web_reactive_bench && build/release/bench/web_reactive_bench

#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"
#include "engine/engine_context.h"
#include "web_render/compile.h"
#include "web_render/web_ambient.h"
#include "web_render/web_node.h"
#include "web_render/web_page_state.h"

#include <QString>

#include <benchmark/benchmark.h>

namespace quorl {
namespace {

// Three elements with two-variable style expressions.
QString reactiveBlock(int index)
{
    return QStringLiteral("  SizedBox width:{a * %1 + b} height:{b > %1 ? a : 20}\n"
                          "    AnimatedOpacity opacity:{a > b ? 1 : 0.5}\n"
                          "      Text 'Item %1'\n")
        .arg(index);
}

QString fixtureR()
{
    QString text = QStringLiteral("@a:3\n@b:4\nColumn\n");
    for (int i = 0; i < 100; ++i)
        text += reactiveBlock(i);
    return text + QStringLiteral("  ElevatedButton onPressed:() {a = a + 1; b = b * 2}\n"
                                 "    Text 'Change'\n");
}

QString fixtureL()
{
    // Five elements a copy: the macro, the box, the opacity, the centring and the text.
    return QStringLiteral("Column\n"
                          "  Repeat count:1000\n"
                          "    @Macros id:itemBuilder\n"
                          "      SizedBox width:{index % 7 * 10 + 40} height:12\n"
                          "        Opacity opacity:{index % 2 == 0 ? 1 : 0.6}\n"
                          "          Center\n"
                          "            Text {index}\n");
}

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
    std::size_t nodes = 0;
    for (auto _ : state) {
        Result<RenderPlan> plan = compiler.compileToPlan(root, {});
        nodes = plan ? plan->nodes->size() : 0;
        benchmark::DoNotOptimize(plan);
    }
    state.counters["nodes"] = double(nodes);
    state.counters["rebuilds"] = double(compiler.page().probeRebuilds);
    state.counters["copied"] = double(compiler.page().copiedElements);
}

void BM_CompileReactiveFixtureR(benchmark::State& state)
{
    compilePage(state, fixtureR());
}
BENCHMARK(BM_CompileReactiveFixtureR)->Unit(benchmark::kMillisecond);

void BM_CompileRepeatFixtureL(benchmark::State& state)
{
    compilePage(state, fixtureL());
}
BENCHMARK(BM_CompileRepeatFixtureL)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorl
