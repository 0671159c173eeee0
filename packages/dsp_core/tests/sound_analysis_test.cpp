// Decoding and peaks of real files (made by sox and ffmpeg) against what sox itself decodes.

#include "dsp_core/sound_analysis.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace quorl {
namespace {

// Blocks for up to two minutes. A tool that cannot start, runs too long or exits with a code other
// than 0 is reported with its standard error through ADD_FAILURE, which marks the test failed but
// does not stop it, so the caller still gets whatever was printed.
QString runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        ADD_FAILURE() << program.toStdString() << " failed: "
                      << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Runs the reference script and reads one number from each line of its output. A line that is not
// a number becomes 0 through toFloat, so it shows up as a wrong value or count in the comparison
// and not as a parse error.
std::vector<float> referenceNumbers(const QStringList& arguments)
{
    std::vector<float> values;
    const QString text = runTool(QStringLiteral(PYTHON3_PROGRAM),
                                 QStringList{QStringLiteral(SOUND_REFERENCE_SCRIPT)} + arguments);
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts))
        values.push_back(line.toFloat());
    return values;
}

// GoogleTest builds a new fixture for each test, so each has its own temporary directory, removed
// afterwards, and two tests can both write mono8k.wav without meeting.
class SoundFiles : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString sox(const QString& name, const QStringList& synth)
    {
        // sox takes format options before the output name and effects after it, so the list is cut
        // at "synth", which it must contain. {-r 8000 -c 1 synth 1 square 50} becomes: sox -n -r
        // 8000 -c 1 file synth 1 square 50.
        runTool(u"sox"_qs, QStringList{u"-n"_qs} + synth.mid(0, synth.indexOf(u"synth"_qs)) +
                               QStringList{path(name)} + synth.mid(synth.indexOf(u"synth"_qs)));
        return path(name);
    }
    QString ffmpeg(const QString& name, const QString& source, const QStringList& codec)
    {
        // The codec options stand after the input and before the output name, because ffmpeg
        // applies options to the file that follows them.
        runTool(u"ffmpeg"_qs, QStringList{u"-hide_banner"_qs, u"-loglevel"_qs, u"error"_qs,
                                          u"-f"_qs, u"lavfi"_qs, u"-i"_qs, source} +
                                  codec + QStringList{u"-y"_qs, path(name)});
        return path(name);
    }

    QTemporaryDir m_dir;
};

struct PeaksCase {
    const char* name;
    std::uint64_t fromMs;
    std::uint64_t toMs;
    std::uint32_t buckets;
    // Buckets at either end left out of the comparison (an MP3 decoder's priming differs).
    int edgeBuckets;
};

// The ASSERT macros return from this helper only, so after a mismatch the calling test goes on to
// its next case; the trace puts the case's name into the failure message.
void expectPeaksMatchSox(const QString& file, const PeaksCase& c)
{
    SCOPED_TRACE(c.name);
    Result<std::vector<float>> peaks = audioPeaks(file, c.fromMs, c.toMs, c.buckets);
    ASSERT_TRUE(peaks) << peaks.error().message.toStdString();
    const std::vector<float> expected = referenceNumbers(
        {u"peaks"_qs, file, QString::number(c.fromMs), QString::number(c.toMs),
         QString::number(c.buckets)});
    // Both sizes are settled before the loop, which indexes both vectors and subtracts from an
    // unsigned size that would wrap round if the answer were too short.
    ASSERT_EQ(peaks->size(), std::size_t(c.buckets) * 2);
    ASSERT_EQ(expected.size(), peaks->size());
    // Two floats belong to each bucket: with 300 buckets and 6 left out at either end, floats 12
    // to 587 of the 600 are compared.
    for (std::size_t i = std::size_t(c.edgeBuckets) * 2;
         i < peaks->size() - std::size_t(c.edgeBuckets) * 2; ++i)
        ASSERT_NEAR((*peaks)[i], expected[i], 1e-4) << "float " << i;
}

TEST_F(SoundFiles, PeaksOfWavMp3AndOggAgreeWithSox)
{
    const QString wav = sox(u"chirp.wav"_qs, {u"-r"_qs, u"48000"_qs, u"-c"_qs, u"2"_qs,
                                              u"synth"_qs, u"3"_qs, u"sine"_qs, u"200-2000"_qs,
                                              u"vol"_qs, u"0.7"_qs, u"fade"_qs, u"0.5"_qs,
                                              u"3"_qs, u"1"_qs});
    // 144000 frames in 300 buckets make exactly 480 frames a bucket, the case without rounding.
    expectPeaksMatchSox(wav, {"wav whole", 0, 3000, 300, 0});
    // 72000 frames in 333 buckets are about 216.2 each, so buckets hold 216 or 217 frames and the
    // rounding of their edges is put to the test.
    expectPeaksMatchSox(wav, {"wav window", 1250, 2750, 333, 0});
    // The sound ends at 3000 ms, halfway through the range, so buckets 50 to 99 have no samples
    // and are expected to be 0, 0.
    expectPeaksMatchSox(wav, {"wav past the end", 2000, 4000, 100, 0});

    const QString mono = sox(u"mono8k.wav"_qs, {u"-r"_qs, u"8000"_qs, u"-c"_qs, u"1"_qs,
                                                u"synth"_qs, u"1"_qs, u"square"_qs, u"50"_qs,
                                                u"vol"_qs, u"0.3"_qs});
    // 8000 frames in 300 buckets give 26 or 27 frames each, so one frame put in the wrong bucket
    // weighs more here than at 48 kHz.
    expectPeaksMatchSox(mono, {"mono 8 kHz", 0, 1000, 300, 0});

    // A bucket of this file is 4000 / 300, about 13.3 ms, so the 6 left out at either end cover 80
    // ms.
    const QString mp3 = ffmpeg(u"tone.mp3"_qs,
                               u"sine=frequency=330:sample_rate=44100:duration=4"_qs,
                               {u"-c:a"_qs, u"libmp3lame"_qs, u"-b:a"_qs, u"192k"_qs});
    // sox (libmad) keeps the encoder's priming samples that FFmpeg drops by the LAME tag: the first
    // 50 ms differ, so the buckets at the ends are left out.
    expectPeaksMatchSox(mp3, {"mp3", 0, 4000, 300, 6});
    const QString ogg = ffmpeg(u"tone.ogg"_qs,
                               u"sine=frequency=440:sample_rate=48000:duration=3"_qs,
                               {u"-c:a"_qs, u"libvorbis"_qs});
    expectPeaksMatchSox(ogg, {"ogg", 0, 3000, 300, 0});
}

// A range of 40 s or more is read in segments side by side; the buckets where two segments meet
// are the same as one read's.
TEST_F(SoundFiles, PeaksOfALongRangeReadInSegmentsAgreeWithSox)
{
    const QString wav = sox(u"long-chirp.wav"_qs, {u"-r"_qs, u"8000"_qs, u"-c"_qs, u"1"_qs,
                                                   u"synth"_qs, u"90"_qs, u"sine"_qs, u"100-3000"_qs,
                                                   u"vol"_qs, u"0.6"_qs});
    // 720000 frames do not divide evenly by 451, so bucket edges fall at uneven distances; the
    // rising tone also changes the samples from bucket to bucket.
    expectPeaksMatchSox(wav, {"wav, 90 s", 0, 90000, 451, 0});
    // Starts at frame 98760 and spans 400000 frames, so bucket numbers must be counted from the
    // start of the window and not from the start of the file.
    expectPeaksMatchSox(wav, {"wav, 50 s window", 12345, 62345, 997, 0});
    const QString mp3 = ffmpeg(u"long-tone.mp3"_qs,
                               u"sine=frequency=330:sample_rate=44100:duration=60"_qs,
                               {u"-c:a"_qs, u"libmp3lame"_qs, u"-b:a"_qs, u"128k"_qs});
    expectPeaksMatchSox(mp3, {"mp3, 60 s", 0, 60000, 600, 2});
}

TEST_F(SoundFiles, DecodesASineAt48kStereoSampleForSample)
{
    const QString wav = sox(u"sine.wav"_qs, {u"-r"_qs, u"48000"_qs, u"-c"_qs, u"2"_qs,
                                             u"-b"_qs, u"32"_qs, u"-e"_qs, u"float"_qs,
                                             u"synth"_qs, u"1"_qs, u"sine"_qs, u"1000"_qs});
    Result<std::vector<float>> pcm = decodePcm(wav, 250, 500, 48000, 2);
    ASSERT_TRUE(pcm) << pcm.error().message.toStdString();
    // 250 ms at 48 kHz are 12000 frames, each with two interleaved samples.
    ASSERT_EQ(pcm->size(), std::size_t(12000) * 2);
    const std::vector<float> all = referenceNumbers({u"samples"_qs, wav, u"48000"_qs, u"2"_qs});
    // The reference holds the file from its start, so the window begins at float 12000 x 2 and
    // ends before float 24000 x 2, which has to exist before it is indexed.
    ASSERT_GE(all.size(), std::size_t(24000) * 2);
    for (std::size_t i = 0; i < pcm->size(); ++i)
        ASSERT_NEAR((*pcm)[i], all[12000 * 2 + i], 1e-5) << "sample " << i;
    // And it is the sine: frame 12000 + n is sin(2 pi 1000 (12000 + n) / 48000) at both channels.
    for (std::size_t n = 0; n < 48; ++n) {
        // 48 frames are one full period of 1000 Hz at 48 kHz. Frame 12000 lies exactly 250 periods
        // in, so the expected wave starts at phase zero.
        const double expected = std::sin(2 * std::numbers::pi * 1000 * double(12000 + n) / 48000);
        ASSERT_NEAR((*pcm)[2 * n], expected, 1e-3);
        ASSERT_NEAR((*pcm)[2 * n + 1], expected, 1e-3);
    }
}

TEST_F(SoundFiles, ConvertsRateAndChannels)
{
    const QString mono = sox(u"mono8k.wav"_qs, {u"-r"_qs, u"8000"_qs, u"-c"_qs, u"1"_qs,
                                                u"synth"_qs, u"2"_qs, u"sine"_qs, u"100"_qs});
    Result<std::vector<float>> pcm = decodePcm(mono, 0, 2000, 48000, 2);
    ASSERT_TRUE(pcm) << pcm.error().message.toStdString();
    // Two seconds become 96000 frames at the new rate. The count may be off by 64 frames either
    // way, since a rate converter need not end on the exact frame.
    EXPECT_NEAR(double(pcm->size()), 2 * 96000.0, 2 * 64.0);
    for (std::size_t i = 0; i + 1 < pcm->size(); i += 2)
        ASSERT_FLOAT_EQ((*pcm)[i], (*pcm)[i + 1]); // the one channel on both sides
}

TEST_F(SoundFiles, BadInputIsAnErrorNotACrash)
{
    const QString wav = sox(u"short.wav"_qs, {u"-r"_qs, u"48000"_qs, u"-c"_qs, u"1"_qs,
                                              u"synth"_qs, u"1"_qs, u"sine"_qs, u"440"_qs});
    // Truncated: the header promises a second, the file holds a fraction of it.
    QFile::copy(wav, path(u"truncated.wav"_qs));
    QFile truncated(path(u"truncated.wav"_qs));
    ASSERT_TRUE(truncated.resize(2000));
    // A sound that breaks off early is no error: decodePcm answers the samples it could read,
    // fewer than the 48000 that were asked for.
    Result<std::vector<float>> part = decodePcm(truncated.fileName(), 0, 1000, 48000, 1);
    ASSERT_TRUE(part) << part.error().message.toStdString();
    EXPECT_LT(part->size(), std::size_t(48000));

    QFile empty(path(u"empty.mp3"_qs));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    QFile text(path(u"notes.wav"_qs));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("this is not a sound at all, only a label that says wav");
    text.close();

    struct Case {
        const char* name;
        QString file;
        std::uint64_t fromMs;
        std::uint64_t toMs;
        const char* kind;
    };
    // The range cases use the intact file, so only the range can be what is refused, and the file
    // cases use a good range for the same reason.
    const Case cases[] = {
        {"missing", path(u"gone.wav"_qs), 0, 1000, "dsp.open"},
        {"empty", empty.fileName(), 0, 1000, "dsp.open"},
        {"mislabelled", text.fileName(), 0, 1000, "dsp.open"},
        {"from equals to", wav, 500, 500, "dsp.argument"},
        {"from after to", wav, 800, 200, "dsp.argument"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case goes to both functions, which have to agree on the error kind.
        Result<std::vector<float>> pcm = decodePcm(c.file, c.fromMs, c.toMs, 48000, 2);
        ASSERT_FALSE(pcm);
        EXPECT_EQ(pcm.error().kind.toStdString(), c.kind);
        Result<std::vector<float>> peaks = audioPeaks(c.file, c.fromMs, c.toMs, 300);
        ASSERT_FALSE(peaks);
        EXPECT_EQ(peaks.error().kind.toStdString(), c.kind);
    }
    // Each of these calls spoils one argument and keeps the rest valid: a rate, a channel count
    // and a bucket count of 0, then one bucket more than the limit.
    EXPECT_EQ(decodePcm(wav, 0, 1000, 0, 2).error().kind, u"dsp.argument"_qs);
    EXPECT_EQ(decodePcm(wav, 0, 1000, 48000, 0).error().kind, u"dsp.argument"_qs);
    EXPECT_EQ(audioPeaks(wav, 0, 1000, 0).error().kind, u"dsp.argument"_qs);
    EXPECT_EQ(audioPeaks(wav, 0, 1000, kMaxPeakBuckets + 1).error().kind, u"dsp.argument"_qs);
}

TEST_F(SoundFiles, AnHoursLongRangeIsRefusedByTheBudget)
{
    const QString wav = sox(u"long.wav"_qs, {u"-r"_qs, u"8000"_qs, u"-c"_qs, u"1"_qs, u"-b"_qs, u"8"_qs,
                                             u"synth"_qs, u"30:00"_qs, u"sine"_qs, u"1"_qs});
    // 1800 s x 48000 x 2 is 172800000 samples, above the limit of 2^27 = 134217728. The limit
    // counts samples asked for, not those stored: the 8 kHz mono file itself has only 14400000.
    Result<std::vector<float>> pcm = decodePcm(wav, 0, 1800 * 1000, 48000, 2);
    ASSERT_FALSE(pcm);
    EXPECT_EQ(pcm.error().kind, u"dsp.budget"_qs);
    // Peaks stream through the file, so they need no such budget.
    Result<std::vector<float>> peaks = audioPeaks(wav, 0, 1800 * 1000, 1000);
    ASSERT_TRUE(peaks);
    EXPECT_EQ(peaks->size(), std::size_t(2000));
}

} // namespace
} // namespace quorl
