/*
 * Builds the format table on first use and judges a film's length against it. motionFormats() owns
 * the one list, motionFormatById() hands out pointers into it, and deliveryWarnings() takes a
 * format, asks warningFor() about each of its platforms and then regroups the answers by kind.
 * Apart from that list, which is never modified once built, nothing is shared between calls.
 */
#include "project/motion_formats.h"

namespace quorl {

namespace {

Duration seconds(std::int64_t s)
{
    return Duration::fromSeconds(s);
}

MotionPlatform platform(const char16_t* name, MotionLimit limit,
                        std::optional<Duration> minimum = std::nullopt,
                        std::optional<Duration> recommended = std::nullopt)
{
    return MotionPlatform{QString::fromUtf16(name), limit, minimum, recommended};
}

MotionLimit knownLimit(std::int64_t s)
{
    return MotionLimit{MotionLimitKind::known, seconds(s)};
}

// Neither of these carries a duration. In warningFor() the first passes the length check whatever
// the film's length, and the second yields its own warning instead of a comparison.
constexpr MotionLimit kUnlimited{MotionLimitKind::unlimited, std::nullopt};
constexpr MotionLimit kUnchecked{MotionLimitKind::unchecked, std::nullopt};

QList<MotionFormat> buildFormats()
{
    // A platform listed under several formats is one entry with one set of rules.
    const MotionPlatform youtube = platform(u"YouTube", knownLimit(43200));
    const MotionPlatform vimeo = platform(u"Vimeo", knownLimit(86400));
    const MotionPlatform instagram = platform(u"Instagram", kUnchecked);
    const MotionPlatform facebook = platform(u"Facebook", kUnlimited);
    const QString h264 = QStringLiteral("h264");

    return {
        MotionFormat{QStringLiteral("vertical"),
                     1080,
                     1920,
                     {platform(u"YouTube Shorts", knownLimit(180)),
                      platform(u"Instagram Reels", knownLimit(1200), std::nullopt, seconds(180)),
                      platform(u"TikTok", kUnchecked),
                      platform(u"VK Клипы", knownLimit(180), seconds(3)),
                      platform(u"Facebook Reels", kUnlimited),
                      platform(u"Snapchat Spotlight", knownLimit(300), seconds(5)),
                      platform(u"Rutube Shorts", knownLimit(180), seconds(2))},
                     h264},
        MotionFormat{QStringLiteral("landscape"),
                     1920,
                     1080,
                     {youtube, platform(u"VK Видео", kUnlimited), vimeo,
                      platform(u"Rutube", knownLimit(18000))},
                     h264},
        MotionFormat{QStringLiteral("landscape4k"), 3840, 2160, {youtube, vimeo}, h264},
        MotionFormat{QStringLiteral("square"),
                     1080,
                     1080,
                     {instagram, facebook, platform(u"LinkedIn", knownLimit(900), seconds(3))},
                     h264},
        MotionFormat{QStringLiteral("feed"), 1080, 1350, {instagram, facebook}, h264},
    };
}

// The warning one platform gives a film, if any.
std::optional<DeliveryWarning> warningFor(const MotionPlatform& platform, Duration duration)
{
    // The checks return at the first hit, so a platform yields at most one warning. The minimum
    // comes first: a 2 second film for a platform with a 3 second minimum is reported as too short
    // before its limit is looked at.
    if (platform.minimum && duration < *platform.minimum)
        return DeliveryWarning{platform, DeliveryWarningKind::tooShort, platform.minimum};
    if (platform.limit.kind == MotionLimitKind::unchecked)
        return DeliveryWarning{platform, DeliveryWarningKind::uncheckedLimit, std::nullopt};
    // The comparison is strict: with a limit of 180 seconds, 180 passes and 181 is too long. The
    // duration is tested before it is dereferenced, so a known limit without one counts as no
    // limit.
    if (platform.limit.kind == MotionLimitKind::known && platform.limit.duration &&
        duration > *platform.limit.duration)
        return DeliveryWarning{platform, DeliveryWarningKind::tooLong, platform.limit.duration};
    // Reached only by films within the hard limit. For "Instagram Reels", 200 seconds is under
    // 1200 but over the recommended 180 and warns here, while 1201 has already returned as too
    // long.
    if (platform.recommended && duration > *platform.recommended)
        return DeliveryWarning{platform, DeliveryWarningKind::beyondRecommendation,
                               platform.recommended};
    return std::nullopt;
}

} // namespace

const QList<MotionFormat>& motionFormats()
{
    // Constant data, built once and never changed.
    static const QList<MotionFormat> formats = buildFormats();
    return formats;
}

const MotionFormat* motionFormatById(QStringView id)
{
    for (const MotionFormat& format : motionFormats()) {
        // The match is exact and case-sensitive. The pointer refers to an element of the static
        // list, so it stays valid after the return and the caller must not delete it.
        if (format.id == id)
            return &format;
    }
    return nullptr;
}

QList<DeliveryWarning> deliveryWarnings(Duration duration, const MotionFormat& format)
{
    QList<DeliveryWarning> found;
    for (const MotionPlatform& platform : format.platforms) {
        if (std::optional<DeliveryWarning> warning = warningFor(platform, duration))
            found << *warning;
    }
    // A stable regrouping: the outer loop fixes the order of kinds, the inner one keeps platform
    // order. A 200 second "vertical" film gives YouTube Shorts, VK Клипы and Rutube Shorts (too
    // long), then Instagram Reels (beyond recommendation), then TikTok (unchecked). A new warning
    // kind must be added to this loop's list, or its warnings are dropped.
    QList<DeliveryWarning> ordered;
    for (const DeliveryWarningKind kind :
         {DeliveryWarningKind::tooLong, DeliveryWarningKind::tooShort,
          DeliveryWarningKind::beyondRecommendation, DeliveryWarningKind::uncheckedLimit}) {
        for (const DeliveryWarning& warning : found) {
            if (warning.kind == kind)
                ordered << warning;
        }
    }
    return ordered;
}

} // namespace quorl
