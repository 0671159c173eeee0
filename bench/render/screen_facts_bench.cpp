// The preview's screen facts at 1,000, 5,000 and 20,000 tagged elements: collecting the ordered
// nodes and encoding the v1 document (as "inspectScreen" answers), and one hover pick over 5,000
// nodes (a hit test and the pick over the nodes of the current frame).

#include "page_engine.h"

#include "render/element_register.h"
#include "render/inspector/guest_inspector.h"
#include "render/inspector/picking.h"
#include "render/inspector/screen_facts.h"
#include "render/inspector/screen_facts_encoding.h"
#include "render/runtime_scope.h"

#include "base/json.h"
#include "element_parser/markup/element_parser.h"

#include "toolkit/rendering/render_box.h"
#include "toolkit/rendering/render_view.h"

#include <benchmark/benchmark.h>

namespace {

using namespace quorl;

// Rows of four texts in a wrap, so every element is on the page: 5 tags per row.
QString page(int tags)
{
    QString text = u"Container color:'#FFFFFFFF'\n  Wrap\n"_qs;
    for (int i = 0; i + 5 <= tags; i += 5) {
        text += u"    Row\n"_qs;
        for (int j = 0; j < 4; ++j)
            text += QStringLiteral("      Text 't%1'\n").arg(i + j);
    }
    return text;
}

struct InspectedPage {
    explicit InspectedPage(int tags)
    {
        (void)QuorlRegister::instance();
        quorlUnscopedSurface().inspector = inspector;
        root = QuorlElementParser::fromString(page(tags));
        engine.show(root->children().back());
        engine.frame();
    }
    ~InspectedPage() { quorlUnscopedSurface().inspector.reset(); }
    tk::RenderBox& content() { return engine.binding().renderView(); }

    BenchPageEngine engine;
    std::shared_ptr<GuestInspector> inspector = std::make_shared<GuestInspector>();
    std::shared_ptr<QuorlRootElement> root;
};

void BM_InspectScreen(benchmark::State& state)
{
    InspectedPage inspected(static_cast<int>(state.range(0)));
    std::size_t nodes = 0;
    for (auto _ : state) {
        const std::vector<ScreenNode> list = collectScreenFacts(inspected.content());
        const Result<QString> text = encodeJson(encodeScreenFacts(list, inspected.content()));
        nodes = list.size();
        benchmark::DoNotOptimize(text);
    }
    state.counters["nodes"] = static_cast<double>(nodes);
}
BENCHMARK(BM_InspectScreen)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_HoverPick(benchmark::State& state)
{
    InspectedPage inspected(static_cast<int>(state.range(0)));
    const std::vector<ScreenNode> list = collectScreenFacts(inspected.content());
    const tk::Offset point{30, 8};
    for (auto _ : state) {
        const std::vector<int> picked = pickAt(list, inspected.content(), point);
        benchmark::DoNotOptimize(picked);
    }
}
BENCHMARK(BM_HoverPick)->Arg(5000)->Unit(benchmark::kMicrosecond);

} // namespace
