// What the editor does with one screen's facts after every settled render and what an agent's
// screen tools do with them, at 1,000 and 5,000 nodes: reading the facts into the screen model,
// the fifteen screen checks with their cascades suppressed, and the outline. The screen is a
// long non-lazy list, the checks' worst case: every row a sibling of every other one in a column
// (the overlap check compares the pairs of drawn siblings).

#include "base/json.h"
#include "mcp_tools/vision/describe_screen.h"
#include "mcp_tools/vision/report.h"
#include "mcp_tools/vision/screen_model.h"

#include <benchmark/benchmark.h>

namespace {

using namespace quorl;

// A column of rows, each a card with a title and a subtitle: 3 nodes a row.
Value listFacts(int nodes)
{
    QString wire = u"{\"v\":1,\"root\":[390,844],\"n\":[{\"i\":0,\"n\":\"Column\",\"w\":390,"
                   u"\"h\":"_qs +
                   QString::number(nodes / 3 * 56) + u",\"bg\":\"#FFFFFF\",\"f\":\"F\"}"_qs;
    int id = 1;
    for (int row = 0; id + 2 < nodes; ++row) {
        const int card = id++;
        wire += u",{\"i\":%1,\"n\":\"Card\",\"p\":0,\"y\":%2,\"w\":390,\"h\":56,\"bg\":"
                u"\"#F4F4F4\",\"s\":[\"/p/quorl/list.quorl\",40,90]}"_qs.arg(card)
                    .arg(row * 56);
        wire += u",{\"i\":%1,\"n\":\"Text\",\"x\":16,\"y\":%2,\"w\":200,\"h\":20,\"t\":\"Order "
                u"%3\",\"ts\":[\"#1C1B20\",16,500],\"s\":[\"/p/quorl/list.quorl\",60,70]}"_qs
                    .arg(id++)
                    .arg(row * 56 + 8)
                    .arg(row);
        wire += u",{\"i\":%1,\"n\":\"Text\",\"p\":%2,\"x\":16,\"y\":%3,\"w\":120,\"h\":16,"
                u"\"t\":\"Shipped\",\"ts\":[\"#999999\",12,400],\"cr\":2.8,\"s\":["
                u"\"/p/quorl/list.quorl\",72,80]}"_qs.arg(id++)
                    .arg(card)
                    .arg(row * 56 + 32);
    }
    wire += u"]}"_qs;
    return decodeJson(wire).value_or(Value());
}

void BM_ReadFacts(benchmark::State& state)
{
    const Value facts = listFacts(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ScreenModel::fromWire(facts));
}
BENCHMARK(BM_ReadFacts)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_ScreenChecks(benchmark::State& state)
{
    const ScreenModel model = *ScreenModel::fromWire(listFacts(int(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(runScreenChecks(model));
}
BENCHMARK(BM_ScreenChecks)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_DescribeScreen(benchmark::State& state)
{
    const ScreenModel model = *ScreenModel::fromWire(listFacts(int(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(describeScreen(model));
}
BENCHMARK(BM_DescribeScreen)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
