/*
 * Runs the image cache, its streams and the project images on an engine driven by a fake clock. A
 * test resolves a provider to a stream, flushes the clock so that queued work runs, and then reads
 * the stream's image or error and the cache's counters. Where a decode pool is set, results come
 * back from real threads, so those tests pump the Qt event loop under a deadline instead. Issues
 * raised on the way are collected as text by the base fixture, and a derived fixture adds a small
 * in-memory project.
 */
#include "toolkit/images/image_cache.h"
#include "toolkit/images/image_stream.h"
#include "toolkit/images/project_images.h"

#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "toolkit/foundation/issues.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <cmath>
#include <limits>
#include <tuple>

namespace tk {
// Named rather than anonymous: unity builds compile test files together.
namespace image_cache_test {

using quorl::EngineContext;
using quorl::FakeClock;

QByteArray fixture(const QString& name)
{
    QFile file(QStringLiteral(TK_IMAGE_FIXTURES "/") + name);
    // A fixture that cannot be opened fails the test here and still yields empty bytes, so later
    // checks may fail as well.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

// Each call makes a new buffer. Memory images are told apart by buffer and not by content, so
// calling this twice with the same bytes gives two sources.
std::shared_ptr<const QByteArray> shared(QByteArray bytes)
{
    return std::make_shared<const QByteArray>(std::move(bytes));
}

// Stands in for the network: it notes each request before answering, so failed ones are counted
// too. Addresses ending in "/missing" fail with a 404 text, and others get the gradient picture.
class FakeHttp final : public ImageHttpClient {
public:
    // The parameters are taken by value because this is a coroutine: the copies live in its frame
    // and stay valid if it runs after the caller's arguments are gone.
    quorl::Task<quorl::Result<QByteArray>> get(QString url, HttpHeaders headers) override
    {
        requests.append({url, headers});
        if (url.endsWith(u"/missing"))
            co_return tl::unexpected(
                quorl::Error(QStringLiteral("http"), QStringLiteral("HTTP 404 for %1").arg(url)));
        co_return fixture(QStringLiteral("gradient.png"));
    }
    QList<std::pair<QString, HttpHeaders>> requests;
};

// The order of the members matters, as they are initialised from top to bottom: the clock feeds
// the engine, and the scope enters the engine before the cache is looked up. SetUp relies on the
// same scope when it asks for the current engine.
struct ImageCacheTest : ::testing::Test {
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, QStringLiteral("images")}};
    EngineContext::Scope scope{engine};
    ImageCache& cache = ImageCache::current();
    QStringList issues;

