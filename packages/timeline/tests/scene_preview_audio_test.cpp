// The scene's sound following the scene clock, on fake time with a scripted mixer and player:
// one preparation for many asks, drift, cached sources, stale fetches, the ruler, and clean-up.

#include "timeline/scene_preview_audio.h"

#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "render/scene_media_hosts.h"
#include "timeline/scene_clock_controller.h"
#include "timeline/testing/recording_preview_player.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

class ScenePreviewAudioTest : public ::testing::Test {
protected:
    ScenePreviewAudioTest()
    {
        m_clock.configure(10, 30);
    }
    ~ScenePreviewAudioTest() override
    {
        m_audio.reset();
        m_clock.dispose();
    }

    void make()
    {
        m_audio = std::make_unique<ScenePreviewAudio>(
            m_clock,
            [this](QString path) -> Task<Result<std::optional<ScenePreviewTrack>>> {
                fetches << path;
                m_gate = SharedOutcome<bool>();
                auto waiting = m_gate.wait();
                const bool withSound = co_await std::move(waiting);
                std::optional<ScenePreviewTrack> track;
                if (withSound)
                    track = ScenePreviewTrack{path};
                co_return track;
            },
            m_player, [this](const QString& path) { discarded << path; },
            ScenePreviewAudio::Options{.tempPath = [](int n) -> QString {
                                           return u"/run/q/mix_"_qs + QString::number(n) +
                                                  u".wav"_qs;
                                       },
                                       .log = [this](const QString& line) { logs << line; }});
    }
    // Lets the running fetch answer with a track.
    void answerFetch(bool withSound = true)
    {
        m_gate.set(withSound);
        m_time->flush();
    }

    std::shared_ptr<FakeClock> m_time = std::make_shared<FakeClock>();
    EngineContext m_engine{{m_time, {}}};
    EngineContext::Scope m_scope{m_engine};
    SceneClockController m_clock;
    std::shared_ptr<timeline_testing::RecordingPreviewPlayer> m_player =
        std::make_shared<timeline_testing::RecordingPreviewPlayer>();
    std::unique_ptr<ScenePreviewAudio> m_audio;
    SharedOutcome<bool> m_gate;
    QStringList fetches;
    QStringList discarded;
    QStringList logs;
};

TEST_F(ScenePreviewAudioTest, PlayBeforeWarmUpFetchesOnceThenResumesWithoutFetching)
{
    make();
    m_clock.seek(2);
    m_clock.setPlaying(true);
    m_time->advanceMillis(100); // ticks while the mix is being made ask for nothing more
    EXPECT_EQ(fetches.size(), 1);
    answerFetch();
    ASSERT_GE(m_player->calls.size(), 2);
    EXPECT_EQ(m_player->calls[0], u"load /run/q/mix_0.wav"_qs) << m_player->calls.join(u'|').toStdString();
    EXPECT_TRUE(m_player->calls[1].startsWith(u"play 2"_qs)) << m_player->calls[1].toStdString();
    EXPECT_TRUE(m_audio->playerPlaying());

    m_clock.setPlaying(false);
    m_time->flush();
    EXPECT_EQ(m_player->calls.back(), u"pause"_qs);
    m_clock.setPlaying(true);
    m_time->flush();
    EXPECT_TRUE(m_player->calls.back().startsWith(u"play "_qs));
    EXPECT_EQ(fetches.size(), 1);
    m_clock.setPlaying(false);
}

TEST_F(ScenePreviewAudioTest, DriftBeyond120MsSeeksThePlayer)
{
    make();
    m_clock.setPlaying(true);
    answerFetch();
    const qsizetype before = m_player->calls.size();
    m_clock.seek(m_clock.position() + 0.1); // 3 frames ahead of where the player should be
    m_time->flush();
    EXPECT_EQ(m_player->calls.size(), before);
    m_clock.seek(m_clock.position() + 0.13); // snaps to 4 frames: 0.133 s
    m_time->flush();
    ASSERT_EQ(m_player->calls.size(), before + 1);
    EXPECT_TRUE(m_player->calls.back().startsWith(u"seek "_qs));
    m_clock.setPlaying(false);
}

TEST_F(ScenePreviewAudioTest, BackToACachedSourcePlaysAtOnce)
{
    make();
    m_audio->selectSource(u"/p/a.quorl"_qs);
    m_audio->rendered();
    m_time->advanceMillis(1500); // the quiet-moment warm-up
    ASSERT_EQ(fetches.size(), 1);
    answerFetch();
    EXPECT_EQ(m_player->calls, QStringList{u"load /run/q/mix_0.wav"_qs});

    m_audio->selectSource(u"/p/b.quorl"_qs); // waits for b's render before any fetch
    m_time->advanceMillis(3000);
    EXPECT_EQ(fetches.size(), 1);

    m_audio->selectSource(u"/p/a.quorl"_qs);
    m_clock.setPlaying(true);
    m_time->flush();
    EXPECT_EQ(fetches.size(), 1); // no fetch, no render awaited
    EXPECT_TRUE(m_player->calls.back().startsWith(u"play "_qs));
    EXPECT_EQ(m_audio->currentTrack()->path, u"/run/q/mix_0.wav"_qs);
    m_clock.setPlaying(false);
}

TEST_F(ScenePreviewAudioTest, AnInvalidateDuringAFetchDiscardsWhatArrives)
{
    make();
    m_audio->scheduleWarm();
    m_time->advanceMillis(1500);
    ASSERT_EQ(fetches.size(), 1);
    SharedOutcome<bool> first = m_gate;
    m_audio->invalidate();
    first.set(true);
    m_time->flush();
    EXPECT_TRUE(discarded.contains(u"/run/q/mix_0.wav"_qs));
    EXPECT_FALSE(m_audio->currentTrack());
    EXPECT_TRUE(m_player->calls.isEmpty());
}

TEST_F(ScenePreviewAudioTest, ReleasingTheRulerWhilePausedEndsTheScrubAndStaysPaused)
{
    make();
    m_audio->scheduleWarm();
    m_time->advanceMillis(1500);
    answerFetch();
    m_clock.beginScrub();
    m_time->advanceMillis(100);
    m_clock.seek(1);
    m_time->flush();
    EXPECT_TRUE(m_player->calls.back().startsWith(u"scrub 10"_qs)) // 1 s in 0.1 s
        << m_player->calls.back().toStdString();
    m_clock.endScrub();
    m_time->flush();
    const QStringList tail = m_player->calls.mid(m_player->calls.size() - 2);
    EXPECT_EQ(tail, (QStringList{u"endScrub 1000"_qs, u"pause"_qs}));
    EXPECT_FALSE(m_audio->playerPlaying());
}

TEST_F(ScenePreviewAudioTest, DisposeStopsThePlayerAndDeletesEveryFile)
{
    make();
    m_audio->scheduleWarm();
    m_time->advanceMillis(1500);
    answerFetch(); // mix_0, loaded
    m_audio->invalidate();
    m_time->advanceMillis(1500);
    answerFetch(); // mix_1, current
    m_audio->dispose();
    m_time->flush();
    EXPECT_EQ(m_player->calls.back(), u"stop"_qs);
    EXPECT_TRUE(discarded.contains(u"/run/q/mix_0.wav"_qs));
    EXPECT_TRUE(discarded.contains(u"/run/q/mix_1.wav"_qs));
    EXPECT_TRUE(m_audio->writtenFiles().isEmpty());
}

TEST_F(ScenePreviewAudioTest, ASilentSceneLeavesNoTrackAndTriesAgainLater)
{
    make();
    m_audio->scheduleWarm();
    m_time->advanceMillis(1500);
    answerFetch(false);
    EXPECT_FALSE(m_audio->currentTrack());
    EXPECT_TRUE(logs.contains(u"[scene-audio] warm: prepared → nothing (silent or stale)"_qs));
    m_audio->scheduleWarm();
    m_time->advanceMillis(1500);
    EXPECT_EQ(fetches.size(), 2);
    answerFetch(); // a mix never answered would be left waiting
}

} // namespace
} // namespace quorl
