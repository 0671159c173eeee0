// The network data elements: 100 HttpData elements over 10 distinct requests mounted in one
// frame (how many calls reach the host and the engine's time to build and publish them), and a
// cached 1 MB answer decoded into "data" before the network answers. The HTTP host answers from
// memory, so the figures are the engine's own time.

#include "page_engine.h"

#include "render/builders/data/http_data_element.h"
#include "render/data/http_response_cache.h"
#include "render/element_register.h"
#include "render/host_interfaces.h"

#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"

#include "toolkit/widgets/layout_views.h"

#include <benchmark/benchmark.h>

#include <QHash>
#include <QSet>

namespace {

using namespace quorl;

class MemoryServer final : public QuorlHttpClientInterface {
public:
    Task<QuorlHttpResponse> send(QString, QString url, QuorlHttpRequestOptions) override
    {
        ++calls;
        if (slow.contains(url)) {
            auto waiting = delay(Duration::fromMilliseconds(1000));
            co_await std::move(waiting);
        }
        co_return QuorlHttpResponse{200, bodies.value(url, u"{\"ok\":true}"_qs), {}};
    }
    QHash<QString, QString> bodies;
    // Addresses answered a second later on the engine's clock.
    QSet<QString> slow;
    int calls = 0;
};

class MemoryCache final : public QuorlCacheInterface {
public:
    Task<std::optional<QString>> get(QString key) override
    {
        if (auto found = entries.constFind(key); found != entries.constEnd())
            co_return std::optional<QString>(*found);
        co_return std::nullopt;
    }
    Task<> set(QString key, QString text) override
    {
        entries.insert(key, text);
        co_return;
    }
    Task<> clear() override
    {
        entries.clear();
        co_return;
    }
    QHash<QString, QString> entries;
};

void useBuilder(std::shared_ptr<QuorlHttpClientInterface> client,
                std::shared_ptr<QuorlCacheInterface> cache)
{
    auto builder = std::make_shared<QuorlHttpDataBuilder>(std::move(client), std::move(cache));
    builder->setName(u"HttpData"_qs);
    QuorlRegister::instance().addAllBuilders({builder});
}

void BM_HundredHttpDataOverTenRequests(benchmark::State& state)
{
    BenchPageEngine page;
    auto server = std::make_shared<MemoryServer>();
    useBuilder(server, nullptr);
    QString markup = u"Column\n"_qs;
    for (int i = 0; i < 100; ++i) {
        markup += QStringLiteral("  HttpData url:'https://api.example.org/items/%1' data:$d%2\n"
                                 "    Text 'ready' id:'ready'\n")
                      .arg(i % 10)
                      .arg(i);
    }
    QString variables;
    for (int i = 0; i < 100; ++i)
        variables += QStringLiteral("@d%1:null\n").arg(i);
    const QString text = variables + markup;
    int calls = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QuorlHttpDataBuilder::clearHttpMemo();
        server->calls = 0;
        auto root = QuorlElementParser::fromString(text);
        state.ResumeTiming();
        page.show(root->children().back());
        page.clock->flush();
        page.frame();
        calls = server->calls;
        state.PauseTiming();
        page.binding().attachRootView(tk::SizedBox::shrink());
        page.frame();
        state.ResumeTiming();
    }
    state.counters["calls"] = calls;
}
BENCHMARK(BM_HundredHttpDataOverTenRequests)->Unit(benchmark::kMillisecond);

void BM_CachedMegabyteAnswer(benchmark::State& state)
{
    BenchPageEngine page;
    auto server = std::make_shared<MemoryServer>();
    auto cache = std::make_shared<MemoryCache>();
    useBuilder(server, cache);
    const QString url = u"https://api.example.org/catalogue"_qs;
    QString body = u"["_qs;
    for (int i = 0; body.size() < 1'000'000; ++i)
        body += QStringLiteral("{\"id\":%1,\"title\":\"Item number %1\",\"price\":%2},").arg(i).arg(i * 3);
    body.chop(1);
    body += u']';
    cache->entries.insert(quorlHttpCacheKey(u"GET"_qs, url, std::nullopt, {}),
                          quorlHttpCacheEnvelope(url, body, page.clock->wallClockMillis()));
    // The network answers later than the cache: only the cached answer is measured.
    server->bodies.insert(url, u"[]"_qs);
    server->slow.insert(url);
    const QString text = u"@d:null\nHttpData url:'"_qs + url + u"' cache:true data:$d\n"_qs;
    std::int64_t items = 0;
    // Held across rounds, so that the previous round's page and its decoded answer are let go
    // while the clock is paused: freeing them is not part of reading the cached answer.
    std::shared_ptr<QuorlRootElement> root;
    std::shared_ptr<QuorlSubscribeVariable> data;
    for (auto _ : state) {
        state.PauseTiming();
        QuorlHttpDataBuilder::clearHttpMemo();
        root = QuorlElementParser::fromString(text);
        data = quorlVariableOf(root->params().value(Value(u"d"_qs)));
        state.ResumeTiming();
        page.show(root->children().back());
        page.clock->flush();
        state.PauseTiming();
        items = data->value().isList() ? std::int64_t(data->value().toList()->size()) : -1;
        page.binding().attachRootView(tk::SizedBox::shrink());
        page.frame();
        state.ResumeTiming();
    }
    state.counters["items"] = double(items);
}
BENCHMARK(BM_CachedMegabyteAnswer)->Unit(benchmark::kMillisecond);

} // namespace
