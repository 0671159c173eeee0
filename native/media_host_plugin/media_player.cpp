/*
 * Plays a medium with two threads. MediaPlayer's methods run on the platform thread and write
 * wishes (running, playing, seek, speed, volume) into Control; Worker::run picks them up once per
 * turn, decodes ahead into a video and a sound queue, and hands out what PlaybackClock says is
 * due. Results come back as atomics that poll() reads, and pictures go through the handover to the
 * texture. open() starts a worker only after close() has joined the last one, and the texture id
 * arrives later by callback, so the first frame and the id may come in either order.
 */
#include "media_host_plugin/media_player.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

namespace quorl::media_host {

namespace {

constexpr int kOutputRate = 48000;
constexpr int kOutputChannels = 2;
// Frames of sound the worker hands the output per turn (10 ms).
constexpr int kAudioChunk = 480;
// How far ahead of the clock sound is written, and how late it may be before it is dropped.
constexpr std::int64_t kAudioLeadUs = 100'000;
constexpr std::int64_t kAudioLateUs = 200'000;
// Decoded video frames kept ahead, and seconds of sound.
constexpr std::size_t kVideoAhead = 4;
// A frame this close before the clock counts as at it.
constexpr std::int64_t kFrameSlackUs = 1000;
// Hard limits for one stream while the other is still short: reading goes on past kVideoAhead for
// missing sound, but stops at 16 frames so that memory stays bounded.
constexpr std::size_t kVideoMostAhead = 16;
constexpr double kAudioAheadSeconds = 0.5;
constexpr double kAudioMostAheadSeconds = 4.0;
// Durations above this (10^12 s) are endless sources.
constexpr std::int64_t kEndlessUs = 1'000'000'000'000'000'000LL;

using SteadyClock = std::chrono::steady_clock;

// Media time that runs at `speed` while running and holds still otherwise.
class PlaybackClock {
public:
    // The base plus the real time since m_since times the speed. With a base of 2,000,000, 400,000
    // us elapsed and speed 1.5 the answer is 2,600,000.
    std::int64_t nowUs() const
    {
        if (!m_running)
            return m_baseUs;
        const auto elapsed =
            std::chrono::duration<double, std::micro>(SteadyClock::now() - m_since).count();
        return m_baseUs + std::int64_t(elapsed * m_speed);
    }
    void setRunning(bool running)
    {
        if (running == m_running)
            return;
        // The time so far is folded into the base while m_running still has its old value;
        // flipping it first would count a pause as played time or lose the stretch just played.
        m_baseUs = nowUs();
        m_since = SteadyClock::now();
        m_running = running;
    }
    void setSpeed(double speed)
    {
        // The same rebase with the old speed still in place, so the new speed counts from now on
        // and the time does not jump.
        m_baseUs = nowUs();
        m_since = SteadyClock::now();
        m_speed = speed;
    }
    void jumpTo(std::int64_t us)
    {
        m_baseUs = us;
        m_since = SteadyClock::now();
    }

private:
    std::int64_t m_baseUs = 0;
    SteadyClock::time_point m_since = SteadyClock::now();
    double m_speed = 1;
    bool m_running = false;
};

} // namespace

// What the platform thread and the worker share.
struct MediaPlayer::Control {
    std::mutex mutex;
    std::condition_variable wake;
    // Under the mutex.
    bool running = false;
    bool playing = false;
    // A pending seek in microseconds. A newer seek overwrites one the worker has not taken yet, so
    // only the last one is carried out.
    std::optional<std::int64_t> seekUs;
    double speed = 1;
    double volume = 1;

    std::atomic<std::int32_t> state{0};
    std::atomic<std::int64_t> positionMs{0};
    std::atomic<std::int64_t> durationMs{0};
    std::atomic<std::int64_t> frames{0};
    std::atomic<std::int64_t> textureId{0};
    // The worker's newest frame for the texture; a frame made before the texture was
    // registered waits here until it is.
    const std::shared_ptr<FrameHandover> handover = std::make_shared<FrameHandover>();

