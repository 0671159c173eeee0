// Scrolling frames at 1280 x 800, DPR 1: each iteration moves a scroll view by one step and
// draws the frame (layout, paint, full raster).
//
// - BM_ScrollEndlessList: 20,000 px in 16 px steps through an endless list of 48 px text rows;
//   the counters show the elements alive (flat: rows that leave are dropped).
// - BM_ScrollStepWithoutNewItems: steps that bring in no new row record only the viewport's
//   own picture (the rows' pictures are reused).
// - BM_ScrollGridOfShadowCards: a 3-column grid of 2,000 cards with shadows, 16 px steps.
//
// Run with: QT_QPA_PLATFORM=offscreen build/release/bench/toolkit/toolkit_scroll_bench

#include "toolkit/foundation/counters.h"
#include "toolkit/painting/display_list.h"
#include "toolkit/painting/raster_cache.h"
#include "toolkit/painting/rasterizer.h"
#include "toolkit/painting/scene.h"
#include "toolkit/scheduler/scheduler.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/default_text_style.h"
#include "toolkit/widgets/element.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/scroll_views.h"
#include "toolkit/widgets/text_views.h"

#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <benchmark/benchmark.h>

#include <QImage>

namespace {

using namespace tk;

// Measures the cost of a scroll step by moving a ScrollController and drawing the resulting frame
// into an image. The benchmarks differ in the view, step and range they hand to scrollFrames,
// which owns the engine and runs the timed loop. An untimed first frame lays the view out before
// the controller is moved. Element counts are taken with the timer paused, while the work counters
// run on through the whole loop.
constexpr Size kScreen{1280, 800};

struct Engine {
    // Runs after the members below are built in order, so the engine is already current here.
    Engine() { binding().setViewConfiguration({kScreen, 1.0}); }
    Binding& binding() { return engine.slot<Binding>(); }
    void frame() { binding().scheduler().drawFrame(quorl::Duration{}); }

    std::shared_ptr<quorl::FakeClock> clock = std::make_shared<quorl::FakeClock>();
    quorl::EngineContext engine{{clock, QStringLiteral("scroll bench")}};
    quorl::EngineContext::Scope scope{engine};
};

// Counts the element itself and everything below it, so the total includes the wrappers around the
// list.
int countElements(const Element& element)
{
    int n = 1;
    element.visitChildren([&n](Element& child) { n += countElements(child); });
    return n;
}

// The padding takes 28 of the 48 px, leaving 20 for the text.
ViewPtr textRow(int index)
{
    return make<SizedBox>(
        {.height = 48.0,
         .child = make<Padding>({.padding = EdgeInsets::symmetric(16, 14),
                                 .child = make<Text>({.data = u"Row "_qs + QString::number(index) +
                                                              u" of a list without end"_qs})})});
}

// The 8 px padding keeps neighbouring cards 16 px apart, which leaves room for their shadows.
ViewPtr card(int index)
{
    return make<Padding>(
        {.padding = EdgeInsets::all(8),
         .child = make<DecoratedBox>(
             {.decoration = BoxDecoration::make(
                  {.color = Color(0xFFFFFFFF),
                   .borderRadius = BorderRadius::circular(8),
                   .boxShadow = {{.color = Color(0x33000000), .offset = {0, 2}, .blurRadius = 6}}}),
              .child = make<Center>(
                  {.child = make<Text>({.data = u"Card "_qs + QString::number(index)})})})});
}

// Scrolls `view` (holding `controller`) by `step` per iteration between 0 and `range`, drawing
// and rasterising each frame.
void scrollFrames(benchmark::State& state, ViewPtr view, ScrollController& controller, double step,
                  double range, bool alternate)
{
    // Local to this function, so the views are gone before the caller's controller, to which they
    // hold a plain pointer.
    Engine e;
    e.binding().attachRootView(make<DefaultTextStyle>(
        {.style = DefaultTextStyle::fallbackStyle(), .child = std::move(view)}));
    e.frame();
    RasterCache& cache = RasterCache::current();
    QImage target(int(kScreen.width), int(kScreen.height), QImage::Format_ARGB32_Premultiplied);
    double offset = 0;
    int direction = 1;
    // Start at opposite extremes so that the first iteration sets both; equal results mean the
    // count never changed.
    int minElements = std::numeric_limits<int>::max(), maxElements = 0;
    workCounters().reset();
    for (auto _ : state) {
        offset += step * direction;
        // Flipping after each step makes the offset go 4, 0, 4, 0 for a step of 4, so it never
        // reaches the range.
        if (alternate)
            direction = -direction;
        // With 16 px steps and a range of 20,000, step 1,250 lands on the limit and the next one
        // wraps. The jump back and its frame are not timed, as they replace all the visible rows
        // at once.
        if (offset > range) {
            state.PauseTiming();
            offset = 0;
            controller.jumpTo(0);
            e.frame();
            state.ResumeTiming();
        }
        controller.jumpTo(offset);
        e.frame();
        const Scene scene = Scene::capture(e.binding().lastScene());
        cache.beginFrame();
        rasterizeInto(target, *scene.root(),
                      {.devicePixelRatio = 1.0,
                       .background = Color(0xFFFFFFFF),
                       .cache = &cache,
                       .scene = &scene});
        // Marks the pixels as used, so the compiler cannot drop the drawing.
        benchmark::DoNotOptimize(target.constBits());
        state.PauseTiming();
        const int elements = countElements(*e.binding().rootElement());
        minElements = std::min(minElements, elements);
        maxElements = std::max(maxElements, elements);
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["elementsMin"] = minElements;
    state.counters["elementsMax"] = maxElements;
    // Divided as a double to keep fractions: 5 pictures over 4 iterations give 1.25. Frames drawn
    // at a wrap are included.
    state.counters["pictures"] = double(workCounters().picturesRecorded) / n;
    state.counters["rebuilt"] = double(workCounters().elementsRebuilt) / n;
}

void BM_ScrollEndlessList(benchmark::State& state)
{
    // Declared before the call because the view keeps its address.
    ScrollController controller;
    scrollFrames(state,
                 make<ListView>({.options = {.controller = &controller},
                                 .delegate = SliverChildDelegate::builderOf(
                                     [](BuildContext&, int i) { return textRow(i); })}),
                 controller, 16, 20000, false);
}
BENCHMARK(BM_ScrollEndlessList)->Unit(benchmark::kMillisecond);

void BM_ScrollStepWithoutNewItems(benchmark::State& state)
{
    ScrollController controller;
    // At offsets 0 and 4 the 800 px viewport shows the same rows, 0 to 16: row 16 spans 768 to
    // 816, and the lower edge moves only from 800 to 804.
    scrollFrames(state,
                 make<ListView>({.options = {.controller = &controller},
                                 .delegate = SliverChildDelegate::builderOf(
                                     [](BuildContext&, int i) { return textRow(i); })}),
                 controller, 4, 20000, true);
}
BENCHMARK(BM_ScrollStepWithoutNewItems)->Unit(benchmark::kMillisecond);

void BM_ScrollGridOfShadowCards(benchmark::State& state)
{
    ScrollController controller;
    // A cell is 1280 / 3 = 426.7 px wide and, at ratio 2, 213.3 high. The 2,000 cards fill 667
    // rows, about 142,290 px, so the range of 140,000 plus the 800 px viewport stays inside the
    // content.
    scrollFrames(state,
                 make<GridView>({.options = {.controller = &controller},
                                 .gridDelegate = {.crossAxisCount = 3, .childAspectRatio = 2},
                                 .delegate = SliverChildDelegate::builderOf(
                                     [](BuildContext&, int i) { return card(i); }, 2000)}),
                 controller, 16, 140000, false);
}
BENCHMARK(BM_ScrollGridOfShadowCards)->Unit(benchmark::kMillisecond);

} // namespace
