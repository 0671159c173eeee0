// The preview sound player and its back-end on a scripted DSP player and fake time: the seek
// window of the position poll, the speed step, scrub clamping, loading, and reopening after the
// end.

#include "media_plugin/desktop_player_backend.h"
#include "media_plugin/preview_audio.h"

#include "async/shared_outcome.h"
#include "dsp_core/dsp_playback.h"
#include "fake_media_plugin.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

// Stands in for the sound engine: commands are logged as text in calls, while position, speed and
// the ability to start are plain fields that a test sets between polls.
class ScriptedDsp final : public DspPlayback {
public:
    Task<bool> ensureInitialized() override
    {
        // The module counts as available only after it has been asked to start, and then only if
        // canStart allows it.
        available = canStart;
        co_return available;
    }
    bool isAvailable() const override { return available; }
    Task<Result<void>> playFileDesktop(QString path) override
    {
        calls << u"play "_qs + path;
        // Each playback needs a fresh outcome, as the previous one may already be set. The task
        // then stays pending until stopPlayback() or finish() sets it, so a playback lasts as long
        // as the test wants.
        playing = SharedOutcome<Result<void>>();
        auto waiting = playing.wait();
        co_return co_await std::move(waiting);
    }
    Result<void> pausePlayback() override { return record(u"pause"_qs); }
    Result<void> resumePlayback() override { return record(u"resume"_qs); }
    Result<void> stopPlayback() override
    {
        // A stop may follow a finished sound or another stop. The outcome is set once, so it is
        // left alone if it already has a result.
        if (!playing.isSet())
            playing.set(Result<void>{});
        return record(u"stop"_qs);
    }
    Result<void> seekToMs(std::uint64_t ms) override
    {
        return record(u"seek "_qs + QString::number(ms));
    }
    Result<std::uint64_t> getPositionMs() const override { return positionMs; }
    Result<std::uint64_t> getDurationMs() const override { return std::uint64_t(60000); }
    Result<float> getPlaybackSpeed() const override { return speed; }
    Result<void> startScrub(float s) override { return record(u"scrub "_qs + QString::number(s)); }
    Result<void> stopScrub() override { return record(u"stopScrub"_qs); }

    Result<void> record(QString call)
    {
        calls << call;
        return {};
    }
    // Ends the playback under way, as the sound's end does.
    void finish() { playing.set(Result<void>{}); }

    bool canStart = true;
    bool available = false;
    QStringList calls;
    std::uint64_t positionMs = 0;
    float speed = 1;
    SharedOutcome<Result<void>> playing;
};

class PreviewAudioTest : public ::testing::Test {
protected:
    PreviewAudioTest()
    {
        // Subscribed before any test body runs, so positions and speeds hold what the back-end
        // publishes from the start. Positions are kept in milliseconds for easy comparison.
        m_positionsHeard = m_backend->positionStream().listen(
            [this](const Duration& d) { positions.push_back(d.inMilliseconds()); });
        m_speedsHeard =
            m_backend->speedStream().listen([this](const double& s) { speeds.push_back(s); });
    }
    // A playback still under way ends with the test, as the player's own stop ends it.
    ~PreviewAudioTest() override
    {
        runOn(*m_clock, m_backend->stop());
        // Lets the work woken by the stop run while the clock, the context and the back-end still
        // exist.
        m_clock->flush();
    }

    std::shared_ptr<FakeClock> m_clock = std::make_shared<FakeClock>();
    EngineContext m_engine{{m_clock, {}}};
    EngineContext::Scope m_scope{m_engine};
    std::shared_ptr<ScriptedDsp> m_dsp = std::make_shared<ScriptedDsp>();
    std::shared_ptr<DesktopPlayerBackend> m_backend = std::make_shared<DesktopPlayerBackend>(m_dsp);
    PreviewAudio m_audio{m_backend};
    // Declared before the subscriptions, whose listeners write into these vectors, so that the
    // subscriptions are destroyed first.
    std::vector<std::int64_t> positions;
    std::vector<double> speeds;
    Subscription m_positionsHeard;
    Subscription m_speedsHeard;
};

TEST_F(PreviewAudioTest, PollsWaitForTheSeekTargetWithin300Ms)
{
    runOn(*m_clock, m_audio.load(u"/tmp/mix.wav"_qs));
    ASSERT_TRUE(runOn(*m_clock, m_audio.play(Duration{})));
    EXPECT_EQ(m_dsp->calls, QStringList{u"play /tmp/mix.wav"_qs}); // at 0: no seek
    ASSERT_TRUE(runOn(*m_clock, m_audio.seek(Duration::fromMilliseconds(10000))));
    // Drops what starting and seeking may have published, leaving just the results of the polls
    // that follow.
    positions.clear();
    // With the target at 10000, 9500 is 500 ms away and is held back; 9800 is 200 ms away, inside
    // the window, and is published.
    m_dsp->positionMs = 9500;
    m_clock->advanceMillis(300);
    EXPECT_TRUE(positions.empty()); // the player has not got there yet
    m_dsp->positionMs = 9800;
    m_clock->advanceMillis(100);
    EXPECT_EQ(positions, std::vector<std::int64_t>{9800});
    m_dsp->positionMs = 2000; // the target is forgotten: any position is published now
    m_clock->advanceMillis(100);
    EXPECT_EQ(positions.back(), 2000);
}

