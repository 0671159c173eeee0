// The frame reader, footage frames, the film encoder's client and decoded sound: what goes over
// the channel, and how replies (including missing and malformed ones) are read.

#include "media_plugin/export_sink.h"
#include "media_plugin/frame_reader.h"
#include "media_plugin/sound_frames.h"

#include "engine_host/bytes_value.h"
#include "fake_media_plugin.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

// Each test gets its own clock, engine and fake plug-in. The order of the members matters: the
// engine is built on the clock, the scope makes it current before the clients exist, and the
// reader and the sink keep a pointer to the fake's channel, so the fake must be built before them
// and destroyed after them.
class FrameClientTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeClock> m_clock = std::make_shared<FakeClock>();
    EngineContext m_engine{{m_clock, {}}};
    EngineContext::Scope m_scope{m_engine};
    FakeMediaPlugin m_plugin;
    std::shared_ptr<MediaEngineFrameReader> m_reader =
        std::make_shared<MediaEngineFrameReader>(&m_plugin.channel);
    FootageFrames m_frames{m_reader};
    std::shared_ptr<MediaEngineSink> m_sink = std::make_shared<MediaEngineSink>(&m_plugin.channel);
    ExportSink m_export{m_sink};
};

Value frameReply(const QByteArray& rgba, std::int64_t width, std::int64_t height)
{
    // Size and bytes are independent here, so a test can claim a size that the bytes do not fill.
    return argumentMap({{u"rgba"_qs, bytesValue(rgba)},
                        {u"width"_qs, width},
                        {u"height"_qs, height}});
}

TEST_F(FrameClientTest, FootageFramesAskForTheDefaultWidthAndDecodeRgba)
{
    // Four pixels of four bytes each, 16 in all; bytes 0 and 3 are the red and the alpha of the
    // first pixel.
    QByteArray pixels(2 * 2 * 4, '\0');
    pixels[0] = char(255); // the first pixel red
    pixels[3] = char(255);
    m_plugin.answer(u"frameAt"_qs, frameReply(pixels, 2, 2));
    std::optional<QImage> image =
        runOn(*m_clock, m_frames.frameAt(u"clip.mp4"_qs, Duration::fromMilliseconds(1500), 0));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(2, 2));
    EXPECT_EQ(image->pixelColor(0, 0), QColor(255, 0, 0, 255));
    // The width of 0 passed above asks for the default and goes out as 1100, and the 1500 ms go
    // out as 1500000 microseconds. The second call shows that a width of 640 is sent unchanged.
    EXPECT_EQ(m_plugin.argument(0, u"maxWidth"_qs).toInt(), 1100);
    EXPECT_EQ(m_plugin.argument(0, u"ptsUs"_qs).toInt(), 1500000);
    (void)runOn(*m_clock, m_frames.frameAt(u"clip.mp4"_qs, Duration{}, 640));
    EXPECT_EQ(m_plugin.argument(1, u"maxWidth"_qs).toInt(), 640);
}

TEST_F(FrameClientTest, MissingOrMalformedFramesAreNone)
{
    struct Case {
        const char* name;
        Value reply;
    };
    // 16 bytes are just enough for 2 x 2 pixels. Claimed as 3 x 2 they fall short of the 24
    // needed, and the frame must be refused rather than read past its end.
    const QByteArray four(16, '\x7f');
    const Case cases[] = {
        {"null", Value()},
        {"no rgba", argumentMap({{u"width"_qs, std::int64_t(2)}, {u"height"_qs, std::int64_t(2)}})},
        {"rgba as text", argumentMap({{u"rgba"_qs, u"AAAA"_qs}, {u"width"_qs, std::int64_t(1)},
                                      {u"height"_qs, std::int64_t(1)}})},
        {"width 0", frameReply(four, 0, 2)},
        {"rgba shorter than w x h x 4", frameReply(four, 3, 2)},
        {"a map of the wrong kind", Value(u"frame"_qs)},
    };
    // Every reply here is a successful answer with unusable content, so the checks on the content
    // are what must turn it into none.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_plugin.answer(u"frameAt"_qs, c.reply);
        EXPECT_FALSE(runOn(*m_clock, m_frames.frameAt(u"a"_qs, Duration{}, 0)));
    }
    // Without an entry the fake answers "not implemented", which must also read as no frame.
    m_plugin.answers.remove(u"frameAt"_qs); // no plug-in at all
    EXPECT_FALSE(runOn(*m_clock, m_frames.frameAt(u"a"_qs, Duration{}, 0)));
    // Set in the table directly because answer() can only script a success. A platform error on
    // open must give no clip facts instead of reaching the caller.
    m_plugin.answers[u"frameOpen"_qs] = [](const Value&) {
        return MethodResponse::error({u"decode"_qs, u"cannot read"_qs, {}});
    };
    EXPECT_FALSE(runOn(*m_clock, m_frames.open(u"a"_qs)));
    // "frameTexture" is not offered by the plug-in: no texture.
    EXPECT_FALSE(runOn(*m_clock, m_frames.textureAt(u"a"_qs, Duration{}, 0)));
}

TEST_F(FrameClientTest, OpenReadsTheClipFacts)
{
    // The number kinds are mixed on purpose: the height comes as a double and must read as the
    // integer 1080, the rate comes as an integer and must read as 25.0. The 2500000 microseconds
    // equal 2500 ms.
    m_plugin.answer(u"frameOpen"_qs, argumentMap({{u"durationUs"_qs, std::int64_t(2500000)},
                                                  {u"width"_qs, std::int64_t(1920)},
                                                  {u"height"_qs, 1080.0},
                                                  {u"fps"_qs, std::int64_t(25)}}));
    std::optional<QuorlClipInfo> info = runOn(*m_clock, m_frames.open(u"a.mp4"_qs));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->duration, Duration::fromMilliseconds(2500));
    EXPECT_EQ(info->width, 1920);
    EXPECT_EQ(info->height, 1080);
    EXPECT_EQ(info->fps, 25.0);
    // open asks for no size of its own and sends a width of 0.
    EXPECT_EQ(m_plugin.argument(0, u"maxWidth"_qs).toInt(), 0);
}

TEST_F(FrameClientTest, StripSendsWholeMillisecondsAndExactFalse)
{
    m_plugin.answer(u"frameStrip"_qs, argumentMap({{u"rgba"_qs, bytesValue(QByteArray(64, 'x'))},
                                                   {u"width"_qs, std::int64_t(8)},
                                                   {u"height"_qs, std::int64_t(2)},
                                                   {u"thumbWidth"_qs, std::int64_t(4)}}));
    // The ends are given in microseconds and cut to whole milliseconds, not rounded: 1999 is sent
    // as 1 and 5000999 as 5000. The scripted 64 bytes match the claimed 8 x 2 pixels of four
    // bytes.
    std::optional<FilmstripBytes> strip =
        runOn(*m_clock, m_reader->strip(u"a.mp4"_qs, Duration{1999}, 40, 120, Duration{5000999}));
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->thumbWidth, 4);
    EXPECT_EQ(m_plugin.argument(0, u"fromMs"_qs).toInt(), 1);
    EXPECT_EQ(m_plugin.argument(0, u"toMs"_qs).toInt(), 5000);
    EXPECT_EQ(m_plugin.argument(0, u"exact"_qs).toBool(), false);
}

TEST_F(FrameClientTest, EncodeSpecSendsEvenSizes)
{
    // Both sizes are odd, so each must go out one lower, as 1920 x 1080. The bit rate is left
    // unset and must be sent as null, while the container and the sample rate, also not set here,
    // must still arrive as mp4 and 48000.
    const EncodeSpec spec{.path = u"/out/film.mp4"_qs, .width = 1921, .height = 1081};
    m_plugin.answer(u"sinkStart"_qs, true);
    EXPECT_TRUE(runOn(*m_clock, m_export.start(spec)));
    EXPECT_EQ(m_plugin.argument(0, u"width"_qs).toInt(), 1920);
    EXPECT_EQ(m_plugin.argument(0, u"height"_qs).toInt(), 1080);
    EXPECT_TRUE(m_plugin.argument(0, u"videoBitrate"_qs).isNull());
    EXPECT_EQ(m_plugin.argument(0, u"container"_qs).toString(), u"mp4"_qs);
    EXPECT_EQ(m_plugin.argument(0, u"audioSampleRate"_qs).toInt(), 48000);
}

TEST_F(FrameClientTest, SinkAnswersReadAsFalseOrNone)
{
    // Format_ARGB32 lies in memory as blue, green, red, alpha on a little-endian machine. Blue
    // found at byte 2 therefore shows that the pixels were converted to RGBA before they were
    // sent.
    QImage frame(4, 2, QImage::Format_ARGB32);
    frame.fill(Qt::blue);
    m_plugin.answer(u"sinkWriteVideo"_qs, Value()); // null counts as false
    EXPECT_FALSE(runOn(*m_clock, m_export.writeVideo(frame, Duration{})));
    const QByteArray* sent = bytesOf(m_plugin.argument(0, u"rgba"_qs));
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->size(), 4 * 2 * 4);
    EXPECT_EQ(sent->at(2), char(255)); // blue in RGBA order
    m_plugin.answer(u"sinkWriteVideo"_qs, true);
    EXPECT_TRUE(runOn(*m_clock, m_export.writeVideo(frame, Duration{})));
    // Serves twice: the count must not move when an empty image is written, and it is then the
    // index of the next call, the audio one.
    const std::size_t calls = m_plugin.calls.size();
    EXPECT_FALSE(runOn(*m_clock, m_export.writeVideo(QImage(), Duration{})));
    EXPECT_EQ(m_plugin.calls.size(), calls); // no pixels: the plug-in is not asked

    m_plugin.answer(u"sinkWriteAudio"_qs, true);
    EXPECT_TRUE(runOn(*m_clock, m_export.writeAudio({0.5F, -0.25F}, Duration{})));
    // Two samples of four bytes each.
    EXPECT_EQ(bytesOf(m_plugin.argument(qsizetype(calls), u"pcm"_qs))->size(), 8);
    // Runs before the answer for sinkFinish is scripted; the same call afterwards returns the
    // path.
    EXPECT_FALSE(runOn(*m_clock, m_export.finish())); // no handler: none
    m_plugin.answer(u"sinkFinish"_qs, u"/out/film.mp4"_qs);
    EXPECT_EQ(runOn(*m_clock, m_export.finish()), u"/out/film.mp4"_qs);
    m_plugin.answer(u"sinkReason"_qs, u"encoder: no such codec"_qs);
    EXPECT_EQ(runOn(*m_clock, m_export.reason()), u"encoder: no such codec"_qs);
}

TEST_F(FrameClientTest, SoundFramesSkipAnEmptyRange)
{
    int decodes = 0;
    SoundFrames sound([&decodes](QString, int, std::int64_t fromMs, int,
                                 std::int64_t toMs) -> Task<Result<std::vector<float>>> {
        ++decodes;
        co_return std::vector<float>{float(fromMs), float(toMs)};
    });
    // from equals to, so the range is empty: the result is a success without samples, not an
    // error, and the decoder is not called.
    Result<std::vector<float>> empty =
        runOn(*m_clock, sound.pcm(u"a.wav"_qs, 2, Duration{5000}, 48000, Duration{5000}));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
    EXPECT_EQ(decodes, 0);
    Result<std::vector<float>> some =
        runOn(*m_clock, sound.pcm(u"a.wav"_qs, 2, Duration{1999}, 48000, Duration{3000}));
    ASSERT_TRUE(some);
    // 1999 microseconds are cut to 1 ms and 3000 are exactly 3 ms.
    EXPECT_EQ(*some, (std::vector<float>{1, 3}));
}

} // namespace
} // namespace quorl
