// The chat while an agent calls many tools: one group grows call by call to 500 calls, and after
// each change the tile rebuilds its activity line (collapsed) or its chips (opened), then lays
// out and paints a frame (the budget is 2 ms per change); and a 3840 x 2160 screenshot result is
// checked and decoded through the image codec as the thumbnail's worker does it (the budget is
// 40 ms), with the Base64 step, which runs on the chat's loop, on its own.
//
//   QT_QPA_PLATFORM=offscreen build/release/bench/chat_tools_bench

#include "agent_chat/chat_message_list.h"
#include "agent_chat/tool_result_image.h"
#include "app_builders/png_encoding.h"
#include "base/value_map.h"

#include "toolkit/images/image_codec.h"
#include "toolkit/material/material.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/scroll_views.h"

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

namespace quorl {
namespace {

AgentToolUseBlock callNumber(int i, AgentToolStatus status)
{
    AgentToolUseBlock call;
    call.id = u"c"_qs + QString::number(i);
    call.toolUseId = call.id;
    call.name = i % 3 ? u"mcp__quorl-editor__quorl_read_file"_qs : u"Grep"_qs;
    auto input = std::make_shared<ValueMap>();
    input->insert(Value(u"path"_qs),
                  Value(u"quorl/pages/page"_qs + QString::number(i) + u".quorl"));
    call.input = Value(input);
    call.status = status;
    return call;
}

void growGroup(benchmark::State& state)
{
    const bool opened = state.range(0) != 0;
    tk::ViewTester t;
    BlockRendererRegistry registry;
    for (auto _ : state) {
        state.PauseTiming();
        AgentChatMessage message(u"m"_qs, AgentMessageRole::agent, QString());
        state.ResumeTiming();
        // 20 calls a second: each change is one new running call, the one before it finished.
        for (int i = 0; i < 500; ++i) {
            if (!message.blocks.empty())
                std::get<AgentToolUseBlock>(message.blocks.back()).status =
                    AgentToolStatus::success;
            message.blocks.push_back(callNumber(i, AgentToolStatus::running));
            t.pumpView(tk::make<tk::Material>(
                {.child = tk::make<tk::SingleChildScrollView>(
                     {.child = tk::make<ChatMessageTile>(
                          {.message = message,
                           .registry = &registry,
                           .expanded = opened ? QSet<QString>{u"c0"_qs} : QSet<QString>{}})})}));
        }
    }
    state.SetItemsProcessed(state.iterations() * 500);
    state.counters["per_change_us"] =
        benchmark::Counter(double(state.iterations()) * 500,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(growGroup)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A 3840 x 2160 picture: flat with sparse dots (a PNG of 73 KB), or with a photograph's grain
// on every pixel (some megabytes), whose Base64 is long.
QImage screenshot(bool detailed)
{
    QImage image(3840, 2160, QImage::Format_RGB32);
    image.fill(Qt::black);
    QRandomGenerator grain(11);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); x += detailed ? 1 : 7) {
            const int noise = detailed ? int(grain.bounded(8)) : 0;
            line[x] = qRgb((x / 16 + noise) % 256, (y / 9 + noise) % 256, (x + y) % 256);
        }
    }
    return image;
}

// The picture's PNG: by Qt's writer (adaptive row filters, as most programs write), or by the
// preview's capture encoder, which writes the screenshots the agent's tools return.
QByteArray screenshotPng(bool detailed, bool previewEncoder)
{
    const QImage image = screenshot(detailed);
    if (previewEncoder)
        return *encodeFastPng(image);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Args: detailed picture, preview's encoder.
void decodeScreenshot(benchmark::State& state)
{
    const QByteArray png = screenshotPng(state.range(0) != 0, state.range(1) != 0);
    const QString base64 = QString::fromLatin1(png.toBase64());
    for (auto _ : state) {
        const std::optional<QByteArray> bytes = decodeToolImageBase64(base64);
        const quorl::Result<QImage> decoded = tk::decodeImage(*bytes, {});
        benchmark::DoNotOptimize(decoded->width());
    }
    state.counters["png_kib"] = double(png.size()) / 1024;
}
BENCHMARK(decodeScreenshot)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

// For comparison: the same decode through Qt's PNG reader, which checks every checksum.
// Args: detailed picture, preview's encoder.
void decodeScreenshotQtReader(benchmark::State& state)
{
    const QByteArray png = screenshotPng(state.range(0) != 0, state.range(1) != 0);
    const QString base64 = QString::fromLatin1(png.toBase64());
    for (auto _ : state) {
        const std::optional<QByteArray> bytes = decodeToolImageBase64(base64);
        benchmark::DoNotOptimize(QImage::fromData(*bytes, "PNG")
                                     .convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                     .width());
    }
}
BENCHMARK(decodeScreenshotQtReader)->Args({0, 0})->Args({0, 1})->Unit(benchmark::kMillisecond);

// The part of it that runs on the chat's loop: the Base64 checked and decoded.
void decodeScreenshotBase64(benchmark::State& state)
{
    const QString base64 =
        QString::fromLatin1(screenshotPng(state.range(0) != 0, false).toBase64());
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeToolImageBase64(base64)->size());
}
BENCHMARK(decodeScreenshotBase64)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorl
