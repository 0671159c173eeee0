// Project pictures: generations across evictions, decode sizes, loading through the data loader
// (and its remote fetch), the missing-file report and text, and project SVG documents.

#include "element_test_support.h"

#include "async/event_waits.h"
#include "render/components/project_svg_loader.h"
#include "render/host_hooks.h"
#include "render/host_interfaces.h"
#include "render/project_image_provider.h"

#include "toolkit/images/image_cache.h"
#include "toolkit/images/image_stream.h"
#include "toolkit/images/project_images.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHash>
#include <QImage>

#include <limits>

namespace quorl::testing {
namespace project_images_test {

// Paints one solid colour and encodes it as PNG in memory, so the tests feed the provider bytes
// that really decode. The default colour comes from qRgb, which sets the alpha to 255.
QByteArray pngSized(int width, int height, QRgb colour = qRgb(0, 128, 255))
{
    QImage image(width, height, QImage::Format_ARGB32);
    // A QImage made from a size and format starts with uninitialised pixels, so the fill is what
    // makes the content predictable.
    image.fill(colour);
    QByteArray bytes;
    // The buffer writes straight into `bytes` through the pointer and does not own it, so `bytes`
    // is declared first and outlives it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Project files in memory; optionally a second store that only the remote fetch reaches.
class MemoryProjectLoader final : public QuorlDataLoaderInterface,
                                  public QuorlBytesLoaderInterface,
                                  public QuorlRemoteFetchInterface {
public:
    QHash<QString, QByteArray> files;
    QHash<QString, QByteArray> remote;
    // Requests in the order they arrive, noted before the lookup so that misses are recorded too.
    // Remote requests carry the prefix "remote:", which lets a test tell the two sources apart for
    // the same path.
    QStringList reads;

    // The path is taken by value, so the coroutine keeps its own copy in its frame and does not
    // depend on the caller's string.
    Task<std::optional<QString>> loadString(QString path) override
    {
        reads << path;
        if (!files.contains(path))
            co_return std::nullopt;
        co_return QString::fromUtf8(files.value(path));
    }
    Task<std::optional<QByteArray>> loadBytes(QString path) override
    {
        reads << path;
        // The explicit check keeps an absent file apart from an empty one: QHash::value alone
        // would return a default, empty QByteArray for both.
        if (!files.contains(path))
            co_return std::nullopt;
        co_return files.value(path);
    }
    Task<std::optional<QByteArray>> fetchRemote(QString path) override
    {
        reads << u"remote:"_qs + path;
        if (!remote.contains(path))
            co_return std::nullopt;
        co_return remote.value(path);
    }
};

class ProjectImagesTest : public ElementsTest {
protected:
    // Fills the hooks before any picture is requested. The `loader` member already exists here
    // because its default initialiser runs before this body. The missing-file hook captures
    // `this`, so it is valid only as long as the fixture lives.
    ProjectImagesTest()
    {
        QuorlRegister::hooks().dataLoader = loader;
        QuorlRegister::hooks().onAssetMissing = [this](const QString& path) { missing << path; };
        QuorlProjectImageProvider::install();
    }

    // Loads the provider through the engine's image cache and waits for the picture or error.
    std::shared_ptr<tk::ImageStream> load(const tk::ImageProviderPtr& provider)
    {
        // Resolving through the shared cache, rather than asking the provider directly, is what
        // lets the tests check cache entries, clears and evictions.
        std::shared_ptr<tk::ImageStream> stream = tk::ImageCache::current().resolve(provider);
        QDeadlineTimer deadline(5000);
        // Ends at the first picture or error, or after five seconds. On a timeout the returned
        // stream has neither, so callers check for the outcome they expect before reading it.
        while (!stream->currentImage() && !stream->error() && !deadline.hasExpired()) {
            processEventsOrWait(5);
            tester.pump();
        }
        return stream;
    }

    std::shared_ptr<MemoryProjectLoader> loader = std::make_shared<MemoryProjectLoader>();
    QStringList missing;
};

TEST_F(ProjectImagesTest, EvictionsGiveProvidersOfANewGeneration)
{
    // Asks for the provider afresh on each call, so every call sees the generation valid at that
    // moment. Keeping one provider would hide the effect of an eviction.
    const auto current = [] {
        return QuorlProjectImageProvider::current(u"img/a.png"_qs, std::nullopt, std::nullopt);
    };
    const tk::ImageProviderPtr first = current();
    EXPECT_TRUE(current()->equals(*first)) << "the same generation shares one cache entry";
    const int revision = QuorlProjectImageProvider::revision();

    QuorlProjectImageProvider::evictPath(u"img/a.png"_qs);
    const tk::ImageProviderPtr second = current();
    EXPECT_FALSE(second->equals(*first));
    // The revision is compared with a value read earlier in this test, not with a fixed number, so
    // evictions made by other tests in the same process do not matter.
    EXPECT_EQ(QuorlProjectImageProvider::revision(), revision + 1);
    // Another scope's picture of the same path is not reached by a plain path.
    const int scoped = tk::ProjectImages::current().generationOf(u"img/a.png"_qs, u"s1"_qs);
    EXPECT_EQ(scoped, 0);

    // A full eviction raises every path, also one never evicted by path, and empties the cache.
    loader->files.insert(u"img/b.png"_qs, pngSized(4, 4));
    // Loaded before the full eviction so that the cache demonstrably holds an entry; otherwise the
    // later count of 0 would prove nothing.
    const tk::ImageProviderPtr untouched =
        QuorlProjectImageProvider::current(u"img/b.png"_qs, std::nullopt, std::nullopt);
    ASSERT_TRUE(load(untouched)->currentImage());
    EXPECT_TRUE(tk::ImageCache::current().containsImage(*untouched));
    const int before = tk::ProjectImages::current().generationOf(u"img/b.png"_qs);
    QuorlProjectImageProvider::evictAll();
    EXPECT_EQ(tk::ProjectImages::current().generationOf(u"img/b.png"_qs), before + 1);
    EXPECT_EQ(tk::ImageCache::current().entryCount(), 0);
    // Two evictions since `revision` was read: one by path and one full. The full one adds a
    // single step, however many paths it raises.
    EXPECT_EQ(QuorlProjectImageProvider::revision(), revision + 2);
}

TEST_F(ProjectImagesTest, PicturesAreDecodedAtTheTargetSizeWithoutUpscaling)
{
    // The source is 400 by 200, a ratio of 2:1 that each expected size below keeps.
    loader->files.insert(u"img/wide.png"_qs, pngSized(400, 200));
    // With both targets given, the larger scale wins so that the picture covers both: 100/400 is
    // 0.25 and 100/200 is 0.5, so 0.5 gives 200 by 100. A width of 800 would mean a scale of 2,
    // which is held at 1, leaving 400 by 200.
    const struct {
        std::optional<int> cacheWidth;
        std::optional<int> cacheHeight;
        QSize expected;
    } cases[] = {
        {100, std::nullopt, {100, 50}},           {100, 100, {200, 100}},
        {800, std::nullopt, {400, 200}},          {std::nullopt, 50, {100, 50}},
        {std::nullopt, std::nullopt, {400, 200}},
    };
    for (const auto& c : cases) {
        // The provider takes the height before the width, the reverse of the order in the case
        // table. Swapping them would still compile, since both have the same type.
        const auto stream = load(
            QuorlProjectImageProvider::current(u"img/wide.png"_qs, c.cacheHeight, c.cacheWidth));
        ASSERT_TRUE(stream->currentImage()) << c.expected.width();
        EXPECT_EQ(stream->currentImage()->image.size(), c.expected)
            << c.cacheWidth.value_or(-1) << " " << c.cacheHeight.value_or(-1);
    }

    // A fractional length rounds up, so 99.2 gives 100 where rounding to nearest would give 99.
    // Zero, negative, infinite and NaN lengths give no target, the same as an absent length.
    const struct {
        std::optional<double> length;
        std::optional<int> target;
    } targets[] = {{99.2, 100},
                   {100.0, 100},
                   {0.0, std::nullopt},
                   {-3.0, std::nullopt},
                   {std::numeric_limits<double>::infinity(), std::nullopt},
                   {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
                   {std::nullopt, std::nullopt}};
    for (const auto& t : targets)
        EXPECT_EQ(QuorlProjectImageProvider::decodeTarget(t.length), t.target)
            << t.length.value_or(-1);
}

TEST_F(ProjectImagesTest, AMissingFileFailsItsPictureAndIsReportedOncePerEviction)
{
    const auto missingPicture = [] {
        return QuorlProjectImageProvider::current(u"img/none.png"_qs, std::nullopt, std::nullopt);
    };
    // Neither the local nor the remote store holds this path, so the load has to go through both
    // before it fails.
    auto stream = load(missingPicture());
    ASSERT_TRUE(stream->error());
    // The message is two lines joined by a line break: the missing-file text and then the project
    // path.
    EXPECT_EQ(stream->error()->error.message,
              u"The project has no file \"img/none.png\"\nPath in the project: img/none.png"_qs);
    // Without the clear, the second load could be answered by the cache and would not exercise the
    // reporting rule. Clearing the cache is not an eviction, so the path still counts as reported.
    tk::ImageCache::current().clear();
    load(missingPicture());
    EXPECT_EQ(missing, QStringList{u"img/none.png"_qs}) << "once until evicted";
    // Evicting the path allows one more report, so the list grows from one entry to two on the
    // next load.
    QuorlProjectImageProvider::evictPath(u"img/none.png"_qs);
    load(missingPicture());
    EXPECT_EQ(missing, (QStringList{u"img/none.png"_qs, u"img/none.png"_qs}));
    // Both reads went to the data loader and then to its remote fetch.
    EXPECT_TRUE(loader->reads.contains(u"remote:img/none.png"_qs));
    tester.takeIssues();
}

TEST_F(ProjectImagesTest, ThePicturesOfARemoteContentSourceAreFetched)
{
    // Only the remote store gets the file, so a picture can appear only if the fetch follows the
    // local miss.
    loader->remote.insert(u"img/far.png"_qs, pngSized(3, 2));
    const auto stream =
        load(QuorlProjectImageProvider::current(u"img/far.png"_qs, std::nullopt, std::nullopt));
    ASSERT_TRUE(stream->currentImage());
    EXPECT_EQ(stream->currentImage()->image.size(), QSize(3, 2));
    // The exact list fixes both the order, local before remote, and the number of requests, one
    // each. The local miss alone does not count as a missing file.
    EXPECT_EQ(loader->reads, (QStringList{u"img/far.png"_qs, u"remote:img/far.png"_qs}));
    EXPECT_TRUE(missing.isEmpty());
}

TEST_F(ProjectImagesTest, MissingFileTextsFollowTheInterfaceLanguage)
{
    // The language is an explicit argument here, so these checks do not rest on the language the
    // test process runs in.
    EXPECT_EQ(QuorlProjectImageProvider::missingFileMessage(u"a.png"_qs, u"ru"_qs),
              u"В проекте нет файла \"a.png\""_qs);
    EXPECT_EQ(QuorlProjectImageProvider::projectPathLine(u"a.png"_qs, u"ru"_qs),
              u"Путь в проекте: a.png"_qs);
    EXPECT_EQ(QuorlProjectImageProvider::missingFileMessage(u"a.png"_qs, u"en"_qs),
              u"The project has no file \"a.png\""_qs);
}

TEST_F(ProjectImagesTest, AMissingSvgIsAnEmptyDocumentReportedOnEveryLoad)
{
    const auto svg = QuorlProjectSvgLoader::current(u"icons/none.svg"_qs, {}, {});
    auto stream = load(svg);
    EXPECT_FALSE(stream->error()) << "shown as the empty document, not as an error";
    // Clearing the cache forces a second load. Unlike a picture, the SVG is then reported again
    // although no path was evicted.
    tk::ImageCache::current().clear();
    load(QuorlProjectSvgLoader::current(u"icons/none.svg"_qs, {}, {}));
    EXPECT_EQ(missing, (QStringList{u"icons/none.svg"_qs, u"icons/none.svg"_qs}));
    // Absent content becomes a well-formed document with a 1 by 1 view box and nothing drawn,
    // which is why the load above ends without an error.
    EXPECT_EQ(QuorlProjectSvgLoader::provideSvg(std::nullopt),
              QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1 1\"></svg>"));
    // An empty scope prints as nothing, leaving the space directly before the closing bracket.
    EXPECT_EQ(svg->describe(), u"QuorlProjectSvgLoader(\"icons/none.svg\", scope: )"_qs);
}

TEST_F(ProjectImagesTest, ProjectSvgDocumentsRenderAndReloadAfterAnEviction)
{
    const QByteArray red = "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
                           "<rect width='10' height='10' fill='#ff0000'/></svg>";
    loader->files.insert(u"icons/a.svg"_qs, red);
    tk::ImageProviderOptions options;
    // The target is twice the document's 10 by 10 size. The rectangle fills the whole document, so
    // the pixel at (5, 5) lies inside the red area at either size.
    options.target = {20, 20};
    const auto first = QuorlProjectSvgLoader::current(u"icons/a.svg"_qs, {}, options);
    auto stream = load(first);
    ASSERT_TRUE(stream->currentImage());
    EXPECT_EQ(stream->currentImage()->image.pixel(5, 5), qRgb(255, 0, 0));

    // Any eviction drops every SVG picture; the changed path gets a new generation.
    QuorlProjectImageProvider::evictPath(u"icons/other.svg"_qs);
    // The evicted path was a different one, yet this picture has left the cache as well.
    EXPECT_FALSE(tk::ImageCache::current().containsImage(*first));
    QuorlProjectImageProvider::evictPath(u"icons/a.svg"_qs);
    // Path, scope and options match those of `first`, so the inequality can only come from the
    // generation raised by evicting this path.
    const auto second = QuorlProjectSvgLoader::current(u"icons/a.svg"_qs, {}, options);
    EXPECT_FALSE(second->equals(*first));
}

} // namespace project_images_test
} // namespace quorl::testing
