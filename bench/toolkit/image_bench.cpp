// Images: decoding a 4000 x 3000 JPEG at 400 x 300 (time, and the process's peak memory after
// one decode), the same JPEG decoded whole for comparison, and a frame of 200 cached thumbnails
// at 1280 x 800: rebuild, layout, paint and raster with a warm image cache.

#include "toolkit/images/image_cache.h"
#include "toolkit/images/image_codec.h"
#include "toolkit/painting/display_list.h"
#include "toolkit/painting/rasterizer.h"
#include "toolkit/scheduler/scheduler.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/image_view.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/wrap_view.h"

#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include <QFile>
#include <QProcess>
#include <QTemporaryFile>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace tk;

// A photo-like 4000 x 3000 JPEG: smooth gradients with some detail, quality 90.
const QByteArray& bigJpeg()
{
    static const QByteArray bytes = [] {
        QImage image(4000, 3000, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] = qRgb((x / 16) % 256, (y / 12) % 256, ((x ^ y) & 0x3f) + 96);
        }
        QByteArray encoded;
        QBuffer buffer(&encoded);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", 90);
        return encoded;
    }();
    return bytes;
}

// A line of /proc/self/status in MiB: VmRSS (resident now) or VmHWM (peak resident). Not
// getrusage: its peak survives exec, so a child would report its parent's.
double statusMiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// How far decoding the big JPEG (at `width` x `height`, or whole for 0) raises the peak resident
// memory above what a fresh process holds before it. Measured in a new process of this program
// (see main), whose peak generating the test picture has not raised.
double decodePeakGrowthMiB(int width, int height)
{
    QTemporaryFile file;
    if (!file.open())
        return -1;
    file.write(bigJpeg());
    file.flush();
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--decode-peak"), file.fileName(), QString::number(width),
                 QString::number(height)});
    if (!child.waitForFinished(60000))
        return -1;
    return child.readAllStandardOutput().trimmed().toDouble();
}

// The child's side: decodes the file once and prints the growth of its peak memory in MiB.
int measureDecodePeak(const QString& path, int width, int height)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray jpeg = file.readAll();
    const double before = statusMiB("VmRSS:");
    DecodeOptions options;
    if (width > 0)
        options.target = {width, height};
    auto image = decodeImage(jpeg, options);
    if (!image)
        return 1;
    std::printf("%.1f\n", statusMiB("VmHWM:") - before);
    return 0;
}

void BM_DecodeJpeg4000x3000At400x300(benchmark::State& state)
{
    const QByteArray& jpeg = bigJpeg();
    for (auto _ : state) {
        auto image = decodeImage(jpeg, DecodeOptions{.target = {400, 300}});
        if (!image || image->size() != QSize(400, 300))
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(image);
    }
    state.counters["peakGrowthMiB"] = decodePeakGrowthMiB(400, 300);
}
BENCHMARK(BM_DecodeJpeg4000x3000At400x300)->Unit(benchmark::kMillisecond);

void BM_DecodeJpeg4000x3000Whole(benchmark::State& state)
{
    const QByteArray& jpeg = bigJpeg();
    for (auto _ : state) {
        auto image = decodeImage(jpeg, {});
        benchmark::DoNotOptimize(image);
    }
    state.counters["peakGrowthMiB"] = decodePeakGrowthMiB(0, 0);
}
BENCHMARK(BM_DecodeJpeg4000x3000Whole)->Unit(benchmark::kMillisecond);

constexpr Size kScreen{1280, 800};
constexpr int kThumbnails = 200;

struct ThumbnailScreen {
    ThumbnailScreen()
    {
        for (int i = 0; i < kThumbnails; ++i) {
            QImage thumbnail(128, 128, QImage::Format_RGB32);
            thumbnail.fill(qRgb(i % 256, (i * 7) % 256, (i * 13) % 256));
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            thumbnail.save(&buffer, "PNG");
            // Decoded at 64 x 64, as a grid of thumbnails would ask.
            providers.push_back(
                MemoryImage::make(std::make_shared<const QByteArray>(png), {.target = {64, 64}}));
        }
        binding().setViewConfiguration({kScreen, 1.0});
        binding().attachRootView(screen());
        frame();
    }
    ViewPtr screen() const
    {
        std::vector<ViewPtr> tiles;
        for (const ImageProviderPtr& provider : providers) {
            tiles.push_back(
                make<Image>({.image = provider, .width = 64, .height = 64, .fit = BoxFit::cover}));
        }
        return make<Wrap>({.children = std::move(tiles)});
    }
    Binding& binding() { return engine.slot<Binding>(); }
    void frame() { binding().scheduler().drawFrame(quorl::Duration{}); }

    std::shared_ptr<quorl::FakeClock> clock = std::make_shared<quorl::FakeClock>();
    quorl::EngineContext engine{{clock, QStringLiteral("bench")}};
    quorl::EngineContext::Scope scope{engine};
    std::vector<ImageProviderPtr> providers;
};

void BM_FrameOf200CachedThumbnails(benchmark::State& state)
{
    ThumbnailScreen s;
    if (ImageCache::current().entryCount() != kThumbnails)
        state.SkipWithError("the thumbnails are not cached");
    QImage target(int(kScreen.width), int(kScreen.height), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        s.binding().attachRootView(s.screen());
        s.frame();
        target.fill(Qt::white);
        rasterizeInto(target, *s.binding().lastScene(), 1.0);
        benchmark::DoNotOptimize(target.constBits());
    }
    state.counters["cached"] = ImageCache::current().entryCount();
}
BENCHMARK(BM_FrameOf200CachedThumbnails)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Qt finds its image format plug-ins through the application object.
    QCoreApplication app(argc, argv);
    if (argc == 5 && qstrcmp(argv[1], "--decode-peak") == 0)
        return measureDecodePeak(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]),
                                 std::atoi(argv[4]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
