#include "render_test_support.h"

#include "render/host_hooks.h"
#include "render/host_interfaces.h"
#include "render/precache.h"
#include "render/project_image_provider.h"

#include "toolkit/images/image_cache.h"
#include "toolkit/images/project_images.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <stdexcept>

namespace quorl::testing {
// Named rather than anonymous: unity builds compile test files together.
namespace precache_test {

// Never asked for real data here. It has to be registered because the walk adds no JSON request
// without a data loader.
class NoDataLoader final : public QuorlDataLoaderInterface {
public:
    Task<std::optional<QString>> loadString(QString) override { co_return std::nullopt; }
};

// Plays the same part for HTTP requests, which need a registered client.
class NoHttpClient final : public QuorlHttpClientInterface {
public:
    Task<QuorlHttpResponse> send(QString, QString, QuorlHttpRequestOptions) override
    {
        co_return QuorlHttpResponse{};
    }
};

// A load that takes `duration` on the fake clock and then records its key as cached.
Task<> slowLoad(Duration duration, QString key, std::shared_ptr<QStringList> cached)
{
    auto waiting = delay(duration);
    co_await std::move(waiting);
    // The coroutine holds its own copy of the key and a share of the list, since a load cut off at
    // the cap goes on after its caller has stopped waiting.
    cached->append(key);
}

class PrecacheTest : public RenderTest {
protected:
    // The records warmer is not set here, and the table below relies on that: without it Records
    // gives no request.
    PrecacheTest()
    {
        QuorlRegister::hooks().dataLoader = std::make_shared<NoDataLoader>();
        QuorlRegister::hooks().httpClient = std::make_shared<NoHttpClient>();
        PrecacheWarmers& warmers = quorlPrecacheWarmers();
        warmers.json = [this](QString path) { return slowLoad(jsonTime(path), path, cached); };
        warmers.http = [this](PrecacheHttpRequest request) {
            return slowLoad(Duration::fromMilliseconds(10), request.method + u' ' + request.url,
                            cached);
        };
    }

    // The two times lie on either side of the 120 ms cap that the cut-off test shows.
    Duration jsonTime(const QString& path) const
    {
        return Duration::fromMilliseconds(path.contains(u"slow") ? 500 : 50);
    }

    // Only collects; no load is started. The keys keep the order of the walk.
    QStringList keysOf(const QString& markup)
    {
        QStringList keys;
        for (const PrecacheRequest& request : collectPrecacheRequests(*parse(markup)))
            keys.append(request.key);
        return keys;
    }

