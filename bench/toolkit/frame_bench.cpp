// A frame of 2,000 render boxes at 1280 x 800: full rebuild + relayout + repaint + raster, each
// phase alone, and a relayout with nothing changed.

#include "toolkit/foundation/counters.h"
#include "toolkit/painting/display_list.h"
#include "toolkit/painting/rasterizer.h"
#include "toolkit/rendering/container_box.h"
#include "toolkit/rendering/pipeline_owner.h"
#include "toolkit/scheduler/scheduler.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/build_owner.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/render_object_view.h"

#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <benchmark/benchmark.h>

#include <QImage>

namespace {

using namespace tk;

// Times the stages of showing a grid of small nested boxes. Engine builds and draws one starting
// frame, so a benchmark begins with a mounted tree and a finished scene. From there attachRootView
// takes a new view tree, drawFrame lays it out and paints it into a scene, and rasterizeInto turns
// that scene into pixels. The benchmarks differ in which of these steps run while the timer is on.
// Two of them also report work counters, which are shared state and are reset after the setup
// frame.
constexpr Size kScreen{1280, 800};
constexpr int kColumns = 25;
constexpr int kRows = 20; // 500 cells of 4 boxes each: 2,000 boxes

// Lays its children out in a grid of equal cells filling the room.
class GridBox final : public ContainerRenderBox {
public:
    QString typeName() const override { return QStringLiteral("BenchGrid"); }

protected:
    // Needs bounded constraints, since the cell size is a share of the biggest size allowed: at
    // 1280 x 800 a cell is 51.2 x 40. Children fill row by row, so child 27 has column 27 % 25 = 2
    // and row 27 / 25 = 1 and lands at (102.4, 40). The row relies on integer division happening
    // before the multiplication by h.
    void performLayout() override
    {
        const Size size = constraints().biggest();
        const double w = size.width / kColumns;
        const double h = size.height / kRows;
        int i = 0;
        for (RenderBox* child : children()) {
            child->layout(BoxConstraints::tight({w, h}));
            setChildOffset(*child, {(i % kColumns) * w, (i / kColumns) * h});
            ++i;
        }
        setSize(size);
    }
};

// The base class reads the key before the props are moved into the member, because bases are
// initialised first. children() returns a reference into those props, so it is valid only while
// the view lives.
class Grid final : public MultiChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        std::vector<ViewPtr> children{};
    };
    TK_VIEW_CLASS(Grid)
    explicit Grid(Props p)
        : MultiChildRenderObjectView(p.key)
        , m_props(std::move(p))
    {}
    const std::vector<ViewPtr>& children() const override { return m_props.children; }
    std::unique_ptr<RenderObject> createRenderObject(BuildContext&) const override
    {
        return std::make_unique<GridBox>();
    }

private:
    Props m_props;
};

// A new tree each time; `variant` changes every cell's padding and colour, so everything lays
// out and paints again.
ViewPtr screen(int variant)
{
    std::vector<ViewPtr> cells;
    cells.reserve(kColumns * kRows);
    for (int i = 0; i < kColumns * kRows; ++i) {
        // Red moves by one step per variant, modulo 256, while the padding below alternates
        // between 2 and 3. Consecutive variants therefore differ in both paint and layout; a step
        // of two would leave the padding as it was.
        const Color color = Color::fromARGB(255, (i * 7 + variant) % 256, (i * 13) % 256, 200);
        cells.push_back(make<Padding>(
            {.padding = EdgeInsets::all(2.0 + variant % 2),
             .child = make<ColoredBox>(
                 {.color = color,
                  .child =
                      make<Align>({.child = make<SizedBox>({.width = 20.0, .height = 12.0})})})}));
    }
    return make<Grid>({.children = std::move(cells)});
}

// An engine with a Binding showing the screen at 1280 x 800, DPR 1.
struct Engine {
    Engine()
    {
        binding().setViewConfiguration({kScreen, 1.0});
        binding().attachRootView(screen(0));
        // Leaves a scene for lastScene() and uses up variant 0, which is why the benchmarks
        // increment their variant before using it.
        frame();
    }
    Binding& binding() { return engine.slot<Binding>(); }
    // The time passed is zero for every frame, so no iteration differs from another through
    // elapsed time.
    void frame() { binding().scheduler().drawFrame(quorl::Duration{}); }

    // The order matters: the engine is built from the clock and the scope from the engine, and
    // they are destroyed in reverse.
    std::shared_ptr<quorl::FakeClock> clock = std::make_shared<quorl::FakeClock>();
    quorl::EngineContext engine{{clock, QStringLiteral("bench")}};
    quorl::EngineContext::Scope scope{engine};
};

// Averages the totals since the last reset over the iterations, so call it after the loop: 20,000
// nodes laid out in 10 iterations show as 2,000.
void reportCounters(benchmark::State& state)
{
    const WorkCounters& c = workCounters();
    const double n = double(state.iterations());
    state.counters["rebuilt"] = double(c.elementsRebuilt) / n;
    state.counters["laidOut"] = double(c.nodesLaidOut) / n;
    state.counters["pictures"] = double(c.picturesRecorded) / n;
}

void BM_FullFrame2000Boxes(benchmark::State& state)
{
    Engine e;
    QImage target(int(kScreen.width), int(kScreen.height), QImage::Format_ARGB32_Premultiplied);
    int variant = 0;
    workCounters().reset();
    for (auto _ : state) {
        e.binding().attachRootView(screen(++variant)); // build
        e.frame();                                     // layout, paint
        target.fill(Qt::white);
        rasterizeInto(target, *e.binding().lastScene(), 1.0);
        benchmark::DoNotOptimize(target.constBits());
    }
    reportCounters(state);
}
BENCHMARK(BM_FullFrame2000Boxes)->Unit(benchmark::kMillisecond);

void BM_Build2000Boxes(benchmark::State& state)
{
    Engine e;
    int variant = 0;
    for (auto _ : state) {
        e.binding().attachRootView(screen(++variant));
        state.PauseTiming();
        // Completes the new tree's layout and paint off the clock, so that this work does not pile
        // up behind the next build.
        e.frame();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Build2000Boxes)->Unit(benchmark::kMillisecond);

void BM_LayoutAndPaint2000Boxes(benchmark::State& state)
{
    Engine e;
    int variant = 0;
    for (auto _ : state) {
        state.PauseTiming();
        e.binding().attachRootView(screen(++variant));
        state.ResumeTiming();
        e.frame();
    }
}
BENCHMARK(BM_LayoutAndPaint2000Boxes)->Unit(benchmark::kMillisecond);

void BM_Raster2000Boxes(benchmark::State& state)
{
    Engine e;
    QImage target(int(kScreen.width), int(kScreen.height), QImage::Format_ARGB32_Premultiplied);
    // Taken once and drawn in every iteration, so no build, layout or paint is timed.
    const auto scene = e.binding().lastScene();
    for (auto _ : state) {
        target.fill(Qt::white);
        rasterizeInto(target, *scene, 1.0);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_Raster2000Boxes)->Unit(benchmark::kMillisecond);

void BM_RelayoutUnchanged(benchmark::State& state)
{
    Engine e;
    workCounters().reset();
    for (auto _ : state) {
        // Marks only the root and flushes layout directly, without drawFrame, so painting stays
        // out of the timing; the laidOut counter shows how many nodes the pass reached.
        e.binding().renderView().markNeedsLayout();
        e.binding().pipelineOwner().flushLayout();
    }
    reportCounters(state);
}
BENCHMARK(BM_RelayoutUnchanged)->Unit(benchmark::kMicrosecond);

} // namespace
