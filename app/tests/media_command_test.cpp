// "quorl media" run as a program on files made by sox and ffmpeg: the peaks it prints agree with
// what sox decodes, the waveform it draws follows the sound, and a file played on a machine
// without a sound server reports its position until it ends.

#include "quorl_program.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace quorl {

using namespace Qt::StringLiterals;
namespace {

using test::ProgramOutput;
using test::runQuorlProgram;

class MediaCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(u"sox"_s).isEmpty() ||
            QStandardPaths::findExecutable(u"ffmpeg"_s).isEmpty())
            GTEST_SKIP() << "sox and ffmpeg make the sound files";
    }

    QString make(const QString& name, const QString& source, const QStringList& options = {})
    {
        const QString path = dir.filePath(name);
        QProcess ffmpeg;
        ffmpeg.start(u"ffmpeg"_s, QStringList{u"-loglevel"_s, u"error"_s, u"-y"_s, u"-f"_s,
                                             u"lavfi"_s, u"-i"_s, source} +
                                     options + QStringList{path});
        EXPECT_TRUE(ffmpeg.waitForFinished(60'000));
        EXPECT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
        return path;
    }

    // The peaks sox gives, by the module's bucket rule, one number a line.
    std::vector<double> soxPeaks(const QString& file, int toMs, int buckets)
    {
        QProcess script;
        script.start(QStringLiteral(PYTHON3_PROGRAM),
                     {QStringLiteral(SOUND_REFERENCE_SCRIPT), u"peaks"_s, file, u"0"_s,
                      QString::number(toMs), QString::number(buckets)});
        EXPECT_TRUE(script.waitForFinished(60'000));
        EXPECT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
        return numbers(QString::fromUtf8(script.readAllStandardOutput()));
    }

    static std::vector<double> numbers(const QString& text)
    {
        std::vector<double> out;
        for (const QString& word : text.split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts))
            out.push_back(word.toDouble());
        return out;
    }

    QTemporaryDir dir;
};

TEST_F(MediaCommandTest, PeaksOfAnMp3AgreeWithSox)
{
    const QString mp3 = make(u"clip.mp3"_s, u"sine=frequency=330:sample_rate=44100:duration=3"_s,
                             {u"-c:a"_s, u"libmp3lame"_s, u"-b:a"_s, u"192k"_s});
    const ProgramOutput run =
        runQuorlProgram({u"media"_s, u"peaks"_s, mp3, u"300"_s, u"--to"_s, u"3000"_s});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const std::vector<double> printed = numbers(run.out);
    const std::vector<double> expected = soxPeaks(mp3, 3000, 300);
    ASSERT_EQ(printed.size(), 600u);
    ASSERT_EQ(expected.size(), 600u);
    // sox keeps the encoder's priming samples that FFmpeg drops: the end buckets differ. At the
    // generator's 1/8 amplitude the two MP3 decoders' rounding stays under 1e-4.
    for (std::size_t i = 12; i < printed.size() - 12; ++i)
        ASSERT_NEAR(printed[i], expected[i], 1e-4) << "number " << i;
    EXPECT_NEAR(printed[301], 0.125, 0.01); // near the sine's top in each bucket
}

TEST_F(MediaCommandTest, TheWaveformFollowsTheSound)
{
    // Two seconds of sound, then two of silence.
    const QString wav = make(u"half.wav"_s, u"sine=frequency=440:duration=2"_s,
                             {u"-af"_s, u"volume=7,apad=whole_dur=4"_s});
    const QString png = dir.filePath(u"w.png"_s);
    const ProgramOutput run = runQuorlProgram(
        {u"media"_s, u"waveform"_s, wav, u"--out"_s, png, u"--width"_s, u"1200"_s});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QImage image(png);
    ASSERT_EQ(image.size(), QSize(1200, 120));
    const QRgb background = image.pixel(0, 0);
    auto drawnIn = [&](int x) {
        int drawn = 0;
        for (int y = 0; y < image.height(); ++y)
            drawn += image.pixel(x, y) != background ? 1 : 0;
        return drawn;
    };
    for (int x : {100, 400, 580})
        EXPECT_GT(drawnIn(x), 60) << "column " << x; // the sine fills most of the height
    for (int x : {700, 900, 1150})
        EXPECT_LT(drawnIn(x), 4) << "column " << x; // silence is a flat line at most
}

TEST_F(MediaCommandTest, PlayingWithoutASoundServerReportsThePositionUntilTheEnd)
{
    const QString wav = make(u"tone.wav"_s, u"sine=frequency=440:duration=1.6"_s);
    QProcess player;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // No server answers there: a headless machine.
    environment.insert(u"PULSE_SERVER"_s, u"unix:"_s + dir.filePath(u"no-server"_s));
    player.setProcessEnvironment(environment);
    player.start(QStringLiteral(QUORL_PROGRAM), {u"media"_s, u"play"_s, wav});
    ASSERT_TRUE(player.waitForFinished(120'000));
    const QString out = QString::fromUtf8(player.readAllStandardOutput());
    ASSERT_EQ(player.exitCode(), 0) << out.toStdString() << player.readAllStandardError().toStdString();
    EXPECT_TRUE(out.contains(u"no sound device answers: playing silently"_s)) << out.toStdString();
    std::vector<int> positions;
    const QRegularExpression line(u"^position (\\d+) / 1600 ms$"_s,
                                  QRegularExpression::MultilineOption);
    for (auto match = line.globalMatch(out); match.hasNext();)
        positions.push_back(match.next().captured(1).toInt());
    ASSERT_FALSE(positions.empty()) << out.toStdString();
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end())) << out.toStdString();
    EXPECT_TRUE(out.contains(u"ended at 1600 ms"_s)) << out.toStdString();
}

TEST_F(MediaCommandTest, FilesThatAreNoSoundFailWithTheirName)
{
    QFile text(dir.filePath(u"x.mp3"_s));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("this is no sound\n");
    text.close();
    for (const QString& file : {text.fileName(), dir.filePath(u"missing.wav"_s)}) {
        SCOPED_TRACE(file.toStdString());
        const ProgramOutput peaks = runQuorlProgram({u"media"_s, u"peaks"_s, file, u"10"_s});
        EXPECT_EQ(peaks.exitCode, 1);
        EXPECT_TRUE(peaks.errors.contains(file)) << peaks.errors.toStdString();
        const ProgramOutput play = runQuorlProgram({u"media"_s, u"play"_s, file});
        EXPECT_EQ(play.exitCode, 1) << play.out.toStdString();
    }
    const ProgramOutput noBuckets = runQuorlProgram({u"media"_s, u"peaks"_s, text.fileName()});
    EXPECT_EQ(noBuckets.exitCode, 2);
    EXPECT_TRUE(noBuckets.errors.contains(u"usage: quorl media peaks"_s));
}

} // namespace
} // namespace quorl
