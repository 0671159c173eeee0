// Reading markup: tokenizing and parsing a generated document of 5,000 lines (about 200 KB),
// sharing its token texts, and parsing a self-recursive macro that runs into the expansion budget
// of 100,000 elements.
//
//   cmake --preset release -B build/release && cmake --build build/release --target
//   element_parser_bench build/release/bench/element_parser_bench

#include "base/text_pool.h"
#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/expansion_budget.h"
#include "element_parser/markup/root_element.h"
#include "element_parser/markup/tokenizer.h"
#include "engine/engine_context.h"
#include "support/markup_documents.h"
#include "support/page_faults.h"

#include <QString>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <vector>

namespace quorl {
namespace {

constexpr int kDocumentLines = 5000;

QString generatedDocument()
{
    return bench::generatedMarkupDocument(kDocumentLines);
}

// Bytes the allocator has handed out and not taken back.
std::int64_t allocatedBytes()
{
    return std::int64_t(mallinfo2().uordblks);
}

void BM_TokenizeGeneratedDocument(benchmark::State& state)
{
    const QString text = generatedDocument();
    std::int64_t tokens = 0;
    for (auto _ : state) {
        QuorlContentIterator iterator(text);
        while (!iterator.inputEnded()) {
            benchmark::DoNotOptimize(iterator.readNewLineDepth());
            do {
                benchmark::DoNotOptimize(iterator.readNextToken());
                ++tokens;
            } while (!iterator.lineEnded());
        }
    }
    state.SetBytesProcessed(state.iterations() * text.size() * qsizetype(sizeof(QChar)));
    state.counters["tokens"] = benchmark::Counter(double(tokens) / double(state.iterations()));
}
BENCHMARK(BM_TokenizeGeneratedDocument)->Unit(benchmark::kMillisecond);

// Sharing the texts of the document's unquoted tokens, as the parser does for names, keys and
// words: one table per document, every repetition found in it.
void BM_ShareTokenTexts(benchmark::State& state)
{
    const QString text = generatedDocument();
    std::vector<QStringView> tokens;
    QuorlContentIterator iterator(text);
    while (!iterator.inputEnded()) {
        benchmark::DoNotOptimize(iterator.readNewLineDepth());
        do {
            const QStringView token = iterator.readNextToken();
            if (!token.isNull() && !token.startsWith(u'"') && !token.startsWith(u'\''))
                tokens.push_back(token);
        } while (!iterator.lineEnded());
    }
    for (auto _ : state) {
        TextTable table;
        for (QStringView token : tokens)
            benchmark::DoNotOptimize(table.text(token));
    }
    state.counters["texts"] = double(tokens.size());
}
BENCHMARK(BM_ShareTokenTexts)->Unit(benchmark::kMillisecond);

void BM_ParseGeneratedDocument(benchmark::State& state)
{
    EngineContext engine;
    EngineContext::Scope scope(engine);
    const QString text = generatedDocument();
    std::int64_t heldBytes = 0;
    const std::int64_t faultsBefore = bench::minorPageFaults();
    for (auto _ : state) {
        // Reading the allocator's totals walks its free lists, which is not part of parsing.
        state.PauseTiming();
        const std::int64_t before = allocatedBytes();
        state.ResumeTiming();
        std::shared_ptr<QuorlRootElement> root =
            QuorlElementParser::fromString(text, {nullptr, QStringLiteral("quorl/main.quorl")});
        benchmark::DoNotOptimize(root.get());
        // Freeing the tree is not part of parsing it.
        state.PauseTiming();
        heldBytes = allocatedBytes() - before;
        root.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * text.size() * qsizetype(sizeof(QChar)));
    state.counters["lines"] = kDocumentLines;
    // What the parsed tree holds, per source line (the source text itself not counted).
    state.counters["held_bytes_per_line"] = double(heldBytes) / kDocumentLines;
    // Minor page faults per parse: memory the allocator handed back when the last tree was freed
    // faults in again.
    state.counters["faults"] = benchmark::Counter(double(bench::minorPageFaults() - faultsBefore),
                                                  benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ParseGeneratedDocument)->Unit(benchmark::kMillisecond);

// Each expansion of Tree holds two more uses of Tree, so the budget runs out after a few passes.
void BM_ParseRecursiveMacroToTheBudget(benchmark::State& state)
{
    EngineContext engine;
    EngineContext::Scope scope(engine);
    const QString text = QStringLiteral("@Tree depth:1\n  Row gap:4\n    $Tree\n    $Tree\n$Tree");
    std::int64_t treeBytes = 0;
    std::int64_t cloned = 0;
    for (auto _ : state) {
        std::int64_t before = allocatedBytes();
        std::shared_ptr<QuorlRootElement> root = QuorlElementParser::fromString(text);
        state.PauseTiming();
        treeBytes = std::max(treeBytes, allocatedBytes() - before);
        cloned = root->expansionBudget()->used;
        root.reset();
        state.ResumeTiming();
    }
    state.counters["cloned"] = double(cloned);
    // The memory the parsed tree holds (the parse's peak is this plus its short-lived scratch).
    state.counters["tree_MB"] = double(treeBytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_ParseRecursiveMacroToTheBudget)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorl
