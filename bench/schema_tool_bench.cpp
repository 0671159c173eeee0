// The schema tool over the packaged vocabulary and the function library, and the size of the
// served tool list with the documentation tools:
//   BM_SchemaCatalogue       quorl_schema without arguments (every element, function, value type)
//   BM_SchemaBatchOf20       quorl_schema of 20 element names
//   BM_SchemaSearch          quorl_schema query over the whole vocabulary
//   BM_ServedToolList        the JSON of every served definition; the counter "bytes" must stay
//                            under the 64 KiB catalogue budget

#include "base/json.h"
#include "base/value_map.h"
#include "engine/engine_context.h"
#include "engine/microtask_queue.h"
#include "engine/system_clock.h"
#include "mcp_tools/knowledge_tools.h"
#include "mcp_tools/tool_registry.h"
#include "vocabulary/builder_registry.h"
#include "vocabulary/builder_registry_loader.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace quorl {
namespace {

// Times the quorl_schema tool and the encoding of the tool list. One Host, made by host() on first
// use, holds the engine context and the registry for all the benchmarks; its constructor loads the
// vocabulary, and call runs one tool request to its end. Both start asynchronous work and then
// pump the microtask queue and the Qt events until a callback sets a local variable, so a
// QCoreApplication must exist first, which main sees to.
struct Host {
    std::shared_ptr<SystemClock> clock = std::make_shared<SystemClock>();
    EngineContext engine{{clock, QStringLiteral("schema tool bench")}};
    EngineContext::Scope scope{engine};
    ToolRegistry registry{QString()};

    Host()
    {
        // The outer optional tells finished from unfinished, the Result inside it success from
        // failure, so a failed load ends the wait too.
        std::optional<Result<std::shared_ptr<const BuilderRegistry>>> loaded;
        auto loading = BuilderRegistryLoader::loadAutoDetect().then(
            [&](Result<std::shared_ptr<const BuilderRegistry>> result) { loaded = result; });
        while (!loaded) {
            engine.microtasks().drain();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        if (*loaded)
            registry.setVocabulary(**loaded);
    }

    void call(Value args)
    {
        // The callback captures this by reference, which holds because call does not return before
        // the callback has set it.
        bool done = false;
        auto calling = registry.call(u"quorl_schema"_qs, std::move(args))
                           .then([&](std::optional<Value>) { done = true; });
        while (!done) {
            engine.microtasks().drain();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
    }
};

Host& host()
{
    // Built in the first call rather than at program start, when main would not yet have made the
    // application.
    static Host made;
    return made;
}

Value arguments(const QString& key, Value value)
{
    Value map = Value::map();
    map.toMap()->insert(Value(key), std::move(value));
    return map;
}

void BM_SchemaCatalogue(benchmark::State& state)
{
    for (auto _ : state)
        host().call(Value::map());
}
BENCHMARK(BM_SchemaCatalogue)->Unit(benchmark::kMillisecond);

void BM_SchemaBatchOf20(benchmark::State& state)
{
    ValueList names;
    const QStringList all = host().registry.vocabulary()->builderNames();
    // Spreads the picks over the whole list: 250 names give a step of 12 and the indexes 0, 12 and
    // on to 228.
    for (qsizetype i = 0; i < 20 && i < all.size(); ++i)
        names.emplace_back(all[i * (all.size() / 20)]);
    const Value args = arguments(u"names"_qs, Value::list(names));
    for (auto _ : state)
        host().call(args);
}
BENCHMARK(BM_SchemaBatchOf20)->Unit(benchmark::kMillisecond);

void BM_SchemaSearch(benchmark::State& state)
{
    const Value args = arguments(u"query"_qs, Value(u"scroll list of items"_qs));
    for (auto _ : state)
        host().call(args);
}
BENCHMARK(BM_SchemaSearch)->Unit(benchmark::kMillisecond);

void BM_ServedToolList(benchmark::State& state)
{
    ValueList definitions = host().registry.definitions();
    for (const Value& definition : KnowledgeToolRegistry({}).definitions())
        definitions.push_back(definition);
    qsizetype bytes = 0;
    // A failed encoding counts as 0 bytes.
    for (auto _ : state)
        bytes = encodeJsonUtf8(Value::list(definitions)).value_or(QByteArray()).size();
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_ServedToolList)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace quorl

int main(int argc, char** argv)
{
    // The application comes before the benchmarks because Host pumps its events; Initialize then
    // takes the library's own flags out of argv.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
