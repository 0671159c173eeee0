// Scrolling through the real list builders, one frame per iteration:
//
//   BM_EndlessListScroll       an endless ListView.builder whose four-element template reads
//                              items[index], scrolled 20 px per frame over 20,000 px (then from
//                              the top again); reports the elements alive, which must stay flat
//   BM_InViewListScroll        200 InView elements in a scrolled list, against the same list
//                              without them (the difference is the measuring)
//   BM_SliverLayoutBuilderScroll a SliverLayoutBuilder bound to scrollOffset over a sliver list,
//                              against the same list without it (the difference is the
//                              publisher's write, notification and rebuild)
//
// Text needs a QGuiApplication, so this program has its own main; run it with
// QT_QPA_PLATFORM=offscreen from a release build.

#include "page_engine.h"

#include "element_parser/markup/element_parser.h"

#include "toolkit/foundation/counters.h"
#include "toolkit/widgets/element.h"
#include "toolkit/widgets/scrollable.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <limits>

namespace {

using namespace quorl;

QString endlessListDocument()
{
    QString items;
    for (int i = 0; i < 100; ++i)
        items += (i ? u", '"_qs : u"'"_qs) + u"entry "_qs + QString::number(i) + u"'"_qs;
    return u"@items:{["_qs + items +
           u"]}\n"
           "ListView.builder\n"
           "  @Macros id:itemBuilder index:0\n"
           "    Padding\n"
           "      #padding symmetric horizontal:16 vertical:8\n"
           "      Row\n"
           "        Icon 'star' size:18\n"
           "        Text {items[index % 100]}\n"_qs;
}

QString inViewListDocument(bool withInView)
{
    QString document = u"@seen:false\n@amount:0\n"
                       "ListView\n"
                       "  Repeat count:200\n"
                       "    @Macros id:itemBuilder index:0\n"_qs;
    if (withInView) {
        document += u"      InView visible:@seen amount:@amount\n"
                    "        SizedBox height:40\n"
                    "          Text $'block ${index}'\n"_qs;
    } else {
        document += u"      SizedBox height:40\n"
                    "        Text $'block ${index}'\n"_qs;
    }
    return document;
}

QString sliverPublisherDocument(bool withPublisher)
{
    const QString list = u"SliverList.builder itemCount:1000 itemExtent:48\n"
                         "  @Macros id:itemBuilder index:0\n"
                         "    Text $'row ${index}'\n"_qs;
    QString document = u"@offset:0\nCustomScrollView\n"_qs;
    if (withPublisher) {
        document += u"  SliverLayoutBuilder scrollOffset:@offset\n    "_qs +
                    QString(list).replace(u"\n"_qs, u"\n    "_qs);
    } else {
        document += u"  "_qs + QString(list).replace(u"\n"_qs, u"\n  "_qs);
    }
    return document;
}

tk::ScrollPosition* firstPosition(tk::Element& element)
{
    if (auto* stateful = dynamic_cast<tk::StatefulElement*>(&element)) {
        if (auto* scrollable = dynamic_cast<tk::ScrollableState*>(&stateful->state()))
            return &scrollable->position();
    }
    tk::ScrollPosition* found = nullptr;
    element.visitChildren([&found](tk::Element& child) {
        if (!found)
            found = firstPosition(child);
    });
    return found;
}

std::int64_t elementsAlive(tk::Element& element)
{
    std::int64_t count = 1;
    element.visitChildren([&count](tk::Element& child) { count += elementsAlive(child); });
    return count;
}

struct ScrollingPage {
    explicit ScrollingPage(const QString& document)
        : root(QuorlElementParser::fromString(document))
    {
        engine.show(root->children().back());
        position = firstPosition(*engine.binding().rootElement());
    }
    // Moves by `step` pixels (back to the top past `limit`) and draws the frame.
    void scrollFrame(double step, double limit)
    {
        const double next = position->pixels() + step;
        position->jumpTo(next > limit ? 0 : next);
        engine.frame();
    }

    BenchPageEngine engine;
    std::shared_ptr<QuorlRootElement> root;
    tk::ScrollPosition* position = nullptr;
};

void BM_EndlessListScroll(benchmark::State& state)
{
    ScrollingPage page(endlessListDocument());
    std::int64_t fewest = std::numeric_limits<std::int64_t>::max();
    std::int64_t most = 0;
    double slowestFrame = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        page.scrollFrame(20, 20000);
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        state.PauseTiming();
        slowestFrame = std::max(slowestFrame, took.count());
        const std::int64_t alive = elementsAlive(*page.engine.binding().rootElement());
        fewest = std::min(fewest, alive);
        most = std::max(most, alive);
        state.ResumeTiming();
    }
    state.counters["elementsAliveMin"] = double(fewest);
    state.counters["elementsAliveMax"] = double(most);
    state.counters["slowestFrameMs"] = slowestFrame;
}
BENCHMARK(BM_EndlessListScroll)->Unit(benchmark::kMicrosecond)->Iterations(1000);

void BM_InViewListScroll(benchmark::State& state)
{
    ScrollingPage page(inViewListDocument(state.range(0) != 0));
    for (auto _ : state)
        page.scrollFrame(10, 6000);
}
BENCHMARK(BM_InViewListScroll)->Arg(0)->Arg(1)->ArgName("inView")->Unit(benchmark::kMicrosecond);

void BM_SliverLayoutBuilderScroll(benchmark::State& state)
{
    ScrollingPage page(sliverPublisherDocument(state.range(0) != 0));
    tk::workCounters().reset();
    for (auto _ : state)
        page.scrollFrame(10, 40000);
    state.counters["elementsRebuilt"] =
        double(tk::workCounters().elementsRebuilt) / double(state.iterations());
}
BENCHMARK(BM_SliverLayoutBuilderScroll)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("publisher")
    ->Unit(benchmark::kMicrosecond);

} // namespace
