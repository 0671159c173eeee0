/*
 * Carries interleaved 32-bit float frames to a PulseAudio server or, when no stream can be opened,
 * swallows them at the pace they would have been heard. The factory from
 * defaultAudioOutputFactory() makes that choice anew at each call, so a server that starts later
 * serves the next playback. Both outputs block in write(), and the player's loop has no other
 * clock than that.
 */
#include "dsp_core/audio_output.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <QDebug>

#include <atomic>
#include <thread>

namespace quorl {

AudioOutput::~AudioOutput() = default;

namespace {

// Kept short so that a scrub step or a seek is heard within a few tens of milliseconds.
constexpr int kPulseTargetLatencyMs = 30;

class PulseOutput final : public AudioOutput {
public:
    PulseOutput(pa_simple* stream, int channels)
        : m_stream(stream)
        , m_channels(channels)
    {}
    ~PulseOutput() override { pa_simple_free(m_stream); }

    Result<void> write(const float* samples, int frames) override
    {
        int error = 0;
        // The length is in bytes: 480 stereo frames are 480 x 2 x 4 = 3840.
        if (pa_simple_write(m_stream, samples,
                            std::size_t(frames) * std::size_t(m_channels) * sizeof(float),
                            &error) < 0)
            return fail(u"dsp.output"_qs,
                        u"the sound server refused the sound: "_qs +
                            QString::fromUtf8(pa_strerror(error)));
        return {};
    }
    void discardQueued() override { pa_simple_flush(m_stream, nullptr); }
    void drain() override { pa_simple_drain(m_stream, nullptr); }
    QString name() const override { return u"pulse"_qs; }

private:
    pa_simple* m_stream;
    int m_channels;
};

class SilentOutput final : public AudioOutput {
public:
    explicit SilentOutput(int sampleRate)
        : m_sampleRate(sampleRate)
    {}

    Result<void> write(const float*, int frames) override
    {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point now = Clock::now();
        // The first write finds the deadline at the clock's epoch, and one after a pause finds it
        // long past. Without this step the sleeps would return at once until the lost time had
        // been made up.
        if (m_deadline < now)
            m_deadline = now;
        // 480 frames at 48000 Hz add 10000 microseconds; the rate must not be 0.
        m_deadline += std::chrono::microseconds(std::int64_t(frames) * 1'000'000 / m_sampleRate);
        std::this_thread::sleep_until(m_deadline);
        return {};
    }
    // write() returns only when its frames' time is over, so nothing is left to drop or wait for.
    void discardQueued() override {}
    void drain() override {}
    QString name() const override { return u"silent"_qs; }

private:
    int m_sampleRate;
    std::chrono::steady_clock::time_point m_deadline{};
};

} // namespace

std::unique_ptr<AudioOutput> openPulseOutput(int sampleRate, int channels, QString* why)
{
    pa_sample_spec spec{};
    spec.format = PA_SAMPLE_FLOAT32LE;
    spec.rate = std::uint32_t(sampleRate);
    spec.channels = std::uint8_t(channels);
    pa_buffer_attr attributes{};
    attributes.maxlength = std::uint32_t(-1);
    // Needs the finished spec: 30 ms at 48 kHz stereo are 1440 frames of 8 bytes, so 11520 bytes.
    // The fields set to -1 are left to the server.
    attributes.tlength = std::uint32_t(pa_usec_to_bytes(kPulseTargetLatencyMs * 1000, &spec));
    attributes.prebuf = std::uint32_t(-1);
    attributes.minreq = std::uint32_t(-1);
    attributes.fragsize = std::uint32_t(-1);
    int error = 0;
    pa_simple* stream = pa_simple_new(nullptr, "Quorl", PA_STREAM_PLAYBACK, nullptr,
                                      "Preview sound", &spec, nullptr, &attributes, &error);
    if (!stream) {
        if (why)
            *why = QString::fromUtf8(pa_strerror(error));
        return nullptr;
    }
    return std::make_unique<PulseOutput>(stream, channels);
}

std::unique_ptr<AudioOutput> makeSilentOutput(int sampleRate)
{
    return std::make_unique<SilentOutput>(sampleRate);
}

AudioOutputFactory defaultAudioOutputFactory()
{
    return [](int sampleRate, int channels) -> std::unique_ptr<AudioOutput> {
        QString why;
        if (std::unique_ptr<AudioOutput> pulse = openPulseOutput(sampleRate, channels, &why))
            return pulse;
        static std::atomic<bool> told{false};
        // exchange() gives false to one caller only, so threads falling back together still log a
        // single line.
        if (!told.exchange(true))
            qInfo().noquote() << u"[dsp] no sound server ("_qs + why +
                                     u"): playing silently"_qs;
        return makeSilentOutput(sampleRate);
    };
}

} // namespace quorl
