#pragma once

// The numbers of a film export: the video bit rate for a frame size, codec, quality and frame
// rate; the standard output sizes offered for a film frame; and the short duration labels export
// screens show ("3:00", "5:00:00").
//
// Pure functions; thread-safe.

#include "project/motion_formats.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace quorl {

enum class ExportQuality { small, normal, high };

// "small", "normal", "high".
[[nodiscard]] QString exportQualityName(ExportQuality quality);
[[nodiscard]] std::optional<ExportQuality> exportQualityNamed(QStringView name);

// Bits per second: a base rate by the smaller of the two dimensions (2.5 Mbit below 720, 5 from
// 720, 8 from 1080, 16 from 1440, 40 from 2160), scaled for frame rates other than 30 (half the
// relative difference), by the quality (0.55, 1, 1.7) and by 0.6 for "hevc"; rounded to a whole
// 100,000 and never below 100,000. A frame rate that is not positive counts as 30.
[[nodiscard]] std::int64_t videoBitrateFor(QStringView codec, double a, ExportQuality quality,
                                           double b, double fps);

struct MotionFrame {
    double width = 0;
    double height = 0;
    friend bool operator==(const MotionFrame&, const MotionFrame&) = default;
};

struct MotionOutputSize {
    // "1080p"
    QString label;
    std::int64_t width = 0;
    std::int64_t height = 0;
    friend bool operator==(const MotionOutputSize&, const MotionOutputSize&) = default;
};

// For each of 2160, 1440, 1080, 720 and 480 not above the frame's smaller side, the frame scaled
// to that side, both sides rounded and made even; a frame smaller than 480 gets itself, rounded
// and made even. Nothing for a frame whose smaller side is not positive.
[[nodiscard]] std::optional<std::vector<MotionOutputSize>> motionOutputSizes(MotionFrame frame);

// Whole seconds: "m:ss" under one hour, else "h:mm:ss".
[[nodiscard]] QString motionDurationLabel(Duration duration);

// The label of the shortest known maximum among the format's platforms; empty when none has one.
[[nodiscard]] QString strictestLimitLabel(const MotionFormat& format);

// "square" when a side is missing or not positive, or the sides differ by less than 2 % of the
// width; else "landscape" (wider) or "portrait".
[[nodiscard]] QString frameShapeName(std::optional<double> width, std::optional<double> height);

} // namespace quorl
