/*
 * Composes captured PNG frames into one captioned picture, either a grid or a single row. Both
 * composers follow the same path: decode the frames in parallel, size every cell to the largest
 * picture, paint pictures and captions on an opaque canvas, and encode that as PNG. A frame that
 * fails to decode ends the work before a canvas is made. Painting sits in an inner block so that
 * the painter has finished with the canvas before it is encoded.
 */
#include "preview/contact_sheet.h"

#include "app_builders/png_encoding.h"
#include "async/worker_thread_start.h"
#include "base/number_text.h"
#include "toolkit/text/font_registry.h"

#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTextOption>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace quorl {

namespace {

constexpr QRgb kBackground = 0xFF14141A;
constexpr QRgb kCaption = 0xFFBFC4D1;
constexpr int kGap = 8;
constexpr int kCaptionSpace = 18;
constexpr int kCaptionOffset = 3;
constexpr int kCaptionPixels = 11;
const QString kRobotoFile =
    QStringLiteral("/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf");

// Roboto once per process; captions fall back to the toolkit's fonts without it.
QFont captionFont()
{
    // Composers may run on several threads at once; call_once makes the later ones wait until the
    // fonts are registered, so none lays out captions before that.
    static std::once_flag loaded;
    std::call_once(loaded, [] {
        tk::FontRegistry::instance().ensureBundledFonts();
        if (QFileInfo::exists(kRobotoFile))
            (void)tk::FontRegistry::instance().registerFontFile(kRobotoFile);
    });
    QFont font(QStringLiteral("Roboto"));
    font.setFamilies({QStringLiteral("Roboto"), tk::kInterFamily, tk::kDejaVuSansFamily});
    font.setPixelSize(kCaptionPixels);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

Result<std::vector<QImage>> decodeFrames(const std::vector<ContactFrame>& frames)
{
    // Frames decode apart from each other; a sheet of a dozen full frames spends most of its
    // time here.
    std::vector<QImage> images = [&frames] {
        const WorkerThreadStart starting;
        // The results come back in the order of the input, so images[i] belongs to frames[i]. The
        // error text below and the captions in both composers rely on this.
        return QtConcurrent::blockingMapped<std::vector<QImage>>(
            frames, [](const ContactFrame& frame) {
                QImage image;
                // A worker has no way to return an error from here, so a null image marks the
                // failure and the loop after the mapping turns it into one.
                if (!image.loadFromData(frame.png, "PNG"))
                    return QImage();
                return std::move(image).convertToFormat(QImage::Format_ARGB32_Premultiplied);
            });
    }();
    for (std::size_t i = 0; i < images.size(); ++i) {
        if (images[i].isNull())
            return fail(u"preview.frame"_qs,
                        u"The frame captioned "_qs + frames[i].label + u" is not a PNG image"_qs);
    }
    return images;
}

// Draws one caption at `topLeft`, cut to `maxWidth`.
void drawCaption(QPainter& painter, const QString& text, QPointF topLeft, int maxWidth)
{
    painter.setPen(QColor::fromRgba(kCaption));
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    option.setWrapMode(QTextOption::NoWrap);
    const QRectF box(topLeft, QSizeF(std::max(maxWidth, 1), kCaptionSpace));
    painter.save();
    // Unwrapped text longer than the cell would run into the next one, so it is clipped to the
    // box. The save and restore around it take the clip off again; otherwise the next frame would
    // be cut to this caption's box.
    painter.setClipRect(box);
    painter.drawText(box, text, option);
    painter.restore();
}

Result<std::optional<QByteArray>> encode(const QImage& canvas)
{
    // The canvas is opaque: three bytes a pixel, unfiltered rows deflated fast on several
    // threads, since a sheet of twelve full frames is over ten million pixels and is fitted
    // (re-encoded) for the model anyway.
    return encodeFastPng(canvas, PngChannels::rgb);
}

QImage newCanvas(int width, int height)
{
    // A QImage with a zero side is null and cannot be painted on, hence the minimum of 1. Its
    // pixels start out uninitialised, so the fill is needed for the gaps and for cells that a
    // smaller frame does not cover.
    QImage canvas(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(QColor::fromRgba(kBackground));
    return canvas;
}

QRect sourceOf(const QImage& image, const std::optional<QRectF>& crop)
{
    const QRect whole = image.rect();
    if (!crop)
        return whole;
    // Turns fractions into pixels and rounds outward, so partly covered pixels are kept. In a
    // frame 101 wide, left 0.5 and width 0.25 span 50.5 to 75.75, which becomes pixels 50 to 75,
    // 26 in all.
    const QRectF wanted(crop->left() * image.width(), crop->top() * image.height(),
                        crop->width() * image.width(), crop->height() * image.height());
    return wanted.toAlignedRect().intersected(whole);
}

} // namespace

QString frameLabel(double seconds)
{
    return formatShortestDouble(seconds) + u's';
}

double onionOpacity(int index, int count)
{
    // A single frame would make the divisor below zero.
    if (count <= 1)
        return 1.0;
    // Three frames get 0.2, 0.55 and 0.9.
    return 0.2 + 0.7 * double(index) / double(count - 1);
}

Result<std::optional<QByteArray>> composeContactSheet(const std::vector<ContactFrame>& frames,
                                                      int columns)
{
    if (frames.empty())
        return std::optional<QByteArray>();
    Result<std::vector<QImage>> decoded = decodeFrames(frames);
    if (!decoded)
        return tl::unexpected(decoded.error());
    int cellWidth = 0;
    int cellHeight = 0;
    for (const QImage& image : *decoded) {
        cellWidth = std::max(cellWidth, image.width());
        cellHeight = std::max(cellHeight, image.height());
    }
    const int count = int(frames.size());
    const int c = columns < 1 ? 1 : std::min(columns, count);
    // Rounds up so that a partly filled last row still gets its space: 5 frames in 2 columns give
    // (5 + 1) / 2 = 3 rows.
    const int rows = (count + c - 1) / c;
    // Each cell brings the gap after it, and one more gap leads the row and the column. With 5
    // frames of 100 by 50 in 2 columns the canvas is 2 * 108 + 8 = 224 wide and 3 * 76 + 8 = 236
    // high.
    QImage canvas = newCanvas(c * (cellWidth + kGap) + kGap,
                              rows * (kCaptionSpace + cellHeight + kGap) + kGap);
    {
        QPainter painter(&canvas);
        painter.setFont(captionFont());
        painter.setRenderHint(QPainter::TextAntialiasing);
        for (int k = 0; k < count; ++k) {
            const int x = (k % c) * (cellWidth + kGap) + kGap;
            const int y = (k / c) * (kCaptionSpace + cellHeight + kGap) + kGap;
            // Frames are not scaled: a smaller one sits at the top left of its cell, while its
            // caption stays at the common height below the tallest frame.
            painter.drawImage(QPoint(x, y), (*decoded)[std::size_t(k)]);
            drawCaption(painter, frames[std::size_t(k)].label,
                        QPointF(x, y + cellHeight + kCaptionOffset), cellWidth);
        }
    }
    // The pixels are on the canvas by now, so the decoded frames are released before the encoder
    // needs memory of its own.
    decoded->clear();
    return encode(canvas);
}

Result<std::optional<QByteArray>> composeMotionStrip(const std::vector<ContactFrame>& frames,
                                                     std::optional<QRectF> crop, bool onion)
{
    if (frames.empty())
        return std::optional<QByteArray>();
    Result<std::vector<QImage>> decoded = decodeFrames(frames);
    if (!decoded)
        return tl::unexpected(decoded.error());
    std::vector<QRect> sources;
    int cellWidth = 0;
    int cellHeight = 0;
    for (const QImage& image : *decoded) {
        // The crop is applied to each frame's own size, so frames of different resolution show the
        // same region, and cells are sized by the cropped parts.
        sources.push_back(sourceOf(image, crop));
        cellWidth = std::max(cellWidth, sources.back().width());
        cellHeight = std::max(cellHeight, sources.back().height());
    }
    const int count = int(frames.size());
    const int cells = onion ? count + 1 : count;
    QImage canvas = newCanvas(cells * (cellWidth + kGap) + kGap,
                              cellHeight + kGap + kCaptionSpace + kGap);
    {
        QPainter painter(&canvas);
        painter.setFont(captionFont());
        painter.setRenderHint(QPainter::TextAntialiasing);
        for (int j = 0; j < count; ++j) {
            const int x = j * (cellWidth + kGap) + kGap;
            painter.drawImage(QPoint(x, kGap), (*decoded)[std::size_t(j)], sources[std::size_t(j)]);
            drawCaption(painter, frames[std::size_t(j)].label,
                        QPointF(x, cellHeight + kGap + kCaptionOffset), cellWidth);
        }
        if (onion) {
            const int x = count * (cellWidth + kGap) + kGap;
            for (int j = 0; j < count; ++j) {
                // Frames are painted from first to last with rising opacity, so the latest lies on
                // top and shows strongest. Reversing the loop would bury it under the older ones.
                painter.setOpacity(onionOpacity(j, count));
                painter.drawImage(QPoint(x, kGap), (*decoded)[std::size_t(j)],
                                  sources[std::size_t(j)]);
            }
            // Back to full opacity, or the caption would be painted with that of the last frame.
            painter.setOpacity(1.0);
            drawCaption(painter, u"onion"_qs, QPointF(x, cellHeight + kGap + kCaptionOffset),
                        cellWidth);
        }
    }
    decoded->clear();
    return encode(canvas);
}

} // namespace quorl
