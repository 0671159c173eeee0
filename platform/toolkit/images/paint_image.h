#pragma once

// Paints an image into a rectangle of a canvas: fitted (BoxFit), placed by an alignment,
// optionally mirrored, tiled, or stretched as a nine-patch around a centre slice, with opacity,
// a colour filter, colour inversion and a filter quality. The Image view's render object and
// decoration images both paint through it.

#include "toolkit/foundation/alignment.h"
#include "toolkit/foundation/geometry.h"
#include "toolkit/painting/box_fit.h"
#include "toolkit/painting/paint.h"

#include <QImage>
#include <QString>

#include <memory>
#include <optional>

namespace tk {

class Canvas;
class ColorFilter;

enum class ImageRepeat { noRepeat, repeat, repeatX, repeatY };

// "repeat", "repeatX", "repeatY"; anything else gives noRepeat.
[[nodiscard]] ImageRepeat parseImageRepeat(const QString& text);
[[nodiscard]] QString imageRepeatName(ImageRepeat repeat);

struct PaintImageParams {
    Rect rect;
    QImage image;
    // Image pixels per logical pixel.
    double scale = 1.0;
    double opacity = 1.0;
    std::shared_ptr<const ColorFilter> colorFilter{};
    // Absent: fill with a centre slice, else scaleDown.
    std::optional<BoxFit> fit{};
    Alignment alignment = Alignment::center();
    // In logical pixels of the image.
    std::optional<Rect> centerSlice{};
    ImageRepeat repeat = ImageRepeat::noRepeat;
    bool flipHorizontally = false;
    bool invertColors = false;
    FilterQuality filterQuality = FilterQuality::medium;
    bool isAntiAlias = false;
    BlendMode blendMode = BlendMode::srcOver;
};

// At most this many tiles are drawn for one repeated image; a tiny image repeated over a huge
// area stops there.
inline constexpr int kMaxImageTiles = 4096;

void paintImage(Canvas& canvas, const PaintImageParams& params);

} // namespace tk
