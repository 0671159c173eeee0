/*
 * Works out where an image lands in a rectangle and draws it there once, as repeated tiles or as
 * nine patches. paintImage converts between image pixels and logical pixels with the scale, lets
 * applyBoxFit choose the sizes, then uses the alignment to place a first destination rectangle.
 * tiles() repeats that rectangle over the area, and drawNinePatch cuts up each placement when
 * there is a centre slice. Canvas states open in the order inversion layer, clip, mirror, and are
 * restored at the end.
 */
#include "toolkit/images/paint_image.h"

#include "toolkit/foundation/issues.h"
#include "toolkit/foundation/safe_clamp.h"
#include "toolkit/painting/canvas.h"
#include "toolkit/painting/color_filter.h"

#include <cmath>
#include <vector>

namespace tk {

namespace {

// Inverts red, green and blue and keeps alpha.
std::shared_ptr<const ColorFilter> invertFilter()
{
    // Each row makes one output channel from four weights and an offset: red 200 becomes -200 +
    // 255 = 55, and the last row passes alpha through.
    static const std::vector<double> matrix{-1, 0, 0,  0, 255, 0, -1, 0, 0, 255,
                                            0,  0, -1, 0, 255, 0, 0,  0, 1, 0};
    return std::make_shared<const ColorFilter>(*ColorFilter::matrix(matrix));
}

// The rectangles covering `outer` with copies of `first` in the repeated directions.
std::vector<Rect> tiles(const Rect& outer, const Rect& first, ImageRepeat repeat)
{
    const bool repeatX = repeat == ImageRepeat::repeat || repeat == ImageRepeat::repeatX;
    const bool repeatY = repeat == ImageRepeat::repeat || repeat == ImageRepeat::repeatY;
    const double strideX = first.width();
    const double strideY = first.height();
    int startX = 0, endX = 0, startY = 0, endY = 0;
    // Indexes count strides from `first`, with the end excluded. For outer 0 to 100 and a first
    // tile 30 wide at 40, start is floor(-1.33) = -2 and end is 2, giving left edges -20, 10, 40
    // and 70.
    if (repeatX && strideX > 0) {
        startX = int(std::floor((outer.left - first.left) / strideX));
        endX = int(std::ceil((outer.right - first.left) / strideX));
    }
    if (repeatY && strideY > 0) {
        startY = int(std::floor((outer.top - first.top) / strideY));
        endY = int(std::ceil((outer.bottom - first.top) / strideY));
    }
    // An axis that does not repeat still has 0 for both ends; this leaves it the single index 0,
    // which is `first` itself.
    endX = std::max(endX, startX + 1);
    endY = std::max(endY, startY + 1);
    std::vector<Rect> result;
    // Widened before multiplying, because the product of two int ranges may not fit an int.
    const qint64 count = qint64(endX - startX) * (endY - startY);
    if (count > kMaxImageTiles) {
        reportIssue(IssueKind::Image,
                    QStringLiteral("A repeated image would need %1 tiles; at most %2 are drawn.")
                        .arg(count)
                        .arg(kMaxImageTiles));
    }
    for (int y = startY; y < endY; ++y) {
        for (int x = startX; x < endX; ++x) {
            // Tiles are made row by row from the top, so at the limit it is the lower part of the
            // area that stays unpainted.
            if (int(result.size()) >= kMaxImageTiles)
                return result;
            result.push_back(first.shift(Offset{x * strideX, y * strideY}));
        }
    }
    return result;
}

// Nine-patch: the corners keep their size, the edges stretch along one axis, the centre along
// both. `slice` is in image pixels.
void drawNinePatch(Canvas& canvas, const QImage& image, const QRectF& slice, const Rect& dst,
                   double scale, const Paint& paint)
{
    const double w = image.width();
    const double h = image.height();
    // Four cuts per axis bound three columns and three rows, in image pixels here and in logical
    // pixels below. A left border of 20 pixels at scale 2 is 10 wide on the canvas, whatever the
    // width of dst.
    const double xs[] = {0, slice.left(), slice.right(), w};
    const double ys[] = {0, slice.top(), slice.bottom(), h};
    const double dxs[] = {dst.left, dst.left + slice.left() / scale,
                          dst.right - (w - slice.right()) / scale, dst.right};
    const double dys[] = {dst.top, dst.top + slice.top() / scale,
                          dst.bottom - (h - slice.bottom()) / scale, dst.bottom};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const Rect src = Rect::fromLTRB(xs[column], ys[row], xs[column + 1], ys[row + 1]);
            const Rect to = Rect::fromLTRB(dxs[column], dys[row], dxs[column + 1], dys[row + 1]);
            // A slice touching the image's edge has no border on that side, and a destination no
            // larger than the borders has no middle; those patches are skipped.
            if (src.width() <= 0 || src.height() <= 0 || to.width() <= 0 || to.height() <= 0)
                continue;
            canvas.drawImageRect(image, src, to, paint);
        }
    }
}

} // namespace

