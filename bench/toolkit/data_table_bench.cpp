// A data table of 200 rows and 6 columns (one numeric, one sorted) in a vertical scroll view, at
// 1280 x 800 on the offscreen host:
//
// - BM_DataTableFirstFrame: one iteration attaches a fresh table and draws its first frame
//   (build of about 1,400 cells, intrinsic column widths, layout, paint and raster).
// - BM_DataTableRelayoutNewWidth: the window alternates between two widths; one iteration is
//   the frame after a resize (the table's column widths and rows laid out again).
// - BM_DataTableRelayoutInPanel: the same beside a fixed side panel, which the resize leaves as
//   it was: the frame's damage never covers the window, so it is worked out op by op over the
//   whole table (every column but the first moved).
//
// Text needs a QGuiApplication, so this program has its own main; run it with
// QT_QPA_PLATFORM=offscreen from a release build.

#include "toolkit/hosts/offscreen_host.h"
#include "toolkit/material/data_table.h"
#include "toolkit/material/material.h"
#include "toolkit/material/theme.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/scroll_views.h"
#include "toolkit/widgets/text_views.h"

#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <benchmark/benchmark.h>

namespace {

using namespace tk;

constexpr Size kScreen{1280, 800};
const quorl::Duration kFrame = quorl::Duration::fromMilliseconds(16);

ViewPtr cellText(const QString& text)
{
    return make<Text>({.data = text});
}

ViewPtr dataTable200x6(int generation, bool besidePanel = false)
{
    std::vector<DataColumn> columns;
    for (const char* name : {"Name", "Owner", "Status", "Updated", "Size", "Notes"})
        columns.push_back(
            {.label = cellText(QString::fromLatin1(name)), .numeric = QByteArray(name) == "Size"});
    std::vector<DataRow> rows;
    for (int r = 0; r < 200; ++r) {
        const QString n = QString::number(r + generation);
        rows.push_back({.cells = {{cellText(u"Document "_qs + n)},
                                  {cellText(u"Owner "_qs + QString::number(r % 17))},
                                  {cellText(r % 3 ? u"Published"_qs : u"Draft"_qs)},
                                  {cellText(u"2026-12-"_qs + QString::number(1 + r % 28))},
                                  {cellText(QString::number(r * 37 % 5000))},
                                  {cellText(u"A short note about row "_qs + n)}}});
    }
    ViewPtr table = make<SingleChildScrollView>(
        {.child = make<DataTable>(
             {.columns = std::move(columns), .rows = std::move(rows), .sortColumnIndex = 0})});
    table = make<Material>({.child = std::move(table)});
    if (besidePanel)
        table = make<Row>(
            {.crossAxisAlignment = CrossAxisAlignment::stretch,
             .children = {make<SizedBox>({.width = 320,
                                          .child = make<ColoredBox>({.color = Color(0xFFE8EAF6)})}),
                          make<Expanded>({.child = std::move(table)})}});
    return make<MaterialApp>({.home = std::move(table)});
}

struct DataTableEngine {
    void frame()
    {
        clock->advance(kFrame);
        host.renderFrame();
    }
    std::shared_ptr<quorl::FakeClock> clock = std::make_shared<quorl::FakeClock>();
    quorl::EngineContext engine{{clock, QStringLiteral("data table bench")}};
    quorl::EngineContext::Scope scope{engine};
    OffscreenHost host{engine, {.size = kScreen, .devicePixelRatio = 1}};
};

void BM_DataTableFirstFrame(benchmark::State& state)
{
    DataTableEngine e;
    int generation = 0;
    for (auto _ : state) {
        // A new generation changes every row's text, so nothing is reused from the last table.
        state.PauseTiming();
        e.host.binding().attachRootView(make<SizedBox>({}));
        e.frame();
        ViewPtr table = dataTable200x6(++generation);
        state.ResumeTiming();
        e.host.binding().attachRootView(table);
        e.frame();
    }
}
BENCHMARK(BM_DataTableFirstFrame)->Unit(benchmark::kMillisecond);

void relayoutAtNewWidths(benchmark::State& state, bool besidePanel)
{
    DataTableEngine e;
    e.host.binding().attachRootView(dataTable200x6(0, besidePanel));
    e.frame();
    bool wide = false;
    for (auto _ : state) {
        wide = !wide;
        e.host.resize(wide ? Size{1400, 800} : kScreen, 1);
        e.frame();
    }
}

void BM_DataTableRelayoutNewWidth(benchmark::State& state)
{
    relayoutAtNewWidths(state, false);
}
BENCHMARK(BM_DataTableRelayoutNewWidth)->Unit(benchmark::kMillisecond);

void BM_DataTableRelayoutInPanel(benchmark::State& state)
{
    relayoutAtNewWidths(state, true);
}
BENCHMARK(BM_DataTableRelayoutInPanel)->Unit(benchmark::kMillisecond);

} // namespace
