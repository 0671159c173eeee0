/*
 * Turns image objects into image providers and decoration images, and reads the settings of video
 * objects. Most image sources become an asset reference first and meet in imageProviderFor, which
 * chooses a network, project or inline provider. Inline data is decoded once and kept in a bounded
 * cache that belongs to the engine context, so a context must be present for it. A source that is
 * not supported or cannot be decoded ends as one shared transparent image, which spares callers a
 * separate failure path.
 */
#include "render/values/image_parsers.h"

#include "render/project_image_provider.h"
#include "render/quorl_params.h"
#include "render/values/data_uri.h"
#include "render/values/enum_parsers.h"
#include "render/values/geometry_parsers.h"
#include "render/values/gradient_parsers.h"
#include "render/values/object_reads.h"

#include "assets/asset_ref.h"
#include "base/value_text.h"
#include "engine/engine_context.h"

#include "toolkit/painting/color_filter.h"

#include <QDebug>

#include <list>

namespace quorl {

namespace {

using objectReads::nested;
using objectReads::number;
using objectReads::tagOf;

// The decoded bytes of recently used data URIs, least recently used first.
struct InlineImageCache {
    // The bytes are shared, so a provider made from them keeps them alive after the entry is
    // evicted.
    struct Entry {
        QString uri;
        std::shared_ptr<const QByteArray> bytes;
    };
    std::list<Entry> entries;
    // The sum of the sizes in `entries`; each insertion and removal has to update it, since
    // eviction relies on it.
    qint64 totalBytes = 0;
    // Made on first use by quorlEmptyImage. It is not an entry, so it neither counts towards the
    // limits nor gets evicted.
    tk::ImageProviderPtr emptyImage;

    // Despite its name it leaves the entry in the cache and marks it as the most recently used.
    // Null means that the URI is not held.
    std::shared_ptr<const QByteArray> take(const QString& uri)
    {
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            if (it->uri == uri) {
                // Relinks the node at the end without copying the text or the bytes, which is why
                // the entry is read from back() afterwards.
                entries.splice(entries.end(), entries, it);
                return entries.back().bytes;
            }
        }
        return nullptr;
    }

    // Expects a URI that is not held yet, as after a failed take(); a second entry for the same
    // URI would count its bytes twice.
    void add(const QString& uri, std::shared_ptr<const QByteArray> bytes)
    {
        // Drops the oldest entries until both the count and the total leave room. With a total
        // limit of 100 and 90 in use, adding 30 evicts until at most 70 remain. The test for an
        // empty list ends the loop even if the new image alone exceeds the total.
        while (!entries.empty() && (int(entries.size()) >= kQuorlInlineImageEntries ||
                                    totalBytes + bytes->size() > kQuorlInlineImagesMaxTotalBytes)) {
            totalBytes -= entries.front().bytes->size();
            entries.pop_front();
        }
        // Must come before the next step, which moves `bytes` away and leaves it null.
        totalBytes += bytes->size();
        entries.push_back(Entry{uri, std::move(bytes)});
    }
};

InlineImageCache& inlineCache()
{
    return EngineContext::require().slot<InlineImageCache>();
}

QString lastExtension(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    // A dot before the last slash belongs to a folder: "icons.v2/logo" has no extension, while
    // "a/Logo.SVG" gives ".svg". Lower case lets the caller compare against one spelling.
    if (dot < 0 || dot < path.lastIndexOf(u'/'))
        return {};
    return path.sliced(dot).toLower();
}

tk::ImageProviderPtr inlineImage(const QString& uri, double scale)
{
    const std::optional<DataUriParts> parts = splitDataUri(uri);
    // Other media types and SVG are turned away here, before anything is decoded or cached for
    // them.
    if (!parts || !parts->mediaType.startsWith(u"image/") || parts->mediaType == u"image/svg+xml")
        return quorlEmptyImage();
    InlineImageCache& cache = inlineCache();
    std::shared_ptr<const QByteArray> bytes = cache.take(uri);
    if (!bytes) {
        std::optional<QByteArray> decoded = decodeDataUri(*parts, kQuorlInlineImageMaxBytes);
        if (!decoded) {
            // The URI's text may be long and is the document's own; only the fact is logged.
            qWarning().noquote() << QStringLiteral(
                "[render] inline image not shown: its data is malformed or larger than 8 MiB");
            return quorlEmptyImage();
        }
        bytes = std::make_shared<const QByteArray>(std::move(*decoded));
        // Passes a copy of the shared pointer, because `bytes` is still needed for the provider
        // below.
        cache.add(uri, bytes);
    }
    // The scale is not part of the cache key: the same URI at two scales shares its bytes but gets
    // two providers.
    return tk::MemoryImage::make(std::move(bytes), tk::ImageProviderOptions{.scale = scale});
}

std::optional<tk::HttpHeaders> headersOf(const QuorlParams& object)
{
    if (QuorlParamsRef headers = nested(object, u"headers"_qs))
        return QuorlValueParser::parseHeaders(*headers);
    return std::nullopt;
}

// The source text of an image object: positional 0, else `src`, else `url`.
std::optional<QString> sourceTextOf(const QuorlParams& object)
{
    for (const Value& key : {Value(0), Value(u"src"_qs), Value(u"url"_qs)}) {
        if (std::optional<QString> text = object.get<QString>(key))
            return text;
    }
    return std::nullopt;
}

} // namespace