    void setState(PlaybackState value) { state.store(std::int32_t(value)); }
    PlaybackState currentState() const { return PlaybackState(state.load()); }
};

// The worker's side: it alone touches the media, the decoders and the output once started.
class MediaPlayer::Worker {
public:
    Worker(std::unique_ptr<OpenedMedia> media, std::shared_ptr<Control> control,
           PlayerTextures* textures, AudioOutputFactory audio)
        : m_media(std::move(media))
        , m_control(std::move(control))
        , m_textures(textures)
        , m_audioFactory(std::move(audio))
        , m_packet(av_packet_alloc())
        , m_decoded(av_frame_alloc())
    {
        // Runs on the opening thread, before the worker thread starts. A duration of 0 or less
        // means unknown from here on: seeks are then not capped, and the end comes when the queues
        // run dry.
        m_durationUs = durationUs(*m_media->format);
        if (m_durationUs > kEndlessUs)
            m_durationUs = 0;
        m_control->durationMs.store(m_durationUs / 1000);
    }

    void run();

private:
    struct Commands {
        bool running = false;
        bool playing = false;
        std::optional<std::int64_t> seekUs;
        double speed = 1;
        double volume = 1;
    };

    Commands takeCommands();
    void seekTo(std::int64_t us);
    void fill();
    [[nodiscard]] bool wantsMore() const;
    void readOne();
    void receiveVideo();
    void receiveAudio();
    [[nodiscard]] bool resetResampler();
    void presentDueFrame(std::int64_t nowUs, bool evenIfEarly);
    [[nodiscard]] bool writeDueSound(std::int64_t nowUs, double volume);
    [[nodiscard]] double bufferedAudioSeconds() const
    {
        return double(m_sound.size() / kOutputChannels) / kOutputRate;
    }
    [[nodiscard]] bool drained() const
    {
        return m_eof && m_video.empty() && m_sound.size() < std::size_t(kOutputChannels);
    }
    void end();

