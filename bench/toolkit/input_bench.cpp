// Pointer input on a typical screen: hit testing (with the mouse tracker and dispatch) of a
// 1,500-object screen per pointer move, and a hover sweep across 200 mouse regions per event.

#include "toolkit/gestures/pointer_event.h"
#include "toolkit/rendering/render_view.h"
#include "toolkit/scheduler/scheduler.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/pointer_views.h"

#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

// Named, not anonymous: the unity build puts this file beside the frame benchmarks.
namespace input_bench {

using namespace tk;

// Times hover input against view trees that are mounted once and then left alone. Small builders
// compose a tree from nested boxes, Engine mounts it in its own engine context and draws a single
// frame, and each benchmark loop then feeds positions to that tree: two go through the binding's
// pointer handling, one calls the render view's hit test directly. No loop draws a frame, so the
// figures leave out a frame's layout and painting. Comparing the two typical-screen benchmarks
// shows what pointer handling adds on top of the hit test.
constexpr Size kScreen{1280, 800};

ViewPtr fill(Color color, ViewPtr child = {})
{
    return make<ColoredBox>({.color = color, .child = std::move(child)});
}

ViewPtr icon(double side)
{
    // Five nested views make one icon, which gives the hit test some depth: icon(48) is a 48 px
    // square with a 24 px square centred in it.
    return make<SizedBox>(
        {.width = side,
         .height = side,
         .child =
             fill(Color(0xFFDDDDDD),
                  make<Center>({.child = make<SizedBox>({.width = side / 2,
                                                         .height = side / 2,
                                                         .child = fill(Color(0xFF333333))})}))});
}

// A control: a mouse region with a click cursor around a tap detector.
ViewPtr pressable(ViewPtr child)
{
    // The empty onTap gives the detector a handler to hold. The benchmarks send hover events
    // alone, so it is never called.
    return make<MouseRegion>(
        {.cursor = MouseCursor::click,
         .child = make<GestureDetector>({.child = std::move(child), .onTap = [] {}})});
}

ViewPtr bar(double width)
{
    // With 1 px of padding on each side the bar takes 4 px of height, so the four in a tile fill
    // its 16 px exactly.
    return make<Padding>(
        {.padding = EdgeInsets::all(1),
         .child = make<SizedBox>({.width = width, .height = 2, .child = fill(Color(0xFF999999))})});
}

ViewPtr tile(int i)
{
    std::vector<ViewPtr> lines;
    // Widths run from 120 to 160 and shift by one step per tile: tile 3 gets 150, 160, 120 and
    // 130.
    for (int l = 0; l < 4; ++l)
        lines.push_back(bar(120.0 + 10 * ((i + l) % 5)));
    // The trailing icon is pressable inside a pressable tile, so a pointer over it is within two
    // mouse regions and two tap detectors at once, while elsewhere on the tile there is one of
    // each.
    return pressable(make<Padding>(
        {.padding = EdgeInsets::symmetric(8, 1),
         .child = make<SizedBox>(
             {.height = 16,
              .child = fill(i % 2 ? Color(0xFFFAFAFA) : Color(0xFFF0F0F0),
                            make<Row>({.children = {icon(14),
                                                    make<Expanded>({.child = make<Column>(
                                                                        {.children = lines})}),
                                                    pressable(icon(14))}}))})}));
}

// About 1,500 render objects: a side rail, an app bar, a 40-tile list and a card with buttons.
ViewPtr typicalScreen()
{
    std::vector<ViewPtr> rail, actions, tiles, card;
    for (int i = 0; i < 8; ++i)
        rail.push_back(
            pressable(make<Padding>({.padding = EdgeInsets::all(8), .child = icon(48)})));
    for (int i = 0; i < 4; ++i)
        actions.push_back(
            pressable(make<Padding>({.padding = EdgeInsets::all(8), .child = icon(40)})));
    for (int i = 0; i < 40; ++i)
        tiles.push_back(tile(i));
    for (int i = 0; i < 60; ++i)
        card.push_back(bar(200));
    card.push_back(
        pressable(make<SizedBox>({.width = 120, .height = 36, .child = fill(Color(0xFF1565C0))})));
    card.push_back(
        pressable(make<SizedBox>({.width = 120, .height = 36, .child = fill(Color(0xFF1565C0))})));
    // The parts fit the 800 px height. Rail entries take 8 x (48 + 16) = 512 px, the tiles' boxes
    // take 40 x 16 = 640 px before padding out of the 736 px left under the bar, and the card's
    // content is 60 x 4 + 2 x 36 = 312 px high. Larger tiles could end up below the screen, where
    // the sampled points don't reach.
    return make<Row>(
        {.children = {
             make<SizedBox>(
                 {.width = 72, .child = fill(Color(0xFFEEEEEE), make<Column>({.children = rail}))}),
             make<Expanded>(
                 {.child = make<Column>({.children =
                                             {
                                                 make<SizedBox>(
                                                     {.height = 64,
                                                      .child =
                                                          fill(Color(0xFF1565C0),
                                                               make<Row>({.children = actions}))}),
                                                 make<Expanded>({.child = make<Row>({.children =
                                                                                         {
                                                                                             make<Expanded>({.child =
                                                                                                                 make<
                                                                                                                     Column>({.children = tiles})}),
                                                                                             make<Padding>({.padding =
                                                                                                                EdgeInsets::all(
                                                                                                                    16),
                                                                                                            .child = make<SizedBox>({.width =
                                                                                                                                         300,
                                                                                                                                     .child = fill(
                                                                                                                                         Color(0xFFFFFFFF), make<Column>({.children = card}))})}),
                                                                                         }})}),
                                             }})}),
         }});
}

// 200 mouse regions in a 20 x 10 grid over the whole screen.
ViewPtr regionGrid(int& events)
{
    // All 600 callbacks capture events by reference, so the caller's counter has to outlive the
    // tree. Each cell is 1280 / 20 = 64 px wide and 800 / 10 = 80 px high.
    std::vector<ViewPtr> rows;
    for (int r = 0; r < 10; ++r) {
        std::vector<ViewPtr> cells;
        // Neighbours in a row or column get different cursors, as r + c changes by one: cell (0,
        // 0) has text and (0, 1) has click. A step across both a row and a column keeps the
        // cursor.
        for (int c = 0; c < 20; ++c)
            cells.push_back(
                make<Expanded>({.child = make<MouseRegion>(
                                    {.onEnter = [&events](const PointerEvent&) { ++events; },
                                     .onHover = [&events](const PointerEvent&) { ++events; },
                                     .onExit = [&events](const PointerEvent&) { ++events; },
                                     .cursor = (r + c) % 2 ? MouseCursor::click : MouseCursor::text,
                                     .child = SizedBox::expand(fill(Color(0xFFEEEEEE)))})}));
        rows.push_back(make<Expanded>({.child = make<Row>({.children = std::move(cells)})}));
    }
    return make<Column>({.children = std::move(rows)});
}

// Holds one mounted screen for a benchmark run. The view handed in is built before the members
// exist, since arguments are evaluated first, so the builders can't rely on the scope being open.
struct Engine {
    explicit Engine(ViewPtr view)
    {
        // The configuration and the root view have to be in place before the frame, which lays the
        // tree out. Hit testing depends on the sizes and positions from that layout.
        binding().setViewConfiguration({kScreen, 1.0});
        binding().attachRootView(std::move(view));
        binding().scheduler().drawFrame(quorl::Duration{});
    }
    Binding& binding() { return engine.slot<Binding>(); }
    int renderObjects()
    {
        // Counts depth first, with the render view itself as one. The lambda calls itself through
        // the std::function it captures by reference, which works because visit outlives the walk.
        int count = 0;
        std::function<void(RenderObject&)> visit = [&](RenderObject& o) {
            ++count;
            o.visitChildren(visit);
        };
        visit(binding().renderView());
        return count;
    }

