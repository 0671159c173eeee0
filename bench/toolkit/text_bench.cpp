// A screen of 300 text paragraphs at 1280 x 800: a full frame (rebuild, relayout, repaint and
// raster) with warm text caches, the cold first frame for comparison, and the paragraph cache's
// hit rate when an unchanged screen is built again from scratch.
//
// Resizing apart: a frame in which only the window's width changed (relayout, repaint and a
// raster of the whole new frame from the kept glyph rasters), a full repaint at a fixed size with
// and without the kept rasters, and beside them the same resize in plain Qt with one cached image
// per paragraph blitted into a new frame (BM_QtResizeCachedImagePerParagraph).
//
// Text needs a QGuiApplication: the program's main is the shared GUI benchmark main.

#include "toolkit/foundation/counters.h"
#include "toolkit/hosts/offscreen_host.h"
#include "toolkit/painting/display_list.h"
#include "toolkit/painting/rasterizer.h"
#include "toolkit/text/paragraph_cache.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/default_text_style.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/text_views.h"
#include "toolkit/widgets/wrap_view.h"

#include "toolkit/painting/raster_cache.h"
#include "toolkit/text/font_registry.h"

#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <QFont>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace tk;

constexpr Size kScreen{1280, 800};
constexpr int kParagraphs = 300;

// Six columns of fifty one-line paragraphs, each a little different; paragraph `changed` says
// something else.
ViewPtr textScreen(KeyPtr key = {}, int changed = -1, int version = 0)
{
    std::vector<ViewPtr> cells;
    cells.reserve(kParagraphs);
    for (int i = 0; i < kParagraphs; ++i) {
        TextStyle style;
        if (i % 7 == 0)
            style.fontWeight = 700;
        if (i % 11 == 0)
            style.color = Color(0xFF1565C0);
        cells.push_back(make<SizedBox>(
            {.width = 213.0,
             .height = 16.0,
             .child = make<Text>(
                 {.data = i == changed
                              ? QString(u"Paragraph "_qs + QString::number(i) +
                                        u" changed, version "_qs + QString::number(version))
                              : QString(u"Paragraph "_qs + QString::number(i) +
                                        u": the quick brown fox jumps over the lazy dog"_qs),
                  .style = style,
                  .overflow = TextOverflow::ellipsis,
                  .maxLines = 1})}));
    }
    return make<DefaultTextStyle>(
        {.style = DefaultTextStyle::fallbackStyle().merge(TextStyle{.fontSize = 12}),
         .child = make<Wrap>({.key = std::move(key), .children = std::move(cells)})});
}

struct Bench {
    std::shared_ptr<quorl::FakeClock> clock = std::make_shared<quorl::FakeClock>();
    quorl::EngineContext engine{{clock, QStringLiteral("text bench")}};
    quorl::EngineContext::Scope scope{engine};
    OffscreenHost host{engine, {.size = kScreen}};

    Bench()
    {
        host.binding().attachRootView(textScreen());
        host.renderFrame();
    }
    // A frame in which everything is rebuilt, laid out and painted again: a new view tree of equal
    // content and a one-pixel change of the window width.
    void fullFrame(bool narrow)
    {
        host.binding().attachRootView(textScreen());
        host.resize({kScreen.width - (narrow ? 1 : 0), kScreen.height}, 1.0);
        host.renderFrame();
    }
};

void BM_TextScreenFrame(benchmark::State& state)
{
    Bench bench;
    bool narrow = false;
    workCounters().reset();
    for (auto _ : state) {
        narrow = !narrow;
        bench.fullFrame(narrow);
    }
    state.counters["paragraphs"] = kParagraphs;
    state.counters["laidOut/frame"] =
        benchmark::Counter(double(workCounters().nodesLaidOut), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TextScreenFrame)->Unit(benchmark::kMillisecond);

// The frame's raster alone: the recorded scene drawn into a 1280 x 800 image.
void BM_TextScreenRaster(benchmark::State& state)
{
    Bench bench;
    const std::shared_ptr<const DisplayList> scene = bench.host.binding().lastScene();
    QImage image(QSize(int(kScreen.width), int(kScreen.height)),
                 QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::white);
        rasterizeInto(image, *scene, 1.0);
    }
}
BENCHMARK(BM_TextScreenRaster)->Unit(benchmark::kMillisecond);

// The frame without raster: rebuild, relayout and repaint into a display list.
void BM_TextScreenPipeline(benchmark::State& state)
{
    Bench bench;
    bench.host.binding().setFrameSink({});
    bool narrow = false;
    for (auto _ : state) {
        narrow = !narrow;
        bench.fullFrame(narrow);
    }
}
BENCHMARK(BM_TextScreenPipeline)->Unit(benchmark::kMillisecond);

