// The project site renderer: a page answered from the render cache, a 300-element page rendered
// again after its source changed, and the static build of a 1,000-page site. Targets: the cache
// hit under 1 ms, the re-render under 50 ms.
//
//   cmake --preset release -B build/release && cmake --build build/release --target
//   site_render_bench && build/release/bench/site_render_bench

#include "element_parser/functions/builtin_functions.h"
#include "engine/engine_context.h"
#include "fs/files.h"
#include "web_server/project_site.h"
#include "web_server/site_build.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace quorl {
namespace {

// A page of `blocks` times three elements.
QByteArray pageSource(int blocks)
{
    // Each block is a container, an opacity and a scale, with #padding as a parameter of the
    // first, so 100 blocks make 300 elements. The widths run from 100 upwards, which keeps the
    // blocks of a page distinct.
    QByteArray text;
    for (int i = 0; i < blocks; ++i) {
        text += "AnimatedContainer width:" + QByteArray::number(100 + i) +
                " height:40 color:#ffeeee\n"
                "  #padding symmetric vertical:8 horizontal:16\n"
                "  AnimatedOpacity opacity:0.5\n"
                "    ScaleTransition scale:1.5\n";
    }
    return text;
}

// A throwaway project on disk. QTemporaryDir deletes the folder together with the struct, so the
// project has to outlive the work done on its files.
struct BenchSite {
    QTemporaryDir folder;

    explicit BenchSite(int pages, int blocksPerPage)
    {
        (void)writeFileAtomically(folder.filePath(QStringLiteral("project.json")),
                                  R"({"title": "Bench", "locales": {"default": "en"}})");
        // The page files need their folder to exist before they are written.
        QDir().mkpath(folder.filePath(QStringLiteral("quorl")));
        for (int i = 0; i < pages; ++i) {
            // Page 0 is main.quorl, whose time the re-render benchmark changes; with 1,000 pages
            // the others are p1 to p999.
            const QString name = i == 0 ? QStringLiteral("main") : QStringLiteral("p%1").arg(i);
            (void)writeFileAtomically(folder.filePath(QStringLiteral("quorl/") + name + u".quorl"),
                                      pageSource(blocksPerPage));
        }
    }
};

void BM_SiteRenderCacheHit(benchmark::State& state)
{
    EngineContext engine;
    EngineContext::Scope scope(engine);
    registerBuiltinExpressionFunctions();
    BenchSite project(1, 100);
    auto site = ProjectSite::load(project.folder.path());
    // The first render happens off the clock: it shows that the page renders and fills the cache
    // that the loop reads from.
    if (!site || !(*site)->renderResult(QString(), {})) {
        state.SkipWithError("the site does not render");
        // SkipWithError only marks the run as failed, so leaving is up to this function.
        return;
    }
    for (auto _ : state) {
        Result<SiteRenderResult> result = (*site)->renderResult(QString(), {});
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_SiteRenderCacheHit)->Unit(benchmark::kMicrosecond);

void BM_SiteRerender300ElementsAfterAnEdit(benchmark::State& state)
{
    EngineContext engine;
    EngineContext::Scope scope(engine);
    registerBuiltinExpressionFunctions();
    BenchSite project(1, 100);
    auto site = ProjectSite::load(project.folder.path());
    const QByteArray page =
        QFile::encodeName(project.folder.filePath(QStringLiteral("quorl/main.quorl")));
    // Becomes the nanosecond part of the modification time: 1, 2, 3 and so on, with the remainder
    // keeping it below a full second. The access time and the file's content stay as they are.
    long nanoseconds = 0;
    for (auto _ : state) {
        // A new modification time makes the cached plan stale.
        struct timespec times[2] = {{0, UTIME_OMIT}, {1700000000, ++nanoseconds % 1000000000}};
        ::utimensat(AT_FDCWD, page.constData(), times, 0);
        Result<SiteRenderResult> result = (*site)->renderResult(QString(), {});
        if (!result)
            state.SkipWithError("the page does not render");
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_SiteRerender300ElementsAfterAnEdit)->Unit(benchmark::kMillisecond);

void BM_SiteBuild1000Pages(benchmark::State& state)
{
    EngineContext engine;
    EngineContext::Scope scope(engine);
    registerBuiltinExpressionFunctions();
    // Three blocks make nine elements a page, 9,000 over the whole site.
    BenchSite project(1000, 3);
    for (auto _ : state) {
        // A new folder for each pass, so no build meets the output of the one before.
        QTemporaryDir out;
        SiteBuildOptions options;
        options.projectDir = project.folder.path();
        options.outDir = out.path();
        Result<SiteBuildSummary> summary = buildSite(options);
        if (!summary)
            state.SkipWithError("the site does not build");
        benchmark::DoNotOptimize(summary);
    }
}
BENCHMARK(BM_SiteBuild1000Pages)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace quorl
