// The side modes: the frame-path report at three ratios with and without the media engine, the
// DSP probe with and without the library, the median, and the report files.

#include "preview/side_modes.h"

#include "base/value_map.h"
#include "fs/files.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace side_modes_test {

// Gives the keys in the map's own iteration order, so comparing the result with a list pins both
// which keys a report has and the order they come in. The value must hold a map, because the
// result of toMap() is dereferenced unchecked.
QStringList keysOf(const Value& map)
{
    QStringList keys;
    for (const auto& [key, value] : *map.toMap())
        keys << key.toString();
    return keys;
}

// The value must be a map here too. Checks that need to prove a key is present go through keysOf
// instead.
Value field(const Value& map, const char16_t* key)
{
    return map.toMap()->value(Value(QString::fromUtf16(key)));
}

TEST(FramePathReport, WithoutTheMediaEngineTheChannelIsMissing)
{
    // Empty services stand for a build where no media engine is reachable; the conversions that
    // need no engine must still be timed.
    const Value report = measureFramePathReport({}, 2);
    ASSERT_TRUE(report.isMap());
    EXPECT_EQ(keysOf(report), (QStringList{u"engineChannel"_qs, u"device"_qs, u"sizes"_qs}));
    EXPECT_EQ(field(report, u"engineChannel"), Value(u"missing"_qs));
    const ValueList& sizes = *field(report, u"sizes").toList();
    // An ASSERT, since the loop below indexes three entries and would read past a shorter list.
    ASSERT_EQ(sizes.size(), 3u);
    EXPECT_EQ(keysOf(sizes[0]),
              (QStringList{u"pixelRatio"_qs, u"pixels"_qs, u"bytesPerFrame"_qs, u"toImageMs"_qs,
                           u"pngMs"_qs, u"rawRgbaMs"_qs, u"rawStraightRgbaMs"_qs,
                           u"rawStraightRgbaError"_qs, u"toNativeMs"_qs, u"toNativeError"_qs}));
    struct Row {
        double ratio;
        const char16_t* pixels;
        std::int64_t bytes;
    };
    // Each size is 640×360 times the ratio, at 4 bytes a pixel: ratio 2 gives 1280×720 and
    // 3,686,400 bytes, ratio 6 gives 3840×2160 and 33,177,600 bytes.
    const Row rows[] = {{2, u"1280×720", 4LL * 1280 * 720},
                        {3, u"1920×1080", 4LL * 1920 * 1080},
                        {6, u"3840×2160", 4LL * 3840 * 2160}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(rows[i].ratio);
        EXPECT_EQ(field(sizes[i], u"pixelRatio"), Value(rows[i].ratio));
        EXPECT_EQ(field(sizes[i], u"pixels"), Value(QString::fromUtf16(rows[i].pixels)));
        EXPECT_EQ(field(sizes[i], u"bytesPerFrame"), Value(rows[i].bytes));
        // Timings depend on the machine, so the test asks for a number and not for a particular
        // value.
        EXPECT_TRUE(field(sizes[i], u"toImageMs").isNumber());
        EXPECT_TRUE(field(sizes[i], u"rawStraightRgbaMs").isNumber());
        // A step's time and its error exclude each other: the straight RGBA read worked, so it has
        // a time and a null error, while the native step below has a null time and an error text.
        EXPECT_TRUE(field(sizes[i], u"rawStraightRgbaError").isNull());
        EXPECT_TRUE(field(sizes[i], u"toNativeMs").isNull());
        EXPECT_TRUE(field(sizes[i], u"toNativeError").toString().contains(u"no handler serves"_qs));
    }
}