TEST_F(PreviewAudioTest, SpeedChangesOfMoreThanAHundredthArePublished)
{
    runOn(*m_clock, m_audio.load(u"a.wav"_qs));
    ASSERT_TRUE(runOn(*m_clock, m_audio.play(Duration{})));
    // 1.005 is 0.005 away from the normal speed and is ignored; 1.02 is 0.02 away and is
    // published.
    m_dsp->speed = 1.005F;
    m_clock->advanceMillis(100);
    EXPECT_TRUE(speeds.empty());
    m_dsp->speed = 1.02F;
    m_clock->advanceMillis(100);
    ASSERT_EQ(speeds.size(), 1U);
    // The speed is a float widened to double, so it is not exactly 1.02.
    EXPECT_NEAR(speeds[0], 1.02, 1e-6);
}

TEST_F(PreviewAudioTest, ScrubStartsPlaybackAndClampsTheSpeed)
{
    EXPECT_TRUE(runOn(*m_clock, m_audio.scrub(3))); // nothing loaded: nothing
    EXPECT_TRUE(m_dsp->calls.isEmpty());
    runOn(*m_clock, m_audio.load(u"a.wav"_qs));
    // Scrubbing needs a playback under way, so the file is opened first; the asked speed of 12 is
    // then cut to 8.
    ASSERT_TRUE(runOn(*m_clock, m_audio.scrub(12)));
    EXPECT_EQ(m_dsp->calls, (QStringList{u"play a.wav"_qs, u"scrub 8"_qs}));
    // The limit is the same backwards, -20 becoming -8. The sound is already playing, so no second
    // play is logged.
    ASSERT_TRUE(runOn(*m_clock, m_audio.scrub(-20)));
    EXPECT_EQ(m_dsp->calls.back(), u"scrub -8"_qs);
    ASSERT_TRUE(runOn(*m_clock, m_audio.endScrub(Duration::fromMilliseconds(1234))));
    // The first three calls are the play and the two scrubs. Scrubbing has to stop before the seek
    // puts the sound at its final position.
    EXPECT_EQ(m_dsp->calls.mid(3), (QStringList{u"stopScrub"_qs, u"seek 1234"_qs}));
}

TEST_F(PreviewAudioTest, PlayFromAPositionSeeksAfterStarting)
{
    runOn(*m_clock, m_audio.load(u"a.wav"_qs));
    ASSERT_TRUE(runOn(*m_clock, m_audio.play(Duration::fromMilliseconds(1500))));
    // The player's play call takes a path and no position, so the start position has to follow as
    // a seek.
    EXPECT_EQ(m_dsp->calls, (QStringList{u"play a.wav"_qs, u"seek 1500"_qs}));
    ASSERT_TRUE(runOn(*m_clock, m_audio.pause()));
    ASSERT_TRUE(runOn(*m_clock, m_audio.play(Duration::fromMilliseconds(2000))));
    // After a pause the file is still open: the player resumes and seeks instead of playing the
    // file from scratch.
    EXPECT_EQ(m_dsp->calls.mid(2), (QStringList{u"pause"_qs, u"resume"_qs, u"seek 2000"_qs}));
}

TEST_F(PreviewAudioTest, LoadingAnotherFileStopsTheCurrentOne)
{
    runOn(*m_clock, m_audio.load(u"a.wav"_qs));
    ASSERT_TRUE(runOn(*m_clock, m_audio.play(Duration{})));
    runOn(*m_clock, m_audio.load(u"a.wav"_qs)); // the same file: nothing
    EXPECT_EQ(m_dsp->calls, QStringList{u"play a.wav"_qs});
    // Another path stops the running sound but does not start the new one: stop is the last call,
    // and the state falls back to idle.
    runOn(*m_clock, m_audio.load(u"b.wav"_qs));
    EXPECT_EQ(m_dsp->calls.back(), u"stop"_qs);
    EXPECT_FALSE(m_audio.started());
    EXPECT_EQ(m_backend->state(), PlayerState::idle);
}

TEST_F(PreviewAudioTest, AfterTheEndTheNextPlayOpensTheFileAgain)
{
    runOn(*m_clock, m_audio.load(u"a.wav"_qs));
    ASSERT_TRUE(runOn(*m_clock, m_audio.play(Duration{})));
    m_dsp->finish();
    // finish() only sets the outcome; the back-end's waiting task needs this flush to see it and
    // move to ended.
    m_clock->flush();
    EXPECT_EQ(m_backend->state(), PlayerState::ended);
    EXPECT_FALSE(m_audio.started());
    ASSERT_TRUE(runOn(*m_clock, m_audio.play(Duration{})));
    // The second play opens the file again rather than resuming, because a finished playback has
    // nothing left to resume.
    EXPECT_EQ(m_dsp->calls.count(u"play a.wav"_qs), 2);
    EXPECT_EQ(m_backend->state(), PlayerState::playing);
}

TEST_F(PreviewAudioTest, WithoutTheModulePlayingIsAnErrorState)
{
    m_dsp->canStart = false;
    runOn(*m_clock, m_audio.load(u"a.wav"_qs));
    // The play task itself succeeds; the failure shows in the back-end's state, and no command
    // reaches the player.
    ASSERT_TRUE(runOn(*m_clock, m_audio.play(Duration{})));
    EXPECT_EQ(m_backend->state(), PlayerState::error);
    EXPECT_TRUE(m_dsp->calls.isEmpty());
    // stop() also clears the error state.
    ASSERT_TRUE(runOn(*m_clock, m_backend->stop()));
    EXPECT_EQ(m_backend->state(), PlayerState::idle);
}

} // namespace
} // namespace quorl
