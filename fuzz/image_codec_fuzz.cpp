// Feeds arbitrary bytes to the image codec entry: bytes -> decode at a size. The first two bytes
// choose the target size, the rest is the encoded image (any format: the codec decides by
// content, SVG included). Besides crashes and sanitizer reports it checks what must hold for
// every input: a refusal is a clean "image.decode" error with a message; a decoded frame is never
// larger than the budget allows nor than what was asked of a raster image, and animations keep
// giving frames of one size.

#include "toolkit/images/image_codec.h"

#include <QByteArray>
#include <QCoreApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace tk;

void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "image_codec_fuzz: %s\n", what);
        std::abort();
    }
}

DecodeLimits fuzzLimits()
{
    DecodeLimits limits;
    limits.maxEncodedBytes = 1 << 20;
    limits.maxSourcePixels = 4 << 20;
    limits.maxDecodedPixels = 1 << 20;
    limits.allocationLimitMiB = 64;
    return limits;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Qt finds its image format plug-ins through the application object.
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    TargetSize target;
    if (data[0] != 0)
        target.width = data[0];
    if (data[1] != 0)
        target.height = data[1];
    const QByteArray bytes(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));
    const DecodeLimits limits = fuzzLimits();

    auto codec = ImageCodec::create(bytes, DecodeOptions{.target = target, .limits = limits});
    if (!codec) {
        require(codec.error().kind == u"image.decode", "an error of another kind");
        require(!codec.error().message.isEmpty(), "an error without a message");
        return 0;
    }
    const QSize decoded = (*codec)->decodedSize();
    require(qint64(decoded.width()) * decoded.height() <= limits.maxDecodedPixels,
            "a frame over the pixel budget");
    if ((*codec)->format() == ImageFormat::raster) {
        require(decoded.width() <= (*codec)->intrinsicSize().width() &&
                    decoded.height() <= (*codec)->intrinsicSize().height(),
                "a raster image decoded larger than it is");
    }
    // A few frames: enough to loop a short animation.
    for (int i = 0; i < 4; ++i) {
        auto frame = (*codec)->nextFrame();
        if (!frame) {
            require(frame.error().kind == u"image.decode", "a frame error of another kind");
            break;
        }
        require(frame->image.format() == QImage::Format_ARGB32_Premultiplied,
                "a frame in another pixel format");
        require(frame->image.size() == decoded || frame->image.size() == decoded.transposed(),
                "a frame of another size");
        if (!(*codec)->isAnimated())
            break;
    }
    return 0;
}
