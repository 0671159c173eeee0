/*
 * Works out the numbers and labels of a video export: bitrate, output sizes, duration texts and
 * the shape of a frame. The functions keep no state, so they can be called in any order. Bitrate
 * and sizes both go by the shorter side, so a portrait frame is treated like its landscape twin.
 */
#include "project/motion_export.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace quorl {

namespace {

struct BaseRate {
    double side;
    double bitsPerSecond;
};

// Must stay in ascending order of side: videoBitrateFor runs through all steps and the last one
// that fits wins.
constexpr std::array<BaseRate, 5> kBaseRates{{{480, 2'500'000},
                                              {720, 5'000'000},
                                              {1080, 8'000'000},
                                              {1440, 16'000'000},
                                              {2160, 40'000'000}}};

// Largest first, which is also the order of the sizes that motionOutputSizes returns.
constexpr std::array<int, 5> kOutputSides{2160, 1440, 1080, 720, 480};

std::int64_t evenRound(double value)
{
    // An odd result goes up by one: 853.33 rounds to 853 and becomes 854.
    const auto rounded = std::int64_t(std::llround(value));
    return rounded % 2 != 0 ? rounded + 1 : rounded;
}

QString twoDigits(std::int64_t value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

QString exportQualityName(ExportQuality quality)
{
    switch (quality) {
    case ExportQuality::small:
        return QStringLiteral("small");
    case ExportQuality::normal:
        return QStringLiteral("normal");
    case ExportQuality::high:
        return QStringLiteral("high");
    }
    return QStringLiteral("normal");
}

std::optional<ExportQuality> exportQualityNamed(QStringView name)
{
    // Compares with the names exportQualityName gives, so both directions agree. A new quality
    // must be added to this list to be found.
    for (const ExportQuality quality :
         {ExportQuality::small, ExportQuality::normal, ExportQuality::high}) {
        if (exportQualityName(quality) == name)
            return quality;
    }
    return std::nullopt;
}

// Example: "hevc", 1920 by 1080, high, 60 fps. Side 1080 gives 8,000,000; the frame rate makes it
// 12,000,000, the quality 20,400,000 and the codec 12,240,000, which rounds to 12,200,000.
std::int64_t videoBitrateFor(QStringView codec, double a, ExportQuality quality, double b,
                             double fps)
{
    const double side = std::min(a, b);
    double rate = 2'500'000;
    for (const BaseRate& step : kBaseRates) {
        if (side >= step.side)
            rate = step.bitsPerSecond;
    }
    // Only half of the relative change from 30 fps counts: 60 fps gives a factor of 1.5 and 15 fps
    // one of 0.75. A rate of 0 or below leaves the bitrate alone.
    if (fps > 0)
        rate *= (fps / 30 - 1) * 0.5 + 1;
    switch (quality) {
    case ExportQuality::small:
        rate *= 0.55;
        break;
    case ExportQuality::normal:
        break;
    case ExportQuality::high:
        rate *= 1.7;
        break;
    }
    if (codec == u"hevc")
        rate *= 0.6;
    const std::int64_t rounded = std::llround(rate / 100'000) * 100'000;
    return std::max<std::int64_t>(rounded, 100'000);
}

std::optional<std::vector<MotionOutputSize>> motionOutputSizes(MotionFrame frame)
{
    const double side = std::min(frame.width, frame.height);
    if (!(side > 0))
        return std::nullopt;
    std::vector<MotionOutputSize> sizes;
    for (const int target : kOutputSides) {
        // Frames are never scaled up. For 1920 by 1080 the first two targets are skipped, leaving
        // 1920 by 1080, 1280 by 720 and 854 by 480.
        if (target > side)
            continue;
        const double scale = target / side;
        sizes.push_back({QString::number(target) + u'p', evenRound(frame.width * scale),
                         evenRound(frame.height * scale)});
    }
    // A frame smaller than the lowest target is offered at its own size. The label uses the side
    // before it is made even: 401 by 301 is called "301p" but measures 402 by 302.
    if (sizes.empty())
        sizes.push_back({QString::number(std::llround(side)) + u'p', evenRound(frame.width),
                         evenRound(frame.height)});
    return sizes;
}

QString motionDurationLabel(Duration duration)
{
    // Fractions of a second are cut off, not rounded: 59.9 seconds reads "0:59". From an hour on
    // the minutes are padded as well, so 3725 seconds reads "1:02:05".
    const std::int64_t seconds = duration.microseconds / 1'000'000;
    if (seconds < 3600)
        return QString::number(seconds / 60) + u':' + twoDigits(seconds % 60);
    return QString::number(seconds / 3600) + u':' + twoDigits(seconds / 60 % 60) + u':' +
           twoDigits(seconds % 60);
}

QString strictestLimitLabel(const MotionFormat& format)
{
    std::optional<Duration> strictest;
    for (const MotionPlatform& platform : format.platforms) {
        // Platforms without a known duration are passed over, not taken as zero; if none has one,
        // the label is empty.
        if (platform.limit.kind != MotionLimitKind::known || !platform.limit.duration)
            continue;
        if (!strictest || *platform.limit.duration < *strictest)
            strictest = platform.limit.duration;
    }
    return strictest ? motionDurationLabel(*strictest) : QString();
}

QString frameShapeName(std::optional<double> width, std::optional<double> height)
{
    if (!width || !height || !(*width > 0) || !(*height > 0))
        return QStringLiteral("square");
    // The difference is measured against the width: 1000 by 985 differs by 0.015 and counts as
    // square, 1000 by 970 by 0.03 and is landscape.
    if (std::abs(*width - *height) / *width >= 0.02)
        return *width > *height ? QStringLiteral("landscape") : QStringLiteral("portrait");
    return QStringLiteral("square");
}

} // namespace quorl