tk::ImageProviderPtr quorlEmptyImage()
{
    InlineImageCache& cache = inlineCache();
    // Created once for each cache, so repeated calls return the same provider.
    if (!cache.emptyImage)
        cache.emptyImage = tk::MemoryImage::make(tk::transparentPixelPng());
    return cache.emptyImage;
}

QStringList quorlInlineImageKeys()
{
    QStringList keys;
    // Lists the URIs from least to most recently used, and does not alter that order, as it goes
    // past take().
    for (const auto& entry : inlineCache().entries)
        keys.append(entry.uri);
    return keys;
}

tk::ImageProviderPtr QuorlValueParser::imageProviderFor(const QuorlAssetRef& reference,
                                                        const QString& scopeId,
                                                        const QuorlImageOptions& options)
{
    if (const auto* network = reference.as<QuorlNetworkAsset>()) {
        return std::make_shared<const tk::NetworkImage>(
            network->uri.toString(QUrl::FullyEncoded), options.headers.value_or(tk::HttpHeaders{}),
            tk::ImageProviderOptions{.scale = options.scale});
    }
    if (const auto* project = reference.as<QuorlProjectAsset>()) {
        // SVG files in the project give the empty image, just as SVG data does in inlineImage.
        if (lastExtension(project->path) == u".svg")
            return quorlEmptyImage();
        // cacheHeight is passed before cacheWidth. Project images are the one kind that uses them;
        // the network and inline branches do not read these options.
        return QuorlProjectImageProvider::current(project->path, options.cacheHeight,
                                                  options.cacheWidth, options.scale, scopeId);
    }
    // The fully encoded text becomes the cache key, so the same URI has to be encoded the same way
    // to be found again.
    if (const auto* inline_ = reference.as<QuorlInlineAsset>())
        return inlineImage(inline_->uri.toString(QUrl::FullyEncoded), options.scale);
    return quorlEmptyImage();
}

tk::ImageProviderPtr QuorlValueParser::parseImageProvider(const QuorlParams& object)
{
    const QString kind = tagOf(object);
    const double scale = number(object, Value(u"scale"_qs), 1.0);
    // The address goes to the provider as written, without being parsed as an asset reference
    // first.
    if (kind == u"network") {
        return std::make_shared<const tk::NetworkImage>(
            object.getValue<QString>(Value(u"url"_qs)),
            headersOf(object).value_or(tk::HttpHeaders{}),
            tk::ImageProviderOptions{.scale = scale});
    }
    if (kind == u"asset") {
        return imageProviderFor(QuorlAssetRef::parse(object.getValue<QString>(Value(u"path"_qs))),
                                object.scopeId(), QuorlImageOptions{.scale = scale});
    }
    // Here positional 0 may be the source itself: an object that starts with a path has that path
    // as its `kind`, matches neither name above and is read again as source text.
    return imageProviderFor(QuorlAssetRef::parse(sourceTextOf(object)), object.scopeId(),
                            QuorlImageOptions{.headers = headersOf(object), .scale = scale});
}

