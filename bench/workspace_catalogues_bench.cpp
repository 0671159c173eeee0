// The workspace's catalogues: the asset catalogue of a 20,000-file project as the file worker
// builds it (aim: under 150 ms), the theme catalogue of a 1,000-token theme (under 3 ms), a design
// system token write through to the refreshed catalogue (under 30 ms), and a switch between two
// projects of 5,000 files until their catalogues are ready (under 300 ms).
//
//   build/release/bench/workspace_bench --benchmark_filter='Catalogue|Token|Switch'

#include "workspace/theme_sources.h"
#include "workspace/theme_token_editor.h"
#include "workspace/workspace_catalogues.h"

#include "analyzer/catalogue_fillers.h"
#include "analyzer/project_catalogues.h"
#include "base/value.h"
#include "base/value_map.h"
#include "engine/engine_context.h"
#include "engine/microtask_queue.h"
#include "fs/files.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace quorl {
// Named rather than anonymous: a unity build compiles it with the other workspace benchmarks.
namespace workspace_catalogues_bench {

// `files` files in folders of 100, under images/ and quorl/, with a theme layer.
QString makeProject(QTemporaryDir& root, int files)
{
    for (int index = 0; index < files; ++index) {
        const QString folder =
            root.filePath((index % 2 ? u"images/f%1"_qs : u"quorl/f%1"_qs).arg(index / 200));
        if (index % 200 < 2)
            QDir().mkpath(folder);
        (void)writeFileAtomically(folder + u"/file_%1.png"_qs.arg(index), "x");
    }
    QDir().mkpath(root.filePath(u"data/theme"_qs));
    (void)writeFileAtomically(root.filePath(u"data/theme/light.json"_qs),
                              "{\"colors\": {\"primary\": \"#112233\"}}");
    return root.path();
}

const QString& project20k()
{
    static QTemporaryDir root;
    static const QString path = makeProject(root, 20000);
    return path;
}

// A theme of `tokens` leaves in groups of 20, two levels deep.
Value themeOf(int tokens)
{
    auto theme = std::make_shared<ValueMap>();
    for (int group = 0; group * 20 < tokens; ++group) {
        auto inner = std::make_shared<ValueMap>();
        for (int leaf = 0; leaf < 20 && group * 20 + leaf < tokens; ++leaf)
            inner->insert(Value(u"t%1"_qs.arg(leaf)),
                          Value(u"#%1"_qs.arg(group * 20 + leaf, 6, 10, QChar(u'0'))));
        theme->insert(Value(u"g%1"_qs.arg(group)), Value(std::move(inner)));
    }
    theme->insert(Value(u"mode"_qs), Value(u"light"_qs));
    return Value(std::move(theme));
}

void BM_AssetCatalogue20kFiles(benchmark::State& state)
{
    const QString root = project20k();
    for (auto _ : state) {
        const QuorlAssetCatalog catalog = assetCatalogOf(root);
        benchmark::DoNotOptimize(catalog.paths().size());
    }
}
BENCHMARK(BM_AssetCatalogue20kFiles)->Unit(benchmark::kMillisecond);

void BM_ThemeCatalogue1000Tokens(benchmark::State& state)
{
    const Value theme = themeOf(1000);
    QSet<QString> projectLeaves;
    for (int leaf = 0; leaf < 100; ++leaf)
        projectLeaves.insert(u"g0.t%1"_qs.arg(leaf % 20));
    const QStringList strings{u"title"_qs, u"subtitle"_qs};
    for (auto _ : state) {
        const QuorlThemeCatalog catalog = themeCatalogOf(theme, projectLeaves, {}, strings);
        benchmark::DoNotOptimize(catalog.tokens().size());
    }
}
BENCHMARK(BM_ThemeCatalogue1000Tokens)->Unit(benchmark::kMicrosecond);

void BM_TokenWriteToRefreshedCatalogue(benchmark::State& state)
{
    QTemporaryDir root;
    QDir().mkpath(root.filePath(u"data/theme"_qs));
    (void)writeFileAtomically(root.filePath(u"data/theme/light.json"_qs),
                              "{\"colors\": {\"primary\": \"#112233\"}}");
    const QuorlThemeLayers layers{{u"light"_qs, {u"data/theme/light.json"_qs}}};
    const Value theme = themeOf(1000);
    int round = 0;
    for (auto _ : state) {
        const Result<bool> written = writeThemeTokenNow(
            root.path(), u"data/theme/light.json"_qs, u"light"_qs, u"colors.brand"_qs,
            Value(u"#%1"_qs.arg(++round % 999999, 6, 10, QChar(u'0'))));
        if (!written)
            state.SkipWithError("the write failed");
        const QuorlThemeCatalog catalog = themeCatalogOf(
            theme, themeLayerFileLeaves(root.path(), u"data/theme/light.json"_qs), {}, {});
        benchmark::DoNotOptimize(catalog.tokens().size());
    }
}
BENCHMARK(BM_TokenWriteToRefreshedCatalogue)->Unit(benchmark::kMillisecond);

void BM_ProjectSwitch5kFiles(benchmark::State& state)
{
    static QTemporaryDir first;
    static QTemporaryDir second;
    static const QString firstRoot = makeProject(first, 5000);
    static const QString secondRoot = makeProject(second, 5000);
    EngineContext engine;
    EngineContext::Scope scope(engine);
    WorkspaceCatalogues catalogues;
    bool toSecond = true;
    for (auto _ : state) {
        catalogues.setProjectRoot(toSecond ? secondRoot : firstRoot);
        toSecond = !toSecond;
        while (catalogues.filesBusy()) {
            engine.microtasks().drain();
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents,
                                            5);
        }
        benchmark::DoNotOptimize(catalogues.assetCatalog()->paths().size());
    }
}
BENCHMARK(BM_ProjectSwitch5kFiles)->Unit(benchmark::kMillisecond);

} // namespace workspace_catalogues_bench
} // namespace quorl
