// What "quorl view" does from a cold engine to the first frame in its window, on a page of about
// 200 elements: a new engine, the page parsed, the window made, the page built, laid out,
// painted, rasterised and drawn into the window. The bundled fonts are registered once per
// process (before the first run), as the command does at its start.
//
// Runs with the platform of the environment (QT_QPA_PLATFORM, a display); "offscreen" when none
// is set.

#include "support/markup_documents.h"

#include "render/quorl_builder.h"

#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"
#include "engine/engine_context.h"

#include "toolkit/hosts/window_host.h"
#include "toolkit/widgets/app_root.h"
#include "toolkit/widgets/binding.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

namespace quorl {
namespace {

// About 200 elements: six per generated section, all under one column.
QString pageOf200Elements()
{
    QString page = u"Column\n"_qs;
    for (const QString& line : bench::generatedMarkupDocument(34 * 6).split(u'\n')) {
        if (!line.isEmpty())
            page += u"  "_qs + line + u'\n';
    }
    return page;
}

void BM_ViewColdStartToFirstFrame(benchmark::State& state)
{
    const QString page = pageOf200Elements();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        EngineContext engine({{}, u"view-bench"_qs});
        EngineContext::Scope scope(engine);
        std::shared_ptr<QuorlRootElement> root = QuorlElementParser::fromString(page);
        tk::WindowHost window(engine, {.title = u"bench"_qs, .size = {390, 844}});
        window.postToEngine([root](tk::EngineConnection& connection) {
            connection.binding().attachRootView(
                tk::make<tk::AppRoot>({.child = tk::make<QuorlBuilder>({.root = root})}));
        });
        window.show();
        while (window.framesShown() == 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_ViewColdStartToFirstFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);

} // namespace
} // namespace quorl
