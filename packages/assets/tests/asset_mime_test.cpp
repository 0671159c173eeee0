/*
 * Pins down the extension, MIME type and kind rules with tables of paths and expected answers.
 * Each test walks its table with EXPECT_EQ, so one wrong row does not hide the rows after it, and
 * the path is printed with a failure to show which row it was. New rules are covered by adding
 * rows.
 */
#include "assets/asset_mime.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

TEST(AssetMime, ExtensionIsTheLowerCaseTailAfterTheLastDotOfTheName)
{
    struct Case {
        const char16_t* path;
        const char16_t* extension;
    };
    // The rows cover the edges of the dot search. In "a/b.c/d" the last dot belongs to a folder,
    // so there is no extension, while in "a\\b.c\\d" the backslash is an ordinary character and
    // the extension runs across it to the end.
    const Case cases[] = {
        {u"Photo.JPG", u".jpg"},  {u"a/b.c/d", u""}, {u".gitignore", u".gitignore"},
        {u"name.", u"."},         {u"noext", u""},   {u"a/b.tar.gz", u".gz"},
        {u"a\\b.c\\d", u".c\\d"}, {u"", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(quorlAssetExtension(c.path), QString::fromUtf16(c.extension))
            << QString::fromUtf16(c.path).toStdString();
}

TEST(AssetMime, MimeTypesByExtension)
{
    struct Case {
        const char16_t* path;
        const char16_t* mime;
    };
    // The last rows fix what happens to unlisted extensions: ".htm" and ".jsonl" fall back to the
    // general type although ".html" and ".json" are known. Most text formats must carry the
    // charset, but ".webmanifest" is expected without one.
    const Case cases[] = {
        {u"a.png", u"image/png"},
        {u"a.JPG", u"image/jpeg"},
        {u"a.jpeg", u"image/jpeg"},
        {u"a.gif", u"image/gif"},
        {u"a.webp", u"image/webp"},
        {u"a.bmp", u"image/bmp"},
        {u"a.wbmp", u"image/vnd.wap.wbmp"},
        {u"a.avif", u"image/avif"},
        {u"favicon.ico", u"image/x-icon"},
        {u"a.svg", u"image/svg+xml"},
        {u"a.mp4", u"video/mp4"},
        {u"a.m4v", u"video/x-m4v"},
        {u"a.mov", u"video/quicktime"},
        {u"a.mp3", u"audio/mpeg"},
        {u"a.wav", u"audio/wav"},
        {u"a.flac", u"audio/flac"},
        {u"a.ogg", u"audio/ogg"},
        {u"a.oga", u"audio/ogg"},
        {u"a.opus", u"audio/ogg"},
        {u"a.m4a", u"audio/mp4"},
        {u"a.aac", u"audio/aac"},
        {u"a.aiff", u"audio/aiff"},
        {u"a.aif", u"audio/aiff"},
        {u"a.ttf", u"font/ttf"},
        {u"a.otf", u"font/otf"},
        {u"a.woff", u"font/woff"},
        {u"a.woff2", u"font/woff2"},
        {u"data/x.json", u"application/json; charset=utf-8"},
        {u"data/strings/ru.arb", u"application/json; charset=utf-8"},
        {u"a.csv", u"text/csv; charset=utf-8"},
        {u"a.txt", u"text/plain; charset=utf-8"},
        {u"a.pdf", u"application/pdf"},
        {u"site.webmanifest", u"application/manifest+json"},
        {u"a.js", u"application/javascript; charset=utf-8"},
        {u"index.html", u"text/html; charset=utf-8"},
        {u"a.htm", u"application/octet-stream"},
        {u"a.jsonl", u"application/octet-stream"},
        {u"README", u"application/octet-stream"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(quorlAssetMime(c.path), QString::fromUtf16(c.mime))
            << QString::fromUtf16(c.path).toStdString();
}

TEST(AssetMime, KindRules)
{
    struct Case {
        const char16_t* path;
        bool image;
        bool video;
        bool audio;
        bool blob;
    };
    // Drawing and travelling as a blob are separate rules, and the rows keep them apart: ".svg"
    // and ".wbmp" are drawn but are no blobs, ".avif" and ".ico" are the reverse. ".webm" belongs
    // to no kind, and "img.png/x" shows that a folder's extension does not count.
    const Case cases[] = {
        {u"a.PNG", true, false, false, true},       {u"a.svg", true, false, false, false},
        {u"a.wbmp", true, false, false, false},     {u"a.avif", false, false, false, true},
        {u"a.ico", false, false, false, true},      {u"a.MOV", false, true, false, false},
        {u"a.m4v", false, true, false, false},      {u"a.aif", false, false, true, false},
        {u"a.opus", false, false, true, false},     {u"a.webm", false, false, false, false},
        {u"img.png/x", false, false, false, false},
    };
    for (const Case& c : cases) {
        // Converted once per row, since all four checks print it; without it a failure would show
        // only two booleans.
        const std::string name = QString::fromUtf16(c.path).toStdString();
        EXPECT_EQ(isQuorlRenderableImage(c.path), c.image) << name;
        EXPECT_EQ(isQuorlVideo(c.path), c.video) << name;
        EXPECT_EQ(isQuorlAudio(c.path), c.audio) << name;
        EXPECT_EQ(travelsAsPlaintextBlob(c.path), c.blob) << name;
    }
}

} // namespace
} // namespace quorl
