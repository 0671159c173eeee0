#include "toolkit/painting/blurred_mask.h"

#include "toolkit/painting/blur.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace tk {

namespace {

// Narrowing saves less than it costs below this many columns.
constexpr int kFewestColumnsWorthRemoving = 4;
// How far past blurExtent() the box passes of a blur may reach (each rounds its radius up).
constexpr int kBlurReachSlack = 3;
// Qt's raster engine splits a fill of more than about a hundred spans over its thread pool and
// waits for the threads, which on a busy machine are not scheduled for a while; an anti-aliased
// shape gives a few spans a row, so its coverage is filled this many rows at a time (the
// pixels are those of one fill: each band is the same shape clipped to its rows).
constexpr int kCoverageBandRows = 16;

// The open interval of x between the shape's left and right parts that only horizontal straight
// edges cross: inside it, every pixel column of the shape's coverage is alike.
struct PlainBand {
    double left = 0;
    double right = 0;
};

bool crossesBand(const PlainBand& band, double x0, double x1)
{
    return std::min(x0, x1) <= band.left && std::max(x0, x1) >= band.right;
}

// Whether no edge of the path crosses the band other than a horizontal straight line (the edge
// that closes each subpath included).
bool onlyHorizontalLinesCross(const QPainterPath& path, const PlainBand& band)
{
    const auto lineCrosses = [&](QPointF a, QPointF b) {
        return crossesBand(band, a.x(), b.x()) && a.y() != b.y();
    };
    QPointF start, previous;
    bool open = false;
    const int count = path.elementCount();
    for (int i = 0; i < count;) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            if (open && lineCrosses(previous, start))
                return false;
            start = previous = QPointF(e);
            open = true;
            ++i;
            break;
        case QPainterPath::LineToElement:
            if (lineCrosses(previous, QPointF(e)))
                return false;
            previous = QPointF(e);
            ++i;
            break;
        case QPainterPath::CurveToElement: {
            if (i + 2 >= count)
                return false;
            double low = previous.x(), high = previous.x();
            for (int k = 0; k < 3; ++k) {
                low = std::min(low, path.elementAt(i + k).x);
                high = std::max(high, path.elementAt(i + k).x);
            }
            if (crossesBand(band, low, high))
                return false;
            previous = QPointF(path.elementAt(i + 2));
            i += 3;
            break;
        }
        case QPainterPath::CurveToDataElement:
            return false;
        }
    }
    return !(open && lineCrosses(previous, start));
}

// The widest gap between the x coordinates of the path's points, when only horizontal lines
// cross it.
std::optional<PlainBand> plainBandOf(const QPainterPath& path)
{
    const int count = path.elementCount();
    if (count < 2)
        return std::nullopt;
    std::vector<double> xs(std::size_t(count), 0.0);
    for (int i = 0; i < count; ++i)
        xs[std::size_t(i)] = path.elementAt(i).x;
    std::sort(xs.begin(), xs.end());
    PlainBand widest;
    for (std::size_t i = 1; i < xs.size(); ++i) {
        if (xs[i] - xs[i - 1] > widest.right - widest.left)
            widest = {xs[i - 1], xs[i]};
    }
    if (!(widest.right > widest.left) || !onlyHorizontalLinesCross(path, widest))
        return std::nullopt;
    return widest;
}

double quarterPixel(double v)
{
    return std::round(v * 4) / 4;
}

double halfPixel(double v)
{
    return std::round(v * 2) / 2;
}

} // namespace

QImage blurredMask(const QPainterPath& shape, QSize size, double sigma, BlurStyle style)
{
    QImage coverage(size, QImage::Format_Alpha8);
    coverage.fill(0);
    {
        QPainter m(&coverage);
        m.setRenderHint(QPainter::Antialiasing, true);
        const QRect drawn = shape.boundingRect().toAlignedRect() & coverage.rect();
        for (int top = drawn.top(); top <= drawn.bottom(); top += kCoverageBandRows) {
            m.setClipRect(QRect(0, top, size.width(), kCoverageBandRows));
            m.fillPath(shape, Qt::black);
        }
    }
    QImage blurred = coverage.copy();
    gaussianBlur(blurred, sigma, sigma, TileMode::decal);
    if (style == BlurStyle::normal)
        return blurred;
    for (int y = 0; y < size.height(); ++y) {
        const uchar* c = coverage.constScanLine(y);
        uchar* b = blurred.scanLine(y);
        for (int x = 0; x < size.width(); ++x) {
            switch (style) {
            case BlurStyle::solid:
                b[x] = std::max(b[x], c[x]);
                break;
            case BlurStyle::outer:
                b[x] = uchar(b[x] * (255 - c[x]) / 255);
                break;
            case BlurStyle::inner:
                b[x] = uchar(b[x] * c[x] / 255);
                break;
            case BlurStyle::normal:
                break;
            }
        }
    }
    return blurred;
}

