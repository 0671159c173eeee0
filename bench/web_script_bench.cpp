// Writing the client script of a compiled page: the mixed fixture of 500 elements (texts that
// follow variables, buttons with handlers, bound fields and checkboxes, styles and links that
// follow variables), its node tree compiled once, then only the script written from it. The
// target is under 3 ms. The counters give the script's size in bytes.
//
//   cmake --preset release -B build/release && cmake --build build/release --target
//   web_script_bench && build/release/bench/web_script_bench

#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"
#include "engine/engine_context.h"
#include "web_render/client_script.h"
#include "web_render/compile.h"
#include "web_render/origin_model.h"
#include "web_render/web_ambient.h"
#include "web_render/web_page_state.h"

#include <QString>

#include <benchmark/benchmark.h>

namespace quorl {
namespace {

// Five elements of the mixed page, each reading or writing the page's variables.
QString reactiveBlock(int index)
{
    return QStringLiteral("Column\n"
                          "  Text {'Count ' + count + ' of %1'}\n"
                          "  ElevatedButton onPressed:() {count = count + %1}\n"
                          "    Text 'Add %1'\n"
                          "  TextField value:$name maxLength:20\n"
                          "  Container width:{count * 2 + %1}\n"
                          "    #web href:{count > %1 ? 'https://example.com/%1' : '/p%1'}\n"
                          "    Text 'Link %1'\n")
        .arg(index);
}

void BM_ScriptOfMixedPage500(benchmark::State& state)
{
    EngineContext engine;
    EngineContext::Scope scope(engine);
    QuorlWebAmbientInputs inputs;
    inputs.light = Value::map();
    WebCompilerOptions options;
    options.ambient = QuorlWebAmbient::build(inputs).value();
    WebCompiler compiler(std::move(options));
    QString markup = QStringLiteral("Column @count:0 @name:''\n");
    for (int i = 0; i < 100; ++i) {
        for (const QString& line : reactiveBlock(i).split(u'\n', Qt::SkipEmptyParts))
            markup += QStringLiteral("  ") + line + u'\n';
    }
    const std::shared_ptr<QuorlRootElement> root = QuorlElementParser::fromString(markup);
    Result<RenderPlan> plan = compiler.compilePlanRoot(root);
    if (!plan || !plan->root) {
        state.SkipWithError("the page does not compile");
        return;
    }
    const OriginModel origins = OriginModel::analyze(*root);
    const WebPageState page;
    ClientScriptInputs scriptInputs;
    scriptInputs.root = plan->root;
    scriptInputs.origins = &origins;
    scriptInputs.page = &page;
    QString script;
    for (auto _ : state) {
        script = emitClientScript(scriptInputs);
        benchmark::DoNotOptimize(script);
    }
    state.counters["script_bytes"] = double(script.toUtf8().size());
    state.counters["page_js_bytes"] = double(plan->js.toUtf8().size());
}
BENCHMARK(BM_ScriptOfMixedPage500)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorl
