// The media plug-in on a real engine host, over files made by ffmpeg: the channel answers the
// program's engine as MediaHost and the frame reader see it.

#include "async/event_waits.h"
#include "media_host_plugin/media_host_plugin.h"

#include "engine_host/bytes_value.h"
#include "engine_host/engine_host.h"
#include "engine_host/engine_messenger.h"
#include "engine_host/platform_messenger.h"

#include "toolkit/images/external_images.h"

#include "base/value_map.h"
#include "engine/engine_mailbox.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace quorl::media_host {
namespace {

// Runs the event loop until the condition holds or time is up. Waiting has to process events
// because answers arrive as tasks posted to the platform mailbox. The condition is tested once
// more at the end, so success on the last round still counts; a condition that is never true makes
// this a plain pause.
bool spinUntil(const std::function<bool()>& done, int timeoutMs = 30000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired())
        processEventsOrWait(10);
    return done();
}

Value mapOf(std::initializer_list<std::pair<QString, Value>> entries)
{
    Value map = Value::map();
    for (const auto& [key, value] : entries)
        map.toMap()->insert(Value(key), value);
    return map;
}

// Gives a null Value for a missing key and for something that is not a map, so a check on a failed
// call's answer fails instead of crashing.
Value field(const Value& map, const QString& key)
{
    if (!map.isMap())
        return {};
    const Value* found = map.toMap()->find(Value(key));
    return found ? *found : Value();
}

// -1 stands for missing or not an integer, so that a real 0, such as state idle, cannot be
// confused with an absent field.
std::int64_t intField(const Value& map, const QString& key)
{
    const Value value = field(map, key);
    return value.isInt() ? value.toInt() : -1;
}

// Makes the media files once for the suite and a fresh engine host for each test. The test body
// runs on the platform thread; call() and texture() post a task to the engine's mailbox, which
// posts its result back, and spinUntil() keeps the event loop turning meanwhile. The static files
// outlive each host and are deleted after the last test.
class MediaHostPluginTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_files = new QTemporaryDir;
        const auto make = [](const QStringList& arguments) {
            QProcess ffmpeg;
            ffmpeg.start(QStringLiteral("ffmpeg"),
                         QStringList{u"-loglevel"_qs, u"error"_qs, u"-y"_qs} + arguments);
            ASSERT_TRUE(ffmpeg.waitForFinished(60000));
            ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().constData();
        };
        make({u"-f"_qs, u"lavfi"_qs, u"-i"_qs, u"sine=frequency=440:duration=3"_qs,
              s_files->filePath(u"tone.wav"_qs)});
        // 3 s at 25 frames a second, 75 frames of 320x240; the sizes, durations and positions
        // expected of this clip derive from these numbers.
        make({u"-f"_qs, u"lavfi"_qs, u"-i"_qs, u"testsrc=duration=3:size=320x240:rate=25"_qs,
              u"-pix_fmt"_qs, u"yuv420p"_qs, s_files->filePath(u"clip.mp4"_qs)});
        // Key frames 10 s apart, and more than the first read's worth of bytes.
        make({u"-f"_qs, u"lavfi"_qs, u"-i"_qs, u"testsrc=duration=20:size=320x240:rate=25"_qs,
              u"-pix_fmt"_qs, u"yuv420p"_qs, s_files->filePath(u"long.mp4"_qs)});
    }
    static void TearDownTestSuite() { delete s_files; }

    void SetUp() override
    {
        EngineHost::Options options;
        // The entry point returns at once; the tests drive the engine by posting to its mailbox
        // instead.
        options.entryPoints[QStringLiteral("main")] = [](EngineStart) -> Task<> { co_return; };
        options.platformPlugins.push_back(
            {QStringLiteral("media_host"), [](PlatformPluginRegistrar& registrar) {
                 auto plugin = std::make_shared<MediaHostPlugin>(
                     engineTextures(registrar.messenger().engineMailbox(),
                                    registrar.host().platformMailbox()),
                     [](int rate, int) { return makeSilentOutput(rate); });
                 registrar.messenger().setMethodCallHandler(
                     kChannelName.toString(), [plugin](const MethodCall& call, MethodReply reply) {
                         plugin->handleMethodCall(call, std::move(reply));
                     });
             }});
        options.exit.watchSignals = false;
        options.exit.exitProcess = [](int) {};
        m_host = std::make_unique<EngineHost>(std::move(options));
        Result<EngineId> started =
            m_host->startEngine({u"main"_qs, {}, std::nullopt, u"media"_qs, nullptr});
        ASSERT_TRUE(started);
        m_engine = *started;
    }

    void TearDown() override
    {
        m_host.reset();
        QCoreApplication::processEvents();
    }

    static QString file(const QString& name) { return s_files->filePath(name); }

    // Calls `method` from the engine, as the program does, and waits for the answer.
    MethodResponse call(const QString& method, Value arguments = Value::map())
    {
        // On the heap and shared, because the answer may come after this call has given up
        // waiting. The inner optional tells no answer yet from an answer holding null. It is
        // written and read on the platform thread alone, so it needs no lock.
        auto answer = std::make_shared<std::optional<MethodResponse>>();
        m_host->messenger(m_engine)->engineMailbox()->post(
            [answer, method, arguments, back = m_host->platformMailbox()] {
                EngineMessenger::current().invokeMethod(
                    kChannelName.toString(), method, arguments,
                    [answer, back](const MethodResponse& response) {
                        back->post([answer, response] { *answer = response; });
                    });
            });
        EXPECT_TRUE(spinUntil([&] { return answer->has_value(); })) << method.toStdString();
        return answer->value_or(MethodResponse::error({u"TIMEOUT"_qs, {}, {}}));
    }

    Value poll() { return call(u"poll"_qs).value(); }

    // Each round is a whole round trip through the engine, with a time limit of its own in call(),
    // so the outer limit is checked only between answers.
    bool pollUntil(const std::function<bool(const Value&)>& matches)
    {
        return spinUntil([&] { return matches(poll()); });
    }

    // The engine's newest frame of the texture `id`.
    QImage texture(std::int64_t id)
    {
        auto image = std::make_shared<std::optional<QImage>>();
        m_host->messenger(m_engine)->engineMailbox()->post(
            [image, id, back = m_host->platformMailbox()] {
                // The pointer belongs to the engine's store, so the pixels are copied there, on
                // the engine thread, before they cross over. No frame gives a null image.
                const QImage* frame = tk::ExternalImages::current().frame(id);
                QImage copy = frame ? frame->copy() : QImage();
                back->post([image, copy] { *image = copy; });
            });
        spinUntil([&] { return image->has_value(); });
        return image->value_or(QImage());
    }

    static inline QTemporaryDir* s_files = nullptr;
    std::unique_ptr<EngineHost> m_host;
    EngineId m_engine = 0;
};

// Follows one medium through its states: loaded (4), playing (3), paused (4), ended (5), stopped
// (0), then opened anew. The steps build on each other, so their order matters.
TEST_F(MediaHostPluginTest, VideoOpensPlaysIntoItsTexturePausesAndSeeks)
{
    const MethodResponse opened = call(u"open"_qs, mapOf({{u"uri"_qs, file(u"clip.mp4"_qs)}}));
    ASSERT_TRUE(opened.isSuccess());
    ASSERT_TRUE(opened.value().isInt());
    const std::int64_t id = opened.value().toInt();
    EXPECT_GT(id, 0);
    Value state = poll();
    EXPECT_EQ(intField(state, u"state"_qs), 4); // loaded, not playing
    EXPECT_EQ(intField(state, u"width"_qs), 320);
    EXPECT_EQ(intField(state, u"height"_qs), 240);
    EXPECT_NEAR(double(intField(state, u"durationMs"_qs)), 3000, 100);
    // The first frame shows before playing: a poster of its own.
    EXPECT_TRUE(spinUntil([&] { return texture(id).size() == QSize(320, 240); }));

    call(u"play"_qs);
    // 300 ms at 25 frames a second is 7 full frame intervals of 40 ms; asking for only 3 frames
    // leaves room for skipped ones on a slow machine.
    ASSERT_TRUE(pollUntil([](const Value& p) {
        return intField(p, u"state"_qs) == 3 && intField(p, u"positionMs"_qs) >= 300 &&
               intField(p, u"frames"_qs) >= 3;
    }));
    call(u"pause"_qs);
    ASSERT_TRUE(pollUntil([](const Value& p) { return intField(p, u"state"_qs) == 4; }));
    // Read after the state is paused, or the clock could still move between this and the
    // comparison 200 ms later.
    const std::int64_t held = intField(poll(), u"positionMs"_qs);
    spinUntil([] { return false; }, 200);
    EXPECT_EQ(intField(poll(), u"positionMs"_qs), held);

    // A seek shows the frame at the new time, paused or playing (testsrc's counter changes).
    const QImage beforeSeek = texture(id);
    call(u"seek"_qs, mapOf({{u"positionMs"_qs, std::int64_t(2500)}}));
    // The position must be the target at once, without waiting for the frame; the paused clock
    // makes the exact comparison possible.
    EXPECT_EQ(intField(poll(), u"positionMs"_qs), 2500);
    EXPECT_TRUE(spinUntil([&] { return texture(id) != beforeSeek; }, 10000));
    call(u"play"_qs);
    const QImage afterSeek = texture(id);
    call(u"seek"_qs, mapOf({{u"positionMs"_qs, std::int64_t(1200)}}));
    EXPECT_TRUE(spinUntil([&] { return texture(id) != afterSeek; }, 10000));
    call(u"pause"_qs);
    // Only half a second is left from here, so the end comes soon; the position must then rest
    // near the duration.
    call(u"seek"_qs, mapOf({{u"positionMs"_qs, std::int64_t(2500)}}));
    call(u"play"_qs);
    ASSERT_TRUE(pollUntil([](const Value& p) { return intField(p, u"state"_qs) == 5; }));
    EXPECT_NEAR(double(intField(poll(), u"positionMs"_qs)), 3000, 100);
    call(u"pause"_qs);
    EXPECT_EQ(intField(poll(), u"state"_qs), 5); // a pause after the end keeps "ended"
    call(u"stop"_qs);
    EXPECT_EQ(intField(poll(), u"state"_qs), 0);

    // Opening again closes the old medium: its texture is gone, a new one is answered.
    const MethodResponse again = call(u"open"_qs, mapOf({{u"uri"_qs, file(u"clip.mp4"_qs)}}));
    ASSERT_TRUE(again.value().isInt());
    // A reused id would make the next check meaningless, since the old id would then show the new
    // picture.
    EXPECT_NE(again.value().toInt(), id);
    EXPECT_TRUE(texture(id).isNull());
    call(u"dispose"_qs);
    call(u"dispose"_qs);
    EXPECT_EQ(intField(poll(), u"state"_qs), 0);
}

// A source without a picture still plays and reports time. The channel answers null for it, the
// same answer as for a source that cannot be opened, so only the polled state tells the two apart.
TEST_F(MediaHostPluginTest, SoundHasNoTextureButPlaysAndMissingFilesFail)
{
    const MethodResponse opened = call(u"open"_qs, mapOf({{u"uri"_qs, file(u"tone.wav"_qs)}}));
    ASSERT_TRUE(opened.isSuccess());
    EXPECT_TRUE(opened.value().isNull());
    call(u"setVolume"_qs, mapOf({{u"volume"_qs, 1.5}}));
    call(u"play"_qs);
    ASSERT_TRUE(pollUntil([](const Value& p) {
        return intField(p, u"state"_qs) == 3 && intField(p, u"positionMs"_qs) >= 200;
    }));
    const Value playing = poll();
    EXPECT_EQ(intField(playing, u"width"_qs), 0);
    EXPECT_EQ(intField(playing, u"height"_qs), 0);
    EXPECT_NEAR(double(intField(playing, u"durationMs"_qs)), 3000, 50);

    const MethodResponse missing =
        call(u"open"_qs, mapOf({{u"uri"_qs, file(u"no such file.mp4"_qs)}}));
    // The call itself succeeds; the failure shows in the null value and in state 6 (error).
    EXPECT_TRUE(missing.isSuccess());
    EXPECT_TRUE(missing.value().isNull());
    EXPECT_EQ(intField(poll(), u"state"_qs), 6);
    // Arguments that are not a map count as none: the empty address.
    EXPECT_TRUE(call(u"open"_qs, Value(u"x"_qs)).value().isNull());
}

// Checks the frame reader, which is addressed by source path and needs no open player: single
// frames scaled to a limit, a strip of thumbnails, and the null answers.
TEST_F(MediaHostPluginTest, FrameReaderAnswersFramesAndStrips)
{
    const QString clip = file(u"clip.mp4"_qs);
    const Value info =
        call(u"frameOpen"_qs, mapOf({{u"src"_qs, clip}, {u"maxWidth"_qs, 100}})).value();
    EXPECT_EQ(intField(info, u"width"_qs), 320); // the native size, whatever the limit
    EXPECT_EQ(intField(info, u"height"_qs), 240);
    EXPECT_NEAR(field(info, u"fps"_qs).toDouble(), 25.0, 0.01);
    EXPECT_NEAR(double(intField(info, u"durationUs"_qs)), 3e6, 1e5);

    struct Case {
        int maxWidth;
        QSize size;
    };
    // 0 sets no limit, and a limit above the source does not enlarge it. 100 wide gives 240 * 100
    // / 320 = 75 high; 101 gives 75.75, rounded to 76.
    for (const Case& c : {Case{0, {320, 240}}, Case{4000, {320, 240}}, Case{100, {100, 75}},
                          Case{101, {101, 76}}}) {
        const Value frame = call(u"frameAt"_qs, mapOf({{u"src"_qs, clip},
                                                       {u"ptsUs"_qs, std::int64_t(1'000'000)},
                                                       {u"maxWidth"_qs, c.maxWidth}}))
                                .value();
        EXPECT_EQ(intField(frame, u"width"_qs), c.size.width()) << c.maxWidth;
        EXPECT_EQ(intField(frame, u"height"_qs), c.size.height()) << c.maxWidth;
        const QByteArray* rgba = bytesOf(field(frame, u"rgba"_qs));
        ASSERT_TRUE(rgba);
        EXPECT_EQ(rgba->size(), c.size.width() * c.size.height() * 4);
        EXPECT_EQ(quint8(rgba->at(3)), 255);
    }
    // Beyond the end: nothing.
    EXPECT_TRUE(call(u"frameAt"_qs, mapOf({{u"src"_qs, clip}, {u"ptsUs"_qs, std::int64_t(9e6)}}))
                    .value()
                    .isNull());

    const Value strip = call(u"frameStrip"_qs, mapOf({{u"src"_qs, clip},
                                                      {u"fromMs"_qs, std::int64_t(0)},
                                                      {u"toMs"_qs, std::int64_t(3000)},
                                                      {u"height"_qs, 30},
                                                      {u"minWidth"_qs, 150}}))
                            .value();
    // At height 30 a 320x240 picture is 40 wide. Three cells make 120, short of the 150 asked for,
    // so a fourth brings the strip to 160.
    EXPECT_EQ(intField(strip, u"thumbWidth"_qs), 40);
    EXPECT_EQ(intField(strip, u"width"_qs), 160); // four thumbnails
    EXPECT_EQ(intField(strip, u"height"_qs), 30);
    const QByteArray* cells = bytesOf(field(strip, u"rgba"_qs));
    ASSERT_TRUE(cells);
    EXPECT_EQ(cells->size(), 160 * 30 * 4);
    // Pixel 150 of the top row lies in the fourth cell (120 to 159); its alpha is byte 603.
    EXPECT_EQ(quint8(cells->at(150 * 4 + 3)), 255); // the last cell decoded too

    EXPECT_TRUE(call(u"frameOpen"_qs, mapOf({{u"src"_qs, file(u"tone.wav"_qs)}})).value().isNull());
    EXPECT_TRUE(call(u"frameClose"_qs, mapOf({{u"src"_qs, clip}})).isSuccess());
}

// The file has 500 frames and key frames at 0 and 10 s. For 17 s the decoder has to start at 10 s
// and work through about 175 frames before the wanted one, and frames must keep coming after that.
TEST_F(MediaHostPluginTest, SeekFarIntoALongFileGoesOnShowingFrames)
{
    const MethodResponse opened = call(u"open"_qs, mapOf({{u"uri"_qs, file(u"long.mp4"_qs)}}));
    ASSERT_TRUE(opened.value().isInt());
    const std::int64_t id = opened.value().toInt();
    call(u"play"_qs);
    ASSERT_TRUE(pollUntil([](const Value& p) { return intField(p, u"frames"_qs) >= 5; }));
    // Past the data read so far and 7 s after the key frame before it.
    call(u"seek"_qs, mapOf({{u"positionMs"_qs, std::int64_t(17000)}}));
    // Taken after the seek, so frames shown before it do not count towards the 10 more, 400 ms of
    // film, waited for below.
    const std::int64_t framesAtSeek = intField(poll(), u"frames"_qs);
    const QImage atSeek = texture(id);
    EXPECT_TRUE(
        pollUntil([&](const Value& p) { return intField(p, u"frames"_qs) >= framesAtSeek + 10; }));
    EXPECT_GE(intField(poll(), u"positionMs"_qs), 17000);
    EXPECT_NE(texture(id), atSeek);
}

// Method names are matched with their case: "Play" is unknown although "play" exists. The poll
// afterwards shows that the plug-in still answers and that nothing was opened.
TEST_F(MediaHostPluginTest, UnknownMethodsAreNotImplemented)
{
    EXPECT_TRUE(call(u"frameTexture"_qs).isNotImplemented());
    EXPECT_TRUE(call(u"Play"_qs).isNotImplemented());
    const Value idle = poll();
    EXPECT_EQ(intField(idle, u"state"_qs), 0);
    EXPECT_EQ(intField(idle, u"positionMs"_qs), 0);
}

// What ffprobe reads of a film: "codec,frames" per stream, one line each.
QString probe(const QString& path)
{
    QProcess ffprobe;
    // -count_frames makes ffprobe decode the streams and count, so the number shows that the
    // frames are readable and not only listed in the container.
    ffprobe.start(u"ffprobe"_qs,
                  {u"-v"_qs, u"error"_qs, u"-count_frames"_qs, u"-show_entries"_qs,
                   u"stream=codec_name,nb_read_frames"_qs, u"-of"_qs, u"csv=p=0"_qs, path});
    EXPECT_TRUE(ffprobe.waitForFinished(60000));
    return QString::fromUtf8(ffprobe.readAllStandardOutput()).trimmed();
}

// Each pixel is red 200, green and blue 0, alpha 255. The buffer has exactly width * height * 4
// bytes, the least writeVideo() accepts: 12288 for 64x48.
QByteArray solidFrame(int width, int height)
{
    QByteArray rgba(qsizetype(width) * height * 4, '\0');
    for (qsizetype i = 0; i < rgba.size(); i += 4) {
        rgba[i] = char(200);
        rgba[i + 3] = char(255);
    }
    return rgba;
}

// QByteArray copies the bytes, so a temporary vector may be passed.
QByteArray floats(const std::vector<float>& samples)
{
    return QByteArray(reinterpret_cast<const char*>(samples.data()),
                      qsizetype(samples.size() * sizeof(float)));
}