TEST(FramePathReport, AnEngineThatAnswersTakesThePixels)
{
    std::vector<qsizetype> received;
    SideModeServices services{
        .frameOpen = [](const Value&) -> tl::expected<Value, ChannelFailure> {
            // The handler replies with a failure on purpose. Any reply proves that the channel is
            // served, and the failure's code ends up in the report as "answers (ENOENT)".
            return tl::unexpected(ChannelFailure{.code = u"ENOENT"_qs, .message = u"no file"_qs});
        },
        .sinkProbe = [&](const QByteArray& rgba) -> tl::expected<std::int64_t, ChannelFailure> {
            // Keeps the size of each buffer, so the test can tell how many frames reached the sink
            // and how large they were.
            received.push_back(rgba.size());
            return std::int64_t(1);
        }};
    const Value report = measureFramePathReport(services, 1);
    EXPECT_EQ(field(report, u"engineChannel"), Value(u"answers (ENOENT)"_qs));
    const ValueList& sizes = *field(report, u"sizes").toList();
    EXPECT_TRUE(field(sizes[0], u"toNativeMs").isNumber());
    EXPECT_TRUE(field(sizes[0], u"toNativeError").isNull());
    // Three sizes measured with a count of 1 make three frames. It must hold before received[0] is
    // read.
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0], 4 * 1280 * 720);
}

// Samples are microseconds in any order and the result is milliseconds rounded to two decimals. An
// even count averages the middle two: 1000, 2000, 3000, 4000 gives 2500 µs, or 2.5. The pair 1234
// and 1235 gives 1.2345, rounded to 1.23, while 1006 rounds up to 1.01. No samples give 0.
TEST(FramePathReport, MedianOfMicroseconds)
{
    struct Row {
        std::vector<std::int64_t> samples;
        double ms;
    };
    const Row rows[] = {
        {{3000}, 3.0},
        {{5000, 1000, 3000}, 3.0},
        {{1000, 2000, 4000, 3000}, 2.5},
        {{1234, 1235}, 1.23},
        {{1006}, 1.01},
        {{}, 0},
    };
    for (const Row& row : rows)
        EXPECT_DOUBLE_EQ(medianMilliseconds(row.samples), row.ms) << row.samples.size();
}

TEST(ProbeCoreReport, WithoutTheLibraryThereIsNoCallAndNoPeaks)
{
    // Peaks are asked for, yet the report must have neither a "peaks" nor a "callWorked" key when
    // no service is there to do the work.
    const Value report = probeCoreReport({u"--probe-core"_qs, u"--probe-peaks=/a.wav"_qs}, {});
    EXPECT_EQ(keysOf(report), (QStringList{u"probeSymbol"_qs, u"processProvidesSymbol"_qs,
                                           u"route"_qs, u"available"_qs}));
    EXPECT_EQ(field(report, u"probeSymbol"), Value(u"me_push_pcm"_qs));
    EXPECT_EQ(field(report, u"route"), Value(u"file"_qs));
    EXPECT_EQ(field(report, u"available"), Value(false));
}

