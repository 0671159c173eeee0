// The DSP module and the timeline's geometry: peaks of 10-minute WAV and MP3 files (budget
// 300 ms), decoding 60 s of stereo (100 ms), a 20,000-bucket waveform at 1,200 px (1 ms), the
// lanes of a 200-lane scene (0.5 ms), and the scrub latency from a speed change to the next
// chunk handed to the sound server (50 ms; reported only where a server answers).
//
// The sound files are made once by sox and ffmpeg in a temporary folder.

#include "dsp_core/audio_output.h"
#include "dsp_core/desktop_player.h"
#include "dsp_core/sound_analysis.h"
#include "timeline/timeline_rows.h"
#include "timeline/waveform_painter.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace quorl {
namespace {

// Times sound decoding, waveform and timeline geometry, and the response of a playing sound to a
// speed change. Sound files are generated on first use into one temporary folder, shared by the
// benchmarks and removed when the program ends. The decoding benchmarks ask for their file before
// the timed loop, so generation is never measured. The scrub benchmark plays on a second thread
// through an output wrapper, and the two threads meet in one atomic time mark: the wrapper sets
// and clears it, the timed loop waits for it.
const QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

// Runs the program only if the file is not there yet, so benchmarks that name the same file share
// it. The argument OUT stands for the full path; the replacement works on a copy of the list and
// inside each argument, so no other argument may contain those letters. The path is returned
// whatever the program's outcome.
QString madeFile(const QString& name, const QString& program, const QStringList& arguments)
{
    const QString path = folder().filePath(name);
    if (!QFile::exists(path)) {
        QProcess process;
        process.start(program, QStringList(arguments).replaceInStrings(u"OUT"_qs, path));
        process.waitForFinished(600000);
    }
    return path;
}

QString tenMinuteWav()
{
    // The null input with synth creates a stereo tone at 48 kHz that sweeps from 220 to 880 Hz
    // over the ten minutes.
    return madeFile(u"ten.wav"_qs, u"sox"_qs,
                    {u"-n"_qs, u"-r"_qs, u"48000"_qs, u"-c"_qs, u"2"_qs, u"OUT"_qs, u"synth"_qs,
                     u"10:00"_qs, u"sine"_qs, u"220-880"_qs});
}

QString tenMinuteMp3()
{
    // The generated tone has one channel, and "-ac 2" makes it stereo. At 192 kbit/s the 600
    // seconds come to about 14.4 MB of MP3.
    return madeFile(u"ten.mp3"_qs, u"ffmpeg"_qs,
                    {u"-loglevel"_qs, u"error"_qs, u"-f"_qs, u"lavfi"_qs, u"-i"_qs,
                     u"sine=frequency=330:sample_rate=44100:duration=600"_qs, u"-ac"_qs, u"2"_qs,
                     u"-c:a"_qs, u"libmp3lame"_qs, u"-b:a"_qs, u"192k"_qs, u"-y"_qs, u"OUT"_qs});
}

void BM_AudioPeaksTenMinuteWav(benchmark::State& state)
{
    const QString file = tenMinuteWav();
    // Ten minutes are 600,000 ms, so each of the 20,000 buckets covers 30 ms, or 1,440 frames at
    // 48 kHz.
    for (auto _ : state)
        benchmark::DoNotOptimize(audioPeaks(file, 0, 600000, 20000));
}
BENCHMARK(BM_AudioPeaksTenMinuteWav)->Unit(benchmark::kMillisecond);

void BM_AudioPeaksTenMinuteMp3(benchmark::State& state)
{
    const QString file = tenMinuteMp3();
    for (auto _ : state)
        benchmark::DoNotOptimize(audioPeaks(file, 0, 600000, 20000));
}
BENCHMARK(BM_AudioPeaksTenMinuteMp3)->Unit(benchmark::kMillisecond);

void BM_DecodePcmSixtySecondsStereo(benchmark::State& state)
{
    const QString file = tenMinuteWav();
    // Takes the third minute of the file rather than its start, so reaching the position is part
    // of the cost. The result is 60 x 48,000 x 2 = 5,760,000 samples, in the rate and channel
    // count the file already has.
    for (auto _ : state)
        benchmark::DoNotOptimize(decodePcm(file, 120000, 180000, 48000, 2));
}
BENCHMARK(BM_DecodePcmSixtySecondsStereo)->Unit(benchmark::kMillisecond);

void BM_WaveformPath20000BucketsAt1200Px(benchmark::State& state)
{
    std::vector<float> peaks;
    for (int i = 0; i < 20000; ++i) {
        // Each bucket is a pair, lowest value first. For i = 6 it is -0.8 and 0.55. The differing
        // periods of 7 and 5 keep neighbouring buckets uneven, so the outline is not a plain
        // rectangle; about 17 buckets share one pixel.
        peaks.push_back(-0.5F - float(i % 7) / 20);
        peaks.push_back(0.5F + float(i % 5) / 20);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(waveformPath(peaks, {1200, 48}));
}
BENCHMARK(BM_WaveformPath20000BucketsAt1200Px)->Unit(benchmark::kMicrosecond);

void BM_TimelineRows200Lanes(benchmark::State& state)
{
    SceneTimeline scene;
    scene.duration = 60;
    // A layer with its two tracks and one sound clip accounts for four lanes, and 50 layers make
    // 200. The tracks carry eight keys each, 800 in all.
    for (int l = 0; l < 50; ++l) {
        TimelineLayer layer;
        layer.id = u"layer"_qs + QString::number(l);
        layer.in = l;
        for (int t = 0; t < 2; ++t) {
            TimelineTrack track;
            track.value = u"opacity"_qs;
            for (int k = 0; k < 8; ++k)
                track.keys.push_back({.at = double(k), .v = {}, .curve = {}, .pause = 0,
                                      .line = k});
            layer.tracks.push_back(track);
        }
        TimelineClip sound;
        sound.kind = TimelineClipKind::audio;
        sound.src = u"sfx/hit.wav"_qs;
        layer.clips.push_back(sound);
        scene.layers.push_back(layer);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(timelineRows(scene));
}
BENCHMARK(BM_TimelineRows200Lanes)->Unit(benchmark::kMicrosecond);

// Wraps the Pulse output and notes when the first chunk after a scrub reaches it.
class TimedOutput final : public AudioOutput {
public:
    // Takes over the wrapped output but only borrows the mark, which must outlive this object.
    TimedOutput(std::unique_ptr<AudioOutput> inner, std::atomic<std::int64_t>& heardAt)
        : m_inner(std::move(inner))
        , m_heardAt(heardAt)
    {}
    Result<void> write(const float* samples, int frames) override
    {
        // The chunk is handed on first and timed afterwards, so the mark includes the time the
        // write itself takes. The exchange succeeds only while the mark is 0: the first chunk
        // after a reset stores its time, and later ones leave it alone.
        Result<void> written = m_inner->write(samples, frames);
        std::int64_t expected = 0;
        m_heardAt.compare_exchange_strong(
            expected, std::chrono::steady_clock::now().time_since_epoch().count());
        return written;
    }
    void discardQueued() override
    {
        // Dropping the queue also clears the mark, so the next chunk written is the one that gets
        // timed. The scrub benchmark depends on this happening at each speed change.
        m_inner->discardQueued();
        m_heardAt = 0;
    }
    void drain() override { m_inner->drain(); }
    QString name() const override { return m_inner->name(); }

private:
    std::unique_ptr<AudioOutput> m_inner;
    std::atomic<std::int64_t>& m_heardAt;
};

void BM_ScrubLatency(benchmark::State& state)
{
    QString why;
    // Opens an output merely to see whether a server answers; it is closed again at once, and the
    // reason for a failure goes into the skip message.
    if (!openPulseOutput(48000, 2, &why)) {
        state.SkipWithError(qPrintable(u"no sound server: "_qs + why));
        return;
    }
    // Declared before the player, so it is still there when the player and its outputs are
    // destroyed.
    std::atomic<std::int64_t> heardAt{0};
    DesktopPlayer player([&heardAt](int rate, int channels) -> std::unique_ptr<AudioOutput> {
        return std::make_unique<TimedOutput>(openPulseOutput(rate, channels), heardAt);
    });
    const QString file = madeFile(u"scrub.wav"_qs, u"sox"_qs,
                                  {u"-n"_qs, u"-r"_qs, u"48000"_qs, u"-c"_qs, u"2"_qs, u"OUT"_qs,
                                   u"synth"_qs, u"30"_qs, u"sine"_qs, u"440"_qs});
    // playBlocking holds its thread until playback ends, so it gets one of its own while this
    // thread changes the speed.
    std::thread playing([&] { (void)player.playBlocking(file); });
    // Waits for playback to start, so the first round measures a speed change and not the opening
    // of the file.
    while (!player.isPlaying())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    float speed = 2;
    for (auto _ : state) {
        const auto changed = std::chrono::steady_clock::now();
        // The sign flips before the call, giving -2, 2, -2 and so on. Each round is a real change,
        // and the position swings to and fro instead of running off the end of the 30-second file.
        player.startScrub(speed = -speed);
        // Zero means the queue was dropped and nothing written since; a time before the change
        // belongs to an earlier chunk. Both sides count ticks of the same steady clock, so they
        // can be compared.
        while (heardAt == 0 ||
               heardAt < changed.time_since_epoch().count())
            std::this_thread::yield();
        // Ticks are taken as nanoseconds and handed over in seconds: a difference of 20,000,000 is
        // 0.02, shown as 20 ms.
        state.SetIterationTime(double(heardAt - changed.time_since_epoch().count()) / 1e9);
    }
    // Stopping comes first, since it lets the blocking call return; the thread must then be
    // joined, because destroying a joinable one ends the program.
    player.stop();
    playing.join();
}
// Manual time makes the report use the value set in each round instead of the loop's own duration.
BENCHMARK(BM_ScrubLatency)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
} // namespace quorl

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
