// The knowledge engine's operations over a corpus of 500 documents of about 20 KB: the outline of
// all of them, a grep of a common word with the default limit and with the highest, and the
// grounding check of 20 claims against sections of about 50 KB.

#include "knowledge_engine/grounding.h"
#include "knowledge_engine/knowledge_ops.h"

#include <QHash>
#include <QString>

#include <benchmark/benchmark.h>

namespace {

using namespace quorl;

QString documentText(int index, int approximateChars)
{
    QString text = u"# Document "_qs + QString::number(index) + u"\n\n";
    int section = 0;
    while (text.size() < approximateChars) {
        text += u"## Section "_qs + QString::number(section++) +
                u"\n\nThe element lays out its children and the theme gives them colours. See "
                u"[the guide](guide.md#layout) for more.\n\n```quorl\nColumn\n  Text \"a\"\n```\n\n"
                u"### Details\n\nA value may be a number, a text or a list of them.\n\n";
    }
    return text;
}

DocCorpusRef corpus(int documents, int approximateChars)
{
    QHash<QString, QString> table;
    for (int i = 0; i < documents; ++i)
        table.insert(u"docs/doc"_qs + QString::number(i) + u".md",
                     documentText(i, approximateChars));
    return std::make_shared<InMemoryDocCorpus>(table);
}

void BM_OutlineOf500Documents(benchmark::State& state)
{
    const KnowledgeOps ops(corpus(500, 20'000), std::make_shared<ServedLedger>());
    for (auto _ : state)
        benchmark::DoNotOptimize(ops.outline());
}
BENCHMARK(BM_OutlineOf500Documents)->Unit(benchmark::kMillisecond);

void BM_GrepACommonWord(benchmark::State& state)
{
    const DocCorpusRef documents = corpus(500, 20'000);
    for (auto _ : state) {
        const KnowledgeOps ops(documents, std::make_shared<ServedLedger>());
        benchmark::DoNotOptimize(ops.grep(u"the"_qs, int(state.range(0))));
    }
}
BENCHMARK(BM_GrepACommonWord)->Arg(50)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_GroundingOf20Claims(benchmark::State& state)
{
    QString body;
    while (body.size() < 50'000)
        body += u"A value may be a number, a text or a list of them, and the theme gives it a "
                u"colour.\n"_qs;
    QHash<QString, QString> table;
    QString text;
    for (int i = 0; i < 20; ++i)
        text += u"# Part "_qs + QString::number(i) + u"\n" + body + u"Closing line " +
                QString::number(i) + u".\n";
    table.insert(u"big.md"_qs, text);
    const InMemoryDocCorpus documents(table);
    ServedLedger ledger;
    ledger.recordDocument(u"big.md"_qs, text);
    std::vector<Claim> claims;
    for (int i = 0; i < 20; ++i)
        claims.push_back(
            Claim{u"claim"_qs, Citation{u"big.md"_qs, u"Part "_qs + QString::number(i)},
                  u"the theme gives it a colour. Closing line "_qs + QString::number(i) + u"."});
    // As one answer call checks its claims: each cited document read and cut once.
    for (auto _ : state) {
        CitedDocuments cited(documents);
        for (const Claim& claim : claims)
            benchmark::DoNotOptimize(checkClaim(claim, cited, ledger));
    }
}
BENCHMARK(BM_GroundingOf20Claims)->Unit(benchmark::kMillisecond);

} // namespace
