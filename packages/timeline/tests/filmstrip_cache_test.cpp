// The filmstrip cache: widths in steps of 256 px, one read per key shared by concurrent
// requests, the byte bound with the least recently used out, and reads retried while the media
// engine has not started; the peaks cache under the same bound.

#include "timeline/audio_peaks_cache.h"
#include "timeline/filmstrip_cache.h"

#include "async/shared_outcome.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

template <class T> Task<> storeStrip(Task<T> task, std::optional<T>& out)
{
    out = co_await std::move(task);
}

class FilmstripCacheTest : public ::testing::Test {
protected:
    std::unique_ptr<FilmstripCache> makeCache(std::int64_t maxBytes)
    {
        return std::make_unique<FilmstripCache>(
            [this](QString src, std::int64_t fromMs, std::int64_t toMs, int height,
                   int minWidth) -> Task<Result<std::optional<Filmstrip>>> {
                reads.push_back(src + u' ' + QString::number(fromMs) + u' ' +
                                QString::number(toMs) + u' ' + QString::number(height) + u' ' +
                                QString::number(minWidth));
                if (gated) {
                    auto waiting = gate.wait();
                    co_return co_await std::move(waiting);
                }
                if (notStarted)
                    co_return tl::unexpected(Error(QString::fromUtf16(kMediaNotStarted), u"later"_qs));
                QImage image(minWidth, height, QImage::Format_RGBA8888);
                image.fill(Qt::red);
                co_return Filmstrip{image};
            },
            [](const QString&) { return std::optional<QString>(u"7|99"_qs); }, maxBytes);
    }
    std::optional<Filmstrip> strip(FilmstripCache& cache, const QString& src, int width,
                                   std::int64_t toMs = 4000)
    {
        std::optional<std::optional<Filmstrip>> out;
        Task<> running = storeStrip(cache.strip(src, 0, 32, width, toMs), out);
        m_time->flush();
        EXPECT_TRUE(out.has_value());
        return out.value_or(std::nullopt);
    }

    std::shared_ptr<FakeClock> m_time = std::make_shared<FakeClock>();
    EngineContext m_engine{{m_time, {}}};
    EngineContext::Scope m_scope{m_engine};
    SharedOutcome<Result<std::optional<Filmstrip>>> gate;
    bool gated = false;
    bool notStarted = false;
    QStringList reads;
};

TEST_F(FilmstripCacheTest, WidthsAreAskedInStepsOf256AndEmptyRequestsReadNothing)
{
    EXPECT_EQ(FilmstripCache::requestedWidth(300), 512);
    EXPECT_EQ(FilmstripCache::requestedWidth(256), 256);
    EXPECT_EQ(FilmstripCache::requestedWidth(1), 256);
    const auto cache = makeCache(FilmstripCache::kDefaultMaxBytes);
    EXPECT_TRUE(strip(*cache, u"a.mp4"_qs, 300));
    EXPECT_FALSE(strip(*cache, u"a.mp4"_qs, 0));
    EXPECT_FALSE(strip(*cache, u"a.mp4"_qs, 100, 0)); // from equals to
    EXPECT_EQ(reads, QStringList{u"a.mp4 0 4000 32 512"_qs});
    // A bar that grows within its 256-pixel step reuses the strip.
    EXPECT_TRUE(strip(*cache, u"a.mp4"_qs, 400));
    EXPECT_EQ(reads.size(), 1);
}

TEST_F(FilmstripCacheTest, TwoRequestsShareOneRead)
{
    const auto cache = makeCache(FilmstripCache::kDefaultMaxBytes);
    gated = true;
    std::optional<std::optional<Filmstrip>> first, second;
    Task<> a = storeStrip(cache->strip(u"a.mp4"_qs, 0, 32, 200, 4000), first);
    Task<> b = storeStrip(cache->strip(u"a.mp4"_qs, 0, 32, 256, 4000), second);
    EXPECT_EQ(reads.size(), 1);
    QImage image(256, 32, QImage::Format_RGBA8888);
    gate.set(std::optional<Filmstrip>(Filmstrip{image}));
    m_time->flush();
    ASSERT_TRUE(first && *first && second && *second);
    EXPECT_EQ((*first)->image.width(), 256);
}

