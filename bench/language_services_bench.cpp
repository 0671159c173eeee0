// The language services as the code editor meets them while the user types, over generated
// documents: completion at the end of a 2,000-line page (p95 under 2 ms), hover in its middle
// (under 1 ms), the highlighting of a 100-line code block (under 1 ms) and the formatting of a
// 3,000-line page (under 10 ms). Each call gets an analysis made once beforehand, as the editor
// keeps its latest one.
//
//   cmake --preset release -B build/release && cmake --build build/release --target
//   language_services_bench && build/release/bench/language_services_bench

#include "analyzer/completion/quorl_completion_provider.h"
#include "analyzer/document_analyzer.h"
#include "analyzer/format/format_provider.h"
#include "analyzer/hover/quorl_hover_resolver.h"
#include "analyzer/project_catalogues.h"
#include "analyzer/quorl_highlight.h"
#include "engine/engine_context.h"
#include "vocabulary/builder_registry.h"

#include <QString>

#include <algorithm>
#include <chrono>
#include <vector>

#include <benchmark/benchmark.h>

namespace quorl {
namespace {

const char16_t kVocabulary[] = uR"(ResolverKeys "states" "hovered" "pressed"
Builder "Column" type:"multiWidget"
  Doc text:"Lays its children out in a vertical run."
  Param "spacing" hostType:"double?"
  Param "mainAxisAlignment" hostType:"String?"
    #allowedValues start end center spaceBetween
Builder "Row" type:"multiWidget"
  Param "spacing" hostType:"double?"
Builder "Text"
  Argument hostType:"String"
  Param "maxLines" hostType:"int?"
  Param "color" hostType:"Color?"
  Param "style" hostType:"TextStyle?"
    Param "fontSize" hostType:"double?"
Builder "Container"
  Param "width" hostType:"double?"
  Param "color" hostType:"Color?"
  Param "padding" hostType:"EdgeInsets?"
    Param "all" hostType:"double?"
)";

// A page of `lines` lines: macro definitions, then columns of rows of texts and boxes.
QString page(int lines)
{
    QString text = u"@Card title:\"\"\n  Text $title maxLines:2\n"_qs;
    int written = 2;
    while (written < lines) {
        text += u"Column spacing:8 mainAxisAlignment:center\n"
                u"  Row spacing:4\n"
                u"    Text \"Hello\" color:#FF0000\n"
                u"    Container width:10\n"
                u"      #padding all:4\n"
                u"  $Card title:\"x\"\n"_qs;
        written += 6;
    }
    return text;
}

struct Fixture {
    Fixture() { registry = *BuilderRegistry::fromQuorl(QString::fromUtf16(kVocabulary)); }
    EngineContext engine{{{}, QStringLiteral("bench")}};
    EngineContext::Scope scope{engine};
    std::shared_ptr<const BuilderRegistry> registry;
    ThemeCatalogSource theme = [] { return QuorlThemeCatalog::empty(); };
};

void BM_CompleteAt2000Lines(benchmark::State& state)
{
    Fixture fixture;
    const QString text = page(2'000) + u"  Te"_qs;
    QuorlDocumentAnalyzer::Options options;
    options.registry = fixture.registry;
    const AnalysisResult result = QuorlDocumentAnalyzer(std::move(options)).analyze(text);
    const QuorlCompletionProvider provider(fixture.registry, {}, fixture.theme);
    std::vector<double> millis;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(provider.complete(result, text, int(text.size()), nullptr));
        millis.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(millis.begin(), millis.end());
    state.counters["p95_ms"] = millis[std::min(millis.size() - 1, millis.size() * 95 / 100)];
}
BENCHMARK(BM_CompleteAt2000Lines)->Unit(benchmark::kMillisecond);

void BM_HoverResolve(benchmark::State& state)
{
    Fixture fixture;
    const QString text = page(2'000);
    const AnalysisResult result = AnalyzingParser::parse(text);
    const QuorlHoverResolver resolver(fixture.registry, fixture.theme);
    const int offset = int(text.indexOf(u"Column"_qs, text.size() / 2)) + 2;
    for (auto _ : state)
        benchmark::DoNotOptimize(resolver.resolve(result, text, offset));
}
BENCHMARK(BM_HoverResolve)->Unit(benchmark::kMicrosecond);

void BM_HighlightCodeBlock(benchmark::State& state)
{
    Fixture fixture;
    const QString text = page(100);
    for (auto _ : state)
        benchmark::DoNotOptimize(highlightQuorl(text));
}
BENCHMARK(BM_HighlightCodeBlock)->Unit(benchmark::kMicrosecond);

void BM_Format3000Lines(benchmark::State& state)
{
    Fixture fixture;
    QString text = page(3'000);
    text.replace(u"\n  "_qs, u"\n   "_qs);
    for (auto _ : state)
        benchmark::DoNotOptimize(FormatProvider::instance().format(text));
}
BENCHMARK(BM_Format3000Lines)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorl
