#pragma once

// The fixed table of video frame formats a motion project can be exported in, with the delivery
// rules of the video platforms each format is meant for, and the warnings a film of a given length
// gets for them.
//
// The table is constant data; the functions are pure and thread-safe.

#include "base/value.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace quorl {

enum class MotionLimitKind {
    // The platform documents a maximum length.
    known,
    // No maximum.
    unlimited,
    // The maximum depends on the account and cannot be known in advance.
    unchecked,
};

struct MotionLimit {
    MotionLimitKind kind = MotionLimitKind::unlimited;
    // Present only for `known`.
    std::optional<Duration> duration;

    friend bool operator==(const MotionLimit&, const MotionLimit&) = default;
};

struct MotionPlatform {
    // Shown to the user.
    QString name;
    MotionLimit limit;
    // The shortest accepted length.
    std::optional<Duration> minimum;
    // The longest recommended length (the platform accepts more).
    std::optional<Duration> recommended;

    friend bool operator==(const MotionPlatform&, const MotionPlatform&) = default;
};

struct MotionFormat {
    // Stored in export settings.
    QString id;
    std::int64_t width = 0;
    std::int64_t height = 0;
    QList<MotionPlatform> platforms;
    // "h264" for every format.
    QString codec;

    friend bool operator==(const MotionFormat&, const MotionFormat&) = default;
};

enum class DeliveryWarningKind { tooLong, tooShort, beyondRecommendation, uncheckedLimit };

struct DeliveryWarning {
    MotionPlatform platform;
    DeliveryWarningKind kind = DeliveryWarningKind::tooLong;
    // The limit that was crossed.
    std::optional<Duration> bound;

    friend bool operator==(const DeliveryWarning&, const DeliveryWarning&) = default;
};

// "vertical", "landscape", "landscape4k", "square", "feed", in the order export dialogs list them.
[[nodiscard]] const QList<MotionFormat>& motionFormats();

// The format with exactly that identifier, or null.
[[nodiscard]] const MotionFormat* motionFormatById(QStringView id);

// For each platform of the format: too short (below its minimum), else an unchecked limit, else
// too long (above a known limit), else beyond its recommendation. Grouped by kind in that order:
// all too long, all too short, all beyond recommendation, all unchecked; platforms keep their
// order inside a group. A film exactly at a bound gets no warning for it.
[[nodiscard]] QList<DeliveryWarning> deliveryWarnings(Duration duration,
                                                      const MotionFormat& format);

} // namespace quorl
