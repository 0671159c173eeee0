/*
 * Pins the numbers and texts offered for a video export: bitrate, output sizes, duration labels,
 * limits and frame shapes. The tests share no state and call free functions with literal input, so
 * a failure points at one rule. The limit labels depend on the order of the format table, which
 * the tests in motion_formats_test.cpp fix by id.
 */
#include "project/motion_export.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

TEST(VideoBitrateTest, BaseRateBySmallerSideScaledByRateQualityAndCodec)
{
    // Fields follow the argument order of videoBitrateFor, with the quality between the two sides.
    // Swapping a and b must not matter, since the smaller one picks the base rate: 1080 gives
    // 8'000'000, 1079 already drops to 5'000'000.
    struct Case {
        const char16_t* codec;
        double a;
        ExportQuality quality;
        double b;
        double fps;
        std::int64_t bitsPerSecond;
    };
    // Against the 8'000'000 base, 60 fps multiplies by 1.5, small by 0.55, high by 1.7 and hevc by
    // 0.6. A rate of 0 counts like 30.
    const Case cases[] = {
        {u"h264", 1920, ExportQuality::normal, 1080, 30, 8'000'000},
        {u"h264", 1080, ExportQuality::normal, 1920, 0, 8'000'000},
        {u"h264", 1079, ExportQuality::normal, 1920, 30, 5'000'000},
        {u"h264", 640, ExportQuality::normal, 360, 30, 2'500'000},
        {u"h264", 3840, ExportQuality::normal, 2160, 30, 40'000'000},
        {u"h264", 1920, ExportQuality::normal, 1080, 60, 12'000'000},
        {u"h264", 1920, ExportQuality::small, 1080, 30, 4'400'000},
        {u"h264", 1920, ExportQuality::high, 1080, 30, 13'600'000},
        {u"hevc", 1920, ExportQuality::normal, 1080, 30, 4'800'000},
        {u"hevc", 100, ExportQuality::small, 100, 1, 400'000},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.a);
        SCOPED_TRACE(row.fps);
        EXPECT_EQ(videoBitrateFor(QString::fromUtf16(row.codec), row.a, row.quality, row.b, row.fps),
                  row.bitsPerSecond);
    }
}

TEST(MotionOutputSizesTest, EvenSidesForEveryStepNotAboveTheFrame)
{
    EXPECT_EQ(motionOutputSizes({0, 1080}), std::nullopt);
    const auto sizes = motionOutputSizes({1920, 1080});
    ASSERT_TRUE(sizes);
    // 480 * 1920 / 1080 is 853.3, so the width becomes the even 854.
    EXPECT_EQ(*sizes, (std::vector<MotionOutputSize>{
                          {u"1080p"_qs, 1920, 1080}, {u"720p"_qs, 1280, 720}, {u"480p"_qs, 854, 480}}));
    // The smaller side, 199, is below 480, so the frame's own size is the one choice. The label
    // keeps 199 while both odd sides grow by one.
    EXPECT_EQ(motionOutputSizes({301, 199}),
              (std::vector<MotionOutputSize>{{u"199p"_qs, 302, 200}}));
}

TEST(MotionLabelsTest, DurationsLimitsAndShapes)
{
    EXPECT_EQ(motionDurationLabel(Duration::fromSeconds(5)), u"0:05"_qs);
    EXPECT_EQ(motionDurationLabel(Duration::fromSeconds(3599)), u"59:59"_qs);
    EXPECT_EQ(motionDurationLabel(Duration::fromSeconds(3600)), u"1:00:00"_qs);
    // This is 1 h 2 min 3.9 s; the fraction is cut, not rounded.
    EXPECT_EQ(motionDurationLabel(Duration::fromMilliseconds(3'723'900)), u"1:02:03"_qs);

    // One label per format in table order; a format without a known limit gives an empty string.
    QStringList limits;
    for (const MotionFormat& format : motionFormats())
        limits << strictestLimitLabel(format);
    EXPECT_EQ(limits, (QStringList{u"3:00"_qs, u"5:00:00"_qs, u"12:00:00"_qs, u"15:00"_qs, u""_qs}));

    EXPECT_EQ(frameShapeName(1000, 1019), u"square"_qs) << "1.9 % of the width";
    EXPECT_EQ(frameShapeName(1000, 1020), u"portrait"_qs);
    EXPECT_EQ(frameShapeName(1920, 1080), u"landscape"_qs);
    EXPECT_EQ(frameShapeName(std::nullopt, 1080), u"square"_qs);
    EXPECT_EQ(frameShapeName(0, 1080), u"square"_qs);
}

} // namespace
} // namespace quorl
