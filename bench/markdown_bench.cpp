// Markdown parsing throughput: a mixed document of about 1 MB and 2 MB, so that the two times show
// whether parsing stays linear, plus one long hostile line of unmatched openers.

#include "element_parser/markdown/markdown.h"

#include <QString>

#include <benchmark/benchmark.h>

namespace {

// Repeats whole blocks, so the text can pass the requested size by less than one block.
QString mixedDocument(int approximateBytes)
{
    const QString block =
        QStringLiteral("# Heading with **bold** and `code`\n"
                       "A paragraph with *italic*, a [link](/target) and snake_case_words that\n"
                       "continues on a second line.\n\n"
                       "- item one\n  - nested [x] item with **bold\n1. numbered\n"
                       "> quoted text\n> more quote\n\n"
                       "| a | b |\n|:--|--:|\n| 1 | 2 |\n\n"
                       "```json live\n{ \"k\": 1 }\n```\n---\n");
    QString text;
    // The extra block leaves room for that overshoot, so appending never reallocates.
    text.reserve(approximateBytes + block.size());
    while (text.size() < approximateBytes)
        text += block;
    return text;
}

void BM_ParseMixedDocument(benchmark::State& state)
{
    const QString text = mixedDocument(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(quorl::parseMarkdown(text));
    // QString holds two bytes per character, so the rate counts UTF-16 bytes: an argument of 1 <<
    // 20 is about 2 MiB here.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * text.size() * 2);
}
BENCHMARK(BM_ParseMixedDocument)->Arg(1 << 20)->Arg(2 << 20)->Unit(benchmark::kMillisecond);

void BM_ParseUnmatchedOpeners(benchmark::State& state)
{
    // An argument of 65,536 gives that many brackets and then as many backticks, 131,072
    // characters in which nothing is closed.
    const QString line = QString(int(state.range(0)), u'[') + QString(int(state.range(0)), u'`');
    for (auto _ : state)
        benchmark::DoNotOptimize(quorl::parseMarkdownSpans(line));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * line.size() * 2);
}
// The sizes double, so linear parsing keeps the byte rate steady, while quadratic parsing would
// halve it at each step.
BENCHMARK(BM_ParseUnmatchedOpeners)
    ->Arg(1 << 16)
    ->Arg(1 << 17)
    ->Arg(1 << 18)
    ->Arg(1 << 19)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMillisecond);

} // namespace
