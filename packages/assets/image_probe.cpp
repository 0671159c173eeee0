/*
 * Finds an image's format and size by offering its first bytes to a fixed row of readers, where
 * the first match wins. A reader answers with nothing both for a foreign signature and for a
 * header that is cut short or malformed, so the search simply moves on. The readers take their
 * numbers through Bytes, which owns the bounds checks and the byte order. The weakest signature,
 * the two zero bytes of WBMP, is tried last. A new format needs a reader of the same form and a
 * place in the table of probeImage.
 */
#include "assets/image_probe.h"

#include "base/number_text.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace quorl {

namespace {

// Bounds-checked little readers; callers check the length first, and every read is checked again
// so that a mistake in a length test can only make a reader miss, never read past the end.
class Bytes {
public:
    // Only a view is kept, so the caller's bytes must outlive this object.
    explicit Bytes(QByteArrayView bytes)
        : m_bytes(bytes)
    {}

    qsizetype size() const { return m_bytes.size(); }
    bool has(qsizetype offset, qsizetype count) const
    {
        return offset >= 0 && count >= 0 && offset + count <= m_bytes.size();
    }
    // A position outside the data reads as 0, and the wider readers inherit this because they are
    // built from u8. The cast to an unsigned byte keeps 0x80 and above from turning into large
    // numbers through sign extension.
    std::uint32_t u8(qsizetype i) const { return has(i, 1) ? std::uint8_t(m_bytes[i]) : 0; }
    std::uint32_t be16(qsizetype i) const { return u8(i) << 8 | u8(i + 1); }
    std::uint32_t be32(qsizetype i) const { return be16(i) << 16 | be16(i + 2); }
    std::uint32_t le16(qsizetype i) const { return u8(i) | u8(i + 1) << 8; }
    std::uint32_t le24(qsizetype i) const { return le16(i) | u8(i + 2) << 16; }
    std::uint32_t le32(qsizetype i) const { return le16(i) | le16(i + 2) << 16; }
    // The step through a 32-bit signed type restores the sign before widening: 0xFFFFFFFF gives
    // -1, not 4294967295.
    std::int64_t le32Signed(qsizetype i) const { return std::int32_t(le32(i)); }
    bool startsWith(QByteArrayView prefix) const { return m_bytes.startsWith(prefix); }
    bool matchesAt(qsizetype offset, QByteArrayView text) const
    {
        // The length test must come first, since sliced may only be called with a range inside the
        // data.
        return has(offset, text.size()) && m_bytes.sliced(offset, text.size()) == text;
    }
    QByteArrayView head(qsizetype count) const { return m_bytes.first(std::min(count, size())); }

private:
    QByteArrayView m_bytes;
};

QuorlImageProbe probe(const char* format, QList<QuorlImageSize> sizes)
{
    return QuorlImageProbe{QString::fromLatin1(format), std::move(sizes)};
}

std::optional<QuorlImageProbe> readPng(const Bytes& b)
{
    static constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
    // The name "IHDR" sits at 12, after the 8-byte signature and the 4-byte chunk length. The two
    // big-endian sizes that follow end at byte 23, inside the 26 bytes required here.
    if (!b.startsWith(QByteArrayView(kSignature, 8)) || b.size() <= 25 || !b.matchesAt(12, "IHDR"))
        return std::nullopt;
    return probe("png", {{b.be32(16), b.be32(20)}});
}

std::optional<QuorlImageProbe> readGif(const Bytes& b)
{
    // "GIF8" covers both GIF87a and GIF89a; the size follows the six-byte signature as two
    // little-endian numbers.
    if (!b.startsWith("GIF8") || b.size() < 10)
        return std::nullopt;
    return probe("gif", {{b.le16(6), b.le16(8)}});
}

std::optional<QuorlImageProbe> readWebp(const Bytes& b)
{
    if (!b.startsWith("RIFF") || !b.matchesAt(8, "WEBP"))
        return std::nullopt;
    if (b.matchesAt(12, "VP8 ")) {
        // Bytes 23 to 25 hold the start code of a lossy key frame; without it the next bytes are
        // not a size.
        if (b.size() < 30 || b.u8(23) != 0x9D || b.u8(24) != 0x01 || b.u8(25) != 0x2A)
            return std::nullopt;
        // The size takes the low 14 bits of each field; the top two bits are a scaling hint and
        // must be masked off.
        return probe("webp", {{b.le16(26) & 0x3FFF, b.le16(28) & 0x3FFF}});
    }
    if (b.matchesAt(12, "VP8L")) {
        if (b.size() < 25 || b.u8(20) != 0x2F)
            return std::nullopt;
        // Lossless data packs both sides into one number, 14 bits each and stored less one. With
        // 0xC4063 the low bits give 99, so the width is 100, and the next 14 give 49, so the
        // height is 50.
        const std::uint32_t bits = b.le32(21);
        return probe("webp", {{(bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1}});
    }
    if (b.matchesAt(12, "VP8X")) {
        if (b.size() < 30)
            return std::nullopt;
        // The extended header stores the canvas sides less one in 24 bits each; the second ends at
        // byte 29, hence the 30 bytes asked for above.
        return probe("webp", {{b.le24(24) + 1, b.le24(27) + 1}});
    }
    return std::nullopt;
}

std::optional<QuorlImageProbe> readBmp(const Bytes& b)
{
    if (!b.startsWith("BM") || b.size() <= 25)
        return std::nullopt;
    // Both sides are read as signed and widened to 64 bits, so even the height -2147483648 has a
    // magnitude that fits.
    const std::int64_t width = b.le32Signed(18);
    if (width <= 0)
        return std::nullopt;
    // A negative height marks a bitmap stored top-down.
    return probe("bmp", {{width, std::abs(b.le32Signed(22))}});
}

std::optional<QuorlImageProbe> readIco(const Bytes& b)
{
    // The length is given explicitly because the signature itself contains zero bytes, at which a
    // plain C string would end.
    if (!b.startsWith(QByteArrayView("\0\0\1\0", 4)) || b.size() < 6)
        return std::nullopt;
    const qsizetype count = b.le16(4);
    // The whole directory must be there: three images need 6 + 16 * 3 = 54 bytes. A head cut
    // inside the directory does not match, so a partial list of sizes is not returned.
    if (count == 0 || !b.has(0, 6 + 16 * count))
        return std::nullopt;
    // A stored 0 means 256 pixels: the field is one byte wide.
    const auto side = [](std::uint32_t stored) { return stored == 0 ? 256 : std::int64_t(stored); };
    QList<QuorlImageSize> sizes;
    for (qsizetype i = 0; i < count; ++i)
        sizes.append({side(b.u8(6 + 16 * i)), side(b.u8(7 + 16 * i))});
    return probe("ico", std::move(sizes));
}

bool isStartOfFrame(std::uint32_t marker)
{
    // Frame headers share their range with 0xC4 (Huffman tables), 0xC8 (reserved) and 0xCC
    // (arithmetic coding), whose contents must not be read as a size.
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool isMarkerWithoutLength(std::uint32_t marker)
{
    // Start of image, 0x01 and the restart markers stand alone. Taking the bytes after them for a
    // length would make the walk jump to a wrong place.
    return marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

std::optional<QuorlImageProbe> readJpeg(const Bytes& b)
{
    if (!b.startsWith("\xFF\xD8"))
        return std::nullopt;
    const qsizetype n = b.size();
    qsizetype i = 2;
    // Each round needs four bytes, the marker and its length. If the head ends before a frame
    // header, for example inside long metadata, the loop runs out and nothing matches.
    while (i + 3 < n) {
        // Between segments the walk moves one byte at a time until it meets the next 0xFF.
        if (b.u8(i) != 0xFF) {
            ++i;
            continue;
        }
        const std::uint32_t marker = b.u8(i + 1);
        if (isMarkerWithoutLength(marker)) {
            i += 2;
            continue;
        }
        if (marker == 0xD9)
            return std::nullopt;
        const qsizetype length = b.be16(i + 2);
        // The length counts its own two bytes, so a smaller value is malformed.
        if (length < 2)
            return std::nullopt;
        if (isStartOfFrame(marker)) {
            // Marker, length and precision take five bytes, then come height and width with two
            // each. Height is stored first, which is why the offsets below are swapped.
            if (i + 9 > n)
                return std::nullopt;
            return probe("jpeg", {{b.be16(i + 7), b.be16(i + 5)}});
        }
        // The two extra bytes are the marker itself: a segment at 2 with length 16 puts the next
        // one at 20.
        i += length + 2;
    }
    return std::nullopt;
}

// A length attribute of the root tag: a positive number, optionally followed by "px" or "pt"
// (taken as pixels, not converted), rounded half up.
std::optional<std::int64_t> svgLength(const QString& text)
{
    // The whole text must match, so "100%" and "2em" are refused, and readSvg can then turn to the
    // viewBox. "12.5px" is accepted and rounds to 13.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("([0-9]*\\.?[0-9]+)\\s*(px|pt)?")));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const std::optional<double> number = parseDouble(match.captured(1));
    // Sizes past 2^53 pixels are not images; refusing them keeps the conversion exact.
    if (!number || !(*number > 0) || *number > 9e15)
        return std::nullopt;
    return std::int64_t(std::floor(*number + 0.5));
}

// The double-quoted value of the first `name` attribute of a tag that begins at a word boundary
// (a hyphen before it does not count as part of a word, so "stroke-width" is found for "width").
std::optional<QString> svgAttribute(const QString& tag, const QString& name)
{
    const QRegularExpression pattern(QStringLiteral("(?<![A-Za-z0-9_])") +
                                     QRegularExpression::escape(name) +
                                     QStringLiteral("\\s*=\\s*\"([^\"]*)\""));
    const QRegularExpressionMatch match = pattern.match(tag);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

std::optional<QuorlImageSize> svgViewBoxSize(const QString& tag)
{
    const std::optional<QString> viewBox = svgAttribute(tag, QStringLiteral("viewBox"));
    if (!viewBox)
        return std::nullopt;
    static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
    // Blanks and commas separate alike, so "0 0 24 24" and "0,0,24,24" both give four parts, of
    // which the last two are the size. Trimming first avoids an empty part at either end.
    const QStringList parts = viewBox->trimmed().split(separators);
    if (parts.size() != 4)
        return std::nullopt;
    const std::optional<std::int64_t> width = svgLength(parts[2]);
    const std::optional<std::int64_t> height = svgLength(parts[3]);
    if (!width || !height)
        return std::nullopt;
    return QuorlImageSize{*width, *height};
}

std::optional<QuorlImageProbe> readSvg(const Bytes& b)
{
    if (b.size() == 0)
        return std::nullopt;
    // One character per byte, as the head of a file of unknown encoding is read.
    const QString text = QString::fromLatin1(b.head(2048));
    const qsizetype start = text.indexOf(QStringLiteral("<svg"));
    if (start < 0)
        return std::nullopt;
    // Only a declaration, processing instructions, comments and a document type may come first.
    static const QRegularExpression elementStart(QStringLiteral("<(?!\\?|!)"));
    // An HTML page with an inline "<svg" has other elements before it and is refused here.
    if (text.first(start).contains(elementStart))
        return std::nullopt;
    const qsizetype end = text.indexOf(u'>', start);
    // When the head ends inside the root tag, the attributes seen so far are still used.
    const QString tag = end < 0 ? text.sliced(start) : text.sliced(start, end - start);

    const std::optional<QString> widthText = svgAttribute(tag, QStringLiteral("width"));
    const std::optional<QString> heightText = svgAttribute(tag, QStringLiteral("height"));
    const std::optional<std::int64_t> width = widthText ? svgLength(*widthText) : std::nullopt;
    const std::optional<std::int64_t> height = heightText ? svgLength(*heightText) : std::nullopt;
    // Both sides must be usable; with only one, the viewBox supplies both, so sizes from the two
    // sources are not mixed.
    if (width && height)
        return probe("svg", {{*width, *height}});
    if (const std::optional<QuorlImageSize> size = svgViewBoxSize(tag))
        return probe("svg", {*size});
    // The format is certain even without a size, so this is still a match, with an empty list.
    return probe("svg", {});
}

// A WBMP multi-byte integer: 7 bits per byte, ending at the first byte without its top bit, at
// most 4 bytes.
std::optional<std::int64_t> readWbmpInteger(const Bytes& b, qsizetype& offset)
{
    std::int64_t value = 0;
    for (int count = 0; count < 4; ++count) {
        if (!b.has(offset, 1))
            return std::nullopt;
        const std::uint32_t byte = b.u8(offset++);
        value = value * 128 + (byte & 0x7F);
        if ((byte & 0x80) == 0)
            return value;
    }
    // A fourth byte that still has its top bit set is refused, which keeps values below 2^28.
    return std::nullopt;
}

std::optional<QuorlImageProbe> readWbmp(const Bytes& b)
{
    // The first two bytes are the type and the fixed header, both zero in the plain black and
    // white form.
    if (b.size() < 4 || b.u8(0) != 0 || b.u8(1) != 0)
        return std::nullopt;
    qsizetype offset = 2;
    const std::optional<std::int64_t> width = readWbmpInteger(b, offset);
    if (!width)
        return std::nullopt;
    const std::optional<std::int64_t> height = readWbmpInteger(b, offset);
    if (!height || *width <= 0 || *height <= 0)
        return std::nullopt;
    return probe("wbmp", {{*width, *height}});
}

} // namespace

QString QuorlImageSize::toString() const
{
    return QString::number(width) + u'x' + QString::number(height);
}

std::optional<QuorlImageSize> QuorlImageProbe::size() const
{
    if (sizes.isEmpty())
        return std::nullopt;
    return sizes.first();
}

QString QuorlImageProbe::sizesAttribute() const
{
    if (sizes.isEmpty())
        return QStringLiteral("any");
    QStringList parts;
    for (const QuorlImageSize& size : sizes)
        parts << size.toString();
    return parts.join(u' ');
}

QString QuorlImageProbe::toString() const
{
    return QStringLiteral("QuorlImageProbe(") + format + QStringLiteral(", ") + sizesAttribute() +
           u')';
}

std::optional<QuorlImageProbe> probeImage(QByteArrayView bytes)
{
    using Reader = std::optional<QuorlImageProbe> (*)(const Bytes&);
    static constexpr Reader kReaders[] = {readPng, readGif,  readWebp, readBmp,
                                          readIco, readJpeg, readSvg,  readWbmp};
    const Bytes b(bytes);
    for (Reader reader : kReaders) {
        if (std::optional<QuorlImageProbe> result = reader(b))
            return result;
    }
    return std::nullopt;
}

} // namespace quorl
