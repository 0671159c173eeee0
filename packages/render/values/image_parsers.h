#pragma once

// Image sources from markup: an asset reference (a project file, a network address, inline data
// or nothing usable) becomes one of the toolkit's image providers, and the parameter objects that
// name images (an image object, a decoration's image, request headers, the video element's
// options) are read here.
//
// Whatever cannot be shown as a raster image (an empty or invalid reference, an SVG file, a data
// URI that is not a raster image or does not decode) becomes quorlEmptyImage(), one transparent
// pixel, so a view never fails on a bad source. Inline data is decoded once per URI into a small
// per-engine cache (16 URIs, least recently used dropped), and sources made from one cached URI
// share one byte buffer, so the image cache decodes the picture once.
//
// Per engine; engine thread only.

#include "toolkit/images/decoration_image.h"
#include "toolkit/images/image_provider.h"
#include "toolkit/images/paint_image.h"
#include "toolkit/painting/box_fit.h"

#include <QString>

#include <optional>

namespace quorl {

class QuorlAssetRef;
class QuorlParams;

// Entries of the inline-image cache.
inline constexpr int kQuorlInlineImageEntries = 16;
// Decoded bytes of one data URI, and of all cached ones together.
inline constexpr qint64 kQuorlInlineImageMaxBytes = 8LL * 1024 * 1024;
inline constexpr qint64 kQuorlInlineImagesMaxTotalBytes = 32LL * 1024 * 1024;

struct QuorlVideoSurface {
    double aspectRatio = 16.0 / 9.0;
    tk::BoxFit fit = tk::BoxFit::contain;
    std::optional<double> height{};
    std::optional<double> width{};
};

struct QuorlVideoPlayback {
    bool autoplay = false;
    bool background = false;
    bool loop = false;
    bool muted = false;
};

struct QuorlImageOptions {
    std::optional<int> cacheHeight{};
    std::optional<int> cacheWidth{};
    std::optional<tk::HttpHeaders> headers{};
    double scale = 1.0;
};

// The engine's shared transparent 1 x 1 PNG source.
[[nodiscard]] tk::ImageProviderPtr quorlEmptyImage();

// The URIs the engine's inline-image cache holds, least recently used first (for tests and
// diagnostics).
[[nodiscard]] QStringList quorlInlineImageKeys();

namespace QuorlValueParser {

[[nodiscard]] tk::ImageProviderPtr imageProviderFor(const QuorlAssetRef& reference,
                                                    const QString& scopeId,
                                                    const QuorlImageOptions& options = {});
// "network" (url), "asset" (path), else the source text (positional 0, src, url).
[[nodiscard]] tk::ImageProviderPtr parseImageProvider(const QuorlParams& object);
[[nodiscard]] std::shared_ptr<const tk::ProviderDecorationImage>
parseDecorationImage(const QuorlParams& object);
[[nodiscard]] tk::ImageRepeat parseImageRepeat(const QString& text);
// Every named value, in order, written out as text ("null" for an absent value).
[[nodiscard]] tk::HttpHeaders parseHeaders(const QuorlParams& object);
[[nodiscard]] QuorlVideoSurface parseVideoSurface(const QuorlParams& object);
[[nodiscard]] QuorlVideoPlayback parseVideoPlayback(const QuorlParams& object);

} // namespace QuorlValueParser
} // namespace quorl
