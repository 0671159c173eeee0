// The pictures an agent asks of the live preview, past the captures themselves: a contact sheet
// of 12 frames of 1280 x 800 composed with its captions (the answer is due in well under 200 ms),
// a 16-frame motion strip with its onion cell, and the sheet fitted to what a model accepts
// before it is sent.

#include "agent_api/image_fit.h"
#include "preview/contact_sheet.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace quorl {
namespace {

// A frame with something on it (bands and a moving box), encoded as the guest sends it.
QByteArray framePng(int index, int width = 1280, int height = 800)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(20, 24, 32));
    QPainter painter(&image);
    for (int band = 0; band < 8; ++band)
        painter.fillRect(0, band * height / 8, width, height / 16,
                         QColor(40 + band * 20, 80, 160 - band * 10));
    painter.fillRect(60 + index * 80, height / 3, 200, 200, QColor(255, 193, 7));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

std::vector<ContactFrame> frames(int count)
{
    std::vector<ContactFrame> made;
    for (int i = 0; i < count; ++i)
        made.push_back({framePng(i), frameLabel(i * 0.25)});
    return made;
}

void BM_ContactSheetOfTwelveFrames(benchmark::State& state)
{
    const std::vector<ContactFrame> twelve = frames(12);
    // The caption font is loaded by the first sheet of the process, not by every one.
    (void)composeContactSheet(twelve, 4);
    for (auto _ : state) {
        auto sheet = composeContactSheet(twelve, 4);
        benchmark::DoNotOptimize(sheet);
    }
}
BENCHMARK(BM_ContactSheetOfTwelveFrames)->Unit(benchmark::kMillisecond);

void BM_MotionStripOfSixteenWithOnion(benchmark::State& state)
{
    const std::vector<ContactFrame> sixteen = frames(16);
    (void)composeMotionStrip(sixteen, QRectF(0.25, 0.25, 0.75, 0.75), true);
    for (auto _ : state) {
        auto strip = composeMotionStrip(sixteen, QRectF(0.25, 0.25, 0.75, 0.75), true);
        benchmark::DoNotOptimize(strip);
    }
}
BENCHMARK(BM_MotionStripOfSixteenWithOnion)->Unit(benchmark::kMillisecond);

void BM_SheetFittedForTheModel(benchmark::State& state)
{
    const auto sheet = composeContactSheet(frames(12), 4);
    if (!sheet || !*sheet) {
        state.SkipWithError("no sheet");
        return;
    }
    for (auto _ : state) {
        FittedImage fitted = fitImageForModel(**sheet, u"image/png"_qs, ImageBudget());
        benchmark::DoNotOptimize(fitted);
    }
}
BENCHMARK(BM_SheetFittedForTheModel)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorl

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