TEST(ProbeCoreReport, PeaksTakeMinimaAtEvenAndMaximaAtOddPositions)
{
    struct Row {
        const char* name;
        std::vector<float> values;
        double min;
        double max;
    };
    // In the first row positions 0 and 2 hold -0.5 and -0.875, so min is -0.875; positions 1 and 3
    // hold 0.75 and 0.25, so max is 0.75. Both searches start from 0, which is why 0.5 as a
    // minimum and -0.5 as a maximum leave 0 and 0. These fractions are exact in binary, so
    // widening float to double loses nothing.
    const Row rows[] = {
        {"extremes", {-0.5f, 0.75f, -0.875f, 0.25f}, -0.875, 0.75},
        {"silence", {0, 0, 0, 0}, 0, 0},
        {"an odd count", {-0.25f, 0.5f, -0.75f}, -0.75, 0.5},
        {"positive minima count as 0", {0.5f, -0.5f}, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SideModeServices services{.coreProcessProvidesSymbol = [] { return true; },
                                  .ensureDspInitialized = [] { return true; },
                                  .pushPcm = [] { return Result<void>(); },
                                  .coreAudioPeaks = [&](const QString&, int buckets, int fromMs,
                                                        int toMs) -> Result<std::vector<float>> {
                                      // The request is fixed at 800 buckets over the first 20,000
                                      // ms, which is 25 ms a bucket.
                                      EXPECT_EQ(buckets, 800);
                                      EXPECT_EQ(fromMs, 0);
                                      EXPECT_EQ(toMs, 20000);
                                      return row.values;
                                  }};
        const Value report = probeCoreReport({u"--probe-peaks=/s.wav"_qs}, services);
        EXPECT_EQ(field(report, u"route"), Value(u"process"_qs));
        EXPECT_EQ(field(report, u"callWorked"), Value(true));
        const Value peaks = field(report, u"peaks");
        EXPECT_EQ(keysOf(peaks),
                  (QStringList{u"path"_qs, u"values"_qs, u"min"_qs, u"max"_qs, u"ms"_qs}));
        EXPECT_EQ(field(peaks, u"path"), Value(u"/s.wav"_qs));
        // Counts the values that came back, not the buckets asked for.
        EXPECT_EQ(field(peaks, u"values"), Value(std::int64_t(row.values.size())));
        EXPECT_DOUBLE_EQ(field(peaks, u"min").toNumber(), row.min);
        EXPECT_DOUBLE_EQ(field(peaks, u"max").toNumber(), row.max);
    }
}

TEST(ProbeCoreReport, FailuresAreReportedInThePlace)
{
    // The symbol lookup is left unset and both calls fail. The failed push must not stop the peaks
    // from being tried, so each failure shows up under its own key.
    SideModeServices services{
        .ensureDspInitialized = [] { return true; },
        .pushPcm = [] { return Result<void>(fail(u"dsp"_qs, u"push failed"_qs)); },
        .coreAudioPeaks = [](const QString&, int, int, int) -> Result<std::vector<float>> {
            return fail(u"dsp"_qs, u"cannot read"_qs);
        }};
    const Value report = probeCoreReport({u"--probe-peaks=/x.wav"_qs}, services);
    EXPECT_EQ(field(report, u"callWorked"), Value(false));
    EXPECT_EQ(field(report, u"callError"), Value(u"push failed"_qs));
    // On failure the error takes the place of the values, min, max and time, and the path stays to
    // say which file it was.
    EXPECT_EQ(keysOf(field(report, u"peaks")), (QStringList{u"path"_qs, u"error"_qs}));
    // Without "--probe-peaks=" no peaks are measured.
    EXPECT_TRUE(field(probeCoreReport({}, services), u"peaks").isNull());
}

TEST(SideModeFiles, TheReportGoesToTheFileAskedForOrTheModeFails)
{
    QTemporaryDir folder;
    const QString out = folder.path() + u"/probe.json"_qs;
    EXPECT_EQ(runSideMode({u"--preview"_qs, u"--probe-core"_qs, u"--probe-out="_qs + out}), 0);
    const Result<QString> text = readTextFile(out);
    ASSERT_TRUE(text.has_value());
    // Pins the two-space indent and that "probeSymbol" comes first in the written text.
    EXPECT_TRUE(text->startsWith(u"{\n  \"probeSymbol\": \"me_push_pcm\""_qs))
        << text->toStdString();
    // Nothing can be created under /proc, so the write fails and the mode must return 2. An empty
    // path below counts as a failure too.
    EXPECT_EQ(runSideMode({u"--probe-core"_qs, u"--probe-out=/proc/quorl/probe.json"_qs}), 2);
    EXPECT_EQ(runSideMode({u"--probe-core"_qs, u"--probe-out="_qs}), 2);
    // When an argument is repeated the first one wins, and the "=" belongs to the name that is
    // searched for.
    EXPECT_EQ(
        sideModeArgument({u"--a=1"_qs, u"--probe-out=x"_qs, u"--probe-out=y"_qs}, u"--probe-out="),
        u"x"_qs);
}

} // namespace side_modes_test
} // namespace quorl
