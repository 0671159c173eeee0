/*
 * Classifies an asset by the extension of its path alone, without opening it. The other functions
 * first reduce the path through quorlAssetExtension to a lower-case suffix that keeps its dot,
 * then look for an exact match in a table or a short list. The only shared state is the constant
 * table, so calls may come in any order.
 */
#include "assets/asset_mime.h"

#include <initializer_list>

namespace quorl {

namespace {

struct MimeEntry {
    // Must be lower case with its leading dot, or the exact comparison never matches.
    QStringView extension;
    QStringView mime;
};

// Searched from the top, so the first of two equal extensions would win.
constexpr MimeEntry kMimeTypes[] = {
    {u".png", u"image/png"},
    {u".jpg", u"image/jpeg"},
    {u".jpeg", u"image/jpeg"},
    {u".gif", u"image/gif"},
    {u".webp", u"image/webp"},
    {u".bmp", u"image/bmp"},
    {u".wbmp", u"image/vnd.wap.wbmp"},
    {u".avif", u"image/avif"},
    {u".ico", u"image/x-icon"},
    {u".svg", u"image/svg+xml"},
    {u".mp4", u"video/mp4"},
    {u".m4v", u"video/x-m4v"},
    {u".mov", u"video/quicktime"},
    {u".mp3", u"audio/mpeg"},
    {u".wav", u"audio/wav"},
    {u".flac", u"audio/flac"},
    {u".ogg", u"audio/ogg"},
    {u".oga", u"audio/ogg"},
    {u".opus", u"audio/ogg"},
    {u".m4a", u"audio/mp4"},
    {u".aac", u"audio/aac"},
    {u".aiff", u"audio/aiff"},
    {u".aif", u"audio/aiff"},
    {u".ttf", u"font/ttf"},
    {u".otf", u"font/otf"},
    {u".woff", u"font/woff"},
    {u".woff2", u"font/woff2"},
    {u".json", u"application/json; charset=utf-8"},
    {u".arb", u"application/json; charset=utf-8"},
    {u".csv", u"text/csv; charset=utf-8"},
    {u".txt", u"text/plain; charset=utf-8"},
    {u".pdf", u"application/pdf"},
    {u".webmanifest", u"application/manifest+json"},
    {u".js", u"application/javascript; charset=utf-8"},
    {u".html", u"text/html; charset=utf-8"},
};

bool extensionIsOneOf(QStringView path, std::initializer_list<QStringView> extensions)
{
    const QString extension = quorlAssetExtension(path);
    for (QStringView candidate : extensions) {
        if (extension == candidate)
            return true;
    }
    return false;
}

} // namespace

QString quorlAssetExtension(QStringView path)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    // A dot before the last slash belongs to a folder: "a.b/readme" has no extension, while
    // "a/b.tar.GZ" gives ".gz".
    if (dot < 0 || dot < path.lastIndexOf(u'/'))
        return {};
    return path.sliced(dot).toString().toLower();
}

QString quorlAssetMime(QStringView path)
{
    const QString extension = quorlAssetExtension(path);
    for (const MimeEntry& entry : kMimeTypes) {
        if (entry.extension == extension)
            return entry.mime.toString();
    }
    // Reached for unknown extensions and for paths without one.
    return QStringLiteral("application/octet-stream");
}

bool isQuorlRenderableImage(QStringView path)
{
    // Takes .svg and .wbmp but not .avif or .ico, although the table knows all four.
    return extensionIsOneOf(
        path, {u".jpg", u".jpeg", u".png", u".gif", u".webp", u".bmp", u".wbmp", u".svg"});
}

bool isQuorlVideo(QStringView path)
{
    return extensionIsOneOf(path, {u".mp4", u".mov", u".m4v"});
}

bool isQuorlAudio(QStringView path)
{
    return extensionIsOneOf(path, {u".wav", u".mp3", u".flac", u".ogg", u".oga", u".opus", u".m4a",
                                   u".aac", u".aiff", u".aif"});
}

bool travelsAsPlaintextBlob(QStringView path)
{
    // Differs from the renderable list both ways: .avif and .ico are in, .svg and .wbmp are out,
    // so the two cannot be merged.
    return extensionIsOneOf(
        path, {u".png", u".jpg", u".jpeg", u".gif", u".webp", u".avif", u".bmp", u".ico"});
}

} // namespace quorl