    // The order of these members matters: the context takes the clock and the scope takes the
    // context. They are destroyed in reverse, so the scope closes before the context goes.
    std::shared_ptr<quorl::FakeClock> clock = std::make_shared<quorl::FakeClock>();
    quorl::EngineContext engine{{clock, QStringLiteral("bench")}};
    quorl::EngineContext::Scope scope{engine};
};

// Positions spread over the screen, so moves land on different paths.
std::vector<Offset> samplePositions()
{
    // y takes 22 values (5 to 782) and x takes 25 (5 to 1277), which gives 550 points, all inside
    // the screen. They run row by row, so consecutive moves are 53 px apart until a row ends.
    std::vector<Offset> points;
    for (int y = 5; y < 800; y += 37)
        for (int x = 5; x < 1280; x += 53)
            points.push_back({double(x), double(y)});
    return points;
}

void BM_HitTestTypicalScreenPerPointerMove(benchmark::State& state)
{
    Engine e(typicalScreen());
    const std::vector<Offset> points = samplePositions();
    std::size_t i = 0;
    // The index wraps after 550 moves, so a run with fewer iterations samples just the upper part
    // of the screen.
    for (auto _ : state) {
        PointerEvent hover;
        hover.kind = PointerEventKind::hover;
        hover.position = points[i++ % points.size()];
        e.binding().handlePointer(hover);
    }
    // Counted after the loop, so the walk isn't part of the measured time.
    state.counters["renderObjects"] = e.renderObjects();
}
BENCHMARK(BM_HitTestTypicalScreenPerPointerMove)->Unit(benchmark::kMicrosecond);

void BM_HitTestOnlyTypicalScreen(benchmark::State& state)
{
    Engine e(typicalScreen());
    const std::vector<Offset> points = samplePositions();
    std::size_t i = 0;
    for (auto _ : state) {
        // A fresh result per iteration keeps the path of one move from mixing with the next.
        // Constructing it is part of the time.
        BoxHitTestResult result;
        e.binding().renderView().hitTest(result, points[i++ % points.size()]);
        // Without this the compiler might drop work whose result nobody reads.
        benchmark::DoNotOptimize(result.path().data());
    }
}
BENCHMARK(BM_HitTestOnlyTypicalScreen)->Unit(benchmark::kMicrosecond);

void BM_HoverSweepAcross200MouseRegions(benchmark::State& state)
{
    // Declared before e, so it is destroyed after the tree whose callbacks refer to it.
    int events = 0;
    Engine e(regionGrid(events));
    int step = 0;
    // t grows by 0.001 per event, which moves the pointer 1.28 px right and 0.8 px down. A column
    // lasts 50 events and a row 100, so one pass visits 20 of the 200 regions. After step 999 the
    // pointer jumps from the bottom right to the top left.
    for (auto _ : state) {
        // A diagonal sweep, back and forth: every few events cross into another region.
        const double t = double(step++ % 1000) / 1000.0;
        PointerEvent hover;
        hover.kind = PointerEventKind::hover;
        hover.position = {t * kScreen.width, t * kScreen.height};
        e.binding().handlePointer(hover);
    }
    // An average per move over enter, hover and exit calls together.
    state.counters["regionEvents"] = double(events) / double(state.iterations());
}
BENCHMARK(BM_HoverSweepAcross200MouseRegions)->Unit(benchmark::kMicrosecond);

} // namespace input_bench
