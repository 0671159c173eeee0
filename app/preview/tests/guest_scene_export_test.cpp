// A motion scene exported by the guest's "renderRange" as the editor asks for it: the short-film
// template fitted to its 1920 x 1080 frame and scaled to 640 x 360, into numbered PNG frames, into
// a recording encoder (what it is asked, in which order, and how a refusal and a cancel end the
// film), and through FFmpeg's encoder into an MP4 that ffprobe reads, with the sound of the scene's
// *Sound decoded from a project file.

#include "preview/testing/guest_driver.h"

#include "preview/preview_capture.h"

#include "dsp_core/dsp_lib.h"
#include "media_host_plugin/frame_reader.h"
#include "media_host_plugin/media_sink.h"
#include "media_plugin/sound_frames.h"
#include "render/element_register.h"
#include "render/host_hooks.h"
#include "render/scene_media_hosts.h"
#include "render/scene_services.h"

#include "async/task.h"
#include "base/value_map.h"
#include "fs/files.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <numbers>
#include <optional>

namespace quorl {
namespace guest_scene_export_test {

// The template's project copied into a folder of its own, shown by a guest.
class FilmGuest {
public:
    // `appended`: lines added to the end of the scene, before the guest shows it; `files`: more
    // files of the project, by relative path.
    explicit FilmGuest(const QString& appended = {},
                       const std::vector<std::pair<QString, QByteArray>>& files = {})
    {
        const QString from = QStringLiteral(PROJECT_TEMPLATES_DIR "/short-film");
        for (const QString& name : {u"project.json"_qs, u"quorl/main.quorl"_qs}) {
            QFile source(from + u'/' + name);
            EXPECT_TRUE(source.open(QIODevice::ReadOnly)) << name.toStdString();
            QByteArray bytes = source.readAll();
            if (name.endsWith(u".quorl"))
                bytes += appended.toUtf8();
            EXPECT_TRUE(writeFileAtomically(m_folder.path() + u'/' + name, bytes));
        }
        for (const auto& [name, bytes] : files)
            EXPECT_TRUE(writeFileAtomically(m_folder.path() + u'/' + name, bytes));
        guest.send(
            u"renderPreview"_qs,
            guestArguments({{u"entryPath"_qs, Value(m_folder.path() + u"/quorl/main.quorl"_qs)}}));
        guest.settle();
        guest.clearEvents();
    }
    ~FilmGuest() { QuorlRegister::hooks().mediaSink = nullptr; }

    // Exports 0..toMs of the scene at 30 fps, fitted to 1920 x 1080 and scaled to 640 x 360.
    GuestEvent exportRange(double toMs, std::initializer_list<std::pair<QString, Value>> more)
    {
        const Value base = guestArguments({{u"requestId"_qs, 7},
                                           {u"fromMs"_qs, 0},
                                           {u"toMs"_qs, toMs},
                                           {u"fps"_qs, 30},
                                           {u"frameWidth"_qs, 1920},
                                           {u"frameHeight"_qs, 1080},
                                           {u"outWidth"_qs, 640},
                                           {u"outHeight"_qs, 360}});
        MapRef arguments = std::make_shared<ValueMap>(*base.toMap());
        for (const auto& [key, value] : more)
            arguments->insert(Value(key), value);
        guest.clearEvents();
        guest.send(u"renderRange"_qs, Value(arguments));
        return answer();
    }
    // Settles until the export answers: a film whose frames wait for decoded footage and whose
    // encoder shares a busy machine takes as long as it takes, so the wait is bounded by time
    // rather than by a number of settles.
    GuestEvent answer()
    {
        guest.settleUntil([this] { return !guest.eventsNamed(u"renderRange"_qs).empty(); },
                          180000);
        const std::vector<GuestEvent> answers = guest.eventsNamed(u"renderRange"_qs);
        EXPECT_EQ(answers.size(), 1u);
        return answers.empty() ? GuestEvent{} : answers.back();
    }
    QString path(const QString& name) const { return m_folder.path() + u'/' + name; }

