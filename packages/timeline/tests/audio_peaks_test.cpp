// Peaks envelopes: folding, the clip window, the cache's one read per key, and the waveform and
// filmstrip geometry.

#include "timeline/audio_peaks_cache.h"

#include "async/shared_outcome.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "toolkit/painting/canvas.h"
#include "toolkit/painting/display_list.h"
#include "timeline/waveform_painter.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

// Leaves out empty until the task completes. When T is itself an optional, the outer level tells
// whether the task finished and the inner one what it answered. out is held by reference and must
// outlive the task.
template <class T> Task<> store(Task<T> task, std::optional<T>& out)
{
    out = co_await std::move(task);
}

TEST(PeaksEnvelope, FoldKeepsTheExtremesOfEachSpan)
{
    // Five buckets, each a low and a high value.
    PeaksEnvelope envelope{std::make_shared<const std::vector<float>>(
        std::vector<float>{-0.1F, 0.1F, -0.5F, 0.2F, -0.2F, 0.9F, -0.3F, 0.3F, -0.4F, 0.4F})};
    EXPECT_EQ(envelope.buckets(), 5);
    // 5 / 2 = 2.5, so the middle bucket straddles the cut and counts in both halves: its 0.9 is
    // the high of each, while the lows are -0.5 from bucket 1 and -0.4 from bucket 4.
    EXPECT_EQ(envelope.fold(2), (std::vector<float>{-0.5F, 0.9F, -0.4F, 0.9F}));
    EXPECT_EQ(envelope.fold(5), *envelope.floats);
    // More output buckets than input: each reads at least one.
    EXPECT_EQ(envelope.fold(10).size(), 20U);
    // Index 18 is the low of output bucket 9, which reads input bucket 4 (9 * 5 / 10, rounded
    // down).
    EXPECT_EQ(envelope.fold(10)[18], -0.4F);
    EXPECT_TRUE(envelope.fold(0).empty());
    // An envelope without floats folds to silence of the size asked for: 3 buckets, 6 zeros.
    EXPECT_EQ(PeaksEnvelope{}.fold(3), std::vector<float>(6, 0.0F));
}

TEST(ClipSourceWindow, TrimAndSpeedGiveTheMediaRange)
{
    TimelineClip clip;
    clip.trimIn = 1.5;
    clip.start = 0;
    clip.end = 4;
    clip.speed = 2;
    EXPECT_EQ(clipSourceWindow(clip).fromMs, 1500);
    // 4 s on the timeline at speed 2 use 8 s of media, and 1.5 + 8 = 9.5 s.
    EXPECT_EQ(clipSourceWindow(clip).toMs, 9500);
    clip.trimOut = 3.25;
    // The trim end wins over the computed 9500 because it comes first.
    EXPECT_EQ(clipSourceWindow(clip).toMs, 3250);
    clip.end = -1; // a clip ending before it starts shows nothing of its media
    clip.trimOut.reset();
    EXPECT_EQ(clipSourceWindow(clip).toMs, 1500);
}

TEST(AudioPeaksCache, BucketsFollowTheWindowLength)
{
    // 10 s give 1000 buckets, or 100 a second. By that rate 2 s would give 200 and are raised to
    // the minimum of 300, 400 s would give 40000 and are held at 20000, and an empty window still
    // gets 300.
    EXPECT_EQ(peakBucketsFor(0, 2000), 300);
    EXPECT_EQ(peakBucketsFor(0, 10000), 1000);
    EXPECT_EQ(peakBucketsFor(0, 400000), 20000);
    EXPECT_EQ(peakBucketsFor(5000, 5000), 300);
}

// The cache's reader notes each request and then waits at the gate, so a test decides when a read
// ends and with what. The second callback returns the file's stamp, which a test changes to act as
// a rewritten file. Both callbacks touch members declared after the cache, which works because
// they do so only when called.
class PeaksCacheTest : public ::testing::Test {
protected:
    AudioPeaksCache cache{
        [this](QString path, std::int64_t fromMs, std::int64_t toMs,
               int buckets) -> Task<Result<std::vector<float>>> {
            reads.push_back(path + u' ' + QString::number(fromMs) + u' ' + QString::number(toMs) +
                            u' ' + QString::number(buckets));
            auto waiting = gate.wait();
            co_return co_await std::move(waiting);
        },
        [this](const QString&) { return stamp; }};

    std::shared_ptr<FakeClock> m_time = std::make_shared<FakeClock>();
    EngineContext m_engine{{m_time, {}}};
    EngineContext::Scope m_scope{m_engine};
    SharedOutcome<Result<std::vector<float>>> gate;
    std::optional<QString> stamp = u"100|2048"_qs;
    QStringList reads;
};

TEST_F(PeaksCacheTest, TwoRequestsForOneKeyShareOneRead)
{
    std::optional<std::optional<PeaksEnvelope>> first;
    std::optional<std::optional<PeaksEnvelope>> second;
    Task<> a = store(cache.envelope(u"a.wav"_qs, 0, 10000), first);
    Task<> b = store(cache.envelope(u"a.wav"_qs, 0, 10000), second);
    // Both requests are waiting at this point, yet only the first has reached the reader.
    EXPECT_EQ(reads, QStringList{u"a.wav 0 10000 1000"_qs});
    gate.set(std::vector<float>{-0.5F, 0.5F});
    m_time->flush();
    ASSERT_TRUE(first && *first);
    ASSERT_TRUE(second && *second);
    EXPECT_EQ((*first)->floats, (*second)->floats); // the same envelope object
    std::optional<std::optional<PeaksEnvelope>> third;
    Task<> c = store(cache.envelope(u"a.wav"_qs, 0, 10000), third);
    m_time->flush();
    EXPECT_EQ(reads.size(), 1);
    ASSERT_TRUE(third && *third);
    EXPECT_EQ((*third)->floats, (*first)->floats); // the cached envelope, not an empty copy
    // Asks once more after a cache hit: if the third request had taken the floats out of the cache
    // instead of sharing them, this one would come back empty.
    std::optional<std::optional<PeaksEnvelope>> fourth;
    Task<> d = store(cache.envelope(u"a.wav"_qs, 0, 10000), fourth);
    m_time->flush();
    ASSERT_TRUE(fourth && *fourth && (*fourth)->floats);
    EXPECT_EQ((*fourth)->floats->size(), 2U);
}

TEST_F(PeaksCacheTest, AFailedReadIsNoneUntilTheFileChanges)
{
    std::optional<std::optional<PeaksEnvelope>> failed;
    Task<> a = store(cache.envelope(u"b.mp3"_qs, 0, 2000), failed);
    gate.set(fail(u"dsp.open"_qs, u"broken"_qs));
    m_time->flush();
    // The request finished, so the outer optional is set; the failure itself shows as an empty
    // inner one.
    ASSERT_TRUE(failed);
    EXPECT_FALSE(*failed);
    std::optional<std::optional<PeaksEnvelope>> again;
    Task<> b = store(cache.envelope(u"b.mp3"_qs, 0, 2000), again);
    m_time->flush();
    ASSERT_TRUE(again);
    EXPECT_FALSE(*again);
    // The failure is remembered under the unchanged stamp, so asking again does not open the file
    // again.
    EXPECT_EQ(reads.size(), 1);

    stamp = u"200|4096"_qs; // the file was written again
    // The old gate was already set to the failure and would hand it to the new read as well.
    gate = {};
    std::optional<std::optional<PeaksEnvelope>> fresh;
    Task<> c = store(cache.envelope(u"b.mp3"_qs, 0, 2000), fresh);
    gate.set(std::vector<float>{0, 0});
    m_time->flush();
    EXPECT_EQ(reads.size(), 2);
    ASSERT_TRUE(fresh && *fresh);
}

// Reduces each subpath to its bounding box, so bars can be counted and measured in the order they
// were added to the path.
std::vector<tk::Rect> barsOf(const QPainterPath& path)
{
    std::vector<tk::Rect> bars;
    for (const QPolygonF& polygon : path.toSubpathPolygons()) {
        const QRectF box = polygon.boundingRect();
        bars.push_back(tk::Rect::fromLTRB(box.left(), box.top(), box.right(), box.bottom()));
    }
    return bars;
}

TEST(WaveformPath, BarsGapsAndFlatBuckets)
{
    std::vector<float> peaks;
    for (int i = 0; i < 100; ++i) {
        peaks.push_back(-0.5F);
        peaks.push_back(0.5F);
    }
    const std::vector<tk::Rect> narrow = barsOf(waveformPath(peaks, {100, 40}));
    ASSERT_EQ(narrow.size(), 100U);
    EXPECT_DOUBLE_EQ(narrow[7].left, 7);
    EXPECT_DOUBLE_EQ(narrow[7].width(), 1); // no gap at 1 px a bucket
    // The lane's middle is at 20 and a full swing is 20 px, so -0.5 to 0.5 runs from 20 - 10 to 20
    // + 10.
    EXPECT_DOUBLE_EQ(narrow[7].top, 10);
    EXPECT_DOUBLE_EQ(narrow[7].bottom, 30);
    const std::vector<tk::Rect> wide = barsOf(waveformPath(peaks, {400, 40}));
    ASSERT_EQ(wide.size(), 100U);
    // 400 px for 100 buckets is 4 px each, so bucket 1 starts at 4.
    EXPECT_DOUBLE_EQ(wide[1].left, 4);
    EXPECT_DOUBLE_EQ(wide[1].width(), 3); // 3 px and a 1 px gap

    // Flat buckets: 1 px high around their value, kept inside the lane.
    const std::vector<tk::Rect> flat =
        barsOf(waveformPath({0.0F, 0.0F, 1.0F, 1.0F, -1.0F, -1.0F}, {30, 40}));
    ASSERT_EQ(flat.size(), 3U);
    // The value 0 sits at 20 and its 1 px bar spans 19.5 to 20.5. Centred the same way, 1 would
    // span -0.5 to 0.5 and -1 would span 39.5 to 40.5, so these two are shifted inside to 0 to 1
    // and 39 to 40.
    EXPECT_DOUBLE_EQ(flat[0].top, 19.5);
    EXPECT_DOUBLE_EQ(flat[0].height(), 1);
    EXPECT_DOUBLE_EQ(flat[1].top, 0);
    EXPECT_DOUBLE_EQ(flat[2].top, 39);
    EXPECT_DOUBLE_EQ(flat[2].bottom, 40);

    EXPECT_TRUE(waveformPath({}, {100, 40}).isEmpty());
    EXPECT_TRUE(waveformPath(peaks, {0, 40}).isEmpty());
    EXPECT_TRUE(waveformPath({0.5F}, {100, 40}).isEmpty()); // half a bucket is none
}

TEST(WaveformPainter, RepaintsForNewPeaksOrColourOnly)
{
    auto peaks = std::make_shared<const std::vector<float>>(std::vector<float>{-1, 1});
    const WaveformPainter a(peaks, tk::Color(0xFF336699));
    EXPECT_FALSE(WaveformPainter(peaks, tk::Color(0xFF336699)).shouldRepaint(a));
    EXPECT_TRUE(WaveformPainter(peaks, tk::Color(0xFF000000)).shouldRepaint(a));
    // Peaks are compared by pointer, not by content: an equal copy in a new vector still repaints.
    EXPECT_TRUE(WaveformPainter(std::make_shared<const std::vector<float>>(*peaks),
                                tk::Color(0xFF336699))
                    .shouldRepaint(a));
}

// Gives the first image drawn, or null when there is none. The pointer leads into the list, so the
// caller has to keep the list alive while using it.
const tk::DrawImageRectOp* onlyImage(const tk::DisplayList& list)
{
    for (const tk::DisplayOp& op : list.ops())
        if (const auto* image = std::get_if<tk::DrawImageRectOp>(&op))
            return image;
    return nullptr;
}

TEST(FilmstripPainter, CutsAtTheLaneEndOrStretchesAcrossIt)
{
    QImage strip(600, 60, QImage::Format_RGBA8888);
    strip.fill(Qt::red);
    {
        tk::Canvas canvas;
        FilmstripPainter(strip).paint(canvas, {200, 30}); // half height: 400 px of the strip fit
        const auto list = canvas.finish();
        const tk::DrawImageRectOp* image = onlyImage(*list);
        ASSERT_TRUE(image);
        EXPECT_DOUBLE_EQ(image->src.right, 400);
        EXPECT_DOUBLE_EQ(image->dst.right, 200);
        EXPECT_DOUBLE_EQ(image->dst.bottom, 30);
    }
    {
        tk::Canvas canvas;
        // At full height the strip covers 600 of 900 px, so all of it is drawn at 1.5 times its
        // width.
        FilmstripPainter(strip).paint(canvas, {900, 60}); // shorter than the lane: stretched
        const auto list = canvas.finish();
        const tk::DrawImageRectOp* image = onlyImage(*list);
        ASSERT_TRUE(image);
        EXPECT_DOUBLE_EQ(image->src.right, 600);
        EXPECT_DOUBLE_EQ(image->dst.right, 900);
    }
    tk::Canvas empty;
    FilmstripPainter(QImage()).paint(empty, {100, 30});
    EXPECT_FALSE(onlyImage(*empty.finish()));
    // Copies of a QImage share their data and count as the same strip; strip.copy() has equal
    // pixels but data of its own, so it repaints.
    EXPECT_FALSE(FilmstripPainter(strip).shouldRepaint(FilmstripPainter(strip)));
    EXPECT_TRUE(FilmstripPainter(strip.copy()).shouldRepaint(FilmstripPainter(strip)));
}

} // namespace
} // namespace quorl
