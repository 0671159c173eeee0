// The waveform of a sound clip's lane: it asks the cache for the clip's window, draws what comes
// back folded to the lane, and drops an answer for a clip it no longer shows.

#include "timeline/clip_waveform.h"

#include "async/shared_outcome.h"
#include "timeline/audio_peaks_cache.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/layout_views.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

// Mounts a real lane over a cache whose reads stay open until a test sets the gate of that path.
// The stamp never changes, so a second read of one window could not be put down to a changed file.
class ClipWaveformTest : public ::testing::Test {
protected:
    TimelineClip clip(const QString& src)
    {
        TimelineClip c;
        c.kind = TimelineClipKind::audio;
        c.src = src;
        c.trimIn = 1.5;
        c.end = 4;
        c.speed = 2;
        return c;
    }
    tk::ViewPtr lane(const QString& src)
    {
        return tk::make<tk::SizedBox>(
            {.width = 200, .height = 40,
             .child = tk::make<ClipWaveform>({.clip = clip(src), .cache = &m_cache})});
    }
    bool showsWaveform() const
    {
        return !m_tester.findAll(tk::Finder::byType<WaveformView>()).empty();
    }

    tk::ViewTester m_tester;
    QHash<QString, SharedOutcome<Result<std::vector<float>>>> m_gates;
    QStringList m_reads;
    AudioPeaksCache m_cache{
        [this](QString path, std::int64_t fromMs, std::int64_t toMs,
               int buckets) -> Task<Result<std::vector<float>>> {
            m_reads << path + u' ' + QString::number(fromMs) + u' ' + QString::number(toMs) +
                           u' ' + QString::number(buckets);
            // QHash makes the gate on first use, so each path has its own and the answers can be
            // released in either order.
            auto waiting = m_gates[path].wait();
            co_return co_await std::move(waiting);
        },
        [](const QString&) { return std::optional<QString>(u"1|1"_qs); }};
};

// Two floats a bucket, so 800 buckets give 1600 values, an even band at half the full swing.
std::vector<float> evenPeaks(int buckets)
{
    std::vector<float> peaks;
    for (int i = 0; i < buckets; ++i) {
        peaks.push_back(-0.5F);
        peaks.push_back(0.5F);
    }
    return peaks;
}

TEST_F(ClipWaveformTest, LoadsTheClipWindowAndDrawsItFoldedToTheLane)
{
    m_tester.pumpView(lane(u"a.wav"_qs));
    // From 1.5 s on, 4 s at speed 2 reach 9.5 s; that window of 8 s asks for 800 buckets, whatever
    // the lane's 200 px.
    EXPECT_EQ(m_reads, QStringList{u"a.wav 1500 9500 800"_qs});
    // Until the read is answered the lane has no waveform view at all.
    EXPECT_FALSE(showsWaveform());
    m_gates[u"a.wav"_qs].set(evenPeaks(800));
    m_tester.pump();
    m_tester.pump();
    ASSERT_TRUE(showsWaveform());
    const QString paint = m_tester.dumpDisplayList();
    EXPECT_TRUE(paint.contains(u"Path"_qs)) << paint.left(400).toStdString();
    m_tester.pumpView(lane(u"a.wav"_qs)); // the same window: no second read
    EXPECT_EQ(m_reads.size(), 1);
}

TEST_F(ClipWaveformTest, AnAnswerForAClipNoLongerShownIsDropped)
{
    m_tester.pumpView(lane(u"a.wav"_qs));
    m_tester.pumpView(lane(u"b.wav"_qs));
    EXPECT_EQ(m_reads.size(), 2);
    // The answer for a.wav comes only after the lane has moved on to b.wav. If it were taken, the
    // b.wav lane would show the sound of another clip.
    m_gates[u"a.wav"_qs].set(evenPeaks(800));
    m_tester.pump();
    m_tester.pump();
    EXPECT_FALSE(showsWaveform());
    // Dropping the late answer must not end the wait for the right one.
    m_gates[u"b.wav"_qs].set(evenPeaks(800));
    m_tester.pump();
    m_tester.pump();
    EXPECT_TRUE(showsWaveform());
}

} // namespace
} // namespace quorl