    std::shared_ptr<QStringList> cached = std::make_shared<QStringList>();
};

TEST_F(PrecacheTest, WhatTheWalkRequests)
{
    struct Case {
        const char* name;
        QString markup;
        QStringList keys;
    };
    // An image key is path, width and height, with null for what is missing or auto. Widths are
    // rounded up first, so 99.5 becomes 100 and shares a key with 100. An HTTP key is method,
    // address and body: 'get' and a missing method both give GET, so the three HttpData rows make
    // two requests. Sources that hold a variable or an expression, and network images, are left
    // out.
    const Case cases[] = {
        {"variable and expression sources",
         u"Column\n  Image src:'$photo'\n  Image src:'{a}'"_qs,
         {}},
        {"network source", u"Image src:'https://example.com/a.png'"_qs, {}},
        {"same path and width once",
         u"Column\n  Image src:img/a.png width:100\n  Image src:img/a.png width:100"_qs,
         {u"image:img/a.png|100|null"_qs}},
        {"widths rounding up to the same pixels once",
         u"Column\n  Image src:img/a.png width:100\n  Image src:img/a.png width:99.5"_qs,
         {u"image:img/a.png|100|null"_qs}},
        {"width auto has no decode width",
         u"Image 'img/b.jpg' width:auto height:'20'"_qs,
         {u"image:img/b.jpg|null|20"_qs}},
        {"svg without a vector loader", u"Image src:img/logo.svg"_qs, {}},
        {"json by src or file, once",
         u"Column\n  JsonData src:data/a.json\n  JsonData file:data/a.json\n  "
         "JsonData file:data/b.json"_qs,
         {u"json:data/a.json"_qs, u"json:data/b.json"_qs}},
        {"records without a controller", u"Records collection:tasks"_qs, {}},
        {"http get in upper case; another body is another request",
         u"Column\n  HttpData url:'https://api.test/a' method:get\n  HttpData "
         "url:'https://api.test/a' body:x\n  HttpData url:'https://api.test/a'"_qs,
         {u"http:GET:https://api.test/a|"_qs, u"http:GET:https://api.test/a|x"_qs}},
        {"a post is never warmed", u"HttpData url:'https://api.test/a' method:post body:x"_qs, {}},
        {"avatar images",
         u"CircleAvatar\n  #backgroundImage 'img/face.png'\n  #foregroundImage "
         "path:img/badge.png"_qs,
         {u"image:img/face.png|null|null"_qs, u"image:img/badge.png|null|null"_qs}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keysOf(c.markup), c.keys) << c.name;
}

TEST_F(PrecacheTest, RecordsWithAControllerAndSpriteFrames)
{
    // Must be set before the walk, which looks for it while collecting. collection:tasks and
    // name:tasks then give one key between them.
    quorlPrecacheWarmers().records = [](QString) -> Task<> { co_return; };
    EXPECT_EQ(keysOf(u"Column\n  Records collection:tasks\n  Records name:tasks\n  Records "
                     "name:notes"_qs),
              (QStringList{u"records:tasks"_qs, u"records:notes"_qs}));
    const auto requests = collectPrecacheRequests(*parse(u"Records collection:tasks"_qs));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].isWaitedFor());
}

TEST_F(PrecacheTest, DifferentWidthsAreSeparateRequests)
{
    // Unlike 99.5 and 100, these need two decoded sizes, so sharing one key would leave one of
    // them cold.
    EXPECT_EQ(
        keysOf(u"Column\n  Image src:img/a.png width:100\n  Image src:img/a.png width:200"_qs),
        (QStringList{u"image:img/a.png|100|null"_qs, u"image:img/a.png|200|null"_qs}));
}

TEST_F(PrecacheTest, MissingServicesAddNothing)
{
    // The warmers are still set, which shows that the walk also looks at the hooks.
    QuorlRegister::hooks().dataLoader.reset();
    QuorlRegister::hooks().httpClient.reset();
    EXPECT_TRUE(
        keysOf(u"Column\n  JsonData src:a.json\n  HttpData url:'https://a.test'"_qs).isEmpty());
}

TEST_F(PrecacheTest, FastDataLoadsAreWaitedFor)
{
    bool done = false;
    // The coordinator is a temporary, gone before the clock moves, so the task it returns must not
    // depend on it.
    PrecacheCoordinator()
        .warmAll(collectPrecacheRequests(*parse(u"JsonData src:data/a.json"_qs)))
        .then([&] { done = true; });
    // One millisecond short of the warmer's 50, so the task is seen to end with the load and not
    // before it.
    tester.pump(Duration::fromMilliseconds(49));
    EXPECT_FALSE(done);
    tester.pump(Duration::fromMilliseconds(1));
    EXPECT_TRUE(done);
    EXPECT_EQ(*cached, QStringList{u"data/a.json"_qs});
}

TEST_F(PrecacheTest, SlowDataLoadsAreCutOffAtTheCapAndStillFillTheCache)
{
    bool done = false;
    PrecacheCoordinator()
        .warmAll(collectPrecacheRequests(
            *parse(u"Column\n  JsonData src:data/a.json\n  JsonData src:data/slow.json"_qs)))
        .then([&] { done = true; });
    // At 119 ms the fast load is long done and the slow one holds the task; the next millisecond
    // reaches the cap.
    tester.pump(Duration::fromMilliseconds(119));
    EXPECT_FALSE(done);
    EXPECT_EQ(*cached, QStringList{u"data/a.json"_qs});
    tester.pump(Duration::fromMilliseconds(1));
    EXPECT_TRUE(done);
    // 120 + 380 = 500, the slow load's full time. The cap ends the waiting, not the load.
    tester.pump(Duration::fromMilliseconds(380));
    EXPECT_EQ(*cached, (QStringList{u"data/a.json"_qs, u"data/slow.json"_qs}));
}

TEST_F(PrecacheTest, BackgroundRequestsAreNotWaitedFor)
{
    bool done = false;
    PrecacheCoordinator()
        .warmAll(collectPrecacheRequests(*parse(u"HttpData url:'https://api.test/a'"_qs)))
        .then([&] { done = true; });
    // Finished before any pump, while the load has only been started.
    EXPECT_TRUE(done);
    EXPECT_TRUE(cached->isEmpty());
    tester.pump(Duration::fromMilliseconds(10));
    // This is the text the fixture's warmer notes, not the request's key, which begins with http:
    // and ends in the body.
    EXPECT_EQ(*cached, QStringList{u"GET https://api.test/a"_qs});
}

TEST_F(PrecacheTest, FailingWarmUpsAreSwallowed)
{
    // The co_return makes this a coroutine, so the exception is kept in the task and comes out
    // when it is awaited.
    auto failing = [](QString) -> Task<> {
        throw std::runtime_error("load failed");
        co_return;
    };
    std::vector<PrecacheRequest> requests;
    // This function has no co_return, so it throws from the call itself, before there is a task.
    // Both ways of failing have to be caught.
    requests.push_back({u"json"_qs, 0, true, u"json:a"_qs,
                        []() -> Task<> { throw std::runtime_error("synchronous"); }});
    requests.push_back({u"json"_qs, 0, true, u"json:b"_qs, [failing] { return failing(u"b"_qs); }});
    bool done = false;
    PrecacheCoordinator().warmAll(std::move(requests)).then([&] { done = true; });
    tester.pump();
    EXPECT_TRUE(done);
}

TEST_F(PrecacheTest, ImagesWarmIntoTheImageCache)
{
    // A real PNG is encoded because the image has to be decoded before the cache can hold it.
    QImage pixel(2, 2, QImage::Format_ARGB32);
    pixel.fill(0xFF336699);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    pixel.save(&buffer, "PNG");
    const QByteArray png = buffer.data();
    int reads = 0;
    // Starts from the current services so that only the reading of project files is replaced.
    tk::ImageServices services = tk::ImageCache::current().services();
    services.projectBytes = [&reads, png](QString, QString) -> Task<std::optional<QByteArray>> {
        ++reads;
        co_return png;
    };
    tk::ImageCache::current().setServices(services);

    PrecacheCoordinator()
        .warmAll(collectPrecacheRequests(
            *parse(u"Column\n  Image src:img/a.png\n  Image url:img/a.png"_qs)))
        .then([] {});
    tester.pump(Duration::fromMilliseconds(16));
    // src and url name the same path, so the two images make one read.
    EXPECT_EQ(reads, 1);
    // A new provider with the same path and no sizes has to match the warmed entry, as a page's
    // own image would when it looks in the cache.
    const auto provider = QuorlProjectImageProvider::current(u"img/a.png"_qs, {}, {});
    EXPECT_TRUE(tk::ImageCache::current().containsImage(*provider));
}

} // namespace precache_test
} // namespace quorl::testing