    std::unique_ptr<OpenedMedia> m_media;
    std::shared_ptr<Control> m_control;
    PlayerTextures* m_textures;
    AudioOutputFactory m_audioFactory;
    std::unique_ptr<AudioOutput> m_output;
    PacketHandle m_packet;
    FrameHandle m_decoded;
    ScaleHandle m_scale;
    ResampleHandle m_resample;
    double m_resampleSpeed = 0;
    PlaybackClock m_clock;
    double m_speed = 1;
    std::int64_t m_durationUs = 0;
    bool m_eof = false;
    bool m_showNext = true; // the next decoded frame shows even while paused (open, seek)
    std::deque<FrameHandle> m_video;
    std::deque<float> m_sound;                    // interleaved stereo at kOutputRate
    std::int64_t m_soundStartUs = AV_NOPTS_VALUE; // media time of m_sound's first frame
};

MediaPlayer::Worker::Commands MediaPlayer::Worker::takeCommands()
{
    std::lock_guard lock(m_control->mutex);
    // The seek is taken out, so it runs once; the other values are standing settings and are
    // copied anew each turn.
    Commands commands{m_control->running, m_control->playing, std::exchange(m_control->seekUs, {}),
                      m_control->speed, m_control->volume};
    return commands;
}

void MediaPlayer::Worker::run()
{
    for (;;) {
        const Commands commands = takeCommands();
        if (!commands.running)
            break;
        // The seek comes before the play state: for a play after the end, seekTo() first turns
        // ended into paused, and the lines below then turn that into playing. The speed is set
        // before fill(), which may build the resampler from it.
        if (commands.seekUs)
            seekTo(*commands.seekUs);
        if (commands.speed != m_speed) {
            m_speed = commands.speed;
            m_clock.setSpeed(m_speed);
        }
        const PlaybackState state = m_control->currentState();
        if (commands.playing && state != PlaybackState::playing) {
            m_control->setState(PlaybackState::playing);
            m_clock.setRunning(true);
        } else if (!commands.playing && state == PlaybackState::playing) {
            m_control->setState(PlaybackState::paused);
            m_clock.setRunning(false);
        }
        fill();
        const std::int64_t nowUs = m_clock.nowUs();
        bool wroteSound = false;
        if (commands.playing) {
            presentDueFrame(nowUs, false);
            wroteSound = writeDueSound(nowUs, commands.volume);
            const std::int64_t shown = m_durationUs > 0 ? std::min(nowUs, m_durationUs) : nowUs;
            m_control->positionMs.store(std::max<std::int64_t>(0, shown) / 1000);
            // With a known duration the medium ends when both queues are empty and the clock has
            // reached it, so the last frame stays up for its time. Without one, empty queues are
            // enough.
            if (drained() && (m_durationUs <= 0 || nowUs >= m_durationUs))
                end();
        } else if (m_showNext) {
            presentDueFrame(nowUs, true);
        }
        // Writing sound paces the loop by itself; otherwise the next frame check is 8 ms away.
        if (!wroteSound) {
            // Only the end of the worker or a seek cuts this wait short. Play, pause, speed and
            // volume are seen when kFrameCheck runs out.
            std::unique_lock lock(m_control->mutex);
            m_control->wake.wait_for(lock, kFrameCheck, [this] {
                return !m_control->running || m_control->seekUs.has_value();
            });
        }
    }
}

void MediaPlayer::Worker::end()
{
    if (m_output)
        m_output->drain();
    {
        std::lock_guard lock(m_control->mutex);
        // Left set, this would make the next turn see a wish to play beside the ended state and
        // start playing again.
        m_control->playing = false;
    }
    m_clock.setRunning(false);
    if (m_durationUs > 0)
        m_control->positionMs.store(m_durationUs / 1000);
    m_control->setState(PlaybackState::ended);
}

void MediaPlayer::Worker::seekTo(std::int64_t us)
{
    us = std::max<std::int64_t>(0, m_durationUs > 0 ? std::min(us, m_durationUs) : us);
    AVFormatContext* format = m_media->format.get();
    av_seek_frame(format, -1, us, AVSEEK_FLAG_BACKWARD);
    // Flushing drops frames from the old place and also lets a decoder take packets again after
    // readOne() drained it at the end.
    if (m_media->video)
        avcodec_flush_buffers(m_media->video.get());
    if (m_media->audio)
        avcodec_flush_buffers(m_media->audio.get());
    m_video.clear();
    m_sound.clear();
    m_soundStartUs = AV_NOPTS_VALUE;
    m_eof = false;
    m_showNext = true;
    if (m_output)
        m_output->discardQueued();
    m_clock.jumpTo(us);
    m_control->positionMs.store(us / 1000);
    // A seek after the end makes the medium playable again.
    if (m_control->currentState() == PlaybackState::ended)
        m_control->setState(PlaybackState::paused);
}

// Either stream running short asks for another read, unless one queue is at its hard limit. With 4
// frames and 0.2 s of sound, reading goes on for the sound; at 16 frames it stops although the
// sound is still short.
bool MediaPlayer::Worker::wantsMore() const
{
    if (m_eof)
        return false;
    if (m_video.size() >= kVideoMostAhead || bufferedAudioSeconds() >= kAudioMostAheadSeconds)
        return false;
    const bool videoShort = m_media->video && m_video.size() < kVideoAhead;
    const bool audioShort = m_media->audio && bufferedAudioSeconds() < kAudioAheadSeconds;
    return videoShort || audioShort;
}

void MediaPlayer::Worker::fill()
{
    // Bounded per turn, so commands are seen even when a stream decodes into nothing.
    for (int reads = 0; reads < 64 && wantsMore(); ++reads)
        readOne();
}

void MediaPlayer::Worker::readOne()
{
    AVFormatContext* format = m_media->format.get();
    const int read = av_read_frame(format, m_packet.get());
    if (read < 0) {
        // The end, or a read that failed: what is decoded still plays.
        m_eof = true;
        if (m_media->video) {
            // A null packet makes the decoder give out the frames it still holds back; without it
            // the last ones would be lost. After it the decoder takes nothing more until seekTo()
            // flushes it.
            avcodec_send_packet(m_media->video.get(), nullptr);
            receiveVideo();
        }
        if (m_media->audio) {
            avcodec_send_packet(m_media->audio.get(), nullptr);
            receiveAudio();
        }
        return;
    }
    if (m_packet->stream_index == m_media->videoStream) {
        avcodec_send_packet(m_media->video.get(), m_packet.get());
        receiveVideo();
    } else if (m_packet->stream_index == m_media->audioStream) {
        avcodec_send_packet(m_media->audio.get(), m_packet.get());
        receiveAudio();
    }
    av_packet_unref(m_packet.get());
}

void MediaPlayer::Worker::receiveVideo()
{
    while (avcodec_receive_frame(m_media->video.get(), m_decoded.get()) == 0) {
        FrameHandle frame(av_frame_alloc());
        if (!frame)
            return;
        av_frame_move_ref(frame.get(), m_decoded.get());
        m_video.push_back(std::move(frame));
    }
}

// Builds a resampler to stereo float at kOutputRate for the current speed. At speed 2 a 44,100 Hz
// source is declared as 88,200, so one second of it becomes 24,000 output frames, half a second of
// sound. On failure receiveAudio() drops the frame and tries again with the next.
bool MediaPlayer::Worker::resetResampler()
{
    const AVCodecContext* decoder = m_media->audio.get();
    // Other speeds play like tape: the sound is resampled as if its rate were that much higher.
    const int inputRate = std::max(1, int(std::lround(decoder->sample_rate * m_speed)));
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    AVChannelLayout source{};
    if (av_channel_layout_copy(&source, &decoder->ch_layout) < 0)
        return false;
    SwrContext* raw = nullptr;
    if (swr_alloc_set_opts2(&raw, &stereo, AV_SAMPLE_FMT_FLT, kOutputRate, &source,
                            decoder->sample_fmt, inputRate, 0, nullptr) < 0 ||
        swr_init(raw) < 0) {
        av_channel_layout_uninit(&source);
        swr_free(&raw);
        m_resample.reset();
        return false;
    }
    av_channel_layout_uninit(&source);
    m_resample.reset(raw);
    m_resampleSpeed = m_speed;
    return true;
}

void MediaPlayer::Worker::receiveAudio()
{
    AVFormatContext* format = m_media->format.get();
    while (avcodec_receive_frame(m_media->audio.get(), m_decoded.get()) == 0) {
        if ((!m_resample || m_resampleSpeed != m_speed) && !resetResampler()) {
            av_frame_unref(m_decoded.get());
            continue;
        }
        // Only the first sound into an empty queue sets the start time; later sound is taken to
        // follow on without a gap, and writeDueSound() moves the time forward as it takes samples
        // out.
        if (m_sound.empty()) {
            m_soundStartUs =
                toMicroseconds(*format, m_media->audioStream, m_decoded->best_effort_timestamp);
            if (m_soundStartUs == AV_NOPTS_VALUE)
                m_soundStartUs = m_clock.nowUs();
        }
        const int room = swr_get_out_samples(m_resample.get(), m_decoded->nb_samples);
        std::vector<float> out(std::size_t(std::max(room, 0)) * kOutputChannels);
        auto* target = reinterpret_cast<uint8_t*>(out.data());
        const int made = swr_convert(m_resample.get(), &target, room,
                                     const_cast<const uint8_t**>(m_decoded->extended_data),
                                     m_decoded->nb_samples);
        if (made > 0)
            m_sound.insert(m_sound.end(), out.begin(), out.begin() + made * kOutputChannels);
        av_frame_unref(m_decoded.get());
    }
}

void MediaPlayer::Worker::presentDueFrame(std::int64_t nowUs, bool evenIfEarly)
{
    const AVFormatContext& format = *m_media->format;
    const auto ptsOf = [&](const FrameHandle& frame) {
        return toMicroseconds(format, m_media->videoStream, frame->best_effort_timestamp);
    };
    FrameHandle due;
    if (evenIfEarly) {
        // Paused after an open or a seek: the first frame at the clock (a seek lands on an
        // earlier key frame; the frames before the time are decoded and dropped).
        while (!m_video.empty() && !due) {
            // With the clock at 1,000,000 a frame at 960,000 is dropped and one at 999,500 is
            // taken. If none fits, the queue ends up empty, m_showNext stays set and the next turn
            // looks on.
            const std::int64_t pts = ptsOf(m_video.front());
            if (pts == AV_NOPTS_VALUE || pts >= nowUs - kFrameSlackUs)
                due = std::move(m_video.front());
            m_video.pop_front();
        }
    } else {
        // Playing: the newest frame that is due; older due ones are skipped.
        while (!m_video.empty()) {
            // With frames at 1,000, 1,040 and 1,080 ms and the clock at 1,050, the one at 1,040 is
            // shown and the one at 1,080 waits. A frame without a time counts as due, or it would
            // block the queue.
            const std::int64_t pts = ptsOf(m_video.front());
            if (pts != AV_NOPTS_VALUE && pts > nowUs)
                break;
            due = std::move(m_video.front());
            m_video.pop_front();
        }
    }
    if (!due)
        return;
    m_showNext = false;
    const AVFrame& frame = *due;
    // sws_getCachedContext reuses or frees the context it is given, so the handle has to let go of
    // it first. The same size and format as last time give the same context again.
    m_scale.reset(sws_getCachedContext(m_scale.release(), frame.width, frame.height,
                                       AVPixelFormat(frame.format), frame.width, frame.height,
                                       AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!m_scale)
        return;
    // BGRA bytes are QImage's 32-bit ARGB on this (little-endian) machine; video is opaque.
    QImage image(frame.width, frame.height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return;
    uint8_t* planes[4] = {image.bits(), nullptr, nullptr, nullptr};
    int strides[4] = {int(image.bytesPerLine()), 0, 0, 0};
    if (sws_scale(m_scale.get(), frame.data, frame.linesize, 0, frame.height, planes, strides) !=
        frame.height)
        return;
    m_control->frames.fetch_add(1);
    // The id is read after the frame is left: a texture registered meanwhile is told below or
    // by open()'s registration, never by neither.
    const bool tell = m_control->handover->put(std::move(image));
    if (const std::int64_t id = m_control->textureId.load(); tell && id != 0)
        m_textures->markFrameAvailable(id, m_control->handover);
}

bool MediaPlayer::Worker::writeDueSound(std::int64_t nowUs, double volume)
{
    if (m_sound.size() < std::size_t(kOutputChannels) || m_soundStartUs == AV_NOPTS_VALUE)
        return false;
    const double usPerFrame = 1e6 * m_speed / kOutputRate;
    // Sound that fell behind the clock (a slow start, a stall) is dropped, not played late.
    if (m_soundStartUs < nowUs - kAudioLateUs) {
        // At speed 1 a frame of sound lasts about 20.8 us. Sound that starts at 700,000 with the
        // clock at 1,000,000 is 300,000 us late, so about 14,400 frames go and the start moves up
        // to the clock.
        const auto late = std::size_t(double(nowUs - m_soundStartUs) / usPerFrame);
        const std::size_t frames = std::min(late, m_sound.size() / kOutputChannels);
        m_sound.erase(m_sound.begin(), m_sound.begin() + std::ptrdiff_t(frames * kOutputChannels));
        m_soundStartUs += std::int64_t(double(frames) * usPerFrame);
    }
    if (m_sound.size() < std::size_t(kOutputChannels) || m_soundStartUs > nowUs + kAudioLeadUs)
        return false;
    if (!m_output) {
        m_output = m_audioFactory ? m_audioFactory(kOutputRate, kOutputChannels) : nullptr;
        if (!m_output) {
            // With no output the medium plays on silently. Emptying the queue lets reading go on
            // and the end be reached; the next sound that is due tries for an output again.
            m_sound.clear();
            return false;
        }
    }
    const int frames = int(std::min<std::size_t>(kAudioChunk, m_sound.size() / kOutputChannels));
    std::vector<float> chunk(m_sound.begin(), m_sound.begin() + frames * kOutputChannels);
    m_sound.erase(m_sound.begin(), m_sound.begin() + frames * kOutputChannels);
    m_soundStartUs += std::int64_t(frames * usPerFrame);
    const float gain = float(std::clamp(volume, 0.0, 1.0));
    for (float& sample : chunk)
        sample *= gain;
    if (!m_output->write(chunk.data(), frames))
        m_output.reset(); // the server went away: the next chunk tries another output
    return true;
}

// ---- The platform thread's side

MediaPlayer::MediaPlayer(std::unique_ptr<PlayerTextures> textures, AudioOutputFactory audio)
    : m_textures(std::move(textures))
    , m_audio(std::move(audio))
    , m_control(std::make_shared<Control>())
{}

MediaPlayer::~MediaPlayer()
{
    close();
}

void MediaPlayer::open(const QString& uri, std::function<void(std::int64_t)> answered)
{
    close();
    // Marks this open so that its texture callback can notice a later one. If B is opened before
    // the texture for A arrives, A's callback finds 1 against 2, unregisters its texture and
    // answers 0.
    const std::uint64_t generation = ++m_openGeneration;
    m_control->setState(PlaybackState::loading);
    std::unique_ptr<OpenedMedia> media = openMedia(uri, {}, kOpenBudget);
    if (!media) {
        m_control->setState(PlaybackState::error);
        answered(0);
        return;
    }
    const bool hasPicture = media->videoStream >= 0;
    if (hasPicture) {
        m_width = media->video->width;
        m_height = media->video->height;
    }
    {
        std::lock_guard lock(m_control->mutex);
        // Set before the thread starts, or run() would see false in its first turn and return.
        m_control->running = true;
        m_control->playing = false;
        m_control->seekUs.reset();
    }
    m_control->positionMs.store(0);
    m_control->setState(PlaybackState::paused);
    m_worker = std::make_unique<Worker>(std::move(media), m_control, m_textures.get(), m_audio);
    m_thread = std::thread([worker = m_worker.get()] { worker->run(); });
    if (!hasPicture || m_width <= 0 || m_height <= 0) {
        m_width = m_height = 0;
        answered(0);
        return;
    }
    // Control is shared by the player and its worker, so once the player is gone this weak pointer
    // has expired. The callback must check it before it touches anything through this.
    const std::weak_ptr<Control> alive = m_control;
    m_textures->registerTexture(
        [this, alive, generation, answered = std::move(answered)](std::int64_t id) {
            if (alive.expired()) {
                answered(0);
                return;
            }
            if (generation != m_openGeneration || !m_thread.joinable()) {
                // Closed while the engine registered it: it shows nothing, ever.
                if (id != 0)
                    m_textures->unregisterTexture(id);
                answered(0);
                return;
            }
            m_textureId = id;
            // Stored before the notice: a frame the worker left while the id was still 0 was
            // announced to nobody, and the notice below covers it.
            m_control->textureId.store(id);
            if (id != 0)
                m_textures->markFrameAvailable(id, m_control->handover);
            answered(id);
        });
}

// Ends the current medium; with none open it only sets the idle values again. The worker is joined
// before the results are cleared, because it could otherwise still store a position or leave a
// frame after the reset. Speed and volume stay as they were for the next medium.
void MediaPlayer::close()
{
    {
        std::lock_guard lock(m_control->mutex);
        m_control->running = false;
        m_control->playing = false;
        m_control->seekUs.reset();
    }
    m_control->wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    m_worker.reset();
    m_control->textureId.store(0);
    (void)m_control->handover->take(); // a frame of this medium never shows in the next one
    if (m_textureId != 0)
        m_textures->unregisterTexture(std::exchange(m_textureId, 0));
    m_width = m_height = 0;
    m_control->positionMs.store(0);
    m_control->durationMs.store(0);
    m_control->setState(PlaybackState::idle);
}

void MediaPlayer::play()
{
    if (!m_worker)
        return;
    // A seek already waiting wins over the restart: after the end, seek(5000) and then play() go
    // on from 5 seconds.
    std::lock_guard lock(m_control->mutex);
    // Playing after the end starts again from the beginning.
    if (m_control->currentState() == PlaybackState::ended && !m_control->seekUs)
        m_control->seekUs = 0;
    m_control->playing = true;
    m_control->wake.notify_all();
}

void MediaPlayer::pause()
{
    if (!m_worker)
        return;
    std::lock_guard lock(m_control->mutex);
    m_control->playing = false;
    m_control->wake.notify_all();
}

// Keeps the medium open, unlike close(): the worker goes back to 0 while the state reads idle, and
// play() starts from there.
void MediaPlayer::stop()
{
    if (!m_worker)
        return;
    {
        std::lock_guard lock(m_control->mutex);
        m_control->playing = false;
        m_control->seekUs = 0;
        m_control->wake.notify_all();
    }
    m_control->setState(PlaybackState::idle);
}

void MediaPlayer::seek(std::int64_t positionMs)
{
    if (!m_worker)
        return;
    std::lock_guard lock(m_control->mutex);
    // Negative times count as 0, and 1,500 ms becomes 1,500,000 us. The upper end is cut in
    // seekTo(), where the worker knows the duration.
    m_control->seekUs = std::max<std::int64_t>(0, positionMs) * 1000;
    // The position reads the new time at once, as the engine's does.
    m_control->positionMs.store(std::max<std::int64_t>(0, positionMs));
    m_control->wake.notify_all();
}

void MediaPlayer::setSpeed(double speed)
{
    // A speed of 0 would make the length of a sound frame in writeDueSound() zero, and that length
    // is a divisor there.
    if (!m_worker || !std::isfinite(speed) || speed <= 0)
        return;
    std::lock_guard lock(m_control->mutex);
    m_control->speed = speed;
}

void MediaPlayer::setVolume(double volume)
{
    std::lock_guard lock(m_control->mutex);
    // NaN needs its own test, since std::clamp hands it back unchanged. Without a worker the value
    // is kept too and holds for the next medium.
    m_control->volume = std::isnan(volume) ? 0.0 : std::clamp(volume, 0.0, 1.0);
}

PlayerPoll MediaPlayer::poll() const
{
    // Each value is loaded by itself, so a state and a position may come from different turns of
    // the worker.
    return {m_control->currentState(),
            m_control->positionMs.load(),
            m_control->durationMs.load(),
            m_width,
            m_height,
            m_control->frames.load()};
}

} // namespace quorl::media_host
