// Analysing a document while it is typed: QuorlDocumentAnalyzer::analyze (parse with positions,
// parser findings, mounting and the element checks against a vocabulary) on generated documents of
// 250, 2,000 and 10,000 lines. A document of 250 lines should take well under 10 ms, and the time
// should grow in step with the lines: BM_PerLineCost alternates 40 documents of 250 lines with one
// of 10,000, so that a busy machine slows both alike, and reports the median cost of a line at
// each size and their ratio (`ratio_10000_to_250`, at most 1.15 is the aim).
//
// BM_AnalyzeWithAllValidators adds the project catalogues (fonts, theme tokens, assets) to the
// same sizes; BM_AnalyzeProjectAsync analyses the 20 pages of a generated 200-file project
// asynchronously, with the data-shape check reading each data file at most once per analysis
// (`max_reads_per_file`). BM_EditToDiagnostics times one keystroke in the middle of the 2,000-line
// page of BM_AnalyzeWithAllValidators to its diagnostics, as the editor analyses it: from the call
// to the result in hand, with the text checks on a worker (`worker:1`, the editor's analyzer) or
// all on the calling thread (`worker:0`). The previous result is released after the clock stops,
// as the editor releases it after publishing the new one; `round_ms` is the whole round with that
// release.
//
//   cmake --preset release -B build/release && cmake --build build/release --target
//   analyzer_bench && build/release/bench/analyzer_bench

#include "analyzer/catalogue_fillers.h"
#include "analyzer/data_shape_validator.h"
#include "analyzer/document_analyzer.h"
#include "analyzer/project_catalogues.h"
#include "analyzer/refactoring/component_extractor.h"
#include "async/task.h"
#include "engine/engine_context.h"
#include "fs/files.h"
#include "vocabulary/builder_registry.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHash>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

#include <benchmark/benchmark.h>