    void SetUp() override
    {
        quorl::EngineContext::require().slot<IssueSink>().setHook(
            [this](const Issue& issue) { issues.append(issue.message); });
    }
};

TEST_F(ImageCacheTest, EqualProvidersShareOneLoad)
{
    const auto png = shared(fixture(QStringLiteral("gradient.png")));
    const auto first = cache.resolve(MemoryImage::make(png));
    const auto second = cache.resolve(MemoryImage::make(png));
    // No decode pool is set here, so a single flush carries both the load and the decode to the
    // end.
    clock->flush();
    EXPECT_EQ(first, second);
    EXPECT_EQ(cache.loadsStarted(), 1);
    ASSERT_TRUE(first->currentImage());
    EXPECT_EQ(first->currentImage()->image.size(), QSize(16, 12));

    // The same bytes in another buffer are another source; another decode size another entry.
    std::ignore = cache.resolve(MemoryImage::make(shared(*png)));
    std::ignore = cache.resolve(MemoryImage::make(png, {.target = {8, std::nullopt}}));
    clock->flush();
    // Three loads for four resolves: the first two share one, the copied buffer adds another, and
    // the decode at width 8 adds the third.
    EXPECT_EQ(cache.loadsStarted(), 3);
    EXPECT_EQ(cache.entryCount(), 3);
}

TEST_F(ImageCacheTest, LateListenersGetTheImageAtOnce)
{
    const auto stream =
        cache.resolve(MemoryImage::make(shared(fixture(QStringLiteral("gradient.png")))));
    clock->flush();
    // Starts as false so that a listener that is never called fails the test as well. The image is
    // complete before addListener, so the call has to happen inside it.
    bool synchronous = false;
    int calls = 0;
    stream->addListener({[&](const ImageInfo& info, bool sync) {
        ++calls;
        synchronous = sync;
        EXPECT_EQ(info.image.width(), 16);
    }});
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(synchronous);
}

TEST_F(ImageCacheTest, EvictsTheLeastRecentlyUsedPastTheByteBudget)
{
    // Four bytes per pixel make 768 bytes an image. The budget below is 2 * 768 + 10 = 1546, which
    // holds two images but not a third, at 2304.
    const qint64 oneImage = 16 * 12 * 4;
    cache.setOptions({.maxEntries = 100, .maxBytes = 2 * oneImage + 10});
    const QByteArray png = fixture(QStringLiteral("gradient.png"));
    const auto a = MemoryImage::make(shared(png));
    const auto b = MemoryImage::make(shared(png));
    const auto c = MemoryImage::make(shared(png));
    std::ignore = cache.resolve(a);
    std::ignore = cache.resolve(b);
    clock->flush();
    // Without this second resolve, a would be the oldest entry and would be dropped for c in place
    // of b.
    std::ignore = cache.resolve(a); // a is now the most recently used
    std::ignore = cache.resolve(c);
    clock->flush();
    EXPECT_TRUE(cache.containsImage(*a));
    EXPECT_FALSE(cache.containsImage(*b));
    EXPECT_TRUE(cache.containsImage(*c));
    EXPECT_EQ(cache.currentBytes(), 2 * oneImage);

    // An image larger than the whole budget is delivered but not kept.
    cache.setOptions({.maxEntries = 100, .maxBytes = oneImage - 1});
    // The new budget of 767 bytes applies as soon as it is set, with no flush: neither 768-byte
    // image fits any more.
    EXPECT_EQ(cache.entryCount(), 0);
    const auto big = cache.resolve(MemoryImage::make(shared(png)));
    clock->flush();
    // The stream holds its own image, so whoever resolved it can still show it although the cache
    // kept nothing.
    EXPECT_TRUE(big->currentImage());
    EXPECT_EQ(cache.entryCount(), 0);
}

TEST_F(ImageCacheTest, FailuresAreReportedAndNotCached)
{
    const auto bad = MemoryImage::make(shared(QByteArray("not an image")));
    int errors = 0;
    const auto stream = cache.resolve(bad);
    // The empty first member leaves out the image callback; only errors are listened for. The
    // listener is added before the flush, so it is in place when the load fails.
    stream->addListener({{}, [&](const ImageError& error) {
                             ++errors;
                             EXPECT_EQ(error.error.kind, QStringLiteral("image.decode"));
                         }});
    clock->flush();
    EXPECT_EQ(errors, 1);
    ASSERT_EQ(issues.size(), 1);
    // The text "not an image" is 12 characters long, which is the byte count in the provider's
    // description.
    EXPECT_TRUE(issues[0].startsWith(u"MemoryImage(12 bytes, scale: 1) could not be shown"))
        << issues[0].toStdString();
    EXPECT_FALSE(cache.containsImage(*bad));
    // A different stream for the same provider shows that the failed entry was removed and a
    // second load begun.
    EXPECT_NE(cache.resolve(bad), stream); // tried again
    clock->flush();
    issues.clear();
}

TEST_F(ImageCacheTest, NetworkImagesGoThroughTheInjectedClientWithTheirHeaders)
{
    // No services have been set yet, so this load has to fail before any request can be made.
    const NetworkImage noClient(QStringLiteral("https://example.com/a.png"));
    const auto failing = cache.resolve(std::make_shared<NetworkImage>(noClient));
    clock->flush();
    ASSERT_TRUE(failing->error());
    EXPECT_TRUE(failing->error()->error.message.contains(u"no HTTP client"));

    auto http = std::make_shared<FakeHttp>();
    cache.setServices({.http = http});
    const HttpHeaders headers{{QStringLiteral("Authorization"), QStringLiteral("Bearer x")}};
    const auto ok = cache.resolve(
        std::make_shared<NetworkImage>(QStringLiteral("https://example.com/b.png"), headers));
    const auto missing = cache.resolve(
        std::make_shared<NetworkImage>(QStringLiteral("https://example.com/missing")));
    clock->flush();
    // Both requests went out in the order they were resolved, so index 0 is b.png with its
    // headers. The earlier failure never reached this client.
    ASSERT_EQ(http->requests.size(), 2);
    EXPECT_EQ(http->requests[0].second, headers);
    EXPECT_TRUE(ok->currentImage());
    ASSERT_TRUE(missing->error());
    EXPECT_TRUE(missing->error()->error.message.contains(u"404"));
    // One issue comes from the load without a client and one from the 404; the picture that loaded
    // adds none.
    EXPECT_EQ(issues.size(), 2);
    issues.clear();
}

TEST_F(ImageCacheTest, FileImagesReadTheirFileAndReportAMissingOne)
{
    const auto present = cache.resolve(
        std::make_shared<FileImage>(QStringLiteral(TK_IMAGE_FIXTURES "/gradient.webp")));
    const auto absent =
        cache.resolve(std::make_shared<FileImage>(QStringLiteral(TK_IMAGE_FIXTURES "/none.png")));
    clock->flush();
    ASSERT_TRUE(present->currentImage());
    EXPECT_EQ(present->currentImage()->image.size(), QSize(16, 12));
    ASSERT_TRUE(absent->error());
    EXPECT_EQ(absent->error()->error.kind, QStringLiteral("image.load"));
    EXPECT_TRUE(absent->error()->error.message.contains(u"none.png"));
    EXPECT_EQ(issues.size(), 1);
    issues.clear();
}

TEST_F(ImageCacheTest, AnimatedFramesAdvanceOnTheClockWhileSomeoneListens)
{
    const auto stream =
        cache.resolve(MemoryImage::make(shared(fixture(QStringLiteral("three_frames.gif")))));
    clock->flush();
    QList<QRgb> seen;
    const auto id = stream->addListener(
        {[&](const ImageInfo& info, bool) { seen.append(info.image.pixel(1, 1)); }});
    // The first frame is delivered while the listener is being added, before the clock moves.
    EXPECT_EQ(seen, QList<QRgb>{qRgb(255, 0, 0)});
    // Frames last 100 ms: nothing changes at 99, green shows at 100, blue at 200, and at 300 the
    // loop returns to red.
    clock->advanceMillis(99);
    EXPECT_EQ(seen.size(), 1);
    clock->advanceMillis(1);
    clock->advanceMillis(100);
    clock->advanceMillis(100);
    EXPECT_EQ(seen,
              (QList<QRgb>{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 0, 0)}));

    // Nobody listening: the animation stops and holds no timer.
    stream->removeListener(id);
    // Enough time for ten more frames, yet none is delivered once the listener is gone.
    clock->advanceMillis(1000);
    EXPECT_EQ(seen.size(), 4);
    EXPECT_EQ(clock->pendingTimers(), 0u);
}

TEST_F(ImageCacheTest, DecodesOnTheWorkerPoolAndDeliversOnTheEngineThread)
{
    QThreadPool pool;
    cache.setServices({.decodePool = &pool});
    const auto stream =
        cache.resolve(MemoryImage::make(shared(fixture(QStringLiteral("gradient.jpg")))));
    // No events have been processed since the resolve, so the result cannot have been delivered
    // yet even if the decode is already done.
    EXPECT_FALSE(stream->isComplete()); // the decode runs elsewhere
    QThread* deliveredOn = nullptr;
    stream->addListener({[&](const ImageInfo&, bool) { deliveredOn = QThread::currentThread(); }});
    QDeadlineTimer deadline(10000);
    // The result returns to this thread through the event loop, so events are pumped. The deadline
    // counts real time, not the fake clock, and ends the wait after 10 seconds if nothing arrives.
    while (!stream->isComplete() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(stream->currentImage());
    // Also fails if the listener was never called, since the pointer then stays null.
    EXPECT_EQ(deliveredOn, QThread::currentThread());
    EXPECT_EQ(cache.entryCount(), 1);
}

// Later frames of an animation decode on the pool while the current one shows: with the pool's
// only thread held, a due frame waits (nothing decodes on the engine thread) and shows as soon
// as the pool lets its decode run.
TEST_F(ImageCacheTest, AnimationFramesDecodeOnThePoolAndALateFrameShowsWhenReady)
{
    QThreadPool pool;
    // With one thread, a single blocking task is enough to keep every later decode waiting in the
    // queue.
    pool.setMaxThreadCount(1);
    cache.setServices({.decodePool = &pool});
    const auto stream =
        cache.resolve(MemoryImage::make(shared(fixture(QStringLiteral("three_frames.gif")))));
    QDeadlineTimer deadline(10000);
    while (!stream->isComplete() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(stream->currentImage());

    QSemaphore release;
    QSemaphore holding;
    pool.start([&] {
        holding.release();
        release.acquire();
    });
    // Waits until the blocking task is really running. Without this, a decode could take the
    // thread first and the next check would depend on timing.
    holding.acquire();

    QList<QRgb> seen;
    stream->addListener(
        {[&](const ImageInfo& info, bool) { seen.append(info.image.pixel(1, 1)); }});
    // The listener was added after the thread was taken, so the second frame cannot be decoded
    // however far the clock moves; only the frame already held is shown.
    clock->advanceMillis(300);
    QCoreApplication::processEvents();
    EXPECT_EQ(seen, QList<QRgb>{qRgb(255, 0, 0)}) << "a frame showed before its decode could run";

    release.release();
    while (seen.size() < 2 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Three frame times have passed, but green comes next: a late frame is shown when it is ready
    // and none is skipped to catch up.
    EXPECT_EQ(seen, (QList<QRgb>{qRgb(255, 0, 0), qRgb(0, 255, 0)}));

    // From then on the next frame is decoded ahead and shows on time.
    while (pool.activeThreadCount() > 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // An idle pool means the decode has ended, but its result may still be waiting as an event.
    // These turns deliver it before the clock moves, so that blue is ready when it falls due.
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    clock->advanceMillis(100);
    EXPECT_EQ(seen, (QList<QRgb>{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)}));
    // Lets decodes that are still running finish before the pool and the semaphores leave scope.
    pool.waitForDone();
}

// Adds a project made of a hash from path to bytes, so that tests can count reads and collect the
// paths reported missing.
struct ProjectImagesTest : ImageCacheTest {
    ProjectImages& project = ProjectImages::current();
    QHash<QString, QByteArray> files;
    int reads = 0;
    QStringList missing;

    void SetUp() override
    {
        // The override replaces the base version, so it must be called by hand or no issues would
        // be collected.
        ImageCacheTest::SetUp();
        files.insert(QStringLiteral("img/a.png"), fixture(QStringLiteral("gradient.png")));
        cache.setServices({.projectBytes = [this](QString path, QString) { return read(path); }});
        project.setMissingFileHook([this](const QString& path) { missing.append(path); });
    }
    // Counts every call, found or not, so `reads` tells a real trip to the project from a hit in
    // the cache.
    quorl::Task<std::optional<QByteArray>> read(QString path)
    {
        ++reads;
        co_return files.value(path);
    }
};

TEST_F(ProjectImagesTest, AGenerationBumpMakesNewProvidersLoadAgain)
{
    const auto before = project.provider(QStringLiteral("img/a.png"));
    EXPECT_TRUE(before->equals(*project.provider(QStringLiteral("img/a.png"))));
    std::ignore = cache.resolve(before);
    clock->flush();
    EXPECT_EQ(reads, 1);
    EXPECT_TRUE(cache.containsImage(*before));

    int revisions = 0;
    project.addRevisionListener([&] { ++revisions; });
    project.evictPath(QStringLiteral("img/a.png"));
    // The listener runs and the old entry goes during evictPath itself, so neither check needs a
    // flush.
    EXPECT_EQ(revisions, 1);
    EXPECT_FALSE(cache.containsImage(*before));
    const auto after = project.provider(QStringLiteral("img/a.png"));
    // The path's generation went from 0 to 1, so the two providers differ though path and options
    // are the same.
    EXPECT_FALSE(before->equals(*after));
    std::ignore = cache.resolve(after);
    clock->flush();
    EXPECT_EQ(reads, 2);

    // Another scope's providers are not reached by an eviction of the plain path.
    EXPECT_EQ(project.generationOf(QStringLiteral("img/a.png"), QStringLiteral("s1")), 0);

    project.evictAll();
    EXPECT_EQ(revisions, 2);
    EXPECT_EQ(cache.entryCount(), 0);
    // An untouched path has 0 of its own plus 1 global. The path evicted earlier now has 1 + 1 =
    // 2, while `after` was made at 1; if evictAll reset the path's own count, the sum would be 1
    // again and the old provider would match.
    EXPECT_EQ(project.generationOf(QStringLiteral("img/other.png")), 1);
    EXPECT_FALSE(after->equals(*project.provider(QStringLiteral("img/a.png"))))
        << "a path evicted before still gets a new generation";
}

TEST_F(ProjectImagesTest, AMissingFileIsReportedOnceUntilEvicted)
{
    // Failures are not cached, so both rounds load and fail with an error, but the hook hears of
    // the path only in the first.
    for (int i = 0; i < 2; ++i) {
        const auto stream = cache.resolve(project.provider(QStringLiteral("img/none.png")));
        clock->flush();
        ASSERT_TRUE(stream->error());
        // No wording was set by the test, so this is the default text.
        EXPECT_EQ(stream->error()->error.message,
                  QStringLiteral("В проекте нет файла \"img/none.png\""));
    }
    EXPECT_EQ(missing, QStringList{QStringLiteral("img/none.png")});
    project.evictPath(QStringLiteral("img/none.png"));
    std::ignore = cache.resolve(project.provider(QStringLiteral("img/none.png")));
    clock->flush();
    EXPECT_EQ(missing.size(), 2);
    issues.clear();
}

TEST(ProjectImagesDecodeTarget, RoundsUpFinitePositiveLengths)
{
    EXPECT_EQ(ProjectImages::decodeTarget(99.2), 100);
    EXPECT_EQ(ProjectImages::decodeTarget(0.0), std::nullopt);
    // Converting infinity or NaN to int is undefined in C++, so both have to be turned away before
    // the rounded value is cast.
    EXPECT_EQ(ProjectImages::decodeTarget(std::numeric_limits<double>::infinity()), std::nullopt);
    EXPECT_EQ(ProjectImages::decodeTarget(std::nan("")), std::nullopt);
    EXPECT_EQ(ProjectImages::decodeTarget(std::nullopt), std::nullopt);
}

} // namespace image_cache_test
} // namespace tk
