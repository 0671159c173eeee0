// The scroll engine on a list of 100,000 items: the layout model's window and target questions
// with 5,000 measured items, the frames of a held Arrow Down through the view (layout and paint of
// the window), and how much a fling builds (QT_QPA_PLATFORM=offscreen).

#include "scroll/quorl_scroll_view.h"
#include "scroll/scroll_item_manager.h"

#include "toolkit/services/key_event.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/layout_views.h"

#include <benchmark/benchmark.h>

#include <random>

namespace quorl {
namespace {

constexpr int kItems = 100000;

ScrollItemManager measuredManager()
{
    ScrollItemManager manager(std::make_shared<ScrollConfig>(), 0, kItems);
    manager.updateViewport({800, 600});
    (void)manager.update(kItems, 0);
    std::mt19937 random(3);
    std::uniform_int_distribution<int> index(0, kItems - 1);
    std::uniform_real_distribution<double> length(40, 160);
    for (int i = 0; i < 5000; ++i)
        (void)manager.reportMeasuredSize(index(random), {800, length(random)});
    return manager;
}

void BM_ComputeActiveWindow(benchmark::State& state)
{
    ScrollItemManager manager = measuredManager();
    const double end = manager.maxOffset();
    double offset = 0;
    for (auto _ : state) {
        offset = offset + 9973 > end ? 0 : offset + 9973;
        benchmark::DoNotOptimize(manager.computeActiveWindow(offset));
    }
}
BENCHMARK(BM_ComputeActiveWindow)->Unit(benchmark::kMicrosecond);

void BM_ComputeTargetOffset(benchmark::State& state)
{
    ScrollItemManager manager = measuredManager();
    int index = 0;
    for (auto _ : state) {
        index = (index + 7919) % kItems;
        benchmark::DoNotOptimize(manager.computeTargetOffset(index, 0));
    }
}
BENCHMARK(BM_ComputeTargetOffset)->Unit(benchmark::kMicrosecond);

struct Counted {
    int builds = 0;
    tk::ViewPtr view()
    {
        auto builders = std::make_shared<QuorlScrollBuilders>();
        builders->item = [this](tk::BuildContext&, int, bool) {
            ++builds;
            return tk::make<tk::SizedBox>({.height = 80});
        };
        builders->selector = [](tk::BuildContext&, bool) { return tk::make<tk::SizedBox>({}); };
        return tk::make<QuorlScrollView>({.itemCount = kItems,
                                          .builders = builders,
                                          .config = std::make_shared<ScrollConfig>(),
                                          .autofocus = true});
    }
};

// One 16 ms frame of a held Arrow Down.
void BM_HeldArrowDownFrame(benchmark::State& state)
{
    tk::ViewTester tester({.size = {800, 600}});
    Counted counted;
    tester.pumpView(counted.view());
    tester.pump(Duration::fromMilliseconds(16));
    tester.sendKeyEvent(
        {.kind = tk::KeyEventKind::down, .logical = tk::LogicalKeyboardKey::arrowDown});
    for (auto _ : state)
        tester.pump(Duration::fromMilliseconds(16));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HeldArrowDownFrame)->Unit(benchmark::kMillisecond);

// A fast fling from the top: the items built on the way, in all and per frame (only the lines in
// view, the cache extent and the focused item are built, whatever the distance).
void BM_FlingFromTheTop(benchmark::State& state)
{
    for (auto _ : state) {
        tk::ViewTester tester({.size = {800, 600}});
        Counted counted;
        tester.pumpView(counted.view());
        tester.setDragDevice(tk::PointerDeviceKind::touch);
        counted.builds = 0;
        tester.dragFrom({400, 500}, {0, -400}, 4);
        int frames = 0;
        for (; frames < 600; ++frames)
            tester.pump(Duration::fromMilliseconds(16));
        state.counters["builds"] = counted.builds;
        state.counters["buildsPerFrame"] = double(counted.builds) / frames;
    }
}
BENCHMARK(BM_FlingFromTheTop)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
} // namespace quorl
