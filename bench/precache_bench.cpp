// The document precache's walk over a parsed document of 5,000 elements: images (half of them
// repeated paths), JSON files, HTTP requests and plain layout elements. The walk evaluates
// nothing, so it must stay far below a frame.

#include "render/element_register.h"
#include "render/host_hooks.h"
#include "render/host_interfaces.h"
#include "render/precache.h"

#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <benchmark/benchmark.h>

namespace {

using namespace quorl;

class NoDataLoader final : public QuorlDataLoaderInterface {
public:
    Task<std::optional<QString>> loadString(QString) override { co_return std::nullopt; }
};

// 50 sections of 1 + 99 elements: 5,000 elements under one column.
QString precacheDocument()
{
    QString text = u"Column\n"_qs;
    for (int section = 0; section < 50; ++section) {
        text += u"  Column\n"_qs;
        for (int i = 0; i < 99; ++i) {
            switch (i % 4) {
            case 0:
                text += u"    Image src:img/p%1.png width:120\n"_qs.arg(i % 40);
                break;
            case 1:
                text += u"    JsonData src:data/d%1.json\n"_qs.arg(section);
                break;
            case 2:
                text += u"    Text 'plain %1'\n"_qs.arg(i);
                break;
            default:
                text += u"    Padding all:4\n"_qs;
                break;
            }
        }
    }
    return text;
}

void BM_PrecacheWalk5000Elements(benchmark::State& state)
{
    auto clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, QStringLiteral("bench")}};
    EngineContext::Scope scope{engine};
    QuorlRegister::hooks().dataLoader = std::make_shared<NoDataLoader>();
    quorlPrecacheWarmers().json = [](QString) -> Task<> { co_return; };
    const auto root = QuorlElementParser::fromString(precacheDocument());
    for (auto _ : state) {
        std::vector<PrecacheRequest> requests = collectPrecacheRequests(*root);
        benchmark::DoNotOptimize(requests);
    }
}
BENCHMARK(BM_PrecacheWalk5000Elements)->Unit(benchmark::kMicrosecond);

} // namespace