    // At the film's aspect, as the preview frames a motion configuration: a scene that declares
    // no size of its own fills the guest, and the export takes its frame out of that.
    GuestDriver guest{{.size = {480, 270}}};

private:
    QTemporaryDir m_folder;
};

// An encoder that records what it is asked and may refuse a frame.
class RecordingSink final : public QuorlMediaSinkInterface {
public:
    Task<bool> start(EncodeSpec spec) override
    {
        calls << u"start"_qs;
        started = spec;
        co_return true;
    }
    Task<bool> writeVideo(QImage image, Duration position) override
    {
        calls << u"video"_qs;
        positions.push_back(position.microseconds);
        sizes.push_back(image.size());
        if (onFrame)
            onFrame(int(positions.size()));
        co_return int(positions.size()) != refuseFrame + 1;
    }
    Task<bool> writeAudio(std::vector<float> pcm, Duration position) override
    {
        calls << u"audio"_qs;
        audioChunks.push_back({position.microseconds, pcm.size()});
        co_return !refuseAudio;
    }
    Task<> finishAudio() override
    {
        calls << u"finishAudio"_qs;
        co_return;
    }
    Task<std::optional<QString>> finish() override
    {
        calls << u"finish"_qs;
        co_return started ? std::optional<QString>(started->path) : std::nullopt;
    }
    Task<> cancel() override
    {
        calls << u"cancel"_qs;
        co_return;
    }
    Task<std::optional<QString>> reason() override { co_return u"disk full"_qs; }