namespace quorl {
namespace {

// A vocabulary like the one the checks meet: layout, text, boxes with nested objects, variants,
// allowed values, positional arguments and a viewport.
const char16_t kVocabulary[] = uR"(ResolverKeys "states" "hovered" "pressed"
Builder "Scaffold"
  ChildMacro "body" required:true
  Param "backgroundColor" hostType:"Color?"
Builder "Column" type:"multiWidget"
  Param "spacing" hostType:"double?"
  Param "mainAxisAlignment" hostType:"String?"
    #allowedValues start end center spaceBetween
Builder "Row" type:"multiWidget"
  Param "spacing" hostType:"double?"
  Param "mainAxisAlignment" hostType:"String?"
    #allowedValues start end center spaceBetween
Builder "Text"
  Argument hostType:"String"
  Param "maxLines" hostType:"int?"
  Param "softWrap" hostType:"bool?"
  Param "color" hostType:"Color?"
  Param "fontSize" hostType:"double?"
  Param "overflow" hostType:"String?"
    Variant "ellipsis"
    Variant "fade"
Builder "SizedBox"
  Param "width" hostType:"double?"
  Param "height" hostType:"double?"
Builder "Container"
  Param "width" hostType:"double?"
  Param "height" hostType:"double?"
  Param "color" hostType:"Color?"
  Param "padding" hostType:"EdgeInsets?"
    Param "all" hostType:"double?"
    Param "horizontal" hostType:"double?"
    Param "vertical" hostType:"double?"
  Param "decoration" hostType:"BoxDecoration?"
    Param "color" hostType:"Color?"
    Param "radius" hostType:"double?"
    Param "border" hostType:"Border?"
      Variant "solid"
        Param "width" hostType:"double?"
        Param "color" hostType:"Color?"
      Variant "dashed"
        Param "width" hostType:"double?"
        Param "dash" hostType:"double?"
Builder "AnimatedOpacity"
  Param "opacity" hostType:"double"
  Param "duration" hostType:"Duration"
Builder "Icon"
  Argument hostType:"String"
  Param "size" hostType:"double?"
  Param "color" hostType:"Color?"
Builder "Button"
  Param "label" hostType:"String?"
  Param "background" hostType:"Color?" resolver:"states"
  Param "onPressed" hostType:"Function?"
Builder "ListView" type:"multiWidget" viewport:true
  Param "padding" hostType:"EdgeInsets?"
    Param "all" hostType:"double?"
Builder "State" type:"logic" dynamicParams:true
)";

// Ten lines of a page, most of them clean, with a finding or two as a real document has while it
// is edited.
QString block(int index)
{
    const QString n = QString::number(index);
    return QStringLiteral("    Container width:320 height:48px color:#ffeeeeee\n"
                          "      #padding horizontal:16 vertical:8\n"
                          "      #decoration radius:8\n"
                          "        #border solid width:1 color:#ff888888\n"
                          "      Row spacing:8 mainAxisAlignment:spaceBetween\n"
                          "        Icon 'star' size:20 color:#ff202020\n"
                          "        Text 'Item ") +
           n +
           QStringLiteral("' maxLines:2 overflow:ellipsis fontSize:14\n"
                          "        Text {count} colr:#ff0000 maxLines:two\n"
                          "        Button label:'Open' onPressed:{open(") +
           n +
           QStringLiteral(")}\n"
                          "        AnimatedOpacity opacity:1 duration:300ms\n");
}

QString generatedDocument(int lines)
{
    QString text = QStringLiteral("State @count:0\n  Scaffold\n    ListView\n");
    for (int index = 0; 3 + (index + 1) * 10 <= lines; ++index)
        text += block(index);
    return text;
}

void BM_AnalyzeGeneratedDocument(benchmark::State& state)
{
    EngineContext engine;
    EngineContext::Scope scope(engine);
    Result<std::shared_ptr<BuilderRegistry>> registry =
        BuilderRegistry::fromQuorl(QString::fromUtf16(kVocabulary));
    if (!registry) {
        state.SkipWithError("the vocabulary does not read");
        return;
    }
    QuorlDocumentAnalyzer::Options options;
    options.registry = *registry;
    const QuorlDocumentAnalyzer analyzer(options);
    const QString text = generatedDocument(int(state.range(0)));
    std::size_t findings = 0;
    for (auto _ : state) {
        AnalysisResult result = analyzer.analyze(text);
        findings = result.diagnostics.size();
        benchmark::DoNotOptimize(result.diagnostics.data());
    }
    state.SetComplexityN(state.range(0));
    state.counters["findings"] = double(findings);
    state.counters["lines"] = double(text.count(u'\n'));
}
BENCHMARK(BM_AnalyzeGeneratedDocument)
    ->Arg(250)
    ->Arg(2000)
    ->Arg(10000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

double medianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_PerLineCost(benchmark::State& state)
{
    EngineContext engine;
    EngineContext::Scope scope(engine);
    Result<std::shared_ptr<BuilderRegistry>> registry =
        BuilderRegistry::fromQuorl(QString::fromUtf16(kVocabulary));
    if (!registry) {
        state.SkipWithError("the vocabulary does not read");
        return;
    }
    QuorlDocumentAnalyzer::Options options;
    options.registry = *registry;
    const QuorlDocumentAnalyzer analyzer(options);
    const QString small = generatedDocument(250);
    const QString large = generatedDocument(10000);
    const double smallLines = double(small.count(u'\n'));
    const double largeLines = double(large.count(u'\n'));
    // Microseconds a line costs, in one round of each size.
    const auto perLine = [&](const QString& text, int times, double lines) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < times; ++i) {
            AnalysisResult result = analyzer.analyze(text);
            benchmark::DoNotOptimize(result.diagnostics.data());
        }
        const std::chrono::duration<double, std::micro> spent =
            std::chrono::steady_clock::now() - start;
        return spent.count() / (times * lines);
    };
    std::vector<double> smallCosts;
    std::vector<double> largeCosts;
    for (auto _ : state) {
        smallCosts.push_back(perLine(small, 40, smallLines));
        largeCosts.push_back(perLine(large, 1, largeLines));
    }
    state.counters["us_per_line_250"] = medianOf(smallCosts);
    state.counters["us_per_line_10000"] = medianOf(largeCosts);
    state.counters["ratio_10000_to_250"] = medianOf(largeCosts) / medianOf(smallCosts);
}
BENCHMARK(BM_PerLineCost)->Iterations(15)->Unit(benchmark::kMillisecond);

