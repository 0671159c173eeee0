// The renderer's pipeline on a document of 2,000 elements with 200 reactive bindings: the first
// build (mount, build, layout, paint), one variable write to the next frame (exactly one wrapper
// rebuilt), and a parent rebuild over 500 kept children (the children are not built again).

#include "render/builder_kinds.h"
#include "render/element_register.h"
#include "render/pipeline.h"
#include "render/quorl_params.h"

#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include "toolkit/foundation/counters.h"
#include "toolkit/scheduler/scheduler.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/component.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/layout_views.h"

#include <benchmark/benchmark.h>

namespace {

using namespace quorl;

// Times the renderer on generated markup: a first build of a large page, single variable writes,
// and a parent rebuild. reactiveDocument and parentOverKeptChildren write the text, Engine owns
// the clock, the engine context and its scope, and show attaches a builder for the document's last
// root child and draws a frame. Cell::build counts itself in g_cellBuilds, and the toolkit keeps
// its own work counters; the two update benchmarks reset both after the first show, so the
// reported numbers cover only the loop. Each of their iterations writes one variable and draws one
// frame.
constexpr int kGroups = 40;
constexpr int kCellsPerGroup = 49; // 1 + 40 + 40 * 49 = 2,001 elements
// Every ninth of the 1,960 cells would give 218 readers; the cap stops at 200, the last being cell
// 1,791 counted from 0.
constexpr int kBindings = 200;
constexpr int kKeptChildren = 500;

// How often the cell builder ran.
int g_cellBuilds = 0;

// "Cell w:12": a coloured box of that width. "Group": a row of its children. "Page": a column.
void addBenchBuilders(QuorlRegister& reg)
{
    struct Cell final : QuorlWidgetBuilder {
        Cell()
            : QuorlWidgetBuilder(QStringLiteral("Cell"))
        {}
        tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr&) const override
        {
            ++g_cellBuilds;
            return tk::make<tk::ColoredBox>(
                {.color = tk::Color(0xFF3366CCu),
                 .child = tk::make<tk::SizedBox>(
                     {.width = params->getValue<double>(Value(u"w"_qs), 4.0), .height = 4.0})});
        }
    };
    struct Line final : QuorlMultiWidgetBuilder {
        Line(QString name, tk::Axis axis)
            : QuorlMultiWidgetBuilder(std::move(name))
            , axis(axis)
        {}
        tk::ViewPtr build(const QuorlParamsRef&,
                          const std::vector<QuorlElementRef>& children) const override
        {
            // The parameters are ignored, so a changed tick on a Group alters nothing in what it
            // asks for, and the benchmark sees the cost of the rebuild alone.
            std::vector<tk::ViewPtr> views;
            views.reserve(children.size());
            for (const QuorlElementRef& child : children)
                views.push_back(buildWidgetFromQuorlElement(child));
            return tk::make<tk::Flex>({.direction = axis,
                                       .mainAxisSize = tk::MainAxisSize::min,
                                       .children = std::move(views)});
        }
        tk::Axis axis;
    };
    reg.addAllBuilders({std::make_shared<Cell>(),
                        std::make_shared<Line>(QStringLiteral("Group"), tk::Axis::horizontal),
                        std::make_shared<Line>(QStringLiteral("Page"), tk::Axis::vertical)});
}

QString reactiveDocument()
{
    QString text;
    for (int i = 0; i < kBindings; ++i)
        text += QStringLiteral("@v%1:4\n").arg(i);
    text += u"Page\n"_qs;
    // Moves on only when a cell takes a variable, so no two cells share one: cell 0 reads v0, cell
    // 9 reads v1, cell 18 reads v2.
    int binding = 0;
    for (int g = 0; g < kGroups; ++g) {
        text += u"  Group\n"_qs;
        for (int c = 0; c < kCellsPerGroup; ++c) {
            // Every ninth cell reads a variable of its own, up to 200 of them.
            if ((g * kCellsPerGroup + c) % 9 == 0 && binding < kBindings)
                text += QStringLiteral("    Cell w:{v%1}\n").arg(binding++);
            else
                text += u"    Cell w:4\n"_qs;
        }
    }
    return text;
}

