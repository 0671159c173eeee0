/*
 * Checks how frames are composed into contact sheets and motion strips, and how frame labels and
 * timings are worded. Synthetic frames are encoded to PNG, handed to the composer and decoded
 * again, after which a test compares sizes, single pixels or a golden picture. The expected sizes
 * are written as sums of cell, gap and caption, so a changed layout constant shows up as a wrong
 * size as well as a golden mismatch.
 */
#include "preview/contact_sheet.h"
#include "preview/frame_report.h"

#include "toolkit/testing/golden/image_golden.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// A frame of one colour with a white mark in its top-left quarter, so crops and placement show.
ContactFrame frameOf(int width, int height, QColor colour, QString label)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    QPainter painter(&image);
    painter.fillRect(QRect(2, 2, width / 4, height / 4), Qt::white);
    painter.fillRect(QRect(width / 2, height / 2, width / 2, height / 2), colour.darker(160));
    // The painter must end before the image is saved, since it is still active on it until then.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return {bytes, std::move(label)};
}

// The hue moves 40 degrees a frame, so the first nine frames differ in colour; labels step by half
// a second: 0s, 0.5s, 1s.
std::vector<ContactFrame> framesOf(int count, int width = 60, int height = 40)
{
    std::vector<ContactFrame> frames;
    for (int i = 0; i < count; ++i)
        frames.push_back(frameOf(width, height, QColor::fromHsv(i * 40 % 360, 160, 200),
                                 frameLabel(i * 0.5)));
    return frames;
}

// An error or an absent picture becomes a null image, so the caller's size check fails too instead
// of reading a missing value.
QImage decoded(const Result<std::optional<QByteArray>>& composed)
{
    EXPECT_TRUE(composed.has_value());
    if (!composed || !*composed)
        return {};
    return QImage::fromData(**composed, "PNG");
}

void expectGolden(const QImage& image, const QString& name)
{
    const tk::GoldenResult result = tk::matchesGolden(image, QStringLiteral(PREVIEW_GOLDEN_DIR), name);
    EXPECT_TRUE(result.matches) << result.message.toStdString();
}

TEST(FrameLabelTest, WholeSecondsHaveNoFraction)
{
    EXPECT_EQ(frameLabel(0), u"0s"_qs);
    EXPECT_EQ(frameLabel(2.0), u"2s"_qs);
    EXPECT_EQ(frameLabel(1.25), u"1.25s"_qs);
}

// One row of the size table; the name becomes the test's name suffix, so it has to be a valid
// identifier.
struct SheetCase {
    const char* name;
    int frames;
    int columns;
    QSize size;
};

class ContactSheetSizeTest : public ::testing::TestWithParam<SheetCase> {};

// The column count is held between one and the number of frames: ten columns for seven frames give
// 7 * 68 + 8 = 484 pixels of width, and zero columns give a single column.
TEST_P(ContactSheetSizeTest, LaysTheFramesOutInRowsOfTheColumnsAsked)
{
    const SheetCase& c = GetParam();
    const QImage sheet = decoded(composeContactSheet(framesOf(c.frames), c.columns));
    EXPECT_EQ(sheet.size(), c.size);
}

// Cells of 60x40 with 8 pixels around and between them and 18 for each row's captions.
INSTANTIATE_TEST_SUITE_P(
    Columns, ContactSheetSizeTest,
    ::testing::Values(SheetCase{"SevenInThreeColumnsMakeThreeRows", 7, 3, {3 * 68 + 8, 3 * 66 + 8}},
                      SheetCase{"TenColumnsForSevenFramesMakeOneRow", 7, 10, {7 * 68 + 8, 66 + 8}},
                      SheetCase{"ZeroColumnsMakeOneColumn", 3, 0, {68 + 8, 3 * 66 + 8}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ContactSheetTest, SevenFramesInThreeColumnsWithTheirCaptions)
{
    expectGolden(decoded(composeContactSheet(framesOf(7), 3)), u"contact_sheet_seven"_qs);
}

TEST(ContactSheetTest, FramesOfMixedSizesSitUnscaledAtTheirCellsTopLeft)
{
    std::vector<ContactFrame> frames{frameOf(60, 40, Qt::red, u"0s"_qs),
                                     frameOf(30, 70, Qt::blue, u"1s"_qs)};
    // Both cells take the largest width and height, 60 and 70, so the sheet is 144 by 104.
    const QImage sheet = decoded(composeContactSheet(frames, 2));
    ASSERT_EQ(sheet.size(), QSize(2 * 68 + 8, 18 + 70 + 8 + 8));
    // The small frame leaves its cell's background beside and below it.
    EXPECT_EQ(sheet.pixel(8 + 68 + 3, 8 + 3), qRgb(255, 255, 255));
    // The second frame is 30 wide, so x 45 in its cell is background; the first is 40 high, so y
    // 55 is too.
    EXPECT_EQ(sheet.pixel(8 + 68 + 45, 8 + 10), 0xFF14141Au);
    EXPECT_EQ(sheet.pixel(8 + 20, 8 + 55), 0xFF14141Au);
    expectGolden(sheet, u"contact_sheet_mixed"_qs);
}

// No frames is a success that holds no picture, while bytes that do not decode are an error with a
// kind.
TEST(ContactSheetTest, NoFramesGiveNoPictureAndABrokenFrameFails)
{
    const auto empty = composeContactSheet({}, 3);
    ASSERT_TRUE(empty.has_value());
    EXPECT_FALSE(empty->has_value());
    const auto broken = composeContactSheet({{QByteArray("GIF89a"), u"0s"_qs}}, 3);
    ASSERT_FALSE(broken.has_value());
    EXPECT_EQ(broken.error().kind, u"preview.frame"_qs);
}

TEST(MotionStripTest, ACropPastTheFrameIsCutToItsLowerRightQuarter)
{
    // The crop is in fractions of the frame and runs to 1.5; cut at 1, it leaves 40 by 30 of each
    // 80 by 60 frame.
    const QImage strip =
        decoded(composeMotionStrip(framesOf(3, 80, 60), QRectF(QPointF(0.5, 0.5), QPointF(1.5, 1.5)),
                                   false));
    EXPECT_EQ(strip.size(), QSize(3 * (40 + 8) + 8, 30 + 8 + 18 + 8));
    expectGolden(strip, u"motion_strip_quarter"_qs);
}

TEST(MotionStripTest, OneFrameWithOnionIsTwoCellsAndTheOnionCopyIsOpaque)
{
    std::vector<ContactFrame> frames{frameOf(40, 30, QColor(200, 40, 40), u"1s"_qs)};
    const QImage strip = decoded(composeMotionStrip(frames, std::nullopt, true));
    ASSERT_EQ(strip.size(), QSize(2 * 48 + 8, 30 + 8 + 18 + 8));
    // The point lies in the frame's plain colour, off both the mark and the dark quarter, so a
    // translucent copy would mix with the background and differ.
    EXPECT_EQ(strip.pixel(8 + 48 + 30, 8 + 5), strip.pixel(8 + 30, 8 + 5));
    expectGolden(strip, u"motion_strip_onion_one"_qs);
}

// With five frames the opacity climbs evenly from 0.2 to 0.9, 0.175 a step, so the middle one has
// 0.2 + 2 * 0.175 = 0.55; a lone frame is fully opaque.
TEST(MotionStripTest, OnionOpacityRisesFromTheFirstFrameToTheLast)
{
    EXPECT_DOUBLE_EQ(onionOpacity(0, 1), 1.0);
    EXPECT_DOUBLE_EQ(onionOpacity(0, 5), 0.2);
    EXPECT_DOUBLE_EQ(onionOpacity(2, 5), 0.55);
    EXPECT_DOUBLE_EQ(onionOpacity(4, 5), 0.9);
}

TEST(FrameReportTest, CountsFramesTheWorstOneAndThoseOverSixteenMilliseconds)
{
    // Times are cut to whole milliseconds before they are compared: 16900 counts as 16 and is not
    // over, so the four of 17000 and the one of 33900 make five.
    std::vector<Duration> durations(120, Duration{8000});
    durations[3] = Duration{33900};
    for (int i = 10; i < 14; ++i)
        durations[std::size_t(i)] = Duration{17000};
    durations[20] = Duration{16900};
    EXPECT_EQ(describeFrames(durations, 2, 2.0),
              u"кадров 120 за 2.0с (60.0/с), худший 33 мс, дольше 16 мс — 5, тикеров 2"_qs);
    // Without frames the worst time and the count of long ones are left out of the text.
    EXPECT_EQ(describeFrames({}, 0, 1.5), u"кадров 0 за 1.5с (0.0/с), тикеров 0"_qs);
}

} // namespace
} // namespace quorl