// ---- With the project catalogues, and a project analysed asynchronously

// Ten lines that also name fonts, theme tokens, string keys and pictures of the project.
QString projectBlock(int index)
{
    const QString n = QString::number(index);
    return QStringLiteral("    Container width:320 height:48px color:$theme.colors.surface\n"
                          "      #decoration radius:8\n"
                          "        #image \"images/photo") +
           QString::number(index % 20) +
           QStringLiteral(".png\"\n"
                          "      Row spacing:8 mainAxisAlignment:spaceBetween\n"
                          "        Icon 'star' size:20 color:$theme.colors.primry\n"
                          "        Text $strings.home.title fontFamily:\"Inter\"\n"
                          "        Text {count} fontFamily:\"Anton\" maxLines:2\n"
                          "        Image \"images/missing") +
           n +
           QStringLiteral(".png\"\n"
                          "        Button label:'Open' onPressed:{count = count + 1}\n"
                          "        Text $\"n = ${count}\" fontSize:14\n");
}

QString generatedProjectDocument(int lines)
{
    QString text = QStringLiteral("State @count:0\n  Scaffold\n    ListView\n");
    for (int index = 0; 3 + (index + 1) * 10 <= lines; ++index)
        text += projectBlock(index);
    return text;
}

std::shared_ptr<const QuorlThemeCatalog> benchThemeCatalog()
{
    QHash<QString, ThemeToken> tokens;
    for (const char* name : {"primary", "surface", "accent", "error"}) {
        tokens.insert(QStringLiteral("colors.") + QString::fromLatin1(name),
                      ThemeToken{QStringLiteral("#ff000000"), QStringLiteral("project")});
    }
    return std::make_shared<const QuorlThemeCatalog>(
        tokens, QSet<QString>{QStringLiteral("colors")}, QStringList{QStringLiteral("home.title")});
}

std::shared_ptr<const QuorlAssetCatalog> benchAssetCatalog()
{
    QSet<QString> paths;
    for (int i = 0; i < 20; ++i)
        paths.insert(QStringLiteral("images/photo%1.png").arg(i));
    return std::make_shared<const QuorlAssetCatalog>(paths);
}

std::shared_ptr<const QuorlFontCatalog> benchFontCatalog()
{
    return std::make_shared<const QuorlFontCatalog>(
        QSet<QString>{QStringLiteral("Inter")},
        QHash<QString, QStringList>{{QStringLiteral("Inter"), {QStringLiteral("latin")}}},
        QStringList{QStringLiteral("latin"), QStringLiteral("cyrillic")});
}

// The vocabulary and the three catalogues every validator reads; none when the vocabulary does not
// read.
std::optional<QuorlDocumentAnalyzer::Options> allValidatorOptions()
{
    Result<std::shared_ptr<BuilderRegistry>> registry =
        BuilderRegistry::fromQuorl(QString::fromUtf16(kVocabulary));
    if (!registry)
        return std::nullopt;
    QuorlDocumentAnalyzer::Options options;
    options.registry = *registry;
    auto theme = benchThemeCatalog();
    auto assets = benchAssetCatalog();
    auto fonts = benchFontCatalog();
    options.themeCatalog = [theme] { return theme; };
    options.assetCatalog = [assets] { return assets; };
    options.fontCatalog = [fonts] { return fonts; };
    return options;
}

