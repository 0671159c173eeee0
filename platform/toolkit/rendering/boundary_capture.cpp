/*
 * Takes a painted boundary's picture, rasterises it alone into a premultiplied image, and turns
 * such images into tightly packed RGBA bytes. Capture reads the existing layer and neither lays
 * out nor paints. Anything it cannot capture becomes a null image, which the byte functions turn
 * into an empty array, so a caller can chain them and test once.
 */
#include "toolkit/rendering/boundary_capture.h"

#include "toolkit/painting/display_list.h"
#include "toolkit/painting/picture_layer.h"
#include "toolkit/painting/rasterizer.h"
#include "toolkit/painting/scene.h"
#include "toolkit/rendering/render_object.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tk {

namespace {

QByteArray rgbaBytes(const QImage& image, QImage::Format format)
{
    if (image.isNull())
        return {};
    const QImage converted = image.convertToFormat(format);
    const qsizetype rowBytes = qsizetype(converted.width()) * 4;
    // Sized in qsizetype so large images do not overflow int; the loop overwrites every
    // uninitialised byte.
    QByteArray bytes(rowBytes * converted.height(), Qt::Uninitialized);
    for (int y = 0; y < converted.height(); ++y)
        std::memcpy(bytes.data() + y * rowBytes, converted.constScanLine(y), size_t(rowBytes));
    return bytes;
}

} // namespace

QImage captureBoundary(const RenderObject& boundary, double pixelRatio)
{
    if (!boundary.isRepaintBoundary() || !std::isfinite(pixelRatio) || pixelRatio <= 0)
        return {};
    const std::shared_ptr<PictureLayer>& layer = boundary.layer();
    if (!layer || !layer->picture())
        return {};
    const Rect bounds = boundary.paintBounds();
    // Written as a negated test so that NaN is rejected too.
    if (!(bounds.width() > 0) || !(bounds.height() > 0))
        return {};
    // Whole pixels: 640 logical pixels at ratio 2 are exactly 1280.
    const int width = std::max(1, int(std::lround(bounds.width() * pixelRatio)));
    // A 0.3 pixel side would round to 0, so one pixel is the floor.
    const int height = std::max(1, int(std::lround(bounds.height() * pixelRatio)));
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    const Scene scene = Scene::capture(layer->picture());
    rasterizeInto(
        image, *layer->picture(),
        {.devicePixelRatio = pixelRatio, .background = Color::transparent(), .scene = &scene});
    return image;
}

QByteArray rawRgbaBytes(const QImage& image)
{
    return rgbaBytes(image, QImage::Format_RGBA8888_Premultiplied);
}

// Half-transparent red is 255, 0, 0, 128 here but 128, 0, 0, 128 in the raw form.
QByteArray straightRgbaBytes(const QImage& image)
{
    return rgbaBytes(image, QImage::Format_RGBA8888);
}

} // namespace tk
