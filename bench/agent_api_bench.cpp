// The API back-end's hot paths: 10 MB of streamed deltas parsed and decoded (target under 150 ms),
// 100,000 one-character tool-call fragments assembled (under 30 ms), the body of a 500-message
// history built and encoded (under 5 ms), and a 4000 x 3000 JPEG fitted for the model (under
// 300 ms).

#include "agent_api/api_chat_records.h"
#include "agent_api/api_sse_parser.h"
#include "agent_api/api_wire.h"
#include "agent_api/image_fit.h"
#include "agent_api/tool_call_accumulator.h"

#include "base/json.h"
#include "base/value_map.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace quorl {
namespace {

// Appends whole events until the target is reached, so the result passes it by less than one event
// plus the closing [DONE] record. The running number makes each event's text different, and the é
// puts a character of more than one byte in each.
QByteArray cannedDeltas(qsizetype targetBytes)
{
    QByteArray stream;
    int i = 0;
    while (stream.size() < targetBytes) {
        stream += "data: {\"id\":\"x\",\"choices\":[{\"index\":0,\"delta\":{\"content\":\"word " +
                  QByteArray::number(i++) + " é\"}}]}\n\n";
    }
    stream += "data: [DONE]\n\n";
    return stream;
}

void BM_ParseAndDecode10MB(benchmark::State& state)
{
    // 10 << 20 is 10,485,760 bytes, built once outside the timed loop.
    const QByteArray stream = cannedDeltas(10 << 20);
    for (auto _ : state) {
        // A new parser for each round, so no half-read event carries over from the round before.
        ApiSseParser parser;
        std::size_t events = 0;
        // Network-sized pieces.
        for (qsizetype at = 0; at < stream.size(); at += 16384) {
            // The cuts fall at fixed byte offsets, so a piece can end inside an event or inside an
            // é, and the parser has to join the halves across calls. The last piece is cut to what
            // is left, because sliced must not reach past the end.
            const Result<QList<QByteArray>> payloads = parser.addBytesUtf8(
                QByteArrayView(stream).sliced(at, std::min<qsizetype>(16384, stream.size() - at)));
            for (const QByteArray& payload : *payloads)
                events += decodeApiPayloadUtf8(payload).size();
        }
        benchmark::DoNotOptimize(events);
    }
    // Total bytes over all rounds, from which the library prints a throughput beside the time.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * stream.size());
}
BENCHMARK(BM_ParseAndDecode10MB)->Unit(benchmark::kMillisecond);

void BM_AssembleFragments(benchmark::State& state)
{
    std::vector<Value> fragments;
    fragments.reserve(100000);
    // Each fragment carries one letter for one of four interleaved calls: i = 5 gives index 1 and
    // the letter f. Every call therefore collects 25,000 letters. The values are built before the
    // loop so that only the assembling is timed.
    for (int i = 0; i < 100000; ++i) {
        auto function = std::make_shared<ValueMap>();
        function->insert(Value(u"arguments"_qs), Value(QString(QChar(u'a' + i % 26))));
        auto fragment = std::make_shared<ValueMap>();
        fragment->insert(Value(u"index"_qs), Value(i % 4));
        fragment->insert(Value(u"function"_qs), Value(function));
        fragments.push_back(Value::list({Value(fragment)}));
    }
    for (auto _ : state) {
        // Starts empty each round; otherwise the argument texts would grow from round to round.
        ToolCallAccumulator accumulator;
        for (const Value& fragment : fragments)
            accumulator.add(fragment);
        benchmark::DoNotOptimize(accumulator.build());
    }
}
BENCHMARK(BM_AssembleFragments)->Unit(benchmark::kMillisecond);

void BM_BodyOf500Messages(benchmark::State& state)
{
    ApiHistory history = {SystemMessage{QString(4000, u's')}};
    // With the system message this makes 500. The turns repeat as user, assistant, tool, and a
    // tool message takes the id of the call just before it: i = 1 makes call c1 and i = 2 answers
    // c1.
    for (int i = 0; i < 499; ++i) {
        if (i % 3 == 0)
            history.push_back(
                UserMessage{QStringLiteral("question %1 ").arg(i) + QString(200, u'u')});
        else if (i % 3 == 1)
            history.push_back(AssistantMessage{QString(300, u'a'),
                                               std::nullopt,
                                               {{QStringLiteral("c%1").arg(i), u"read_file"_qs,
                                                 u"{\"path\":\"pages/home.quorl\"}"_qs}}});
        else
            history.push_back(ToolMessage{QStringLiteral("c%1").arg(i - 1), QString(800, u't')});
    }
    const ApiConfig config;
    for (auto _ : state) {
        // The conversion to wire form is inside the loop, so its cost counts along with building
        // and encoding.
        const Value body = buildApiBody(config, historyToWire(history), false, {});
        benchmark::DoNotOptimize(encodeJsonUtf8(body));
    }
}
BENCHMARK(BM_BodyOf500Messages)->Unit(benchmark::kMillisecond);

void BM_FitLargeJpeg(benchmark::State& state)
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    QPainter painter(&image);
    // Paints 80 by 60 squares of changing colour, so the encoder gets a varied picture and not one
    // flat area.
    for (int y = 0; y < 3000; y += 50)
        for (int x = 0; x < 4000; x += 50)
            painter.fillRect(x, y, 50, 50, QColor::fromRgb(x % 256, y % 256, (x + y) % 256));
    // Painting has to end before the image is read for saving.
    painter.end();
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // Encoded once, ahead of the loop, so the timing covers only the fitting of the finished JPEG
    // bytes.
    image.save(&buffer, "JPEG", 90);
    for (auto _ : state)
        benchmark::DoNotOptimize(fitImageForModel(jpeg, u"image/jpeg"_qs, ImageBudget()));
}
BENCHMARK(BM_FitLargeJpeg)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorl
