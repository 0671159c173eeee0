/*
 * Checks the table of motion formats and the delivery warnings derived from it for a given clip
 * length. Each warning case goes through expectWarnings, which looks the format up by id, asks for
 * its warnings and compares them position by position. The order of the expected rows is therefore
 * part of the contract: they are grouped by kind, with unchecked limits last.
 */
#include "project/motion_formats.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

// One expected warning. boundSeconds is the limit that was crossed, and is empty for
// uncheckedLimit, where there is no number to show.
struct Expected {
    const char16_t* platform;
    DeliveryWarningKind kind;
    std::optional<std::int64_t> boundSeconds;
};

// The ASSERT lines leave this helper but not the calling test, so later cases still run after a
// failure.
void expectWarnings(const char* format, Duration duration, const QList<Expected>& expected)
{
    const MotionFormat* motion = motionFormatById(QString::fromLatin1(format));
    ASSERT_NE(motion, nullptr) << format;
    const QList<DeliveryWarning> warnings = deliveryWarnings(duration, *motion);
    // The sizes must agree before the loop, which indexes expected by the positions of warnings.
    ASSERT_EQ(warnings.size(), expected.size()) << format << " " << duration.microseconds;
    for (qsizetype i = 0; i < warnings.size(); ++i) {
        EXPECT_EQ(warnings[i].platform.name, QString::fromUtf16(expected[i].platform)) << i;
        EXPECT_EQ(warnings[i].kind, expected[i].kind) << i;
        const std::optional<Duration> bound =
            expected[i].boundSeconds
                ? std::optional<Duration>(Duration::fromSeconds(*expected[i].boundSeconds))
                : std::nullopt;
        EXPECT_EQ(warnings[i].bound, bound) << i;
    }
}

TEST(MotionFormats, TableInDialogOrder)
{
    QStringList ids;
    for (const MotionFormat& format : motionFormats()) {
        ids << format.id;
        EXPECT_EQ(format.codec, QStringLiteral("h264"));
    }
    EXPECT_EQ(ids, (QStringList{QStringLiteral("vertical"), QStringLiteral("landscape"),
                                QStringLiteral("landscape4k"), QStringLiteral("square"),
                                QStringLiteral("feed")}));
    const MotionFormat* vertical = motionFormatById(u"vertical");
    ASSERT_NE(vertical, nullptr);
    EXPECT_EQ(vertical->width, 1080);
    EXPECT_EQ(vertical->height, 1920);
    EXPECT_EQ(vertical->platforms.size(), 7);
    // The lookup is case-sensitive and answers an unknown id with null.
    EXPECT_EQ(motionFormatById(u"Vertical"), nullptr);
    EXPECT_EQ(motionFormatById(u"feed")->platforms[0], motionFormatById(u"square")->platforms[0])
        << "Instagram is one entry in both formats";
    EXPECT_EQ(motionFormatById(u"landscape4k")->width, 3840);
}

TEST(MotionFormats, DeliveryWarningsAreGroupedByKind)
{
    using K = DeliveryWarningKind;
    // 200 s is past the 180 s bound of four platforms, but for Instagram Reels that bound is a
    // recommendation, so it gets a milder kind and comes after the hard limits.
    expectWarnings("vertical", Duration::fromSeconds(200),
                   {{u"YouTube Shorts", K::tooLong, 180},
                    {u"VK Клипы", K::tooLong, 180},
                    {u"Rutube Shorts", K::tooLong, 180},
                    {u"Instagram Reels", K::beyondRecommendation, 180},
                    {u"TikTok", K::uncheckedLimit, std::nullopt}});
    // 2.5 s is below the minimums of 3 and 5 s but above the 2 s of Rutube Shorts, which stays
    // silent here and appears in the 1 s case.
    expectWarnings("vertical", Duration::fromMilliseconds(2500),
                   {{u"VK Клипы", K::tooShort, 3},
                    {u"Snapchat Spotlight", K::tooShort, 5},
                    {u"TikTok", K::uncheckedLimit, std::nullopt}});
    // Exactly 180 s is still allowed: the upper bound is inclusive.
    expectWarnings("vertical", Duration::fromSeconds(180),
                   {{u"TikTok", K::uncheckedLimit, std::nullopt}});
    // The lower bound is inclusive as well: 5 s satisfies the 5 s minimum of Snapchat Spotlight.
    expectWarnings("vertical", Duration::fromSeconds(5),
                   {{u"TikTok", K::uncheckedLimit, std::nullopt}});
    expectWarnings("vertical", Duration::fromSeconds(1),
                   {{u"VK Клипы", K::tooShort, 3},
                    {u"Snapchat Spotlight", K::tooShort, 5},
                    {u"Rutube Shorts", K::tooShort, 2},
                    {u"TikTok", K::uncheckedLimit, std::nullopt}});
    expectWarnings("landscape", Duration::fromSeconds(50000),
                   {{u"YouTube", K::tooLong, 43200}, {u"Rutube", K::tooLong, 18000}});
    expectWarnings(
        "square", Duration::fromSeconds(2),
        {{u"LinkedIn", K::tooShort, 3}, {u"Instagram", K::uncheckedLimit, std::nullopt}});
    // Even a very long clip brings no tooLong here, as an unchecked limit has nothing to compare
    // with.
    expectWarnings("feed", Duration::fromSeconds(100000),
                   {{u"Instagram", K::uncheckedLimit, std::nullopt}});
}

} // namespace
} // namespace quorl
