// The project's diagnostics at size: the hub's sorted list with 5,000 issues once cached, a whole
// sweep pass over 200 sources of 300 lines, and the fix sweep over 50 broken sources.
//
//   cmake --preset release && cmake --build --preset release --target diagnostics_bench
//   build/release/bench/diagnostics_bench

#include "editor/project_diagnostics_sweeper.h"

#include "code_editor/diagnostics_hub.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "engine/microtask_queue.h"
#include "fs/files.h"
#include "mcp_tools/actions/fix_sweep.h"
#include "vocabulary/builder_registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace quorl {
namespace {

// Times the gathering, sweeping and fixing of diagnostics on generated pages. The engine scope
// supplies a fake clock, and finish turns an asynchronous sweep into a plain call by pumping
// microtasks and that clock. Pages with misspelt elements at a fixed spacing feed both sweeps, one
// from files on disk and the other from memory, while the hub benchmark publishes ready-made
// issues. Data is prepared before each timed loop, and the vocabulary is loaded there as well.
struct Engine {
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, QStringLiteral("bench")}};
    EngineContext::Scope scope{engine};

    // Runs the task to its end on the calling thread: queued microtasks first, then a millisecond
    // of fake time for timers, until the callback has stored a value. The loop has no limit and
    // pumps no Qt events, so the task must be able to finish by microtasks and clock alone.
    template <class T> T finish(Task<T> task)
    {
        std::optional<T> result;
        auto done = std::move(task).then([&](T value) { result = std::move(value); });
        while (!result) {
            engine.microtasks().drain();
            clock->advanceMillis(1);
        }
        return std::move(*result);
    }
};

// An unreadable file is treated as empty text, and a text that does not parse gives an empty
// registry. The benchmarks run either way, but their issue and fix counts then come from another
// vocabulary.
std::shared_ptr<const BuilderRegistry> vocabulary()
{
    const Result<QString> text =
        readTextFile(QStringLiteral(ANALYZER_TESTDATA "/fixture_vocabulary.quorl"));
    Result<std::shared_ptr<BuilderRegistry>> registry =
        BuilderRegistry::fromQuorl(text.value_or(QString()));
    return registry ? *registry : std::make_shared<BuilderRegistry>();
}

// A page of `lines` lines with one misspelt element every 50 lines.
QString page(int lines)
{
    QString text = u"Column\n"_qs;
    for (int i = 1; i < lines; ++i)
        text += i % 50 == 0 ? u"  Txt \"broken\"\n"_qs : u"  Text \"line\"\n"_qs;
    return text;
}

void BM_HubAllCached(benchmark::State& state)
{
    Engine engine;
    DiagnosticsHub hub;
    for (int file = 0; file < 200; ++file) {
        const QString key = u"pages/p"_qs + QString::number(file) + u".quorl";
        std::vector<QuorlIssue> issues;
        for (int line = 0; line < 25; ++line) {
            QuorlIssue issue;
            issue.file = key;
            // Each issue sits on a single line, and the lines run from 0 to 72 in steps of three,
            // so issues within a file differ by position.
            issue.range.start.line = issue.range.end.line = line * 3;
            issue.code = DiagnosticCode::unknownElement;
            // Even numbers are errors and odd ones warnings, which gives 13 errors and 12 warnings
            // a file and a mix of severities to sort.
            issue.severity = line % 2 ? DiagnosticSeverity::warning : DiagnosticSeverity::error;
            issue.message = u"Unknown element"_qs;
            issues.push_back(issue);
        }
        hub.publish(IssueOrigin::analyzer, key, std::move(issues));
    }
    // The first call pays for building the sorted list of 200 x 25 = 5,000 issues, so the loop
    // sees only the cached answer.
    benchmark::DoNotOptimize(hub.all().size());
    for (auto _ : state)
        benchmark::DoNotOptimize(hub.all().size());
}
BENCHMARK(BM_HubAllCached);

void BM_SweepPass200Sources(benchmark::State& state)
{
    Engine engine;
    QTemporaryDir folder;
    const QString root = folder.path();
    (void)writeTextFileAtomically(root + u"/project.json"_qs, u"{}\n"_qs);
    // The folder has to exist before the pages are written into it.
    QDir().mkpath(root + u"/pages"_qs);
    for (int i = 0; i < 200; ++i)
        (void)writeTextFileAtomically(root + u"/pages/p"_qs + QString::number(i) + u".quorl",
                                      page(300));
    const std::shared_ptr<const BuilderRegistry> registry = vocabulary();
    DiagnosticsHub hub;
    // The sweeper keeps a plain pointer to the hub, which is declared first and therefore
    // destroyed after it.
    ProjectDiagnosticsSweeper sweeper({.hub = &hub,
                                       .inputs = {.registry = [registry] { return registry; },
                                                  .projectRoot = [root] { return root; }}});
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.finish(sweeper.sweep()).has_value());
    // Read after the last pass. With five misspelt elements a page, 200 pages hold 1,000 of them,
    // so a figure far below that hints that the sweep did not see the pages.
    state.counters["issues"] = double(hub.all().size());
}
// Three passes are fixed, as the library would otherwise choose the number itself and repeat a
// slow pass to do so.
BENCHMARK(BM_SweepPass200Sources)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FixSweep50Broken(benchmark::State& state)
{
    Engine engine;
    const std::shared_ptr<const BuilderRegistry> registry = vocabulary();
    ProjectContents contents;
    QSet<QString> selected;
    for (int i = 0; i < 50; ++i) {
        const QString path = u"pages/p"_qs + QString::number(i) + u".quorl";
        contents.emplace_back(path, page(200));
        // The selection uses the very paths of the contents, so all 50 pages, with three misspelt
        // elements each, are open to fixing.
        selected.insert(path);
    }
    for (auto _ : state) {
        const FixSweepResult result =
            engine.finish(fixSweep(contents, false, selected, registry, {}));
        benchmark::DoNotOptimize(result.fixed.size());
    }
}
BENCHMARK(BM_FixSweep50Broken)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace quorl

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the flags it knows, so anything left is a mistake on the command
    // line, and the program ends before a benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
