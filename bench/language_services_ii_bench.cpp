// The project-wide language services over generated projects: the five-round fix sweep of a
// 200-file project (aim: under 2 s), near names against the full element vocabulary (under 50 µs
// a call), the project audit of 200 files (under 100 ms), the runtime stamp of 200 files (under
// 150 ms) and the timeline of a 1,500-line scene (under 15 ms).
//
//   cmake --preset release -B build/release && cmake --build build/release --target
//   language_services_ii_bench && build/release/bench/language_services_ii_bench

#include "analyzer/actions/autofix_engine.h"
#include "analyzer/actions/project_auditor.h"
#include "analyzer/closest_names.h"
#include "analyzer/document_analyzer.h"
#include "analyzer/refactoring/macro_index.h"
#include "analyzer/runtime/runtime_requirement.h"
#include "analyzer/timeline/scene_timeline.h"
#include "engine/engine_context.h"
#include "vocabulary/builder_registry.h"
#include "vocabulary/vocabulary_versions.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <benchmark/benchmark.h>

namespace quorl {
namespace {

// The generated pages misspell names held here: Txt for Text, colr for color, Colum for Column and
// centr for center, so a renamed or dropped entry changes what the fix sweep has to match. Each
// page also sets Column spacing, the parameter marked since:40.
const char16_t kVocabulary[] = uR"(Builder "Column" type:"multiWidget"
  Param "spacing" hostType:"double?" since:40
  Param "mainAxisAlignment" hostType:"String?"
    #allowedValues start end center spaceBetween
Builder "Row" type:"multiWidget"
  Param "spacing" hostType:"double?"
Builder "Text"
  Argument hostType:"String"
  Param "maxLines" hostType:"int?"
  Param "color" hostType:"Color?"
  Param "bold" hostType:"bool?"
Builder "Container"
  Param "width" hostType:"double?"
  Param "padding" hostType:"EdgeInsets?"
Builder "CustomScrollView" type:"multiWidget" viewport:true since:12
)";

// A page of about 60 lines with misspelt elements, parameters and values in it.
QString generatedPage(int index)
{
    // Two head lines and twelve blocks of five lines make 62 lines. Every block repeats the same
    // mistakes, so a page needs its fixes in many places.
    QString page = u"// Page "_qs + QString::number(index) + u"\nColumn spacing:4\n"_qs;
    for (int block = 0; block < 12; ++block) {
        page += u"  Row\n    Txt 'a' colr:#FF0000\n    Text 'b' bold:True\n"_qs;
        page += u"    Colum mainAxisAlignment:centr\n      Text {name}\n"_qs;
    }
    return page;
}

// The first entry is the main file and the rest are pages, so `files` counts both: 200 gives one
// main file and 199 pages.
std::vector<std::pair<QString, QString>> generatedProject(int files)
{
    std::vector<std::pair<QString, QString>> project;
    QString entry = u"AppMainBuilder\n"_qs;
    for (int i = 0; i < files; ++i)
        entry += u"  AppRoute /page"_qs + QString::number(i) + u'\n';
    project.emplace_back(u"quorl/main.quorl"_qs, entry);
    // Starts at 1 because the main file has taken one place. The remainder by 7 spreads the pages
    // over the collections c0 to c6, so many pages share a collection.
    for (int i = 1; i < files; ++i)
        project.emplace_back(u"quorl/page"_qs + QString::number(i) + u".quorl"_qs,
                             generatedPage(i) + u"  Records collection:'c"_qs +
                                 QString::number(i % 7) + u"'\n  Text {slugify(x)}\n"_qs);
    return project;
}

// A vocabulary that fails to parse comes back as null instead of an error.
std::shared_ptr<const BuilderRegistry> vocabulary()
{
    Result<std::shared_ptr<BuilderRegistry>> registry =
        BuilderRegistry::fromQuorl(QString::fromUtf16(kVocabulary));
    return registry ? std::shared_ptr<const BuilderRegistry>(*registry) : nullptr;
}

// One iteration sweeps the whole project. The registry, the analyzer and the macro index are made
// once outside the timing, while the analysis made anew for each round is inside it.
void BM_FixSweepOfAProject(benchmark::State& state)
{
    EngineContext engine;
    // Declared after the engine, so the scope ends before the engine is destroyed.
    EngineContext::Scope scope(engine);
    const std::shared_ptr<const BuilderRegistry> registry = vocabulary();
    QuorlDocumentAnalyzer::Options options;
    options.registry = registry;
    const QuorlDocumentAnalyzer analyzer(options);
    const auto project = generatedProject(200);
    const MacroIndex index = MacroIndex::fromFiles({project.begin(), project.end()});
    for (auto _ : state) {
        for (const auto& [path, source] : project) {
            // Works on a copy, so every iteration starts again from the misspelt source.
            QString text = source;
            for (int round = 0; round < 5; ++round) {
                // The analysis is of `text` as the previous round left it, because fixes change
                // the positions an older analysis would refer to.
                AutofixResult result = AutofixEngine::instance().fixFile(
                    text, {}, true, path, index, *registry, analyzer.analyze(text));
                // A round that changes nothing ends the file early, so a file with nothing to fix
                // costs one round rather than five.
                if (result.fixedSource == text)
                    break;
                text = std::move(result.fixedSource);
            }
            benchmark::DoNotOptimize(text);
        }
    }
}
BENCHMARK(BM_FixSweepOfAProject)->Unit(benchmark::kMillisecond);

void BM_ClosestNamesAgainstTheVocabulary(benchmark::State& state)
{
    QStringList names;
    // The multiline option lets ^ match at every line start. The line Builder "Text" gives Text,
    // while indented lines such as parameters do not match.
    static const QRegularExpression builder(QStringLiteral("^Builder \"([^\"]+)\""),
                                            QRegularExpression::MultilineOption);
    const QDir folder(QStringLiteral(QUORL_VOCABULARY_BUILDERS_DIR));
    for (const QString& file : folder.entryList({QStringLiteral("*.quorl")}, QDir::Files)) {
        QFile input(folder.filePath(file));
        if (!input.open(QIODevice::ReadOnly))
            continue;
        QRegularExpressionMatchIterator matches =
            builder.globalMatch(QString::fromUtf8(input.readAll()));
        while (matches.hasNext())
            names.append(matches.next().captured(1));
    }
    // Reports how many names each query is compared with, since the time depends on it; 0 means
    // that no names were read from the folder.
    state.counters["names"] = double(names.size());
    const QStringList queries = {u"Colum"_qs, u"Txt"_qs, u"ElevatedButon"_qs, u"Zzzzzz"_qs};
    // Takes the queries in turn, so the time is an average over near misses and Zzzzzz.
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(closestNames(queries[int(i++ % queries.size())], names, 3, 1));
}
BENCHMARK(BM_ClosestNamesAgainstTheVocabulary)->Unit(benchmark::kMicrosecond);

void BM_AuditOfAProject(benchmark::State& state)
{
    EngineContext engine;
    EngineContext::Scope scope(engine);
    ProjectAuditInput input;
    // The input is built once, so only the audit itself is timed.
    input.files = generatedProject(200);
    input.isWebsite = true;
    input.viewportNames = {u"CustomScrollView"_qs};
    for (auto _ : state)
        benchmark::DoNotOptimize(ProjectAuditor::instance().audit(input));
}
BENCHMARK(BM_AuditOfAProject)->Unit(benchmark::kMillisecond);

void BM_StampOfAProject(benchmark::State& state)
{
    EngineContext engine;
    EngineContext::Scope scope(engine);
    const VocabularyVersions versions = VocabularyVersions::fromRegistry(*vocabulary());
    const SourceFiles files = generatedProject(200);
    // Each iteration stamps a fresh default manifest, so no earlier stamp carries over.
    for (auto _ : state)
        benchmark::DoNotOptimize(stampRuntimeRequirement(ProjectManifest(), files, versions));
}
BENCHMARK(BM_StampOfAProject)->Unit(benchmark::kMillisecond);

void BM_TimelineOfAScene(benchmark::State& state)
{
    EngineContext engine;
    EngineContext::Scope scope(engine);
    QString scene = u"*Scene duration:60s fps:30\n"_qs;
    // A layer adds 12 lines: its own, a footage, a track, eight keyframes and a marker. With the
    // head line, 125 layers reach 1,501 lines and end the loop.
    for (int layer = 0; scene.count(u'\n') < 1500; ++layer) {
        scene += u"  *Layer id:'l"_qs + QString::number(layer) + u"' in:1 out:20\n"_qs;
        scene += u"    *Footage src:'a.mp4' trim:[1, 4]\n    *Track value:@x speed:2\n"_qs;
        // The keyframe values run from 0 to 21 in steps of 3.
        for (int key = 0; key < 8; ++key)
            scene += u"      *Keyframe v:"_qs + QString::number(key * 3) + u" pause:0.5\n"_qs;
        scene += u"  *Marker id:'m' at:2\n"_qs;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(SceneTimeline::read(scene, nullptr));
}
BENCHMARK(BM_TimelineOfAScene)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorl
