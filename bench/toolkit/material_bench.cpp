// Material components at 1280 x 800, drawn by the offscreen host (damage only):
//
// - BM_HoverSweepButtons: 100 buttons of the six kinds and 100 selection controls on one screen;
//   one iteration is one mouse move of a pointer sweeping across them (four moves over each) and
//   the frame it causes (the hover highlight fading in, the one left fading out and, for elevated
//   buttons, their elevation changes). The counters show the pictures recorded per event (only
//   the boundaries of the controls whose highlight changes), the pixels rasterised again and the
//   masks (shadows, clips) made anew; routingUsPerEvent is the event alone, without its frame.
// - BM_SplashFrame: the same screen with a splash running on one button; one iteration is one
//   ticker frame. Only the splash's Material should be recorded again.
// - BM_ButtonsAtRest200: 200 buttons with nothing interacting; one iteration is a frame in which
//   the root is rebuilt around the same button views (as the renderer's view cache keeps them for
//   elements that did not change): no button is rebuilt, laid out, painted or rasterised again.
// - BM_ButtonsRebuilt200: the same screen where every frame builds all 200 buttons anew (new view
//   objects of equal content): every button rebuilds, and nothing is laid out, painted or
//   rasterised again, as nothing changed.
//
// Text needs a QGuiApplication, so this program has its own main; run it with
// QT_QPA_PLATFORM=offscreen from a release build.

#include "toolkit/foundation/counters.h"
#include "toolkit/hosts/offscreen_host.h"
#include "toolkit/material/buttons.h"
#include "toolkit/material/material.h"
#include "toolkit/material/slider.h"
#include "toolkit/material/theme.h"
#include "toolkit/material/toggles.h"
#include "toolkit/painting/raster_cache.h"
#include "toolkit/rendering/render_box.h"
#include "toolkit/scheduler/scheduler.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/text_views.h"
#include "toolkit/widgets/wrap_view.h"

#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <benchmark/benchmark.h>

#include <QDir>

#include <chrono>

namespace {

using namespace tk;

constexpr Size kScreen{1280, 800};
const quorl::Duration kFrame = quorl::Duration::fromMilliseconds(16);

ViewPtr label(int i)
{
    return make<Text>({.data = u"Button "_qs + QString::number(i)});
}

ViewPtr glyph()
{
    return make<SizedBox>({.width = 24, .height = 24});
}

ViewPtr materialButton(int i)
{
    const auto press = [] {};
    switch (i % 6) {
    case 0:
        return make<ElevatedButton>({.onPressed = press, .child = label(i)});
    case 1:
        return make<FilledButton>({.onPressed = press, .child = label(i)});
    case 2:
        return make<OutlinedButton>({.onPressed = press, .child = label(i)});
    case 3:
        return make<TextButton>({.onPressed = press, .child = label(i)});
    case 4:
        return make<IconButton>({.onPressed = press, .icon = glyph()});
    default:
        return make<FloatingActionButton>({.onPressed = press, .mini = true, .child = glyph()});
    }
}

ViewPtr control(int i)
{
    switch (i % 4) {
    case 0:
        return make<Checkbox>({.value = i % 8 == 0, .onChanged = [](std::optional<bool>) {}});
    case 1:
        return make<Radio>({.value = quorl::Value(i),
                            .groupValue = quorl::Value(1),
                            .onChanged = [](std::optional<quorl::Value>) {}});
    case 2:
        return make<Switch>({.value = i % 8 == 2, .onChanged = [](bool) {}});
    default:
        return make<SizedBox>(
            {.width = 160, .child = make<Slider>({.value = 0.3, .onChanged = [](double) {}})});
    }
}

std::vector<ViewPtr> components(int buttons, int controls)
{
    std::vector<ViewPtr> children;
    for (int i = 0; i < buttons; ++i)
        children.push_back(materialButton(i));
    for (int i = 0; i < controls; ++i)
        children.push_back(control(i));
    return children;
}

ViewPtr screenOf(std::vector<ViewPtr> children)
{
    return make<MaterialApp>(
        {.home = make<Material>(
             {.child = make<Padding>(
                  {.padding = EdgeInsets::all(8),
                   .child = make<Wrap>({.spacing = 4, .runSpacing = 4, .children = children})})})});
}

ViewPtr screen(int buttons, int controls)
{
    return screenOf(components(buttons, controls));
}

struct Engine {
    void frame()
    {
        clock->advance(kFrame);
        host.renderFrame();
    }
    void settle()
    {
        for (int i = 0; i < 100 && host.binding().scheduler().hasScheduledFrame(); ++i)
            frame();
    }
    void pointer(PointerEventKind kind, Offset at, int buttons = 0)
    {
        PointerEvent event;
        event.kind = kind;
        event.pointer = 1;
        event.position = at;
        event.buttons = buttons;
        event.timeStamp = quorl::Duration{clock->monotonicMicros()};
        host.binding().handlePointer(event);
    }

    std::shared_ptr<quorl::FakeClock> clock = std::make_shared<quorl::FakeClock>();
    quorl::EngineContext engine{{clock, QStringLiteral("material bench")}};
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

// The pointer targets (render boxes of the buttons' Materials and the controls' painted boxes)
// in root coordinates, found by walking the render tree for repaint boundaries of a control's
// size.
std::vector<Rect> targetRects(RenderObject& root)
{
    std::vector<Rect> rects;
    std::function<void(RenderObject&)> visit = [&](RenderObject& node) {
        if (node.isRepaintBoundary() &&
            (node.typeName() == u"RenderMaterial" || node.typeName() == u"RenderControl")) {
            auto& box = static_cast<RenderBox&>(node);
            if (box.size().width < 400)
                rects.push_back(Rect::fromOffsetAndSize(
                    box.transformToRoot().transformPoint({0, 0}), box.size()));
        }
        node.visitChildren(visit);
    };
    visit(root);
    return rects;
}

// A pointer sweeping across the screen moves several times over each control, one frame per
// move: the first move enters (the highlight starts to fade in, the control left starts to fade
// out), the later ones show the fades running. With a single move per control no highlight
// would ever be seen, as a fade's first frame draws it at opacity 0.
constexpr int kMovesPerTarget = 4;

Offset sweepPosition(const std::vector<Rect>& targets, std::size_t event)
{
    const Rect& r = targets[(event / kMovesPerTarget) % targets.size()];
    const double along = (double(event % kMovesPerTarget) + 0.5) / kMovesPerTarget;
    return {r.left + r.width() * along, r.top + r.height() / 2};
}

// One iteration of each benchmark is a function of its own, so an instruction profile can be
// limited to it: valgrind --tool=callgrind --toggle-collect='*hoverStep*' (or '*routeHover*' for
// the event without its frame, '*restFrame*', '*rebuiltFrame*'), dividing by the calls it
// reports.
[[gnu::noinline]] void routeHover(Engine& e, Offset position)
{
    e.pointer(PointerEventKind::hover, position);
}

// Returns how long the event itself took (hit test, enters and exits, states marked dirty),
// without the frame it causes.
[[gnu::noinline]] std::chrono::nanoseconds hoverStep(Engine& e, Offset position)
{
    const auto start = std::chrono::steady_clock::now();
    routeHover(e, position);
    const auto routed = std::chrono::steady_clock::now();
    e.frame();
    return routed - start;
}

void BM_HoverSweepButtons(benchmark::State& state)
{
    Engine e;
    e.host.binding().attachRootView(screen(100, 100));
    e.frame();
    e.settle();
    const std::vector<Rect> targets = targetRects(e.host.binding().renderView());
    std::size_t next = 0;
    double pictures = 0, redrawn = 0;
    const RasterCache::Stats before = RasterCache::current().stats();
    const std::int64_t maskMisses = before.maskMisses;
    std::chrono::nanoseconds routing{0};
    // With QUORL_BENCH_FRAMES set to a folder, every frame is written there (untimed), so the
    // frames of two builds can be compared pixel for pixel.
    const QString framesDir = qEnvironmentVariable("QUORL_BENCH_FRAMES");
    for (auto _ : state) {
        workCounters().reset();
        routing += hoverStep(e, sweepPosition(targets, next++));
        pictures += double(workCounters().picturesRecorded);
        redrawn += redrawnPixels(e.host);
        if (!framesDir.isEmpty()) {
            state.PauseTiming();
            const QString name = u"hover-%1.png"_qs.arg(next, 4, 10, QChar(u'0'));
            e.host.frame().save(QDir(framesDir).filePath(name));
            state.ResumeTiming();
        }
    }
    // A sweep that draws nothing measures no hover.
    if (redrawn == 0 && state.iterations() >= 2 * kMovesPerTarget)
        state.SkipWithError("the hover sweep redrew no pixels");
    state.counters["targets"] = double(targets.size());
    state.counters["routingUsPerEvent"] =
        double(routing.count()) / 1000.0 / double(state.iterations());
    state.counters["picturesPerEvent"] = pictures / double(state.iterations());
    // Shadow and clip masks made anew (shadows in motion snap to shared steps, so few are made).
    state.counters["maskMissesPerEvent"] =
        double(RasterCache::current().stats().maskMisses - maskMisses) / double(state.iterations());
    state.counters["redrawnPixels"] = redrawn / double(state.iterations());
    // Boundaries (or runs of a boundary's ops between its own layers) drawn from kept rasters,
    // drawn into the cache, and drawn directly.
    const RasterCache::Stats& after = RasterCache::current().stats();
    const auto perEvent = [&](std::int64_t count) {
        return double(count) / double(state.iterations());
    };
    state.counters["keptRastersPerEvent"] = perEvent(after.boundaryHits - before.boundaryHits);
    state.counters["rastersKeptPerEvent"] = perEvent(after.boundaryMisses - before.boundaryMisses);
    state.counters["drawnDirectlyPerEvent"] =
        perEvent(after.boundaryDirect - before.boundaryDirect);
    state.counters["coverageMadePerEvent"] =
        perEvent(after.fillCoverageMisses - before.fillCoverageMisses);
}
// One sweep across all 200 targets, so every run measures the same mix of buttons and controls.
BENCHMARK(BM_HoverSweepButtons)->Unit(benchmark::kMicrosecond)->Iterations(200 * kMovesPerTarget);

void BM_SplashFrame(benchmark::State& state)
{
    Engine e;
    e.host.binding().attachRootView(screen(100, 100));
    e.frame();
    e.settle();
    const Offset target = targetRects(e.host.binding().renderView()).front().center();
    double pictures = 0, redrawn = 0;
    int frames = 0;
    for (auto _ : state) {
        // A long press keeps a splash growing for a second; start another when it is over.
        if (frames % 50 == 0) {
            state.PauseTiming();
            e.pointer(PointerEventKind::up, target);
            e.settle();
            e.pointer(PointerEventKind::down, target, kPrimaryButton);
            e.frame();
            e.frame();
            e.frame();
            e.frame();
            e.frame();
            e.frame();
            e.frame();
            state.ResumeTiming();
        }
        ++frames;
        workCounters().reset();
        e.frame();
        pictures += double(workCounters().picturesRecorded);
        redrawn += redrawnPixels(e.host);
    }
    state.counters["picturesPerFrame"] = pictures / double(state.iterations());
    state.counters["redrawnPixels"] = redrawn / double(state.iterations());
}
BENCHMARK(BM_SplashFrame)->Unit(benchmark::kMillisecond);

void reportWork(benchmark::State& state, const WorkCounters& work)
{
    const double n = double(state.iterations());
    state.counters["elementsRebuilt"] = double(work.elementsRebuilt) / n;
    state.counters["nodesLaidOut"] = double(work.nodesLaidOut) / n;
    state.counters["picturesRecorded"] = double(work.picturesRecorded) / n;
    state.counters["pixelsRasterised"] = double(work.pixelsRasterised) / n;
}

[[gnu::noinline]] void restFrame(Engine& e, const std::vector<ViewPtr>& buttons)
{
    e.host.binding().attachRootView(screenOf(buttons));
    e.frame();
}

[[gnu::noinline]] void rebuiltFrame(Engine& e)
{
    e.host.binding().attachRootView(screen(200, 0));
    e.frame();
}

void BM_ButtonsAtRest200(benchmark::State& state)
{
    Engine e;
    const std::vector<ViewPtr> buttons = components(200, 0);
    e.host.binding().attachRootView(screenOf(buttons));
    e.frame();
    e.settle();
    workCounters().reset();
    for (auto _ : state)
        restFrame(e, buttons);
    reportWork(state, workCounters());
}
BENCHMARK(BM_ButtonsAtRest200)->Unit(benchmark::kMillisecond);

void BM_ButtonsRebuilt200(benchmark::State& state)
{
    Engine e;
    e.host.binding().attachRootView(screen(200, 0));
    e.frame();
    e.settle();
    workCounters().reset();
    for (auto _ : state)
        rebuiltFrame(e);
    reportWork(state, workCounters());
}
BENCHMARK(BM_ButtonsRebuilt200)->Unit(benchmark::kMillisecond);

} // namespace