std::optional<NarrowedMask> narrowedForBlur(const QPainterPath& shape, QSize size, double sigma)
{
    // A blur at reduced resolution depends on where a column falls on the reduced grid.
    if (!std::isfinite(sigma) || sigma > kBlurFullResolutionUpTo)
        return std::nullopt;
    const std::optional<PlainBand> band = plainBandOf(shape);
    if (!band)
        return std::nullopt;
    // Whole columns inside the band: their coverage is alike, and so is the blur of those at
    // least `reach` columns away from either end.
    const int first = int(std::ceil(band->left));
    const int end = int(std::floor(band->right));
    const int reach = blurExtent(sigma) + kBlurReachSlack;
    const int removed = (end - first) - (2 * reach + 1);
    if (removed < kFewestColumnsWorthRemoving)
        return std::nullopt;
    NarrowedMask narrow{.shape = shape,
                        .size = QSize(size.width() - removed, size.height()),
                        .column = first + reach,
                        .removed = removed};
    for (int i = 0; i < narrow.shape.elementCount(); ++i) {
        const QPainterPath::Element e = narrow.shape.elementAt(i);
        if (e.x >= band->right)
            narrow.shape.setElementPositionAt(i, e.x - removed, e.y);
    }
    return narrow;
}

QImage widenedMask(const QImage& narrow, int column, int removed)
{
    if (removed <= 0 || column < 0 || column >= narrow.width())
        return narrow;
    // Tinted masks are 32-bit; coverage masks 8-bit.
    const int bytesPerPixel = narrow.depth() / 8;
    if (bytesPerPixel != 4 && bytesPerPixel != 1)
        return narrow;
    QImage wide(narrow.width() + removed, narrow.height(), narrow.format());
    const std::size_t head = std::size_t(column + 1) * std::size_t(bytesPerPixel);
    const std::size_t tail = std::size_t(narrow.width() - column - 1) * std::size_t(bytesPerPixel);
    for (int y = 0; y < narrow.height(); ++y) {
        const uchar* in = narrow.constScanLine(y);
        uchar* out = wide.scanLine(y);
        std::memcpy(out, in, head);
        uchar* band = out + head;
        if (bytesPerPixel == 4) {
            quint32 repeated;
            std::memcpy(&repeated, in + head - 4, 4);
            auto* pixels = reinterpret_cast<quint32*>(band);
            std::fill(pixels, pixels + removed, repeated);
        } else {
            std::memset(band, in[head - 1], std::size_t(removed));
        }
        std::memcpy(band + std::size_t(removed) * std::size_t(bytesPerPixel), in + head, tail);
    }
    return wide;
}

QPainterPath snappedForMotion(const QPainterPath& device)
{
    const QRectF bounds = device.boundingRect();
    if (!(bounds.width() > 0 && bounds.height() > 0) || !std::isfinite(bounds.width()) ||
        !std::isfinite(bounds.height()))
        return device;
    const double left = halfPixel(bounds.left());
    const double top = halfPixel(bounds.top());
    const double width = std::max(0.5, halfPixel(bounds.width()));
    const double height = std::max(0.5, halfPixel(bounds.height()));
    const double scaleY = height / bounds.height();
    // A plain band takes up the change of width, so the ends keep their curves; it must stay
    // wider than the change.
    const std::optional<PlainBand> band = plainBandOf(device);
    const double widthChange = width - bounds.width();
    const bool stretchBand = band && band->right - band->left > 2 * std::abs(widthChange);
    const double scaleX = width / bounds.width();
    QPainterPath snapped = device;
    for (int i = 0; i < snapped.elementCount(); ++i) {
        const QPainterPath::Element e = snapped.elementAt(i);
        const double x = stretchBand
                             ? left + (e.x - bounds.left()) + (e.x >= band->right ? widthChange : 0)
                             : left + (e.x - bounds.left()) * scaleX;
        snapped.setElementPositionAt(i, x, top + (e.y - bounds.top()) * scaleY);
    }
    return snapped;
}

double snappedSigmaForMotion(double sigma)
{
    return std::max(0.25, quarterPixel(sigma));
}

} // namespace tk
