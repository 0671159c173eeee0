// Printing numbers: the shortest text form of doubles and the fixed notation, per second.

#include "base/number_text.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace quorl {
namespace {

// Doubles of every shape the printers meet: small and large magnitudes, whole numbers, long
// fractions and values that need the exponent form.
const std::vector<double>& sampleDoubles()
{
    static const std::vector<double> values = [] {
        std::vector<double> result;
        std::uint64_t state = 7;
        for (int i = 0; i < 4096; ++i) {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            const double unit = double(state >> 11) / double(std::uint64_t(1) << 53);
            switch (i % 4) {
            case 0:
                result.push_back(unit * 1000.0); // a long fraction
                break;
            case 1:
                result.push_back(double(state >> 44)); // a whole number
                break;
            case 2:
                result.push_back(unit * 1e-9); // exponent form
                break;
            default:
                result.push_back(std::int64_t(unit * 100000) / 100.0); // two decimals
                break;
            }
        }
        return result;
    }();
    return values;
}

void BM_DoubleToText(benchmark::State& state)
{
    const std::vector<double>& values = sampleDoubles();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(doubleToText(values[i++ % values.size()]));
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()));
}
BENCHMARK(BM_DoubleToText);

void BM_FormatFixed(benchmark::State& state)
{
    const std::vector<double>& values = sampleDoubles();
    const int digits = int(state.range(0));
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(formatFixed(values[i++ % values.size()], digits));
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()));
}
BENCHMARK(BM_FormatFixed)->ArgName("digits")->Arg(2)->Arg(20);

void BM_ParseDouble(benchmark::State& state)
{
    std::vector<QString> texts;
    for (double value : sampleDoubles())
        texts.push_back(doubleToText(value));
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(parseDouble(texts[i++ % texts.size()]));
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()));
}
BENCHMARK(BM_ParseDouble);

} // namespace
} // namespace quorl
