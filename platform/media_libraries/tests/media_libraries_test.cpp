#include "media_libraries/media_libraries.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
#include <pulse/def.h>
#include <pulse/error.h>
#include <pulse/sample.h>
}

#include <QFile>

namespace quorl::media_libraries {
// Named rather than anonymous: unity builds compile test files together.
namespace media_libraries_test {

bool isMapped(const char* fileName)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    EXPECT_TRUE(maps.open(QIODevice::ReadOnly));
    return maps.readAll().contains(fileName);
}

// One test, as its steps depend on their order: nothing of FFmpeg or Pulse is in the process
// until the first call.
TEST(MediaLibraries, OpenOnTheFirstCallAndForwardEveryArgument)
{
    const char* avformat = fileNameOf(Library::avformat);
    ASSERT_FALSE(isMapped(avformat)) << "linked into the test program";
    ASSERT_FALSE(isMapped(fileNameOf(Library::pulse)));

    AVFormatContext* context = avformat_alloc_context();
    ASSERT_NE(context, nullptr);
    avformat_free_context(context);
    EXPECT_TRUE(isMapped(avformat));
    EXPECT_TRUE(isAvailable(Library::avformat));
    EXPECT_TRUE(loadError(Library::avformat).isEmpty());

    // One second of 16-bit stereo at 44.1 kHz, and Pulse's own wording of an error.
    const pa_sample_spec spec{PA_SAMPLE_S16LE, 44100, 2};
    EXPECT_EQ(pa_usec_to_bytes(1'000'000, &spec), 176'400u);
    EXPECT_STREQ(pa_strerror(PA_ERR_NOTSUPPORTED), "Not supported");

    // An FFmpeg error code goes in and its text comes out.
    char text[64] = {};
    EXPECT_EQ(av_strerror(AVERROR_EOF, text, sizeof text), 0);
    EXPECT_STREQ(text, "End of file");
}

TEST(MediaLibraries, LibrariesAreNamedByTheirBuiltVersionAndUnknownFunctionsAreNull)
{
    EXPECT_STREQ(fileNameOf(Library::avcodec),
                 ("libavcodec.so." + std::to_string(LIBAVCODEC_VERSION_MAJOR)).c_str());
    EXPECT_STREQ(fileNameOf(Library::pulseSimple), "libpulse-simple.so.0");
    EXPECT_EQ(symbolOf(Library::avutil, "no_such_function_in_ffmpeg"), nullptr);
    EXPECT_NE(symbolOf(Library::swscale, "sws_scale"), nullptr);
}

} // namespace media_libraries_test
} // namespace quorl::media_libraries