    std::optional<EncodeSpec> started;
    QStringList calls;
    std::vector<std::int64_t> positions;
    std::vector<QSize> sizes;
    int refuseFrame = -1;
    bool refuseAudio = false;
    std::function<void(int frames)> onFrame;
    // (presentation time in µs, sample values) of every audio chunk.
    std::vector<std::pair<std::int64_t, std::size_t>> audioChunks;
};

// FFmpeg's encoder of the media plug-in, called directly: the film the plug-in would write.
class FfmpegSink final : public QuorlMediaSinkInterface {
public:
    Task<bool> start(EncodeSpec spec) override
    {
        media_host::SinkSpec sink{.path = spec.path,
                                  .width = spec.width,
                                  .height = spec.height,
                                  .fps = spec.fps,
                                  .codec = spec.codec,
                                  .hasAudio = spec.hasAudio};
        co_return m_sink.start(sink);
    }
    Task<bool> writeVideo(QImage image, Duration) override
    {
        const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
        QByteArray bytes;
        for (int y = 0; y < rgba.height(); ++y)
            bytes.append(reinterpret_cast<const char*>(rgba.constScanLine(y)), rgba.width() * 4);
        co_return m_sink.writeVideo(&bytes, rgba.width(), rgba.height());
    }
    Task<bool> writeAudio(std::vector<float> pcm, Duration position) override
    {
        const QByteArray bytes(reinterpret_cast<const char*>(pcm.data()),
                               qsizetype(pcm.size() * sizeof(float)));
        co_return m_sink.writeAudio(&bytes, position.microseconds);
    }
    Task<> finishAudio() override
    {
        m_sink.finishAudio();
        co_return;
    }
    Task<std::optional<QString>> finish() override { co_return m_sink.finish(); }
    Task<> cancel() override
    {
        m_sink.cancel();
        co_return;
    }
    Task<std::optional<QString>> reason() override { co_return m_sink.reason(); }

private:
    media_host::MediaSink m_sink;
};

// The first row of the frame that holds a white pixel (the title's), or none.
std::optional<int> topWhiteRow(const QImage& frame)
{
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            if ((frame.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF)
                return y;
        }
    }
    return std::nullopt;
}

TEST(GuestSceneExport, FramesOfTheShortFilmAreNumberedPngsAtTheOutputSize)
{
    FilmGuest film;
    QTemporaryDir frames;
    const GuestEvent done = film.exportRange(2000, {{u"dir"_qs, Value(frames.path())}});
    EXPECT_TRUE(done.field(u"error"_qs).isNull())
        << done.field(u"error"_qs).toString().toStdString();
    EXPECT_EQ(done.field(u"frames"_qs), Value(61)) << "both ends included";
    EXPECT_EQ(done.field(u"width"_qs), Value(640));
    EXPECT_EQ(done.field(u"height"_qs), Value(360));
    const QStringList files = QDir(frames.path()).entryList({u"*.png"_qs}, QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 61);
    EXPECT_EQ(files.front(), u"00000.png"_qs);
    EXPECT_EQ(files.back(), u"00060.png"_qs);
    const QImage first(frames.filePath(files.front()));
    const QImage last(frames.filePath(files.back()));
    ASSERT_EQ(first.size(), QSize(640, 360));
    EXPECT_EQ(last.size(), QSize(640, 360));
    EXPECT_NE(first, last) << "the title rises and the dot grows between 0 s and 2 s";
    // The dot above the title is yellow in every frame; the white title stands lower at the start
    // and has risen a tenth of the frame (36 pixels) by 2 s.
    EXPECT_EQ(QColor(first.pixel(320, 108)), QColor(0xff, 0xcc, 0x00));
    EXPECT_EQ(QColor(last.pixel(320, 108)), QColor(0xff, 0xcc, 0x00));
    const std::optional<int> startTop = topWhiteRow(first);
    const std::optional<int> endTop = topWhiteRow(last);
    ASSERT_TRUE(startTop && endTop) << "the title is drawn";
    EXPECT_NEAR(*startTop - *endTop, 36, 2);
    // Progress came for every frame, before the answer.
    EXPECT_EQ(film.guest.eventsNamed(u"renderProgress"_qs).size(), 61u);
}

TEST(GuestSceneExport, AFilmIsEncodedFrameByFrameAndARefusalCancelsIt)
{
    FilmGuest film;
    auto sink = std::make_shared<RecordingSink>();
    QuorlRegister::hooks().mediaSink = sink;
    const GuestEvent done = film.exportRange(100, {{u"file"_qs, Value(film.path(u"film.mp4"_qs))}});
    EXPECT_TRUE(done.field(u"error"_qs).isNull())
        << done.field(u"error"_qs).toString().toStdString();
    EXPECT_EQ(done.field(u"file"_qs), Value(film.path(u"film.mp4"_qs)));
    EXPECT_EQ(done.field(u"frames"_qs), Value(4));
    ASSERT_TRUE(sink->started);
    EXPECT_EQ(sink->started->width, 640);
    EXPECT_EQ(sink->started->height, 360);
    EXPECT_EQ(sink->started->fps, 30);
    EXPECT_EQ(sink->started->codec, u"h264"_qs);
    EXPECT_FALSE(sink->started->hasAudio) << "the scene has no sound";
    EXPECT_EQ(sink->calls, (QStringList{u"start"_qs, u"finishAudio"_qs, u"video"_qs, u"video"_qs,
                                        u"video"_qs, u"video"_qs, u"finish"_qs}));
    EXPECT_EQ(sink->positions, (std::vector<std::int64_t>{0, 33333, 66667, 100000}));

    auto refusing = std::make_shared<RecordingSink>();
    refusing->refuseFrame = 2;
    QuorlRegister::hooks().mediaSink = refusing;
    const GuestEvent refused =
        film.exportRange(1000, {{u"file"_qs, Value(film.path(u"film.mp4"_qs))}});
    EXPECT_EQ(refused.field(u"error"_qs), Value(u"the encoder refused frame 2: disk full"_qs));
    EXPECT_EQ(refused.field(u"frames"_qs), Value(2));
    EXPECT_TRUE(refused.field(u"file"_qs).isNull());
    EXPECT_EQ(refusing->calls.back(), u"cancel"_qs);
}

TEST(GuestSceneExport, ACancelAfterAFrameEndsTheFilmWithTheFramesDone)
{
    FilmGuest film;
    auto sink = std::make_shared<RecordingSink>();
    QuorlRegister::hooks().mediaSink = sink;
    sink->onFrame = [&film](int frames) {
        if (frames == 4)
            film.guest.send(u"cancelRender"_qs);
    };
    const GuestEvent answer =
        film.exportRange(3000, {{u"file"_qs, Value(film.path(u"film.mp4"_qs))}});
    EXPECT_EQ(answer.field(u"error"_qs), Value(u"cancelled"_qs));
    // The cancel is read after the frame during which it arrived.
    const std::int64_t frames = answer.field(u"frames"_qs).toInt();
    EXPECT_GE(frames, 4);
    EXPECT_LT(frames, 91);
    EXPECT_TRUE(answer.field(u"file"_qs).isNull());
    EXPECT_EQ(sink->calls.back(), u"cancel"_qs);
}

TEST(GuestSceneExport, TheSceneSoundRunsAheadOfThePicturesInChunksOfASecond)
{
    FilmGuest film;
    // 2.5 s of sound from the scene's mix.
    SceneServices::current().mixSceneAudio = [](tk::RenderObject*, double, double,
                                                SceneAssetResolver) -> Task<QuorlAudioMix> {
        co_return QuorlAudioMix{.samples = std::vector<float>(2 * 120000, 0.25f),
                                .declared = 1,
                                .tracks = 1,
                                .peak = 0.25};
    };
    auto sink = std::make_shared<RecordingSink>();
    QuorlRegister::hooks().mediaSink = sink;
    const GuestEvent done =
        film.exportRange(1000, {{u"file"_qs, Value(film.path(u"film.mp4"_qs))}});
    EXPECT_TRUE(done.field(u"error"_qs).isNull())
        << done.field(u"error"_qs).toString().toStdString();
    EXPECT_EQ(done.field(u"audioTracks"_qs), Value(1));
    ASSERT_TRUE(sink->started);
    EXPECT_TRUE(sink->started->hasAudio);
    // A second before the first picture; the next second as soon as the pictures pass the first
    // chunk's end, up to two seconds ahead; the rest before the film is finished.
    EXPECT_EQ(sink->audioChunks, (std::vector<std::pair<std::int64_t, std::size_t>>{
                                     {0, 96000}, {1000000, 96000}, {2000000, 48000}}));
    EXPECT_EQ(sink->calls.mid(0, 4),
              (QStringList{u"start"_qs, u"audio"_qs, u"video"_qs, u"audio"_qs}));
    EXPECT_EQ(sink->calls.filter(u"finishAudio"_qs).size(), 1);
    EXPECT_LT(sink->calls.indexOf(u"finishAudio"_qs), sink->calls.indexOf(u"finish"_qs));

    auto refusing = std::make_shared<RecordingSink>();
    refusing->refuseAudio = true;
    QuorlRegister::hooks().mediaSink = refusing;
    const GuestEvent silent =
        film.exportRange(500, {{u"file"_qs, Value(film.path(u"film.mp4"_qs))}});
    EXPECT_TRUE(silent.field(u"error"_qs).isNull()) << "the film goes on without its sound";
    EXPECT_EQ(silent.field(u"audioError"_qs),
              Value(u"the encoder refused the audio track: disk full"_qs));
    EXPECT_EQ(silent.field(u"audioTracks"_qs), Value(0));
    EXPECT_EQ(refusing->audioChunks.size(), 1u) << "no more sound after the refusal";
    SceneServices::current().mixSceneAudio = nullptr;
}

// "h264,640,360,91" and the like: what ffprobe reads of the film's video stream.
QString probeVideo(const QString& path)
{
    QProcess ffprobe;
    ffprobe.start(u"ffprobe"_qs,
                  {u"-v"_qs, u"error"_qs, u"-count_frames"_qs, u"-select_streams"_qs, u"v"_qs,
                   u"-show_entries"_qs, u"stream=codec_name,width,height,nb_read_frames"_qs,
                   u"-of"_qs, u"csv=p=0"_qs, path});
    EXPECT_TRUE(ffprobe.waitForFinished(120000));
    return QString::fromUtf8(ffprobe.readAllStandardOutput()).trimmed();
}

// The frames of a video file decoded by FFmpeg through the media plug-in's frame reader, called
// directly: the frame source the plug-in gives the preview.
class FfmpegFrames final : public QuorlFrameSourceInterface {
public:
    Task<std::optional<QuorlClipInfo>> open(QString src) override
    {
        std::unique_ptr<media_host::FrameReader> reader = media_host::FrameReader::open(src, 0);
        if (!reader)
            co_return std::nullopt;
        const QuorlClipInfo info{.duration = Duration{reader->durationUs()},
                                 .width = double(reader->nativeSize().width()),
                                 .height = double(reader->nativeSize().height()),
                                 .fps = reader->frameRate()};
        m_readers[src] = std::move(reader);
        co_return info;
    }
    Task<std::optional<QImage>> frameAt(QString src, Duration position, int maxWidth) override
    {
        const auto reader = m_readers.find(src);
        if (reader == m_readers.end())
            co_return std::nullopt;
        const std::optional<media_host::DecodedFrame> frame =
            reader->second->frameAt(position.microseconds, maxWidth);
        if (!frame)
            co_return std::nullopt;
        const QImage rgba(reinterpret_cast<const uchar*>(frame->rgba.constData()), frame->width,
                          frame->height, frame->width * 4, QImage::Format_RGBA8888);
        co_return rgba.copy();
    }
    Task<std::optional<QuorlFrameTexture>> textureAt(QString, Duration, int) override
    {
        co_return std::nullopt;
    }
    Task<> close(QString src) override
    {
        m_readers.erase(src);
        co_return;
    }

private:
    std::map<QString, std::unique_ptr<media_host::FrameReader>> m_readers;
};

// The left channel of the film's sound as FFmpeg decodes it, at 48 000 Hz.
std::vector<float> filmSound(const QString& path)
{
    QProcess ffmpeg;
    ffmpeg.start(u"ffmpeg"_qs, {u"-v"_qs, u"error"_qs, u"-i"_qs, path, u"-vn"_qs, u"-ac"_qs,
                                u"2"_qs, u"-ar"_qs, u"48000"_qs, u"-f"_qs, u"f32le"_qs, u"-"_qs});
    EXPECT_TRUE(ffmpeg.waitForFinished(120000));
    const QByteArray bytes = ffmpeg.readAllStandardOutput();
    std::vector<float> stereo(std::size_t(bytes.size()) / sizeof(float));
    std::memcpy(stereo.data(), bytes.constData(), stereo.size() * sizeof(float));
    std::vector<float> left;
    for (std::size_t i = 0; i + 1 < stereo.size(); i += 2)
        left.push_back(stereo[i]);
    return left;
}

double rmsBetween(const std::vector<float>& samples, double fromSeconds, double toSeconds)
{
    const auto from = std::size_t(fromSeconds * 48000);
    const auto to = std::min(samples.size(), std::size_t(toSeconds * 48000));
    double sum = 0;
    for (std::size_t i = from; i < to; ++i)
        sum += double(samples[i]) * samples[i];
    return to > from ? std::sqrt(sum / double(to - from)) : 0;
}

TEST(GuestSceneExport, TheShortFilmBecomesAnH264FilmThatFfprobeReads)
{
    FilmGuest film;
    QuorlRegister::hooks().mediaSink = std::make_shared<FfmpegSink>();
    const QString path = film.path(u"out/short film.mp4"_qs);
    const GuestEvent done = film.exportRange(3000, {{u"file"_qs, Value(path)}});
    EXPECT_TRUE(done.field(u"error"_qs).isNull())
        << done.field(u"error"_qs).toString().toStdString();
    EXPECT_EQ(done.field(u"frames"_qs), Value(91));
    EXPECT_EQ(done.field(u"file"_qs), Value(path));
    EXPECT_EQ(probeVideo(path), u"h264,640,360,91"_qs);
}

TEST(GuestSceneExport, AFilmCarriesTheSoundOfItsSceneFromTheSecondItsLayerStarts)
{
    // A second of a 440 Hz tone at half scale, written as the preview writes a scene's sound.
    QuorlAudioMix tone;
    for (int i = 0; i < 48000; ++i) {
        const float value = float(0.5 * std::sin(2 * std::numbers::pi * 440 * i / 48000.0));
        tone.samples.insert(tone.samples.end(), {value, value});
    }
    FilmGuest film(u"  *Layer in:1s\n    *Sound src:'media/tone.wav' fadeOut:0.2s\n"_qs,
                   {{u"media/tone.wav"_qs, audioMixWavBytes(tone)}});
    QuorlRegister::hooks().audioSource = SoundFrames::over(std::make_shared<DspLib>());
    QuorlRegister::hooks().mediaSink = std::make_shared<FfmpegSink>();
    const QString path = film.path(u"sound film.mp4"_qs);
    const GuestEvent done = film.exportRange(3000, {{u"file"_qs, Value(path)}});
    QuorlRegister::hooks().audioSource = nullptr;
    EXPECT_TRUE(done.field(u"error"_qs).isNull())
        << done.field(u"error"_qs).toString().toStdString();
    EXPECT_TRUE(done.field(u"audioError"_qs).isNull())
        << done.field(u"audioError"_qs).toString().toStdString();
    EXPECT_EQ(done.field(u"audioTracks"_qs), Value(1));

    const std::vector<float> sound = filmSound(path);
    ASSERT_GT(sound.size(), std::size_t(2.5 * 48000)) << "the film has its sound track";
    EXPECT_LT(rmsBetween(sound, 0.1, 0.9), 0.01) << "silent before the layer starts";
    EXPECT_NEAR(rmsBetween(sound, 1.1, 1.7), 0.5 / std::sqrt(2.0), 0.05) << "the tone";
    EXPECT_LT(rmsBetween(sound, 2.1, 2.9), 0.01) << "silent after the one second of tone";
}

// Three seconds of red at 320 x 180 with a 440 Hz tone, made by FFmpeg.
QByteArray redClipWithTone()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"clip.mp4"_qs);
    QProcess ffmpeg;
    ffmpeg.start(u"ffmpeg"_qs,
                 {u"-v"_qs, u"error"_qs, u"-f"_qs, u"lavfi"_qs, u"-i"_qs,
                  u"color=c=red:s=320x180:d=3:r=30"_qs, u"-f"_qs, u"lavfi"_qs, u"-i"_qs,
                  u"sine=frequency=440:duration=3"_qs, u"-c:v"_qs, u"libx264"_qs, u"-pix_fmt"_qs,
                  u"yuv420p"_qs, u"-c:a"_qs, u"aac"_qs, u"-shortest"_qs, u"-y"_qs, path});
    EXPECT_TRUE(ffmpeg.waitForFinished(120000));
    QFile clip(path);
    EXPECT_TRUE(clip.open(QIODevice::ReadOnly)) << ffmpeg.readAllStandardError().toStdString();
    return clip.readAll();
}