// Every validator: the vocabulary, the three catalogues and the text and tree validators.
void BM_AnalyzeWithAllValidators(benchmark::State& state)
{
    EngineContext engine;
    EngineContext::Scope scope(engine);
    std::optional<QuorlDocumentAnalyzer::Options> all = allValidatorOptions();
    if (!all) {
        state.SkipWithError("the vocabulary does not read");
        return;
    }
    QuorlDocumentAnalyzer::Options options = std::move(*all);
    const QuorlDocumentAnalyzer analyzer(options);
    const QString text = generatedProjectDocument(int(state.range(0)));
    std::size_t findings = 0;
    for (auto _ : state) {
        AnalysisResult result = analyzer.analyze(text);
        findings = result.diagnostics.size();
        benchmark::DoNotOptimize(result.diagnostics.data());
    }
    state.SetComplexityN(state.range(0));
    state.counters["findings"] = double(findings);
    state.counters["lines"] = double(text.count(u'\n'));
}
BENCHMARK(BM_AnalyzeWithAllValidators)
    ->Arg(250)
    ->Arg(2000)
    ->Arg(10000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

// A project of 200 files: 20 pages, 20 data files of 50 rows, 160 pictures. Each page binds five
// data files, each twice.
struct GeneratedProject {
    QTemporaryDir folder;
    QStringList pages;

    GeneratedProject()
    {
        for (int d = 0; d < 20; ++d) {
            QString rows = QStringLiteral("[");
            for (int r = 0; r < 50; ++r) {
                rows += QStringLiteral("%1{\"label\": \"row %2\", \"ml\": %2, \"tags\": [\"a\"]}")
                            .arg(r == 0 ? QString() : QStringLiteral(","))
                            .arg(r);
            }
            write(QStringLiteral("data/d%1.json").arg(d), rows + u']');
        }
        for (int i = 0; i < 160; ++i)
            write(QStringLiteral("images/p%1.png").arg(i), QStringLiteral("png"));
        for (int p = 0; p < 20; ++p) {
            QString page = QStringLiteral("Scaffold\n  Column\n");
            for (int k = 0; k < 10; ++k) {
                const int data = (p + k / 2) % 20;
                page += QStringLiteral("    JsonData src:\"data/d%1.json\" data:@v%2\n"
                                       "      Text {v%2[0]['label']} {v%2[1]['labl']}\n"
                                       "      Image \"images/p%3.png\"\n")
                            .arg(data)
                            .arg(k)
                            .arg((p * 8 + k) % 160);
            }
            const QString path = QStringLiteral("pages/page%1.quorl").arg(p);
            write(path, page);
            pages.append(path);
        }
    }

    void write(const QString& path, const QString& text)
    {
        (void)writeTextFileAtomically(folder.filePath(path), text);
    }
};

// The asynchronous analyses wait in an event loop, which needs an application.
void ensureApplication()
{
    static int argc = 1;
    static char name[] = "analyzer_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* application =
        QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)application;
}

Task<Result<std::optional<QString>>>
countingRead(DocumentLoader inner, std::shared_ptr<QHash<QString, int>> reads, QString path)
{
    ++(*reads)[path];
    Task<Result<std::optional<QString>>> reading = inner(path);
    co_return co_await std::move(reading);
}

void BM_AnalyzeProjectAsync(benchmark::State& state)
{
    ensureApplication();
    EngineContext engine;
    EngineContext::Scope scope(engine);
    const GeneratedProject project;
    const QString root = project.folder.path();
    auto assets = std::make_shared<const QuorlAssetCatalog>(assetCatalogOf(root));
    const DocumentLoader files = projectDataFileLoader(root);
    auto reads = std::make_shared<QHash<QString, int>>();
    QuorlDocumentAnalyzer::Options options;
    options.assetCatalog = [assets] { return assets; };
    options.validators.dataShape = std::make_shared<DataShapeValidator>(
        [files, reads](QString path) { return countingRead(files, reads, std::move(path)); });
    const QuorlDocumentAnalyzer analyzer(options);
    QHash<QString, QString> sources;
    for (const QString& page : project.pages)
        sources.insert(page, readTextFile(project.folder.filePath(page)).value_or(QString()));
    std::size_t findings = 0;
    int maxReadsPerFile = 0;
    for (auto _ : state) {
        for (const QString& page : project.pages) {
            reads->clear();
            std::optional<AnalysisResult> result;
            QEventLoop loop;
            auto task = analyzer.analyzeAsync(sources.value(page), page, files)
                            .then([&result, &loop](AnalysisResult done) {
                                result.emplace(std::move(done));
                                loop.quit();
                            });
            if (!result)
                loop.exec();
            findings += result->diagnostics.size();
            for (int count : *reads)
                maxReadsPerFile = std::max(maxReadsPerFile, count);
        }
    }
    state.counters["pages"] = double(project.pages.size());
    state.counters["findings_per_round"] = double(findings) / double(state.iterations());
    state.counters["max_reads_per_file"] = double(maxReadsPerFile);
}
BENCHMARK(BM_AnalyzeProjectAsync)->Unit(benchmark::kMillisecond);

