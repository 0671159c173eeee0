/*
 * Compares two project pictures pixel by pixel and reports the result as text plus a stored diff
 * picture. ImageCompareTool::call decodes both, brings the second to the first one's size,
 * flattens them to RGBA buffers and hands these to pixelmatch. The resulting PixelDiff feeds two
 * readers: changedBox finds the changed area by its colour, and saveDiff writes the picture. The
 * mean colour difference comes from the two input buffers instead, so it also takes in deviations
 * too small to count as change.
 */
#include "mcp_tools/image_compare_tool.h"

#include "base/number_text.h"
#include "fs/files.h"
#include "mcp_tools/md.h"
#include "mcp_tools/picture_files.h"
#include "mcp_tools/pixel_diff.h"
#include "mcp_tools/tool_args.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>

#include <algorithm>
#include <cmath>

namespace quorl {

namespace {

const QString kCompareTool = u"quorl_image_compare"_qs;
constexpr int kMaxDiffSide = 1024;

// Rows are copied one at a time at exactly width × 4 bytes, giving a buffer without gaps in which
// pixel (x, y) starts at 4 × (y × width + x).
QByteArray rgbaOf(const QImage& image)
{
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    QByteArray bytes;
    bytes.reserve(qsizetype(rgba.width()) * rgba.height() * 4);
    for (int y = 0; y < rgba.height(); ++y)
        bytes.append(reinterpret_cast<const char*>(rgba.constScanLine(y)), rgba.width() * 4);
    return bytes;
}

// Both buffers must have the same length, as the loop runs over `a` only. Alpha is left out: for
// one pixel, (10, 20, 30) against (13, 20, 36) sums to 9, and divided by three channels gives 3.0.
// The early return avoids dividing by zero pixels.
double meanDifference(const QByteArray& a, const QByteArray& b)
{
    if (a.isEmpty())
        return 0;
    const auto* p = reinterpret_cast<const std::uint8_t*>(a.constData());
    const auto* q = reinterpret_cast<const std::uint8_t*>(b.constData());
    double sum = 0;
    for (qsizetype i = 0; i < a.size(); i += 4)
        sum += std::abs(p[i] - q[i]) + std::abs(p[i + 1] - q[i + 1]) + std::abs(p[i + 2] - q[i + 2]);
    return sum / (double(a.size() / 4) * 3);
}

QString percent(double x)
{
    return formatFixed(x * 100, 1) + u'%';
}

// Drops the folder and the last extension, then replaces everything outside ASCII letters, digits,
// underscore, dot and hyphen. A dot at position 0 starts no extension, so a name like ".shot" is
// kept whole.
QString stem(const QString& given)
{
    const QString file = QFileInfo(given).fileName();
    const qsizetype dot = file.lastIndexOf(u'.');
    QString out = dot > 0 ? file.first(dot) : file;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        const bool kept = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') ||
                          (u >= u'0' && u <= u'9') || u == u'_' || u == u'.' || u == u'-';
        if (!kept)
            c = u'_';
    }
    return out;
}

// The diff picture, at most 1024 pixels on its longer side; none when it cannot be written.
std::optional<QString> saveDiff(const QString& root, const PixelDiff& diff, const QString& a,
                                const QString& b)
{
    // This QImage only wraps the diff's buffer without copying it, so `diff` has to stay alive
    // until the picture is encoded.
    QImage image(reinterpret_cast<const uchar*>(diff.output.constData()), diff.width, diff.height,
                 diff.width * 4, QImage::Format_RGBA8888);
    const int longer = std::max(diff.width, diff.height);
    QImage stored = image;
    // Only shrinks: 2048×1024 is stored as 1024×512, while smaller pictures keep their size.
    // Smooth scaling blends colours, so the changed pixels have to be looked up in the full-size
    // diff and not in this picture.
    if (longer > kMaxDiffSide)
        stored = image.scaled(int(std::lround(double(diff.width) * kMaxDiffSide / longer)),
                              int(std::lround(double(diff.height) * kMaxDiffSide / longer)),
                              Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!stored.save(&buffer, "PNG"))
        return std::nullopt;
    const QString name = ImageCompareTool::diffName(a, b);
    if (!writeFileAtomicallyInside(root, name, png))
        return std::nullopt;
    return name;
}

} // namespace

// Recognises a changed pixel by the exact red (255, 49, 49), so this test and the colour in the
// diff output must stay the same. One changed pixel at (3, 5) gives [3, 5, 4, 6]; without any red
// pixel there is no box.
std::optional<ImageCompareTool::Box> ImageCompareTool::changedBox(const PixelDiff& diff)
{
    std::optional<Box> box;
    const auto* out = reinterpret_cast<const std::uint8_t*>(diff.output.constData());
    for (int y = 0; y < diff.height; ++y) {
        for (int x = 0; x < diff.width; ++x) {
            const std::uint8_t* p = out + 4 * (std::size_t(y) * diff.width + x);
            if (p[0] != 255 || p[1] != 49 || p[2] != 49)
                continue;
            if (!box) {
                box = Box{x, y, x + 1, y + 1};
                continue;
            }
            box->left = std::min(box->left, x);
            box->top = std::min(box->top, y);
            box->right = std::max(box->right, x + 1);
            box->bottom = std::max(box->bottom, y + 1);
        }
    }
    return box;
}

