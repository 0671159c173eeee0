/*
 * Decodes a sound whole into memory, then feeds it to an AudioOutput in short chunks on the thread
 * that called playBlocking(). The control methods only change state under m_mutex, and the loop
 * acts on it at its next turn; those that can end its wait also notify m_wake. The playing thread
 * alone touches the output and writes without the lock, so a control call need not wait out a
 * chunk.
 */
#include "dsp_core/desktop_player.h"

#include "dsp_core/audio_file_reader.h"

#include <algorithm>
#include <cmath>

namespace quorl {

DesktopPlayer::DesktopPlayer(AudioOutputFactory outputs)
    : m_outputs(std::move(outputs))
{}

Result<void> DesktopPlayer::playBlocking(const QString& path)
{
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(m_mutex);
        // A stop() from here on changes the counter, so this run can tell that it was stopped even
        // before it plays.
        generation = m_stopGeneration;
        // A seek made while the file decodes still counts.
        m_position = 0;
    }
    TRY_ASSIGN(reader, AudioFileReader::open(path));
    if (reader.facts().durationMs > kMaxPlayableMs)
        return fail(u"dsp.budget"_qs, u"the sound is longer than 15 minutes; the player takes at "
                                      u"most 15 minutes"_qs);
    std::vector<float> samples;
    bool overBudget = false;
    // The limit is 900000 ms, or 43200000 frames. Asking for one millisecond more lets a longer
    // sound whose container gives no length trip the check below instead of being cut short
    // unnoticed.
    TRY(reader.read(0, kMaxPlayableMs + 1, kSampleRate, kChannels,
                    [&](const float* run, qsizetype frames) {
                        if (qsizetype(samples.size()) / kChannels + frames >
                            kMaxPlayableMs * kSampleRate / 1000) {
                            overBudget = true;
                            return;
                        }
                        samples.insert(samples.end(), run, run + frames * kChannels);
                    }));
    if (overBudget)
        return fail(u"dsp.budget"_qs, u"the sound is longer than 15 minutes; the player takes at "
                                      u"most 15 minutes"_qs);
    std::unique_ptr<AudioOutput> output = m_outputs(kSampleRate, kChannels);
    if (!output)
        return fail(u"dsp.output"_qs, u"no audio output could be opened"_qs);
    {
        std::lock_guard lock(m_mutex);
        if (generation != m_stopGeneration)
            return {}; // stopped while decoding
        m_samples = std::move(samples);
        m_frames = qsizetype(m_samples.size()) / kChannels;
        // A seek made during decoding was stored without this bound, as the length was not known
        // yet.
        m_position = std::min(m_position, double(m_frames));
        m_playing = true;
        m_outputName = output->name();
    }

    std::vector<float> chunk(std::size_t(kChunkFrames) * kChannels);
    Result<void> outcome;
    bool reachedEnd = false;
    for (;;) {
        bool more = true;
        {
            std::unique_lock lock(m_mutex);
            // A pause made during decoding holds here, ahead of the first chunk. Scrubbing gets
            // past a pause, and a stop gets past both.
            m_wake.wait(lock, [&] {
                return generation != m_stopGeneration || !m_paused || m_scrubbing;
            });
            if (generation != m_stopGeneration)
                break;
            // A request made while paused is carried out once the wait ends, before new frames are
            // filled, so old sound is not heard ahead of them.
            if (m_discard) {
                m_discard = false;
                output->discardQueued();
            }
            more = fillChunk(chunk);
        }
        if (!more) {
            reachedEnd = true;
            break;
        }
        if (outcome = output->write(chunk.data(), kChunkFrames); !outcome)
            break;
    }
    if (reachedEnd)
        output->drain();
    std::lock_guard lock(m_mutex);
    m_playing = false;
    if (reachedEnd)
        m_position = double(m_frames);
    return outcome;
}