TEST(GuestSceneExport, FootageInAFilmShowsItsFramesAndCarriesItsSound)
{
    FilmGuest film(u"  *Layer in:1s\n    *Footage src:'media/clip.mp4'\n"_qs,
                   {{u"media/clip.mp4"_qs, redClipWithTone()}});
    QuorlRegister::hooks().frameSource = std::make_shared<FfmpegFrames>();
    QuorlRegister::hooks().audioSource = SoundFrames::over(std::make_shared<DspLib>());
    QTemporaryDir frames;
    const GuestEvent pictured = film.exportRange(2000, {{u"dir"_qs, Value(frames.path())}});
    EXPECT_TRUE(pictured.field(u"error"_qs).isNull())
        << pictured.field(u"error"_qs).toString().toStdString();
    const QColor before = QImage(frames.filePath(u"00015.png"_qs)).pixelColor(320, 300);
    const QColor during = QImage(frames.filePath(u"00045.png"_qs)).pixelColor(320, 300);
    EXPECT_LT(before.red() - before.blue(), 100) << "the gradient before the layer starts";
    EXPECT_GT(during.red(), 200) << "the clip covers the frame from 1 s on";
    EXPECT_LT(during.green(), 60);
    EXPECT_LT(during.blue(), 60);

    QuorlRegister::hooks().mediaSink = std::make_shared<FfmpegSink>();
    const QString path = film.path(u"footage film.mp4"_qs);
    const GuestEvent done = film.exportRange(3000, {{u"file"_qs, Value(path)}});
    QuorlRegister::hooks().frameSource = nullptr;
    QuorlRegister::hooks().audioSource = nullptr;
    EXPECT_TRUE(done.field(u"error"_qs).isNull())
        << done.field(u"error"_qs).toString().toStdString();
    EXPECT_EQ(done.field(u"audioTracks"_qs), Value(1));
    const std::vector<float> sound = filmSound(path);
    EXPECT_LT(rmsBetween(sound, 0.1, 0.9), 0.01) << "silent before the layer starts";
    // FFmpeg's sine source plays at an eighth of full scale: 0.088 RMS.
    EXPECT_GT(rmsBetween(sound, 1.2, 2.8), 0.04) << "the clip's tone from 1 s on";
}

} // namespace guest_scene_export_test
} // namespace quorl
