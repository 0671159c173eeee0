#pragma once

// Comparison of rendered images with a tolerance, and golden files: a reviewed PNG that a test's
// rendering must match. Goldens guard against regressions; they are regenerated one by one by
// running the test with QUORL_UPDATE_GOLDENS=1 and reviewing the new file by eye.

#include <QImage>
#include <QString>

namespace tk {

struct ImageDifference {
    // Pixels with a channel off by more than the per-channel tolerance.
    qint64 differingPixels = 0;
    qint64 totalPixels = 0;
    // The largest difference of any channel of any pixel (0..255).
    int maxChannelDelta = 0;
    bool sizeMismatch = false;
    // Red where pixels differ, a faint copy of the expected image elsewhere.
    QImage diffImage;
};

struct GoldenTolerance {
    int channelTolerance = 3;         // a channel off by more than this makes a pixel differ
    double maxDifferingRatio = 0.001; // more than 0.1 % differing pixels fails
    int maxChannelDelta = 64;         // any channel off by more than this fails
};

[[nodiscard]] ImageDifference compareImages(const QImage& actual, const QImage& expected,
                                            int channelTolerance = 3);

struct GoldenResult {
    bool matches = false;
    // What went wrong, for the test's failure message.
    QString message;
};

// Compares `actual` with `<goldenDir>/<name>.png`. With QUORL_UPDATE_GOLDENS set, writes the
// golden instead and matches. On a mismatch, writes `<name>.actual.png` and `<name>.diff.png`
// beside the build's working directory for review.
[[nodiscard]] GoldenResult matchesGolden(const QImage& actual, const QString& goldenDir,
                                         const QString& name,
                                         const GoldenTolerance& tolerance = {});

} // namespace tk