// The caller holds m_mutex, and the chunk has room for kChunkFrames frames. A sound that ends
// inside the chunk is padded with silence; in normal playback the next call then returns false.
bool DesktopPlayer::fillChunk(std::vector<float>& chunk)
{
    // Sound frames per output frame: 2 skips every second one, -1 runs backwards, 0 repeats one
    // frame.
    const double step = m_scrubbing ? double(m_scrubSpeed) : 1.0;
    if (!m_scrubbing && m_position >= double(m_frames))
        return false;
    for (int f = 0; f < kChunkFrames; ++f) {
        const double at = m_position;
        const auto index = std::int64_t(std::floor(at));
        float* out = chunk.data() + std::size_t(f) * kChannels;
        if (index < 0 || index >= m_frames) {
            std::fill(out, out + kChannels, 0.0F);
        } else {
            const auto fraction = float(at - double(index));
            // The last frame has no successor and is blended with itself. At position 10.25,
            // samples 0.4 and 0.8 give 0.4 + 0.4 x 0.25 = 0.5.
            const std::int64_t next = std::min(index + 1, m_frames - 1);
            for (int c = 0; c < kChannels; ++c) {
                const float a = m_samples[std::size_t(index * kChannels + c)];
                const float b = m_samples[std::size_t(next * kChannels + c)];
                out[c] = a + (b - a) * fraction;
            }
        }
        m_position = std::clamp(m_position + step, 0.0, double(m_frames));
    }
    return true;
}

void DesktopPlayer::pause()
{
    std::lock_guard lock(m_mutex);
    m_paused = true;
    m_discard = true;
}

void DesktopPlayer::resume()
{
    {
        std::lock_guard lock(m_mutex);
        m_paused = false;
    }
    m_wake.notify_all();
}

void DesktopPlayer::stop()
{
    {
        std::lock_guard lock(m_mutex);
        // Only signals the loop; playBlocking() returns later on its own thread. Clearing the
        // pause below keeps the next playback from starting held.
        ++m_stopGeneration;
        m_paused = false;
        m_scrubbing = false;
        m_position = 0;
    }
    m_wake.notify_all();
}

void DesktopPlayer::seekToMs(std::uint64_t positionMs)
{
    std::lock_guard lock(m_mutex);
    // 1500 ms become frame 72000. A seek made before playBlocking() starts is lost, because that
    // sets the position to 0.
    const double frame = double(std::min<std::uint64_t>(positionMs, std::uint64_t(1) << 40)) *
                         kSampleRate / 1000.0;
    m_position = m_playing ? std::min(frame, double(m_frames)) : frame;
    m_discard = true;
}

void DesktopPlayer::startScrub(float speed)
{
    {
        std::lock_guard lock(m_mutex);
        m_scrubbing = true;
        // std::clamp would let NaN through, and it would then spread into m_position.
        m_scrubSpeed = std::isnan(speed) ? 0.0F : std::clamp(speed, -8.0F, 8.0F);
        m_discard = true;
    }
    m_wake.notify_all();
}

void DesktopPlayer::stopScrub()
{
    std::lock_guard lock(m_mutex);
    m_scrubbing = false;
    m_discard = true;
}

std::uint64_t DesktopPlayer::positionMs() const
{
    std::lock_guard lock(m_mutex);
    // Counts frames already filled, so it runs ahead of the ear by what the output still holds.
    return std::uint64_t(m_position * 1000.0 / kSampleRate);
}

std::uint64_t DesktopPlayer::durationMs() const
{
    std::lock_guard lock(m_mutex);
    return std::uint64_t(m_frames * 1000 / kSampleRate);
}

float DesktopPlayer::playbackSpeed() const
{
    std::lock_guard lock(m_mutex);
    return m_scrubbing ? m_scrubSpeed : 1.0F;
}

bool DesktopPlayer::isPlaying() const
{
    std::lock_guard lock(m_mutex);
    return m_playing;
}

QString DesktopPlayer::outputName() const
{
    std::lock_guard lock(m_mutex);
    return m_outputName;
}

} // namespace quorl
