// Cupertino frames: each iteration draws one frame (build, layout, paint, full raster).
//
// - BM_WheelFling: a 1,000-item picker (320 x 216, DPR 1) turning from its first item to its
//   last, one 16 ms frame per iteration; the counter maxFrameMs is the slowest frame seen and
//   maxWarmFrameMs the slowest after the first fling (the budget is 4 ms for every frame).
// - BM_TranslucentBarOverScrollingList: a page at 390 x 844, DPR 2, whose translucent blurred
//   navigation bar sits over a list of 48 px rows scrolled 8 px per frame (budget 8 ms).
//
// Run with: QT_QPA_PLATFORM=offscreen build/release/bench/toolkit/toolkit_cupertino_bench

#include "toolkit/cupertino/cupertino_page_scaffold.h"
#include "toolkit/cupertino/cupertino_picker.h"
#include "toolkit/painting/raster_cache.h"
#include "toolkit/painting/rasterizer.h"
#include "toolkit/painting/scene.h"
#include "toolkit/scheduler/scheduler.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/default_text_style.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/scroll_views.h"
#include "toolkit/widgets/text_views.h"

#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using namespace tk;

struct CupertinoBenchEngine {
    CupertinoBenchEngine(Size size, double dpr)
        : size(size)
        , dpr(dpr)
        , target(int(size.width * dpr), int(size.height * dpr), QImage::Format_ARGB32_Premultiplied)
    {
        binding().setViewConfiguration({size, dpr});
    }
    Binding& binding() { return engine.slot<Binding>(); }
    // Draws and rasterises the frame at `time`.
    void frame(quorl::Duration time)
    {
        binding().scheduler().drawFrame(time);
        const Scene scene = Scene::capture(binding().lastScene());
        RasterCache& cache = RasterCache::current();
        cache.beginFrame();
        rasterizeInto(target, *scene.root(),
                      {.devicePixelRatio = dpr,
                       .background = Color(0xFFFFFFFF),
                       .cache = &cache,
                       .scene = &scene});
        benchmark::DoNotOptimize(target.constBits());
    }

    Size size;
    double dpr;
    QImage target;
    std::shared_ptr<quorl::FakeClock> clock = std::make_shared<quorl::FakeClock>();
    quorl::EngineContext engine{{clock, QStringLiteral("cupertino bench")}};
    quorl::EngineContext::Scope scope{engine};
};

void BM_WheelFling(benchmark::State& state)
{
    CupertinoBenchEngine e({320, 216}, 1.0);
    auto controller = std::make_shared<FixedExtentScrollController>();
    e.binding().attachRootView(make<DefaultTextStyle>(
        {.style = DefaultTextStyle::fallbackStyle(),
         .child = make<CupertinoPicker>({.itemExtent = 32,
                                         .controller = controller,
                                         .itemBuilder =
                                             [](BuildContext&, int i) {
                                                 return make<Text>(
                                                     {.data = u"Item "_qs + QString::number(i)});
                                             },
                                         .childCount = 1000})}));
    quorl::Duration now{};
    const quorl::Duration frame = quorl::Duration::fromMilliseconds(16);
    e.frame(now);
    const auto startFling = [&] {
        controller->jumpToItem(0);
        now.microseconds += frame.microseconds;
        e.frame(now);
        // About 600 items a second: new rows on every frame.
        controller->animateToItem(999, quorl::Duration::fromMilliseconds(1700));
    };
    startFling();
    std::vector<double> frames;
    for (auto _ : state) {
        if (controller->selectedItem() == 999) {
            state.PauseTiming();
            startFling();
            state.ResumeTiming();
        }
        now.microseconds += frame.microseconds;
        const auto begin = std::chrono::steady_clock::now();
        e.frame(now);
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - begin;
        frames.push_back(took.count());
    }
    // The slowest frame of all, and of all but the first fling (whose glyphs are not cached yet).
    const std::size_t firstFling = std::min<std::size_t>(frames.size(), 110);
    state.counters["maxFrameMs"] =
        frames.empty() ? 0 : *std::max_element(frames.begin(), frames.end());
    state.counters["maxWarmFrameMs"] =
        frames.size() > firstFling
            ? *std::max_element(frames.begin() + std::ptrdiff_t(firstFling), frames.end())
            : 0;
}
BENCHMARK(BM_WheelFling)->Unit(benchmark::kMillisecond);

void BM_TranslucentBarOverScrollingList(benchmark::State& state)
{
    CupertinoBenchEngine e({390, 844}, 2.0);
    ScrollController controller;
    e.binding().attachRootView(make<DefaultTextStyle>(
        {.style = DefaultTextStyle::fallbackStyle(),
         .child = make<CupertinoPageScaffold>(
             {.navigationBar = std::make_shared<const CupertinoNavigationBar>(
                  CupertinoNavigationBar::Props{.middle = make<Text>({.data = u"Inbox"_qs})}),
              .child = make<ListView>(
                  {.options = {.controller = &controller},
                   .delegate = SliverChildDelegate::builderOf([](BuildContext&, int i) {
                       return make<SizedBox>(
                           {.height = 48.0,
                            .child = make<Padding>(
                                {.padding = EdgeInsets::symmetric(16, 14),
                                 .child = make<Text>({.data = u"Message "_qs + QString::number(i) +
                                                              u" under the bar"_qs})})});
                   })})})}));
    quorl::Duration now{};
    e.frame(now);
    double offset = 0;
    for (auto _ : state) {
        offset += 8;
        if (offset > 20000) {
            state.PauseTiming();
            offset = 0;
            controller.jumpTo(0);
            e.frame(now);
            state.ResumeTiming();
        }
        controller.jumpTo(offset);
        now.microseconds += 16000;
        e.frame(now);
    }
}
BENCHMARK(BM_TranslucentBarOverScrollingList)->Unit(benchmark::kMillisecond);

} // namespace