QString parentOverKeptChildren()
{
    // Only the Group reads tick; the cells have fixed widths, so a write to it gives them no
    // reason to change.
    QString text = u"@tick:0\nGroup tick:{tick}\n"_qs;
    for (int i = 0; i < kKeptChildren; ++i)
        text += u"  Cell w:2\n"_qs;
    return text;
}

struct Engine {
    Engine()
    {
        binding().setViewConfiguration({{1280, 800}, 1.0});
        addBenchBuilders(QuorlRegister::instance());
    }
    tk::Binding& binding() { return engine.slot<tk::Binding>(); }
    void frame() { binding().scheduler().drawFrame(Duration{}); }
    void show(const std::shared_ptr<QuorlRootElement>& root, const QuorlElementRef& top)
    {
        // The lambda reads only top; holding root as well keeps the document alive for as long as
        // the view can be built.
        binding().attachRootView(tk::make<tk::Builder>({.builder = [root, top](tk::BuildContext&) {
            return buildWidgetFromQuorlElement(top);
        }}));
        frame();
    }

    // The order of these three matters: the context takes the clock and the scope refers to the
    // context, and destruction in reverse ends the scope before its context goes.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, QStringLiteral("bench")}};
    EngineContext::Scope scope{engine};
};

QuorlElementRef lastTop(const QuorlRootElement& root)
{
    return root.children().back();
}

std::shared_ptr<QuorlSubscribeVariable> rootVariable(const QuorlRootElement& root,
                                                     const QString& name)
{
    return quorlVariableOf(root.params().value(Value(name)));
}

void BM_RenderFirstBuild2000Elements(benchmark::State& state)
{
    Engine e;
    const QString text = reactiveDocument();
    for (auto _ : state) {
        // Off the clock: parsing a fresh document and drawing an empty box in place of the last
        // page, so that show has to mount the whole page again.
        state.PauseTiming();
        auto root = QuorlElementParser::fromString(text);
        e.binding().attachRootView(tk::SizedBox::shrink());
        e.frame();
        state.ResumeTiming();
        e.show(root, lastTop(*root));
    }
}
BENCHMARK(BM_RenderFirstBuild2000Elements)->Unit(benchmark::kMillisecond);

void BM_RenderOneVariableWriteToNextFrame(benchmark::State& state)
{
    Engine e;
    auto root = QuorlElementParser::fromString(reactiveDocument());
    e.show(root, lastTop(*root));
    std::vector<std::shared_ptr<QuorlSubscribeVariable>> variables;
    for (int i = 0; i < kBindings; ++i)
        variables.push_back(rootVariable(*root, QStringLiteral("v%1").arg(i)));
    g_cellBuilds = 0;
    tk::workCounters().reset();
    std::int64_t step = 0;
    for (auto _ : state) {
        ++step;
        // Writes go round the variables with values from 5 to 11. v1 gets 6 at step 1 and 10 at
        // step 201: since 200 is no multiple of 7, a variable never receives the value it already
        // has, and the initial 4 is outside the range.
        variables[std::size_t(step % kBindings)]->setValue(Value(4 + step % 7 + 1));
        e.frame();
    }
    state.counters["wrappersRebuilt"] = double(g_cellBuilds) / double(state.iterations());
    state.counters["elementsRebuilt"] =
        double(tk::workCounters().elementsRebuilt) / double(state.iterations());
}
BENCHMARK(BM_RenderOneVariableWriteToNextFrame)->Unit(benchmark::kMicrosecond);

void BM_RenderParentRebuildOver500KeptChildren(benchmark::State& state)
{
    Engine e;
    auto root = QuorlElementParser::fromString(parentOverKeptChildren());
    e.show(root, lastTop(*root));
    auto tick = rootVariable(*root, u"tick"_qs);
    g_cellBuilds = 0;
    tk::workCounters().reset();
    std::int64_t step = 0;
    for (auto _ : state) {
        // A rising number differs from the one before and from the initial 0, so no write is a
        // repeat.
        tick->setValue(Value(++step));
        e.frame();
    }
    // Stays 0 as long as the Group's rebuild reuses its cells.
    state.counters["childrenBuilt"] = double(g_cellBuilds) / double(state.iterations());
    state.counters["elementsRebuilt"] =
        double(tk::workCounters().elementsRebuilt) / double(state.iterations());
}
BENCHMARK(BM_RenderParentRebuildOver500KeptChildren)->Unit(benchmark::kMicrosecond);

} // namespace