ImageRepeat parseImageRepeat(const QString& text)
{
    // The match is exact, case included, so "RepeatX" ends up as noRepeat.
    if (text == u"repeat")
        return ImageRepeat::repeat;
    if (text == u"repeatX")
        return ImageRepeat::repeatX;
    if (text == u"repeatY")
        return ImageRepeat::repeatY;
    return ImageRepeat::noRepeat;
}

QString imageRepeatName(ImageRepeat repeat)
{
    switch (repeat) {
    case ImageRepeat::repeat:
        return QStringLiteral("repeat");
    case ImageRepeat::repeatX:
        return QStringLiteral("repeatX");
    case ImageRepeat::repeatY:
        return QStringLiteral("repeatY");
    case ImageRepeat::noRepeat:
        break;
    }
    return QStringLiteral("noRepeat");
}

void paintImage(Canvas& canvas, const PaintImageParams& params)
{
    const Rect& rect = params.rect;
    // Written as a negated comparison so that a NaN scale is rejected too; `scale <= 0` would let
    // it through to the divisions below.
    if (rect.isEmpty() || params.image.isNull() || !(params.scale > 0))
        return;
    const double scale = params.scale;
    Size outputSize = rect.size();
    Size inputSize{params.image.width() / scale, params.image.height() / scale};

    // The centre slice, clamped into the image, in image pixels.
    std::optional<QRectF> slice;
    Size sliceBorder;
    if (params.centerSlice) {
        const Rect& c = *params.centerSlice;
        // The slice arrives in logical pixels, so it is multiplied by the scale before being cut
        // to the image's pixel bounds.
        const QRectF wanted(c.left * scale, c.top * scale, c.width() * scale, c.height() * scale);
        slice = wanted.intersected(QRectF(0, 0, params.image.width(), params.image.height()));
        // Only the centre takes part in the fit. With an image 100 wide and a slice 50 wide, the
        // borders take 50, so an area 300 wide leaves 250 for the centre; the 50 is added back
        // after the fit.
        sliceBorder = Size{inputSize.width - slice->width() / scale,
                           inputSize.height - slice->height() / scale};
        outputSize = Size{std::max(0.0, outputSize.width - sliceBorder.width),
                          std::max(0.0, outputSize.height - sliceBorder.height)};
        inputSize = Size{slice->width() / scale, slice->height() / scale};
    }
    const BoxFit fit = params.fit.value_or(slice ? BoxFit::fill : BoxFit::scaleDown);
    const FittedSizes fitted = applyBoxFit(fit, inputSize, outputSize);
    const Size sourceSize{fitted.source.width * scale, fitted.source.height * scale};
    Size destinationSize = fitted.destination;
    if (slice) {
        // If the borders alone exceed the rectangle, the centre got 0 above and this sum is larger
        // than rect; the clip below then cuts the overhang.
        outputSize =
            Size{outputSize.width + sliceBorder.width, outputSize.height + sliceBorder.height};
        destinationSize = Size{destinationSize.width + sliceBorder.width,
                               destinationSize.height + sliceBorder.height};
    }
    if (destinationSize.isEmpty())
        return;
    ImageRepeat repeat = params.repeat;
    // One copy already fills the area exactly, so tiling would only add a clip.
    if (repeat != ImageRepeat::noRepeat && destinationSize == outputSize)
        repeat = ImageRepeat::noRepeat;

    const double halfWidthDelta = (outputSize.width - destinationSize.width) / 2;
    const double halfHeightDelta = (outputSize.height - destinationSize.height) / 2;
    // The mirror below swaps left and right, so the horizontal alignment is negated first. A
    // left-aligned picture (-1) is placed at the right and mirrored back to the left.
    const double ax = params.flipHorizontally ? -params.alignment.x : params.alignment.x;
    // With 200 of spare width the half is 100, so alignment -1, 0 and 1 give offsets 0, 100 and
    // 200. The spare is negative when the picture is larger than the area.
    const double dx = halfWidthDelta + ax * halfWidthDelta;
    const double dy = halfHeightDelta + params.alignment.y * halfHeightDelta;
    const Rect destination =
        Rect::fromOffsetAndSize(Offset{rect.left + dx, rect.top + dy}, destinationSize);

    Paint paint;
    // Opacity travels as the paint's alpha: 0.5 gives 127.5, which rounds to 128.
    paint.color =
        Color::fromARGB(int(std::lround(safeClamp(params.opacity, 0.0, 1.0) * 255)), 0, 0, 0);
    paint.filterQuality = params.filterQuality;
    paint.antiAlias = params.isAntiAlias;
    paint.colorFilter = params.colorFilter;
    paint.blendMode = params.blendMode;

    // Counts the canvas states opened below; each save or saveLayer must add one, or the restores
    // at the end leave the caller's canvas unbalanced.
    int saves = 0;
    if (params.invertColors) {
        // Inversion applies after the colour filter: the filtered image goes into a layer that
        // is inverted as a whole.
        Paint layer;
        layer.colorFilter = invertFilter();
        canvas.saveLayer(rect, layer);
        ++saves;
    }
    const bool inside = destination.left >= rect.left && destination.top >= rect.top &&
                        destination.right <= rect.right && destination.bottom <= rect.bottom;
    // Tiles may stick out past the edges, as may a single picture larger than the area. One that
    // just touches the edges counts as inside and needs no clip.
    const bool needsClip = repeat != ImageRepeat::noRepeat || !inside;
    if (needsClip) {
        canvas.save();
        canvas.clipRect(rect);
        ++saves;
    }
    if (params.flipHorizontally) {
        canvas.save();
        // Mirrors about the middle of rect, so rect maps onto itself: for 100 to 300, x = 120 goes
        // to 400 - 120 = 280.
        const double mid = rect.left + rect.width() / 2;
        canvas.translate(mid, 0);
        canvas.scale(-1, 1);
        canvas.translate(-mid, 0);
        ++saves;
    }
    // Tiling starts from the aligned destination, so the alignment also decides where the seams
    // fall.
    const std::vector<Rect> placements = repeat == ImageRepeat::noRepeat
                                             ? std::vector<Rect>{destination}
                                             : tiles(rect, destination, repeat);
    if (!slice) {
        const Rect imageRect = Rect::fromLTRB(0, 0, params.image.width(), params.image.height());
        const Rect source = params.alignment.inscribe(sourceSize, imageRect);
        for (const Rect& tile : placements)
            canvas.drawImageRect(params.image, source, tile, paint);
    } else {
        // The patches cover the whole image, so sourceSize plays no part here; the fit only
        // affects the size of the destination.
        for (const Rect& tile : placements)
            drawNinePatch(canvas, params.image, *slice, tile, scale, paint);
    }
    for (int i = 0; i < saves; ++i)
        canvas.restore();
}

} // namespace tk