TEST_F(FilmstripCacheTest, PicturesPastTheByteBoundGoLeastRecentlyUsedFirst)
{
    // Each 256 x 32 strip holds 32 KiB; room for two of them.
    const auto cache = makeCache(2 * 256 * 32 * 4 + 1000);
    EXPECT_TRUE(strip(*cache, u"a.mp4"_qs, 256));
    EXPECT_TRUE(strip(*cache, u"b.mp4"_qs, 256));
    EXPECT_TRUE(strip(*cache, u"a.mp4"_qs, 256)); // a is used again: b is now the oldest
    EXPECT_TRUE(strip(*cache, u"c.mp4"_qs, 256));
    EXPECT_LE(cache->keptBytes(), 2 * 256 * 32 * 4 + 1000);
    reads.clear();
    EXPECT_TRUE(strip(*cache, u"a.mp4"_qs, 256));
    EXPECT_TRUE(reads.isEmpty());
    EXPECT_TRUE(strip(*cache, u"b.mp4"_qs, 256));
    EXPECT_EQ(reads, QStringList{u"b.mp4 0 4000 32 256"_qs});
}

TEST_F(FilmstripCacheTest, AnEngineNotStartedIsAskedAgainButOtherFailuresAreKept)
{
    const auto cache = makeCache(FilmstripCache::kDefaultMaxBytes);
    notStarted = true;
    EXPECT_FALSE(strip(*cache, u"a.mp4"_qs, 256));
    notStarted = false;
    EXPECT_TRUE(strip(*cache, u"a.mp4"_qs, 256));
    EXPECT_EQ(reads.size(), 2);

    gated = true;
    std::optional<std::optional<Filmstrip>> broken;
    Task<> a = storeStrip(cache->strip(u"broken.mp4"_qs, 0, 32, 256, 4000), broken);
    gate.set(tl::unexpected(Error(u"media.decode"_qs, u"damaged"_qs)));
    m_time->flush();
    ASSERT_TRUE(broken);
    EXPECT_FALSE(*broken);
    EXPECT_FALSE(strip(*cache, u"broken.mp4"_qs, 256));
    EXPECT_EQ(reads.size(), 3);
}

TEST(AudioPeaksCacheBound, EnvelopesPastTheBoundAreReadAgain)
{
    auto time = std::make_shared<FakeClock>();
    EngineContext engine{{time, {}}};
    EngineContext::Scope scope{engine};
    int reads = 0;
    // 20,000 buckets are 160,000 bytes: one fits.
    AudioPeaksCache cache(
        [&](QString, std::int64_t, std::int64_t, int buckets) -> Task<Result<std::vector<float>>> {
            ++reads;
            co_return std::vector<float>(std::size_t(buckets) * 2, 0.5F);
        },
        [](const QString&) { return std::optional<QString>(u"1|1"_qs); }, 200000);
    const auto envelope = [&](const QString& path) {
        std::optional<std::optional<PeaksEnvelope>> out;
        Task<> running = storeStrip(cache.envelope(path, 0, 600000), out);
        time->flush();
        return out && *out ? (*out)->buckets() : -1;
    };
    EXPECT_EQ(envelope(u"a.wav"_qs), 20000);
    EXPECT_EQ(envelope(u"a.wav"_qs), 20000);
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(envelope(u"b.wav"_qs), 20000);
    EXPECT_EQ(envelope(u"a.wav"_qs), 20000);
    EXPECT_EQ(reads, 3);
    EXPECT_LE(cache.keptBytes(), 200000);
}

} // namespace
} // namespace quorl
