// Keyboard focus on a large page: one Tab among 10,000 focusable nodes (the key, the traversal
// order, the focus change and the frame after it), the same after a relayout (the order worked
// out anew), and the first frames of a pushed route that focuses its first node, beside the same
// route whose nodes take no focus.

#include "toolkit/services/key_event.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/focus_manager.h"
#include "toolkit/widgets/focus_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/routes.h"
#include "toolkit/widgets/scroll_views.h"
#include "toolkit/widgets/wrap_view.h"

#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "toolkit/scheduler/scheduler.h"

#include <benchmark/benchmark.h>

#include <vector>

// Named, not anonymous: the unity build puts this file beside the other input benchmarks.
namespace focus_bench {

using namespace tk;

constexpr Size kScreen{1280, 800};

// `count` 12 x 12 boxes in rows that wrap, scrolling: every one is built and laid out.
ViewPtr focusableGrid(int count, bool focusable)
{
    std::vector<ViewPtr> boxes;
    boxes.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        boxes.push_back(make<Focus>(
            {.child = make<SizedBox>({.width = 12, .height = 12}), .canRequestFocus = focusable}));
    return make<SingleChildScrollView>(
        {.child = make<Wrap>({.spacing = 2, .runSpacing = 2, .children = std::move(boxes)})});
}

struct Engine {
    explicit Engine(ViewPtr view)
    {
        binding().setViewConfiguration({kScreen, 1.0});
        binding().attachRootView(std::move(view));
        frame();
    }
    Binding& binding() { return engine.slot<Binding>(); }
    void frame()
    {
        now.microseconds += 16'000;
        binding().scheduler().drawFrame(now);
        clock->flush();
    }
    void key(std::uint64_t logical)
    {
        binding().handleKey({.kind = KeyEventKind::down, .logical = logical});
        binding().handleKey({.kind = KeyEventKind::up, .logical = logical});
        // The focus change applies in a microtask.
        clock->flush();
    }

    std::shared_ptr<quorl::FakeClock> clock = std::make_shared<quorl::FakeClock>();
    quorl::EngineContext engine{{clock, QStringLiteral("bench")}};
    quorl::EngineContext::Scope scope{engine};
    quorl::Duration now{};
};

// Tab and the frame after it, as in a window. The traversal order is kept while neither the focus
// tree nor the layout changes, so this is the usual cost of a Tab.
void BM_TabAmongTenThousandFocusableNodes(benchmark::State& state)
{
    Engine e(focusableGrid(10'000, true));
    e.key(LogicalKeyboardKey::tab);
    e.frame();
    for (auto _ : state) {
        e.key(LogicalKeyboardKey::tab);
        e.frame();
    }
    const FocusNode* focused = e.binding().focusManager().primaryFocus();
    if (!focused || focused->isScope())
        state.SkipWithError("Tab did not focus a node");
}
BENCHMARK(BM_TabAmongTenThousandFocusableNodes)->Unit(benchmark::kMicrosecond);

// The worst case: the page was laid out again since the last Tab (here the window changed its
// size), so the order of the 10,000 nodes is worked out anew.
void BM_TabAmongTenThousandFocusableNodesAfterARelayout(benchmark::State& state)
{
    Engine e(focusableGrid(10'000, true));
    e.key(LogicalKeyboardKey::tab);
    bool wide = false;
    for (auto _ : state) {
        state.PauseTiming();
        wide = !wide;
        e.binding().setViewConfiguration({{wide ? 1281.0 : 1280.0, 800}, 1.0});
        e.frame();
        state.ResumeTiming();
        e.key(LogicalKeyboardKey::tab);
    }
}
BENCHMARK(BM_TabAmongTenThousandFocusableNodesAfterARelayout)->Unit(benchmark::kMicrosecond);

// The frame that builds a pushed page of 200 focusable boxes and the frame after it, in which the
// route gives its first node the focus; Arg 0 is the same page with boxes that take no focus.
void BM_FirstFramesOfAPushedRoute(benchmark::State& state)
{
    const bool focusable = state.range(0) != 0;
    BuildContext* home = nullptr;
    Engine e(make<Navigator>({.initialRoutes = {std::make_shared<PageRoute>(PageRoute::Options{
                                  .builder = [&home](BuildContext& context, const AnimationPtr&) {
                                      home = &context;
                                      return make<SizedBox>({});
                                  }})}}));
    NavigatorState* navigator = home ? Navigator::maybeOf(*home) : nullptr;
    for (auto _ : state) {
        state.PauseTiming();
        if (!navigator) {
            state.SkipWithError("no navigator");
            break;
        }
        auto route = std::make_shared<PageRoute>(PageRoute::Options{
            .builder = [focusable](BuildContext&,
                                   const AnimationPtr&) { return focusableGrid(200, focusable); },
            .transitionDuration = quorl::Duration{}});
        state.ResumeTiming();
        (void)navigator->push(route);
        e.frame();
        e.frame();
        state.PauseTiming();
        navigator->pop();
        for (int i = 0; i < 3; ++i)
            e.frame();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstFramesOfAPushedRoute)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace focus_bench