// Walks the sink through refusals, a failed export, a complete film with sound, and a cancelled
// one. Each later start comes after a failure or a finish, and so also checks that the old state
// is gone.
TEST_F(MediaHostPluginTest, ExportSinkWritesFilmsAndNamesEachFailure)
{
    const QString reason = u"sinkReason"_qs;
    // Refused at the checks: nothing written, the reason named.
    struct Refusal {
        Value spec;
        QString reason;
    };
    const QString film = s_files->filePath(u"films/deep/one.mp4"_qs);
    // An odd width, an odd height with HEVC, and no path. These are caught before start() sets
    // m_path or touches the disk.
    for (const Refusal& refusal :
         {Refusal{mapOf({{u"path"_qs, film}, {u"width"_qs, 1281}, {u"height"_qs, 720}}),
                  u"frame size must be even for H.264"_qs},
          Refusal{mapOf({{u"path"_qs, film},
                         {u"width"_qs, 64},
                         {u"height"_qs, 47},
                         {u"codec"_qs, u"hevc"_qs}}),
                  u"frame size must be even for H.264"_qs},
          Refusal{mapOf({{u"width"_qs, 64}, {u"height"_qs, 48}}),
                  u"bad spec: path/width/height"_qs}}) {
        EXPECT_EQ(call(u"sinkStart"_qs, refusal.spec).value(), Value(false));
        EXPECT_EQ(call(reason).value(), Value(refusal.reason));
    }
    // A refused start leaves no export open, so there is no path to give.
    EXPECT_TRUE(call(u"sinkFinish"_qs).value().isNull());

    // Video only, in a folder chain that does not exist yet.
    ASSERT_EQ(
        call(u"sinkStart"_qs,
             mapOf({{u"path"_qs, film}, {u"width"_qs, 64}, {u"height"_qs, 48}, {u"fps"_qs, 25}}))
            .value(),
        Value(true));
    EXPECT_TRUE(call(reason).value().isNull());
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(call(u"sinkWriteVideo"_qs, mapOf({{u"rgba"_qs, bytesValue(solidFrame(64, 48))},
                                                    {u"width"_qs, 64},
                                                    {u"height"_qs, 48}}))
                      .value(),
                  Value(true));
    // This start did not ask for sound, so the samples fail the whole export: the ten good frames
    // are lost with it.
    EXPECT_EQ(
        call(u"sinkWriteAudio"_qs, mapOf({{u"pcm"_qs, bytesValue(floats({0.1f, 0.2f}))}})).value(),
        Value(false));
    EXPECT_EQ(call(reason).value(), Value(u"audio was not promised when the export started"_qs));
    EXPECT_TRUE(call(u"sinkFinish"_qs).value().isNull()); // failed: no film
    EXPECT_TRUE(call(u"sinkCancel"_qs).isSuccess());

    // Starts on the same path after the failure; start() clears the failed state and removes the
    // old file first.
    ASSERT_EQ(call(u"sinkStart"_qs, mapOf({{u"path"_qs, film},
                                           {u"width"_qs, 64},
                                           {u"height"_qs, 48},
                                           {u"fps"_qs, 25},
                                           {u"hasAudio"_qs, true}}))
                  .value(),
              Value(true));
    for (int i = 0; i < 25; ++i)
        ASSERT_EQ(call(u"sinkWriteVideo"_qs, mapOf({{u"rgba"_qs, bytesValue(solidFrame(64, 48))},
                                                    {u"width"_qs, 64},
                                                    {u"height"_qs, 48}}))
                      .value(),
                  Value(true));
    std::vector<float> second(48000 * 2 + 1); // one sample of an incomplete frame is dropped
    // Odd samples, the right channel, lie at 2.0 and are clamped to 1.0; the left channel is a
    // sine within the range.
    for (std::size_t i = 0; i < second.size(); ++i)
        second[i] = i % 2 ? 2.0f : std::sin(float(i) * 0.03f);
    EXPECT_EQ(call(u"sinkWriteAudio"_qs,
                   mapOf({{u"pcm"_qs, bytesValue(floats(second))}, {u"ptsUs"_qs, std::int64_t(0)}}))
                  .value(),
              Value(true));
    call(u"sinkFinishAudio"_qs);
    EXPECT_EQ(
        call(u"sinkWriteAudio"_qs, mapOf({{u"pcm"_qs, bytesValue(floats({0.f, 0.f}))}})).value(),
        Value(false));
    // Refusing late samples is not a failure, so no reason is set and finish() can still deliver
    // the film.
    EXPECT_TRUE(call(reason).value().isNull());
    EXPECT_EQ(call(u"sinkFinish"_qs).value(), Value(film));
    // Video is stream 0 because start() sets it up first. The count of AAC frames is left open, as
    // it depends on the encoder's padding.
    EXPECT_TRUE(probe(film).startsWith(u"h264,25\naac,"_qs)) << probe(film).toStdString();
    // Cancelling after the film is complete leaves it.
    call(u"sinkCancel"_qs);
    // finish() already released m_output, and cancel() deletes only while it is set.
    EXPECT_TRUE(QFile::exists(film));

    // A short frame ends the export; cancelling deletes what was written.
    const QString broken = s_files->filePath(u"broken.mp4"_qs);
    ASSERT_EQ(
        call(u"sinkStart"_qs, mapOf({{u"path"_qs, broken}, {u"width"_qs, 64}, {u"height"_qs, 48}}))
            .value(),
        Value(true));
    QByteArray shortFrame = solidFrame(64, 48);
    shortFrame.chop(1);
    EXPECT_EQ(
        call(u"sinkWriteVideo"_qs,
             mapOf({{u"rgba"_qs, bytesValue(shortFrame)}, {u"width"_qs, 64}, {u"height"_qs, 48}}))
            .value(),
        Value(false));
    EXPECT_EQ(call(reason).value(), Value(u"short frame buffer"_qs));
    // A correct frame is refused as well: after a failure the export cannot be resumed, only
    // started anew.
    EXPECT_EQ(call(u"sinkWriteVideo"_qs, mapOf({{u"rgba"_qs, bytesValue(solidFrame(64, 48))},
                                                {u"width"_qs, 64},
                                                {u"height"_qs, 48}}))
                  .value(),
              Value(false));
    call(u"sinkCancel"_qs);
    // The failure left m_output open, so cancel() still knew there was a file to delete.
    EXPECT_FALSE(QFile::exists(broken));
}

} // namespace
} // namespace quorl::media_host
