// The agent CLI's screen reader over a 10 MB stream of full-screen redraws in 4 KB chunks: the
// terminal model and every classifier run after each chunk, as they do while the CLI streams an
// answer. Reports the throughput and the 99th percentile of one chunk's time.

#include "agent_cli/tui_reader.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

// One redraw as the CLI writes it: home, its boxes, a spinner, a growing answer and the footer.
QByteArray redraw(int frame)
{
    QByteArray bytes = "\x1b[?2026h\x1b[H";
    bytes +=
        "\x1b[2K\x1b[38;5;174m\xE2\x97\x8F\x1b[0m Here is what I changed in the layout, frame " +
        QByteArray::number(frame) + "\r\n";
    for (int line = 0; line < 30; ++line)
        bytes += "\x1b[2K  line " + QByteArray::number(line) +
                 " of the answer with some words that wrap around the screen \x1b[1mbold\x1b[0m "
                 "and more text\r\n";
    bytes += "\x1b[2K\x1b[38;5;174m\xE2\x9C\xBB\x1b[0m Thinking\xE2\x80\xA6 (" +
             QByteArray::number(frame % 90) +
             "s \xC2\xB7 \xE2\x86\x93 1.2k tokens \xC2\xB7 esc to interrupt)\r\n";
    bytes += "\x1b[2K\xE2\x95\xAD" + QByteArray(60, '-') + "\xE2\x95\xAE\r\n";
    bytes += "\x1b[2K\xE2\x94\x82 \xE2\x9D\xAF \xE2\x94\x82\r\n";
    bytes += "\x1b[2K\xE2\x95\xB0" + QByteArray(60, '-') + "\xE2\x95\xAF\r\n";
    bytes +=
        "\x1b[2K  \xE2\x8F\xB5\xE2\x8F\xB5 accept edits on (shift+tab to cycle)\x1b[J\x1b[?2026l";
    return bytes;
}

QByteArray recordedStream()
{
    QByteArray stream;
    for (int frame = 0; stream.size() < 10 * 1024 * 1024; ++frame)
        stream += redraw(frame);
    return stream;
}

void BM_ScreenReaderFeed(benchmark::State& state)
{
    const QByteArray stream = recordedStream();
    constexpr qsizetype chunk = 4096;
    auto clock = std::make_shared<quorl::FakeClock>();
    quorl::EngineContext engine{{clock, {}}};
    quorl::EngineContext::Scope scope{engine};
    std::vector<double> micros;
    for (auto _ : state) {
        quorl::CliTuiTextStreamer reader;
        for (qsizetype at = 0; at < stream.size(); at += chunk) {
            const auto start = std::chrono::steady_clock::now();
            reader.feed(stream.mid(at, chunk));
            micros.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                    .count());
        }
        clock->flush();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * stream.size());
    std::sort(micros.begin(), micros.end());
    state.counters["p99_chunk_us"] = micros[std::size_t(double(micros.size()) * 0.99)];
}
BENCHMARK(BM_ScreenReaderFeed)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