// A warm frame in which one paragraph's text changed: rebuild, relayout of that paragraph,
// repaint, and raster of the damage only.
void BM_TextScreenOneParagraphChanged(benchmark::State& state)
{
    Bench bench;
    int version = 0;
    workCounters().reset();
    double redrawn = 0;
    for (auto _ : state) {
        ++version;
        bench.host.binding().attachRootView(textScreen({}, (version * 37) % kParagraphs, version));
        bench.host.renderFrame();
        for (const QRect& r : bench.host.connection().lastRedrawn())
            redrawn += double(r.width()) * r.height();
    }
    state.counters["redrawnPixels"] = redrawn / double(state.iterations());
    state.counters["laidOut/frame"] =
        benchmark::Counter(double(workCounters().nodesLaidOut), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TextScreenOneParagraphChanged)->Unit(benchmark::kMillisecond);

// A warm frame in which nothing changed: the screen rebuilt from equal views.
void BM_TextScreenUnchanged(benchmark::State& state)
{
    Bench bench;
    double redrawn = 0;
    for (auto _ : state) {
        bench.host.binding().attachRootView(textScreen());
        bench.host.renderFrame();
        for (const QRect& r : bench.host.connection().lastRedrawn())
            redrawn += double(r.width()) * r.height();
    }
    state.counters["redrawnPixels"] = redrawn / double(state.iterations());
}
BENCHMARK(BM_TextScreenUnchanged)->Unit(benchmark::kMillisecond);

// A frame in which only the window's width changed by one pixel, the views as they were: the
// layout runs again, the screen is repainted and the new frame drawn whole.
void BM_TextScreenResizeFrame(benchmark::State& state)
{
    Bench bench;
    bool narrow = false;
    workCounters().reset();
    for (auto _ : state) {
        narrow = !narrow;
        bench.host.resize({kScreen.width - (narrow ? 1 : 0), kScreen.height}, 1.0);
        bench.host.renderFrame();
    }
    // The frame's pixels and those of the glyph rasters drawn anew.
    state.counters["rasterised/frame"] = benchmark::Counter(
        double(workCounters().pixelsRasterised), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TextScreenResizeFrame)->Unit(benchmark::kMillisecond);

// The whole screen drawn again at a fixed size (an expose of the whole window): the last scene
// into the frame, with the engine's kept glyph rasters (`kept` 1) and without them (0: every
// glyph drawn).
void BM_TextScreenFullRepaint(benchmark::State& state)
{
    Bench bench;
    const bool kept = state.range(0) != 0;
    const std::shared_ptr<const DisplayList> scene = bench.host.binding().lastScene();
    QImage image(QSize(int(kScreen.width), int(kScreen.height)),
                 QImage::Format_ARGB32_Premultiplied);
    const RasterOptions options{.background = Color(0xFFFFFFFF),
                                .cache = kept ? &RasterCache::current() : nullptr};
    for (auto _ : state)
        rasterizeInto(image, *scene, options);
}
BENCHMARK(BM_TextScreenFullRepaint)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The peer: plain Qt, each paragraph drawn once into an image of its box and the images blitted
// into a new frame of the new width, as BM_TextScreenResizeFrame lays them out (six columns of
// fifty 213 x 16 boxes).
void BM_QtResizeCachedImagePerParagraph(benchmark::State& state)
{
    // The toolkit's screen, for the fonts it registers.
    Bench bench;
    QFont font(kInterFamily);
    font.setPixelSize(12);
    QFont bold = font;
    bold.setWeight(QFont::Bold);
    std::vector<QImage> paragraphs;
    paragraphs.reserve(kParagraphs);
    for (int i = 0; i < kParagraphs; ++i) {
        QImage image(213, 16, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setFont(i % 7 == 0 ? bold : font);
        p.setPen(i % 11 == 0 ? QColor(0xFF1565C0) : QColor(Qt::black));
        p.drawText(QRect(0, 0, 213, 16), Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(
                       u"Paragraph "_qs + QString::number(i) +
                           u": the quick brown fox jumps over the lazy dog"_qs,
                       Qt::ElideRight, 213));
        paragraphs.push_back(std::move(image));
    }
    bool narrow = false;
    for (auto _ : state) {
        narrow = !narrow;
        QImage frame(QSize(int(kScreen.width) - (narrow ? 1 : 0), int(kScreen.height)),
                     QImage::Format_ARGB32_Premultiplied);
        frame.fill(Qt::white);
        QPainter p(&frame);
        for (int i = 0; i < kParagraphs; ++i)
            p.drawImage(QPoint((i % 6) * 213, (i / 6) * 16), paragraphs[std::size_t(i)]);
        p.end();
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_QtResizeCachedImagePerParagraph)->Unit(benchmark::kMillisecond);

void BM_TextScreenColdFrame(benchmark::State& state)
{
    Bench bench;
    bool narrow = false;
    for (auto _ : state) {
        ParagraphCache::current().clear();
        narrow = !narrow;
        // A new key: every element and render object is made again, and every paragraph shaped.
        bench.host.binding().attachRootView(textScreen(uniqueKey()));
        bench.host.resize({kScreen.width - (narrow ? 1 : 0), kScreen.height}, 1.0);
        bench.host.renderFrame();
    }
}
BENCHMARK(BM_TextScreenColdFrame)->Unit(benchmark::kMillisecond);

void BM_UnchangedRebuildCacheHitRate(benchmark::State& state)
{
    Bench bench;
    ParagraphCache::current().resetStats();
    for (auto _ : state) {
        // New render paragraphs for the same text: they find it laid out in the cache.
        bench.host.binding().attachRootView(textScreen(uniqueKey()));
        bench.host.renderFrame();
    }
    state.counters["hitRate"] = ParagraphCache::current().stats().hitRate();
}
BENCHMARK(BM_UnchangedRebuildCacheHitRate)->Unit(benchmark::kMillisecond);

} // namespace
