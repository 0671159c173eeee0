#pragma once

// Tells an image's format and intrinsic pixel size from the first bytes of its file, without
// decoding pixels: PNG, GIF, WebP (lossy, lossless, extended), BMP, ICO (every size it carries),
// JPEG, SVG (from the width/height or viewBox of its root tag) and WBMP. The bytes may be a whole
// file or only its head; a reader that needs more bytes than it has simply does not match.
//
// Pure; never throws; thread-safe.

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace quorl {

struct QuorlImageSize {
    std::int64_t width = 0;
    std::int64_t height = 0;

    // "1080x1920"
    [[nodiscard]] QString toString() const;
    friend bool operator==(const QuorlImageSize&, const QuorlImageSize&) = default;
};

struct QuorlImageProbe {
    // "png", "gif", "webp", "bmp", "ico", "jpeg", "svg" or "wbmp".
    QString format;
    // In file order; empty for an SVG that states no usable size.
    QList<QuorlImageSize> sizes;

    // The first size (for an icon, its first directory entry, not the largest).
    [[nodiscard]] std::optional<QuorlImageSize> size() const;
    // The HTML icon link's `sizes` value: "any" without sizes, else "16x16 32x32".
    [[nodiscard]] QString sizesAttribute() const;
    // "QuorlImageProbe(png, 1x1)"
    [[nodiscard]] QString toString() const;
};

[[nodiscard]] std::optional<QuorlImageProbe> probeImage(QByteArrayView bytes);

} // namespace quorl
