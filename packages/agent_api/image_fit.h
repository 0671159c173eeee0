#pragma once

// Fits a picture into what a model accepts: a pixel, side and encoded-size budget. A picture
// that already fits in a format passed through is sent untouched; a larger one is scaled down
// (kept PNG when that fits, else JPEG down the quality ladder); one that still does not fit is
// scaled further, at most `extraShrinkSteps` times by three quarters. SVG and undecodable bytes
// are rejected with a Russian reason. Pure; any thread (the caller runs it on a worker).

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace quorl {

struct ImageBudget {
    qint64 maxPixels = 1690000;
    int maxWidth = 2048;
    int maxHeight = 2048;
    qint64 maxBytes = 786432;
    std::vector<int> jpegQualities = {88, 74, 58, 40};
    QStringList passThroughMimes = {u"image/png"_qs, u"image/jpeg"_qs, u"image/webp"_qs,
                                    u"image/gif"_qs};
    int extraShrinkSteps = 3;
};

enum class ImageFitOutcome { untouched, resized, recompressed, rejected };

struct FittedImage {
    QByteArray bytes;
    QString mime;
    ImageFitOutcome outcome = ImageFitOutcome::rejected;
    std::optional<QString> reason;
};

[[nodiscard]] FittedImage fitImageForModel(const QByteArray& bytes, const QString& mime,
                                           const ImageBudget& budget);

} // namespace quorl
