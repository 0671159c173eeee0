// Animation frames at 1280 x 800, drawn by the offscreen host (damage only):
//
// - BM_ImplicitAnimations200: a grid of 200 tiles, each an implicitly animated container (colour,
//   size) over an implicitly animated opacity, all retargeted at once; one iteration is one
//   ticker frame of the 300 ms run (tick, build of the 200 animated views, layout, paint,
//   raster). The run restarts whenever it ends.
// - BM_TickerFrameOneSpinner: a screen of 80 static tiles and one indeterminate circular
//   progress indicator in its own repaint boundary; one iteration is one ticker frame. The
//   counters show how many pixels were rasterised again (only the spinner's boundary should be).
//
// Text needs a QGuiApplication, so this program has its own main; run it with
// QT_QPA_PLATFORM=offscreen from a release build.

#include "toolkit/hosts/offscreen_host.h"
#include "toolkit/material/progress_indicator.h"
#include "toolkit/scheduler/scheduler.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/implicit_animations.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/text_views.h"
#include "toolkit/widgets/wrap_view.h"

#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <benchmark/benchmark.h>

namespace {

using namespace tk;

constexpr Size kScreen{1280, 800};
const quorl::Duration kFrame = quorl::Duration::fromMilliseconds(16);

ViewPtr label(int i)
{
    return make<Text>({.data = u"Tile "_qs + QString::number(i),
                       .style = TextStyle{.color = Color(0xFF212121), .fontSize = 12}});
}

ViewPtr animatedTile(int i, bool on)
{
    const ImplicitAnimation run{.duration = quorl::Duration::fromMilliseconds(300)};
    return make<RepaintBoundary>(
        {.child = make<SizedBox>({.width = 56,
                                  .height = 56,
                                  .child = make<AnimatedOpacity>(
                                      {.opacity = on ? 1.0 : 0.4,
                                       .child = make<AnimatedContainer>(
                                           {.alignment = Alignment::center(),
                                            .color = on ? Color(0xFF3F51B5) : Color(0xFFE8EAF6),
                                            .width = on ? 56.0 : 40.0,
                                            .height = on ? 56.0 : 40.0,
                                            .child = label(i),
                                            .animation = run}),
                                       .animation = run})})});
}

ViewPtr animatedGrid(bool on)
{
    std::vector<ViewPtr> tiles;
    for (int i = 0; i < 200; ++i)
        tiles.push_back(animatedTile(i, on));
    return make<Padding>({.padding = EdgeInsets::all(16),
                          .child = make<Wrap>({.spacing = 4, .runSpacing = 4, .children = tiles})});
}

struct Engine {
    void frame()
    {
        clock->advance(kFrame);
        host.renderFrame();
    }

    std::shared_ptr<quorl::FakeClock> clock = std::make_shared<quorl::FakeClock>();
    quorl::EngineContext engine{{clock, QStringLiteral("animation bench")}};
    quorl::EngineContext::Scope scope{engine};
    OffscreenHost host{engine, {.size = kScreen, .devicePixelRatio = 1}};
};

double redrawnPixels(OffscreenHost& host)
{
    double pixels = 0;
    for (const QRect& r : host.connection().lastRedrawn())
        pixels += double(r.width()) * r.height();
    return pixels;
}

void BM_ImplicitAnimations200(benchmark::State& state)
{
    Engine e;
    bool on = false;
    e.host.binding().attachRootView(animatedGrid(on));
    e.frame();
    double redrawn = 0;
    for (auto _ : state) {
        if (!e.host.binding().scheduler().hasScheduledFrame()) {
            on = !on;
            e.host.binding().attachRootView(animatedGrid(on));
        }
        e.frame();
        redrawn += redrawnPixels(e.host);
    }
    state.counters["redrawnPixels"] = redrawn / double(state.iterations());
}
BENCHMARK(BM_ImplicitAnimations200)->Unit(benchmark::kMillisecond);

ViewPtr spinnerScreen()
{
    std::vector<ViewPtr> tiles;
    for (int i = 0; i < 80; ++i) {
        tiles.push_back(make<Container>(
            {.padding = EdgeInsets::all(8),
             .decoration = BoxDecoration::make({.color = Color(0xFFFFFFFF),
                                                .border = Border::all({.color = Color(0xFFE0E0E0)}),
                                                .borderRadius = BorderRadius::circular(6)}),
             .width = 140,
             .height = 48,
             .child = label(i)}));
    }
    return make<Padding>({.padding = EdgeInsets::all(16),
                          .child = make<Wrap>({.spacing = 8, .runSpacing = 8, .children = [&] {
                                                   tiles.push_back(make<RepaintBoundary>(
                                                       {.child = make<CircularProgressIndicator>(
                                                            {.color = Color(0xFF3F51B5)})}));
                                                   return tiles;
                                               }()})});
}

void BM_TickerFrameOneSpinner(benchmark::State& state)
{
    Engine e;
    e.host.binding().attachRootView(spinnerScreen());
    e.frame();
    e.frame();
    double redrawn = 0;
    for (auto _ : state) {
        e.frame();
        redrawn += redrawnPixels(e.host);
    }
    state.counters["redrawnPixels"] = redrawn / double(state.iterations());
    state.counters["screenPixels"] = kScreen.width * kScreen.height;
}
BENCHMARK(BM_TickerFrameOneSpinner)->Unit(benchmark::kMillisecond);

} // namespace
