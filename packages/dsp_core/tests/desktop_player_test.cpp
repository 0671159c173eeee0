// The desktop player on an output the test steps by hand: positions, pause, seek, scrubbing
// both ways, stop, and the end of the sound.

#include "dsp_core/desktop_player.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace quorl {
namespace {

// Blocks each write until the test grants it; records what was heard.
class SteppedOutput final : public AudioOutput {
public:
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        int granted = 0;
        int written = 0;
        // The number of the write waiting for its grant (1-based), 0 before any.
        int waiting = 0;
        std::int64_t frames = 0;
        bool open = false;
    };
    explicit SteppedOutput(std::shared_ptr<Shared> shared)
        : m_shared(std::move(shared))
    {}
    Result<void> write(const float*, int frames) override
    {
        std::unique_lock lock(m_shared->mutex);
        m_shared->waiting = m_shared->written + 1;
        m_shared->changed.notify_all();
        m_shared->changed.wait(lock, [&] { return m_shared->granted > m_shared->written; });
        ++m_shared->written;
        m_shared->frames += frames;
        m_shared->changed.notify_all();
        return {};
    }
    void discardQueued() override {}
    void drain() override {}
    QString name() const override { return u"stepped"_qs; }

private:
    std::shared_ptr<Shared> m_shared;
};

class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_file = m_dir.filePath(u"tone.wav"_qs);
        QProcess sox;
        sox.start(u"sox"_qs, {u"-n"_qs, u"-r"_qs, u"48000"_qs, u"-c"_qs, u"2"_qs, m_file,
                              u"synth"_qs, u"1"_qs, u"sine"_qs, u"440"_qs});
        ASSERT_TRUE(sox.waitForFinished(60000));
        ASSERT_EQ(sox.exitCode(), 0);
    }
    void TearDown() override
    {
        m_player.stop();
        {
            std::lock_guard lock(m_shared->mutex);
            m_shared->granted += 1'000'000;
        }
        m_shared->changed.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }
    void start()
    {
        m_thread = std::thread([this] { m_outcome = m_player.playBlocking(m_file); });
    }
    // Lets `n` more chunks through and waits until they were written and, when `more`, until
    // the player has filled the next chunk and waits to write it.
    void grant(int n, bool more = true)
    {
        std::unique_lock lock(m_shared->mutex);
        m_shared->granted += n;
        m_shared->changed.notify_all();
        const int target = m_shared->granted;
        m_shared->changed.wait(lock, [&] {
            return m_shared->written >= target && (!more || m_shared->waiting == target + 1);
        });
    }

    QTemporaryDir m_dir;
    QString m_file;
    std::shared_ptr<SteppedOutput::Shared> m_shared = std::make_shared<SteppedOutput::Shared>();
    DesktopPlayer m_player{[shared = m_shared](int, int) {
        return std::make_unique<SteppedOutput>(shared);
    }};
    std::thread m_thread;
    Result<void> m_outcome;
};

TEST_F(PlayerTest, PositionFollowsTheChunksHeard)
{
    start();
    grant(10); // 100 ms heard, and the eleventh chunk filled
    EXPECT_EQ(m_player.positionMs(), 110U);
    EXPECT_EQ(m_player.durationMs(), 1000U);
    EXPECT_FLOAT_EQ(m_player.playbackSpeed(), 1.0F);
    EXPECT_EQ(m_player.outputName(), u"stepped"_qs);
}

TEST_F(PlayerTest, PlaysToTheEndAndFinishesNormally)
{
    start();
    grant(100, false); // exactly one second of chunks
    m_thread.join();
    ASSERT_TRUE(m_outcome);
    EXPECT_EQ(m_player.positionMs(), 1000U);
    EXPECT_FALSE(m_player.isPlaying());
    EXPECT_EQ(m_shared->frames, 48000);
}

TEST_F(PlayerTest, SeekScrubBackwardsAndClampAtTheStart)
{
    start();
    grant(2);
    m_player.seekToMs(500);
    grant(2); // the chunk filled before the seek, then one from 500 ms
    EXPECT_EQ(m_player.positionMs(), 520U);
    m_player.startScrub(-4);
    EXPECT_FLOAT_EQ(m_player.playbackSpeed(), -4.0F);
    grant(2); // the chunk filled at 1x, then two filled at -4x: 40 ms back each
    EXPECT_EQ(m_player.positionMs(), 440U);
    m_player.startScrub(-8);
    grant(10); // ten more fills at -8x would go 800 ms back
    EXPECT_EQ(m_player.positionMs(), 0U); // held at the start, playback goes on
    EXPECT_TRUE(m_player.isPlaying());
    m_player.startScrub(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(m_player.playbackSpeed(), 0.0F);
    m_player.startScrub(12);
    EXPECT_FLOAT_EQ(m_player.playbackSpeed(), 8.0F);
    m_player.stopScrub();
    EXPECT_FLOAT_EQ(m_player.playbackSpeed(), 1.0F);
}

TEST_F(PlayerTest, PauseHoldsThePositionAndStopEndsPlayback)
{
    start();
    grant(5);
    m_player.pause();
    grant(1, false); // the chunk filled before the pause; then the loop waits
    EXPECT_EQ(m_player.positionMs(), 60U);
    m_player.resume();
    grant(1);
    EXPECT_EQ(m_player.positionMs(), 80U);
    m_player.stop();
    grant(1, false); // the write under way ends; the loop then sees the stop
    m_thread.join();
    EXPECT_TRUE(m_outcome);
    EXPECT_EQ(m_player.positionMs(), 0U);
}

TEST_F(PlayerTest, AMissingFileFailsPlayback)
{
    m_file = m_dir.filePath(u"gone.wav"_qs);
    start();
    m_thread.join();
    ASSERT_FALSE(m_outcome);
    EXPECT_EQ(m_outcome.error().kind, u"dsp.open"_qs);
}

TEST(AudioOutput, SilentOutputKeepsRealTimeWithoutADevice)
{
    std::unique_ptr<AudioOutput> silent = makeSilentOutput(48000);
    EXPECT_EQ(silent->name(), u"silent"_qs);
    std::vector<float> chunk(960);
    EXPECT_TRUE(silent->write(chunk.data(), 480));
}

} // namespace
} // namespace quorl
