#pragma once

// The one entry from encoded image bytes to pixels. Bytes come from project files, data URIs and
// the network, so they are untrusted: every decode runs under DecodeLimits and a failure is an
// Error with a message a user can act on, never a crash or an unbounded allocation.
//
// Still PNGs go to libpng directly (png_decoder.h). Other raster formats go through
// QImageReader (animated PNG, JPEG, GIF, BMP, and WebP through Qt's image format plug-ins),
// decoded at the target size where the format can (JPEG scales inside the decoder). SVG goes
// to librsvg (svg_renderer.h), never to Qt's SVG plug-in.
//
// A codec is used by one thread at a time; it may be created and read on a worker.

#include "base/result.h"
#include "base/value.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <memory>
#include <optional>

class QBuffer;
class QImageReader;

namespace tk {

// The size a view asks to decode to, in pixels; either side may be open.
struct TargetSize {
    std::optional<int> width;
    std::optional<int> height;

    bool isSet() const { return width.has_value() || height.has_value(); }
    friend bool operator==(const TargetSize&, const TargetSize&) = default;
};

// The work budget of one decode.
struct DecodeLimits {
    // Encoded bytes accepted at all.
    qint64 maxEncodedBytes = 64 * 1024 * 1024;
    // Pixels of the encoded image (width x height from its header): past this it is not decoded,
    // so a small file that claims a huge picture allocates nothing.
    qint64 maxSourcePixels = 64 * 1024 * 1024;
    // Pixels of one decoded frame.
    qint64 maxDecodedPixels = 32 * 1024 * 1024;
    // The allocation limit handed to Qt's decoders, in MiB.
    int allocationLimitMiB = 256;
};

// The decode size for an intrinsic size: scaled down, never up, keeping the aspect ratio, with
// both sides at least as large as the requested ones (the larger of the two scale factors
// wins); the intrinsic size when nothing is asked or the image has no area. Sides round half
// away from zero and stay within 1..intrinsic.
[[nodiscard]] QSize decodeSizeFor(QSize intrinsic, const TargetSize& target);

// The size an SVG renders at: the target scaled like decodeSizeFor but also up (vectors scale
// without loss); the intrinsic size without a target.
[[nodiscard]] QSize vectorSizeFor(QSize intrinsic, const TargetSize& target);

struct ImageFrame {
    // Format_ARGB32_Premultiplied.
    QImage image;
    // How long the frame shows; zero for a still image.
    quorl::Duration duration{};
};

enum class ImageFormat { raster, svg };

struct DecodeOptions {
    TargetSize target{};
    DecodeLimits limits{};
    // What `currentColor` means inside an SVG (black when absent); raster formats ignore it.
    std::optional<QRgb> svgCurrentColor{};
};

class ImageCodec {
public:
    ~ImageCodec();
    ImageCodec(const ImageCodec&) = delete;
    ImageCodec& operator=(const ImageCodec&) = delete;

    // Reads the header and checks the budget; decodes no pixels yet (except an SVG, which is
    // rendered at once). Errors have the kind "image.decode".
    [[nodiscard]] static quorl::Result<std::unique_ptr<ImageCodec>>
    create(QByteArray bytes, const DecodeOptions& options);

    ImageFormat format() const { return m_format; }
    QSize intrinsicSize() const { return m_intrinsicSize; }
    // The size frames are decoded at.
    QSize decodedSize() const { return m_decodedSize; }
    // 1 for a still image; the frame count of an animation (0 when the format cannot tell).
    int frameCount() const { return m_frameCount; }
    bool isAnimated() const { return m_animated; }
    // How often an animation repeats after its first run; -1 forever.
    int repetitionCount() const { return m_repetitionCount; }

    // The next frame; after the last frame of an animation, the first again.
    [[nodiscard]] quorl::Result<ImageFrame> nextFrame();

private:
    ImageCodec() = default;
    quorl::Result<void> openReader();
    // The frame at the decode size, premultiplied.
    QImage finishedFrame(QImage image) const;

    QByteArray m_bytes;
    DecodeLimits m_limits;
    ImageFormat m_format = ImageFormat::raster;
    QSize m_intrinsicSize;
    QSize m_decodedSize;
    int m_frameCount = 1;
    bool m_animated = false;
    // Read by libpng rather than by QImageReader.
    bool m_stillPng = false;
    int m_repetitionCount = 0;
    int m_framesRead = 0;
    QImage m_svgImage;
    std::unique_ptr<QBuffer> m_buffer;
    std::unique_ptr<QImageReader> m_reader;
};

// Whether the bytes look like an SVG document (an XML declaration or an svg element first).
[[nodiscard]] bool looksLikeSvg(const QByteArray& bytes);

// The first frame at the target size: the codec entry the image cache and the fuzzer use.
[[nodiscard]] quorl::Result<QImage> decodeImage(QByteArray bytes, const DecodeOptions& options);

} // namespace tk
