#pragma once

// Golden images: a reviewed PNG that a test's rendering must match within a tolerance. Goldens
// guard against regressions; they are rewritten by the one golden switch of the tests
// (QUORL_UPDATE_GOLDEN, testing/golden_file.h) and reviewed by eye.

#include <QImage>
#include <QString>

namespace tk {

struct GoldenTolerance {
    int channelTolerance = 3;         // a channel off by more than this makes a pixel differ
    double maxDifferingRatio = 0.001; // more than 0.1 % differing pixels fails
    int maxChannelDelta = 64;         // any channel off by more than this fails
};

struct GoldenResult {
    bool matches = false;
    // What went wrong, for the test's failure message.
    QString message;
};

// Compares `actual` with `<goldenDir>/<name>.png`. While updating goldens, writes the golden
// instead and matches. On a mismatch, writes `<name>.actual.png` and `<name>.diff.png` into the
// working directory for review.
[[nodiscard]] GoldenResult matchesGolden(const QImage& actual, const QString& goldenDir,
                                         const QString& name,
                                         const GoldenTolerance& tolerance = {});

} // namespace tk
