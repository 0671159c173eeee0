// Compiling project pages to web node trees: a static page of 50 elements, a mixed page of 500
// (variables, expressions, decorations, handlers, unsupported names) and a page of 5,000 repeated
// elements. The target is under 5 ms for the 500-element page.
//
//   cmake --preset release -B build/release && cmake --build build/release --target
//   web_compile_bench && build/release/bench/web_compile_bench

#include "element_parser/markup/element.h"
#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"
#include "engine/engine_context.h"
#include "web_render/compile.h"
#include "web_render/web_ambient.h"
#include "web_render/web_node.h"

#include <QString>

#include <benchmark/benchmark.h>

namespace quorl {
namespace {

// One element of the static page: a box with a child, padding and a decoration.
QString staticBlock(int index)
{
    return QStringLiteral("AnimatedContainer width:%1 height:40 color:#ffeeee\n"
                          "  #padding symmetric vertical:8 horizontal:16\n"
                          "  ScaleTransition scale:1.5\n")
        .arg(100 + index);
}

// Five elements of the mixed page.
QString mixedBlock(int index)
{
    return QStringLiteral(
               "AnimatedPositioned top:{count * %1} left:4 onTap:() {navigator.show('p%1')}\n"
               "  AnimatedOpacity opacity:{count > %1 ? 1 : 0.5} key:'#a%1'\n"
               "    SlideTransition x:0.5\n"
               "      AnimatedDecoratedBox\n"
               "        #decoration\n"
               "          #gradient linear begin:topLeft end:bottomRight\n"
               "            #colors #ff0000 #00ff00\n"
               "          #borderRadius circular 8\n"
               "        Gizmo%2\n")
        .arg(index)
        .arg(index % 7);
}

QString page(int blocks, QString (*block)(int), const QString& head = {})
{
    QString text = head;
    for (int i = 0; i < blocks; ++i)
        text += block(i);
    return text;
}

void compilePage(benchmark::State& state, const QString& markup)
{
    EngineContext engine;
    EngineContext::Scope scope(engine);
    Value light = Value::map();
    QuorlWebAmbientInputs inputs;
    inputs.light = light;
    WebCompilerOptions options;
    options.ambient = QuorlWebAmbient::build(inputs).value();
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
}

void BM_CompileStaticPage50(benchmark::State& state)
{
    // 25 blocks of two elements.
    compilePage(state, page(25, staticBlock));
}
BENCHMARK(BM_CompileStaticPage50)->Unit(benchmark::kMillisecond);

void BM_CompileMixedPage500(benchmark::State& state)
{
    // 100 blocks of five elements.
    compilePage(state, page(100, mixedBlock, QStringLiteral("@count:3\n")));
}
BENCHMARK(BM_CompileMixedPage500)->Unit(benchmark::kMillisecond);

void BM_CompileRepeatPage5000(benchmark::State& state)
{
    compilePage(state, page(2500, staticBlock));
}
BENCHMARK(BM_CompileRepeatPage5000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorl
