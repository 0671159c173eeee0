/*
 * Turns asset references and parsed markup objects into toolkit image providers, decoration images
 * and video options, and checks what comes out. Several tests encode a tiny PNG, wrap it in a data
 * URI, pass it through sourceFor and cast the result to its concrete type to look inside. A
 * refused reference comes back as one shared placeholder, which the fixture recognises by pointer.
 * Inline pictures go through a shared cache, so what it holds when a test begins matters. One test
 * reads real files and waits on the event loop for their bytes.
 */
#include "value_parser_test_support.h"

#include "async/event_waits.h"
#include "render/components/project_folder_loader.h"
#include "render/host_hooks.h"
#include "render/project_image_provider.h"
#include "render/values/image_parsers.h"

#include "assets/asset_ref.h"

#include "toolkit/images/image_cache.h"
#include "toolkit/images/project_images.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl::testing {
// Named rather than anonymous: unity builds compile test files together.
namespace image_parsers_test {

using namespace QuorlValueParser;

// The same colour gives the same bytes, so a test can compare a decoded buffer with a second call.
// Different colours give different data URIs, which the cache test needs.
QByteArray pngOf(QRgb colour)
{
    QImage image(1, 1, QImage::Format_ARGB32);
    image.fill(colour);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

QString dataUriOf(const QByteArray& bytes, const QString& type = u"image/png"_qs)
{
    return u"data:"_qs + type + u";base64,"_qs + QString::fromLatin1(bytes.toBase64());
}

tk::ImageProviderPtr sourceFor(const QString& text)
{
    return imageProviderFor(QuorlAssetRef::parse(text), {});
}

class ImageParserTest : public ValueParserTest {
protected:
    bool isPlaceholder(const tk::ImageProviderPtr& source) const
    {
        // Compares pointers, not pictures: another provider holding the same bytes would not
        // count. This relies on quorlEmptyImage returning the same pointer each time, which the
        // placeholder test checks.
        return source == quorlEmptyImage();
    }
};

TEST_F(ImageParserTest, PlaceholderIsTheTransparentPixelPng)
{
    const auto* memory = dynamic_cast<const tk::MemoryImage*>(quorlEmptyImage().get());
    ASSERT_TRUE(memory);
    EXPECT_EQ(memory->bytes()->size(), 67);
    EXPECT_DOUBLE_EQ(memory->scale(), 1.0);
    const QImage decoded = QImage::fromData(*memory->bytes(), "PNG");
    ASSERT_EQ(decoded.size(), QSize(1, 1));
    EXPECT_EQ(qAlpha(decoded.pixel(0, 0)), 0);
    EXPECT_EQ(quorlEmptyImage(), quorlEmptyImage());
}

TEST_F(ImageParserTest, SourceKindByReference)
{
    const QString png = dataUriOf(pngOf(0xFF00FF00));
    struct Case {
        QString reference;
        const char* expected; // a provider type, or "placeholder"
    };
    // The extension is judged at the end of the path and without regard to case: img.svg/photo.png
    // and img/icon.svg.png stay project images, while LOGO.SVG is refused like logo.svg. Two
    // leading slashes mean the network, a single one the project.
    const Case cases[] = {
        {u"img/photo.png"_qs, "ProjectImage"},
        {u"/img/photo.jpg"_qs, "ProjectImage"},
        {u"img/LOGO.SVG"_qs, "placeholder"},
        {u"img/logo.svg"_qs, "placeholder"},
        {u"img.svg/photo.png"_qs, "ProjectImage"},
        {u"img/icon.svg.png"_qs, "ProjectImage"},
        {u"https://example.com/a.png"_qs, "NetworkImage"},
        {u"//example.com/a.png"_qs, "NetworkImage"},
        {png, "MemoryImage"},
        {u"data:text/plain;base64,aGVsbG8="_qs, "placeholder"},
        {u"data:image/svg+xml,<svg/>"_qs, "placeholder"},
        {u"data:,hello"_qs, "placeholder"},
        {u"data:IMAGE/PNG;base64,aGVsbG8="_qs, "placeholder"},
        {u""_qs, "placeholder"},
        {u"../outside.png"_qs, "placeholder"},
        {u"ftp://example.com/a.png"_qs, "placeholder"},
    };
    for (const Case& c : cases) {
        const tk::ImageProviderPtr source = sourceFor(c.reference);
        ASSERT_TRUE(source) << c.reference.toStdString();
        // The placeholder is itself a MemoryImage, so the pointer check comes first; by type name
        // alone a refused reference would look like a decoded inline picture.
        const std::string got = isPlaceholder(source) ? "placeholder" : source->typeName();
        EXPECT_EQ(got, c.expected) << c.reference.toStdString();
    }
}

TEST_F(ImageParserTest, ProjectImageCarriesDecodeSizeScaleAndScope)
{
    const auto source =
        imageProviderFor(QuorlAssetRef::parse(u"img/a.png"_qs), u"chat"_qs,
                         QuorlImageOptions{.cacheHeight = 40, .cacheWidth = 30, .scale = 2.0});
    const auto* project = dynamic_cast<const tk::ProjectImage*>(source.get());
    ASSERT_TRUE(project);
    EXPECT_EQ(project->path(), u"img/a.png"_qs);
    EXPECT_EQ(project->scopeId(), u"chat"_qs);
    // TargetSize takes the width first, so cacheHeight 40 and cacheWidth 30 arrive as 30 by 40.
    EXPECT_EQ(project->options().target, (tk::TargetSize{30, 40}));
    EXPECT_DOUBLE_EQ(project->scale(), 2.0);

    tk::ProjectImages::current().evictPath(u"img/a.png"_qs);
    // Path and scope match the first provider and only the options differ, so equality has to
    // include the options.
    EXPECT_FALSE(source->equals(
        *imageProviderFor(QuorlAssetRef::parse(u"img/a.png"_qs), u"chat"_qs, QuorlImageOptions{})));
}

TEST_F(ImageParserTest, InlineImagesShareOneDecodedBuffer)
{
    const QString uri = dataUriOf(pngOf(0xFFFF0000));
    const auto first = sourceFor(uri);
    const auto second = sourceFor(uri);
    const auto* a = dynamic_cast<const tk::MemoryImage*>(first.get());
    const auto* b = dynamic_cast<const tk::MemoryImage*>(second.get());
    ASSERT_TRUE(a && b);
    // These are buffer addresses, so the check holds only if the second parse reuses the first
    // one's bytes.
    EXPECT_EQ(a->bytes(), b->bytes());
    EXPECT_TRUE(first->equals(*second));
    EXPECT_EQ(*a->bytes(), pngOf(0xFFFF0000));
    // A count of one needs the cache to have no other entries when this test starts.
    EXPECT_EQ(quorlInlineImageKeys().size(), 1);
}

TEST_F(ImageParserTest, PercentEncodedInlineDataDecodes)
{
    const QByteArray png = pngOf(0xFF0000FF);
    // Without the base64 marker the payload is read as percent-encoded: the PNG signature, for
    // example, arrives as %89PNG%0D%0A%1A%0A.
    const QString uri = u"data:image/png,"_qs + QString::fromLatin1(png.toPercentEncoding());
    const auto source = sourceFor(uri);
    const auto* memory = dynamic_cast<const tk::MemoryImage*>(source.get());
    ASSERT_TRUE(memory);
    EXPECT_EQ(*memory->bytes(), png);
}

TEST_F(ImageParserTest, MalformedOrOversizedInlineDataLeavesTheCacheUnchanged)
{
    const QString good = dataUriOf(pngOf(0xFF000000));
    ASSERT_FALSE(isPlaceholder(sourceFor(good)));
    const QStringList before = quorlInlineImageKeys();

    const QString oversized = dataUriOf(QByteArray(kQuorlInlineImageMaxBytes + 1, 'x'));
    // Each short payload breaks base64 in its own way: characters outside the alphabet, a length
    // of five, which leaves one character over after a group of four, and padding in the middle.
    for (const QString& bad :
         {u"data:image/png;base64,@@not-base64@@"_qs, u"data:image/png;base64,abcde"_qs,
          u"data:image/png;base64,ab=c"_qs, oversized}) {
        EXPECT_TRUE(isPlaceholder(sourceFor(bad))) << bad.left(60).toStdString();
    }
    EXPECT_EQ(quorlInlineImageKeys(), before);
}

TEST_F(ImageParserTest, InlineCacheDropsTheLeastRecentlyUsed)
{
    QStringList uris;
    // Counting from 1 to 17 gives each picture its own red value and so its own URI, one more than
    // the cache holds.
    for (int i = 1; i <= 17; ++i)
        uris.append(dataUriOf(pngOf(qRgba(i, 0, 0, 255))));
    for (int i = 0; i < 16; ++i)
        (void)sourceFor(uris[i]);
    // Reading image 0 again makes it the most recently used, so the order from the oldest is 1, 2,
    // up to 15, then 0. Adding image 16 must therefore push out image 1. The pointer serves only
    // to compare addresses.
    const auto* firstBytes =
        dynamic_cast<const tk::MemoryImage*>(sourceFor(uris[0]).get())->bytes().get();
    (void)sourceFor(uris[16]);

    const QStringList keys = quorlInlineImageKeys();
    ASSERT_EQ(keys.size(), kQuorlInlineImageEntries);
    EXPECT_FALSE(keys.contains(uris[1]));
    EXPECT_TRUE(keys.contains(uris[0]));
    EXPECT_EQ(keys.last(), uris[16]);
    // Image 1 was not decoded again: its buffer is the cached one.
    EXPECT_EQ(dynamic_cast<const tk::MemoryImage*>(sourceFor(uris[0]).get())->bytes().get(),
              firstBytes);
}

TEST_F(ImageParserTest, ImageParameterObjects)
{
    // The bare word network settles the kind: without a URL the result is a NetworkImage with an
    // empty URL, not the placeholder.
    const auto network = parseImageProvider(*objectOf(u"Box\n  #value network"_qs, u"value"_qs));
    const auto* image = dynamic_cast<const tk::NetworkImage*>(network.get());
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->url().isEmpty());

    const auto withHeaders = parseImageProvider(*objectOf(
        u"Box\n  #value network url:'https://a.test/x.png' scale:2\n    #headers Accept:'image/*'"_qs,
        u"value"_qs));
    image = dynamic_cast<const tk::NetworkImage*>(withHeaders.get());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->url(), u"https://a.test/x.png"_qs);
    EXPECT_DOUBLE_EQ(image->scale(), 2.0);
    EXPECT_EQ(image->headers(), (tk::HttpHeaders{{u"Accept"_qs, u"image/*"_qs}}));
    // What reports and logs print of a network image names no header.
    EXPECT_FALSE(image->describe().contains(u"image/*"_qs)) << qPrintable(image->describe());

    const auto asset =
        parseImageProvider(*objectOf(u"Box\n  #value asset path:'img/a.png'"_qs, u"value"_qs));
    EXPECT_STREQ(asset->typeName(), "ProjectImage");
    const auto bySrc =
        parseImageProvider(*objectOf(u"Box\n  #value src:'img/b.png'"_qs, u"value"_qs));
    EXPECT_STREQ(bySrc->typeName(), "ProjectImage");
    EXPECT_TRUE(
        isPlaceholder(parseImageProvider(*objectOf(u"Box\n  #value scale:2"_qs, u"value"_qs))));
}

TEST_F(ImageParserTest, HeaderOfAVariableWithoutValueIsNull)
{
    // The leading star applies to the whole chain, so parseHeaders receives the nested headers
    // object and not the value around it. An unset variable becomes the text null instead of
    // dropping its header, and the number 3 becomes text.
    const auto headers = parseHeaders(
        *objectOf(u"Box @token\n  #value 'ignored'\n    #headers Authorization:$token X-Count:3"_qs,
                  u"value"_qs)
             ->get<QuorlParamsRef>(Value(u"headers"_qs))
             .value());
    EXPECT_EQ(headers,
              (tk::HttpHeaders{{u"Authorization"_qs, u"null"_qs}, {u"X-Count"_qs, u"3"_qs}}));
}

TEST_F(ImageParserTest, DecorationImageKeys)
{
    const auto image = parseDecorationImage(*objectOf(
        u"Box\n  #value 'img/bg.png' fit:cover alignment:topLeft repeat:repeatX opacity:0.5 "
        "invertColors:true filterQuality:high"_qs,
        u"value"_qs));
    const auto& props = image->props();
    EXPECT_STREQ(props.image->typeName(), "ProjectImage");
    EXPECT_EQ(props.fit, tk::BoxFit::cover);
    EXPECT_EQ(props.alignment, tk::AlignmentGeometry(tk::Alignment::topLeft()));
    EXPECT_EQ(props.repeat, tk::ImageRepeat::repeatX);
    EXPECT_DOUBLE_EQ(props.opacity, 0.5);
    EXPECT_TRUE(props.invertColors);
    EXPECT_EQ(props.filterQuality, tk::FilterQuality::high);

    const auto nested = parseDecorationImage(
        *objectOf(u"Box\n  #value src:'img/bg.png'\n    #alignment x:1 y:1"_qs, u"value"_qs));
    // Coordinates in a nested alignment object do not move the picture here: x:1 y:1 still gives
    // the centre. A fit that is not written stays unset, while repeat falls back to noRepeat.
    EXPECT_EQ(nested->props().alignment, tk::AlignmentGeometry(tk::Alignment::center()));
    EXPECT_FALSE(nested->props().fit);
    EXPECT_EQ(nested->props().repeat, tk::ImageRepeat::noRepeat);
}

TEST_F(ImageParserTest, VideoOptionsDefaults)
{
    // With no options written, ratio and fit take defaults, but width and height stay unset.
    const QuorlVideoSurface surface =
        parseVideoSurface(*objectOf(u"Box\n  #value 'x'"_qs, u"value"_qs));
    EXPECT_DOUBLE_EQ(surface.aspectRatio, 16.0 / 9.0);
    EXPECT_EQ(surface.fit, tk::BoxFit::contain);
    EXPECT_FALSE(surface.width);
    EXPECT_FALSE(surface.height);
    const QuorlVideoPlayback playback =
        parseVideoPlayback(*objectOf(u"Box\n  #value loop:true muted:true"_qs, u"value"_qs));
    EXPECT_FALSE(playback.autoplay);
    EXPECT_TRUE(playback.loop);
    EXPECT_TRUE(playback.muted);
}

// Project pictures are read through the data loader; the folder loader never follows a path out
// of the project, and a missing file is reported once per path.
TEST_F(ImageParserTest, ProjectPicturesLoadThroughTheDataLoaderInsideTheProject)
{
    QTemporaryDir outside;
    QTemporaryDir project;
    const QByteArray png = pngOf(0xFF00FF00);
    QDir(project.path()).mkpath(u"img"_qs);
    for (const QString& path : {project.filePath(u"img/a.png"_qs), outside.filePath(u"b.png"_qs)}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(png);
    }
    // By its text img/out/b.png lies under the project, yet this link leads to the other
    // directory. The file there is readable, so a loader that followed the link would return its
    // bytes.
    ASSERT_TRUE(QFile::link(outside.path(), project.filePath(u"img/out"_qs)));

    QStringList missing;
    QuorlRegister::hooks().onAssetMissing = [&](const QString& path) { missing.append(path); };
    QuorlRegister::hooks().dataLoader = std::make_shared<QuorlProjectFolderLoader>(project.path());
    QuorlProjectImageProvider::install();
    const auto& load = tk::ImageCache::current().services().projectBytes;
    ASSERT_TRUE(load);

    std::optional<QByteArray> inside;
    load(u"img/a.png"_qs, {}).then([&](std::optional<QByteArray> bytes) { inside = bytes; });
    // Starts with a value so that the final check can tell an answer without bytes from no answer.
    // The wait loop needs the separate flag for the same reason.
    std::optional<QByteArray> escaped = QByteArray("unset");
    bool escapedDone = false;
    load(u"img/out/b.png"_qs, {}).then([&](std::optional<QByteArray> bytes) {
        escaped = bytes;
        escapedDone = true;
    });
    // The answers may arrive through the event loop, so it is kept running until both are in.
    // After five seconds the wait ends, and a load that never answered fails the checks below.
    QDeadlineTimer deadline(5000);
    while ((!inside || !escapedDone) && !deadline.hasExpired())
        processEventsOrWait(10);
    EXPECT_EQ(inside, png);
    EXPECT_FALSE(escaped);

    tk::ProjectImages::current().reportMissing(u"img/out/b.png"_qs, {});
    tk::ProjectImages::current().reportMissing(u"img/out/b.png"_qs, {});
    EXPECT_EQ(missing, QStringList{u"img/out/b.png"_qs});
}

} // namespace image_parsers_test
} // namespace quorl::testing