// One keystroke in the middle of a 2,000-line page, to its diagnostics: what the editor's edit
// path runs once its delay has passed. The page is the one of BM_AnalyzeWithAllValidators; each
// round types a letter into the text of the middle line or takes it out again, so the rounds
// alternate between two texts, and analyses the result as the editor does: asynchronously, with
// the page's path and imports loaded through a loader (which finds none here), or, for a page
// without a path, synchronously (`/sync`).
void BM_EditToDiagnostics(benchmark::State& state)
{
    ensureApplication();
    EngineContext engine;
    EngineContext::Scope scope(engine);
    std::optional<QuorlDocumentAnalyzer::Options> all = allValidatorOptions();
    if (!all) {
        state.SkipWithError("the vocabulary does not read");
        return;
    }
    QuorlDocumentAnalyzer::Options options = std::move(*all);
    // The editor's chain: a file past one reply's length is told which components to extract.
    options.validators = defaultValidatorChain(ComponentExtractor::shared());
    options.textChecksOnWorker = state.range(1) != 0;
    const QuorlDocumentAnalyzer analyzer(options);
    const bool synchronous = state.range(0) != 0;
    const QString original = generatedProjectDocument(2000);
    // The middle line that shows a text: the keystroke goes before its closing quote.
    const int middle = int(original.size()) / 2;
    const int quote = int(original.indexOf(QStringLiteral("home.title"), middle)) + 10;
    QString typed = original;
    typed.insert(quote, u'x');
    const DocumentLoader noImports = [](QString) -> Task<Result<std::optional<QString>>> {
        co_return std::optional<QString>();
    };
    using Clock = std::chrono::steady_clock;
    std::size_t findings = 0;
    bool typedRound = false;
    std::optional<AnalysisResult> previous;
    double roundSeconds = 0;
    for (auto _ : state) {
        typedRound = !typedRound;
        const QString& text = typedRound ? typed : original;
        const Clock::time_point start = Clock::now();
        std::optional<AnalysisResult> result;
        if (synchronous) {
            result.emplace(analyzer.analyze(text));
        } else {
            QEventLoop loop;
            auto task = analyzer.analyzeAsync(text, QStringLiteral("pages/home.quorl"), noImports)
                            .then([&result, &loop](AnalysisResult done) {
                                result.emplace(std::move(done));
                                loop.quit();
                            });
            if (!result)
                loop.exec();
        }
        const Clock::time_point published = Clock::now();
        findings = result->diagnostics.size();
        benchmark::DoNotOptimize(result->diagnostics.data());
        previous = std::move(result);
        state.SetIterationTime(std::chrono::duration<double>(published - start).count());
        roundSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    state.counters["findings"] = double(findings);
    state.counters["lines"] = double(original.count(u'\n'));
    state.counters["round_ms"] =
        state.iterations() ? roundSeconds * 1000.0 / double(state.iterations()) : 0.0;
}
BENCHMARK(BM_EditToDiagnostics)
    ->ArgNames({"sync", "worker"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Filling the asset catalogue of the 200-file project.
void BM_AssetCatalogOfProject(benchmark::State& state)
{
    const GeneratedProject project;
    for (auto _ : state)
        benchmark::DoNotOptimize(assetCatalogOf(project.folder.path()).paths().size());
}
BENCHMARK(BM_AssetCatalogOfProject)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace quorl