std::shared_ptr<const tk::ProviderDecorationImage>
QuorlValueParser::parseDecorationImage(const QuorlParams& object)
{
    tk::ProviderDecorationImage::Props props;
    // The scale is not set in these options; it goes into the properties further down.
    props.image = imageProviderFor(QuorlAssetRef::parse(sourceTextOf(object)), object.scopeId(),
                                   QuorlImageOptions{.headers = headersOf(object)});
    if (QuorlParamsRef filter = nested(object, u"colorFilter"_qs)) {
        // A filter that does not parse leaves the image unfiltered.
        if (auto parsed = parseColorFilter(*filter); parsed && *parsed)
            props.colorFilter = std::make_shared<const tk::ColorFilter>(std::move(**parsed));
    }
    // Like `repeat` and `filterQuality` below, this is assigned just when a text was written, so
    // the default of the properties holds otherwise.
    if (auto fit = object.get<QString>(Value(u"fit"_qs)))
        props.fit = parseBoxFit(*fit);
    // Only a written name aligns; a nested object stays centred.
    if (auto alignment = object.get<Value>(Value(u"alignment"_qs));
        alignment && alignment->isString())
        props.alignment = parseAlignmentGeometry(*alignment);
    if (QuorlParamsRef slice = nested(object, u"centerSlice"_qs))
        props.centerSlice = parseRect(*slice);
    props.scale = number(object, Value(u"scale"_qs), 1.0);
    props.opacity = number(object, Value(u"opacity"_qs), 1.0);
    if (auto repeat = object.get<QString>(Value(u"repeat"_qs)))
        props.repeat = parseImageRepeat(*repeat);
    props.matchTextDirection = object.getValue<bool>(Value(u"matchTextDirection"_qs), false);
    if (auto quality = object.get<QString>(Value(u"filterQuality"_qs)))
        props.filterQuality = parseFilterQuality(*quality);
    props.invertColors = object.getValue<bool>(Value(u"invertColors"_qs), false);
    props.isAntiAlias = object.getValue<bool>(Value(u"isAntiAlias"_qs), false);
    return tk::ProviderDecorationImage::make(std::move(props));
}

tk::ImageRepeat QuorlValueParser::parseImageRepeat(const QString& text)
{
    // The toolkit's namespace is needed: without it the name would find this very function, which
    // would call itself without end.
    return tk::parseImageRepeat(text);
}

tk::HttpHeaders QuorlValueParser::parseHeaders(const QuorlParams& object)
{
    tk::HttpHeaders headers;
    for (const QString& name : object.keys()) {
        // Values of any kind are sent as text, so the number 5 becomes "5"; a name whose value
        // cannot be read still yields a header, with the text "null".
        const std::optional<Value> value = object.get<Value>(Value(name));
        headers.append({name, value ? valueToText(*value) : u"null"_qs});
    }
    return headers;
}

QuorlVideoSurface QuorlValueParser::parseVideoSurface(const QuorlParams& object)
{
    QuorlVideoSurface surface;
    // Passes the field's own default as the fallback, so that the default is defined in one place,
    // the struct.
    surface.aspectRatio = number(object, Value(u"aspectRatio"_qs), surface.aspectRatio);
    if (auto fit = object.get<QString>(Value(u"fit"_qs)))
        surface.fit = parseBoxFit(*fit);
    // Width and height stay empty when not given, which keeps "no size" apart from a size of 0.
    surface.width = object.get<double>(Value(u"width"_qs));
    surface.height = object.get<double>(Value(u"height"_qs));
    return surface;
}

QuorlVideoPlayback QuorlValueParser::parseVideoPlayback(const QuorlParams& object)
{
    // Each flag is read on its own and is off unless given. Designated initialisers must follow
    // the order in which the struct declares its fields.
    return QuorlVideoPlayback{
        .autoplay = object.getValue<bool>(Value(u"autoplay"_qs), false),
        .background = object.getValue<bool>(Value(u"background"_qs), false),
        .loop = object.getValue<bool>(Value(u"loop"_qs), false),
        .muted = object.getValue<bool>(Value(u"muted"_qs), false),
    };
}

} // namespace quorl