// 0.3333 becomes 0.333. A value that rounds to a whole number takes the fixed format, so 0.9996 is
// shown as 1.0 and not as a bare 1.
QString ImageCompareTool::fraction(double x)
{
    const double rounded = std::round(x * 1000) / 1000;
    if (rounded == std::floor(rounded))
        return formatFixed(rounded, 1);
    return formatShortestDouble(rounded);
}

// The result is relative to the project root. stem leaves no slash in either part, so the picture
// lands directly in the compare folder.
QString ImageCompareTool::diffName(const QString& a, const QString& b)
{
    return u".quorl/compare/"_qs + stem(a) + u"__"_qs + stem(b) + u".png"_qs;
}

Value ImageCompareTool::call(const Value& args) const
{
    const QString a = tool_args::text(args, u"a").value_or(QString()).trimmed();
    const QString b = tool_args::text(args, u"b").value_or(QString()).trimmed();
    if (a.isEmpty() || b.isEmpty())
        return mdErrorResult(kCompareTool + u": give two images, `a` and `b`."_qs);
    // 0.1 is used when no number is given; values outside 0 to 1 are pulled to the nearer end, so
    // 3 acts as 1.
    const double threshold =
        std::clamp(tool_args::number(args, u"threshold").value_or(0.1), 0.0, 1.0);

    Result<QImage> first = readProjectPicture(m_root, a);
    if (!first)
        return mdErrorResult(kCompareTool + u": "_qs + first.error().message + u"."_qs);
    Result<QImage> second = readProjectPicture(m_root, b);
    if (!second)
        return mdErrorResult(kCompareTool + u": "_qs + second.error().message + u"."_qs);

    const int width = first->width();
    const int height = first->height();
    std::optional<QString> sizeNote;
    if (second->width() != width || second->height() != height) {
        // The note is written before the next step replaces the picture, because it names the
        // original size. Proportions are ignored in the scaling, since both buffers must share one
        // width and height.
        sizeNote = u"`"_qs + b + u"` is "_qs + QString::number(second->width()) + u"×"_qs +
                   QString::number(second->height()) + u" and was resized to "_qs +
                   QString::number(width) + u"×"_qs + QString::number(height) + u" to compare"_qs;
        *second = second->scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    const QByteArray pixelsA = rgbaOf(*first);
    const QByteArray pixelsB = rgbaOf(*second);
    Result<PixelDiff> diff = pixelmatch(pixelsA, pixelsB, width, height, threshold);
    if (!diff)
        return mdErrorResult(kCompareTool + u": "_qs + diff.error().message + u"."_qs);

    const qint64 total = qint64(width) * height;
    QString text;
    // For 400×200 pictures with a changed square from (100, 50) to (140, 90), 1600 of 80000 pixels
    // give 2.0%, and the box in fractions is [0.25, 0.25, 0.35, 0.45].
    if (diff->changed > 0) {
        const Box box = changedBox(*diff).value_or(Box{});
        text += percent(double(diff->changed) / double(total)) + u" of pixels changed ("_qs +
                QString::number(diff->changed) + u" of "_qs + QString::number(total) + u").\n"_qs;
        text += u"Change box, px: ["_qs + QString::number(box.left) + u", "_qs +
                QString::number(box.top) + u", "_qs + QString::number(box.right) + u", "_qs +
                QString::number(box.bottom) + u"]\n"_qs;
        text += u"Change box, fractions: ["_qs + fraction(double(box.left) / width) + u", "_qs +
                fraction(double(box.top) / height) + u", "_qs +
                fraction(double(box.right) / width) + u", "_qs +
                fraction(double(box.bottom) / height) + u"]\n"_qs;
        text += u"Mean colour difference: "_qs + formatFixed(meanDifference(pixelsA, pixelsB), 1) +
                u" of 255.\n"_qs;
    } else {
        text += u"The images are identical at threshold "_qs + doubleToText(threshold) + u" ("_qs +
                QString::number(width) + u"×"_qs + QString::number(height) + u")."_qs;
    }
    if (sizeNote)
        text += u'\n' + *sizeNote + u'.';
    // A diff picture that could not be stored only costs this line; the figures are still returned
    // as a success.
    if (const std::optional<QString> saved = saveDiff(m_root, *diff, a, b))
        text += u"\nDiff picture: "_qs + mdCodeSpan(*saved) + u" (red — changed, grey — same)."_qs;
    return mdResult(text.trimmed());
}

} // namespace quorl
