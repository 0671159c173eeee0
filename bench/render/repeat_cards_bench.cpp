// A column of 1,000 repeated cards (padding, decoration, icon and text per card) through the
// real element builders: the first frame, and one write of the count variable to the next frame
// (the copies that survive are kept; only the new copy is built).
//
// Text needs a QGuiApplication, so this program has its own main; run it with
// QT_QPA_PLATFORM=offscreen from a release build.

#include "page_engine.h"

#include "render/element_register.h"
#include "render/pipeline.h"

#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include "toolkit/foundation/counters.h"
#include "toolkit/scheduler/scheduler.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/component.h"
#include "toolkit/widgets/layout_views.h"

#include <benchmark/benchmark.h>

namespace {

using namespace quorl;

constexpr int kCards = 1000;

QString cardsDocument()
{
    return QStringLiteral("@n:%1\n"
                          "Column mainAxisSize:min\n"
                          "  Repeat count:{n}\n"
                          "    @Macros id:itemBuilder index:0\n"
                          "      Container\n"
                          "        #padding symmetric horizontal:12 vertical:6\n"
                          "        #decoration color:'#FFF5F5F5'\n"
                          "          #borderRadius circular 6\n"
                          "        Row spacing:8\n"
                          "          Icon 'star' size:16\n"
                          "          Text $'row ${index}'\n")
        .arg(kCards);
}

using Engine = BenchPageEngine;

void BM_RepeatCardsFirstFrame(benchmark::State& state)
{
    Engine e;
    const QString text = cardsDocument();
    for (auto _ : state) {
        state.PauseTiming();
        auto root = QuorlElementParser::fromString(text);
        e.binding().attachRootView(tk::SizedBox::shrink());
        e.frame();
        state.ResumeTiming();
        e.show(root->children().back());
    }
}
BENCHMARK(BM_RepeatCardsFirstFrame)->Unit(benchmark::kMillisecond);

void BM_RepeatCardsCountWriteToNextFrame(benchmark::State& state)
{
    Engine e;
    auto root = QuorlElementParser::fromString(cardsDocument());
    e.show(root->children().back());
    auto count = quorlVariableOf(root->params().value(Value(u"n"_qs)));
    tk::workCounters().reset();
    std::int64_t step = 0;
    for (auto _ : state) {
        // Alternates between 1,000 and 1,001 cards: one copy comes or goes.
        count->setValue(Value(std::int64_t(kCards + (++step % 2))));
        e.frame();
    }
    state.counters["elementsRebuilt"] =
        double(tk::workCounters().elementsRebuilt) / double(state.iterations());
}
BENCHMARK(BM_RepeatCardsCountWriteToNextFrame)->Unit(benchmark::kMicrosecond);

} // namespace
