// Compiling composite pages to web pages: the composites fixture page (tiles, chips, a popover,
// dialogs and bars, selection composites, a stepper, tabs, a table and a date wheel) and a page
// whose ListView.builder copies a row template 1,000 times and hands its rows to the page script
// (a client-rendered list). The target is under 10 ms for the fixture page.
//
//   cmake --preset release -B build/release && cmake --build build/release --target
//   web_composites_bench && build/release/bench/web_composites_bench

#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"
#include "engine/engine_context.h"
#include "fs/files.h"
#include "web_render/compile.h"
#include "web_render/web_ambient.h"
#include "web_render/web_node.h"

#include <QString>

#include <benchmark/benchmark.h>

namespace quorl {
namespace {

void compilePage(benchmark::State& state, const QString& markup)
{
    EngineContext engine;
    EngineContext::Scope scope(engine);
    QuorlWebAmbientInputs inputs;
    inputs.light = Value::map();
    WebCompilerOptions options;
    options.ambient = QuorlWebAmbient::build(inputs).value();
    WebCompiler compiler(std::move(options));
    const std::shared_ptr<QuorlRootElement> root = QuorlElementParser::fromString(markup);
    if (!compiler.compilePlanRoot(root)) {
        state.SkipWithError("the page does not compile");
        return;
    }
    std::size_t nodes = 0;
    std::size_t scriptBytes = 0;
    for (auto _ : state) {
        Result<RenderPlan> plan = compiler.compileToPlan(root, {});
        nodes = plan ? plan->nodes->size() : 0;
        scriptBytes = plan ? std::size_t(plan->js.size()) : 0;
        benchmark::DoNotOptimize(plan);
    }
    state.counters["nodes"] = double(nodes);
    state.counters["script_chars"] = double(scriptBytes);
}

void BM_CompositesFixturePage(benchmark::State& state)
{
    const Result<QString> source = readTextFile(QStringLiteral(COMPOSITES_FIXTURE_PAGE));
    if (!source) {
        state.SkipWithError("the composites fixture page cannot be read");
        return;
    }
    compilePage(state, *source);
}
BENCHMARK(BM_CompositesFixturePage)->Unit(benchmark::kMillisecond);

// A list of 1,000 rows whose titles a button changes.
void BM_ClientListOf1000Rows(benchmark::State& state)
{
    QString items;
    for (int i = 0; i < 1000; ++i)
        items +=
            (i ? QStringLiteral(", ") : QString()) + QStringLiteral("[title: 'Row %1']").arg(i);
    const QString markup = QStringLiteral("@items:[") + items +
                           QStringLiteral("] @picked:-1\nColumn\n"
                                          "  ListView.builder itemCount:{length(items)}\n"
                                          "    @Macros\n"
                                          "      InkWell onTap:() {picked = index}\n"
                                          "        Padding\n"
                                          "          #padding all 8\n"
                                          "          Text {items[index]['title']}\n"
                                          "  ElevatedButton onPressed:() {items = []}\n"
                                          "    Text 'Clear'\n");
    compilePage(state, markup);
}
BENCHMARK(BM_ClientListOf1000Rows)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorl
