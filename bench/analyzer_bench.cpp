// Analysing a document while it is typed: QuorlDocumentAnalyzer::analyze (parse with positions,
// parser findings, mounting and the element checks against a vocabulary) on generated documents of
// 250, 2,000 and 10,000 lines. A document of 250 lines should take well under 10 ms, and the time
// should grow in step with the lines: BM_PerLineCost alternates 40 documents of 250 lines with one
// of 10,000, so that a busy machine slows both alike, and reports the median cost of a line at
// each size and their ratio (`ratio_10000_to_250`, at most 1.15 is the aim).
//
//   cmake --preset release -B build/release && cmake --build build/release --target
//   analyzer_bench && build/release/bench/analyzer_bench

#include "analyzer/document_analyzer.h"
#include "engine/engine_context.h"
#include "vocabulary/builder_registry.h"

#include <QString>

#include <algorithm>
#include <chrono>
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

} // namespace
} // namespace quorl
