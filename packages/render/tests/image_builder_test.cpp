// The "Image" element through the page pipeline: the placeholder box, the choice between raster
// and vector, decode sizes, headers, alignment, and rebuilding when project images change.

#include "element_test_support.h"

#include "render/builders/image_builder.h"
#include "render/document_render.h"
#include "render/element_register.h"

#include "http/http_server.h"

#include "toolkit/images/image_cache.h"
#include "toolkit/images/network_image_client.h"
#include "toolkit/images/project_images.h"
#include "toolkit/painting/raster_cache.h"
#include "toolkit/painting/rasterizer.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/image_view.h"
#include "toolkit/widgets/layout_views.h"

#include <QBuffer>
#include <QImage>
#include <QTimer>

#include <coroutine>

namespace quorl::testing {
// Named rather than anonymous: unity builds compile test files together.
namespace image_builder_test {

using tk::Rect;

// Registers the Image builder for tests that look at the views a page is built into. Failed
// pictures are normal here, so the check at the end passes image issues and fails on any other
// kind.
class ImageBuilderTest : public ElementsTest {
protected:
    ImageBuilderTest()
    {
        auto image = std::make_shared<QuorlImageBuilder>();
        image->setName(u"Image"_qs);
        QuorlRegister::instance().addAllBuilders({image});
    }
    // The pictures named here exist nowhere (no project folder, no network): their failures to
    // load are expected.
    void TearDown() override
    {
        for (const tk::Issue& issue : tester.takeIssues())
            EXPECT_EQ(issue.kind, tk::IssueKind::Image) << issue.message.toStdString();
    }

    // The one image view on the page (fails the test when there is not exactly one).
    const tk::Image& onlyImage() const
    {
        // The view belongs to the page on show, so a test that shows another page has to ask
        // again.
        const auto images = viewsOf<tk::Image>();
        EXPECT_EQ(images.size(), 1u);
        return *images.at(0);
    }
};

TEST_F(ImageBuilderTest, WithoutASourceTheRequestedBoxStandsIn)
{
    // An absent source, an empty one and a path that leads out of the project are treated alike:
    // no image view is built, but the box keeps its size so the layout around it does not move.
    const QString cases[] = {
        u"Image width:120 height:80 key:'img'"_qs,
        u"Image src:'' width:120 height:80 key:'img'"_qs,
        u"Image src:'../outside.png' width:120 height:80 key:'img'"_qs,
    };
    for (const QString& image : cases) {
        SCOPED_TRACE(image.toStdString());
        // The Align lets the element take its own size in the top left corner, so its rectangle is
        // exactly the width and height asked for.
        show(u"Align alignment:topLeft\n  "_qs + image);
        EXPECT_EQ(rectOf(u"img"_qs), Rect::fromLTWH(0, 0, 120, 80));
        EXPECT_TRUE(viewsOf<tk::Image>().empty());
    }
}

TEST_F(ImageBuilderTest, TheExtensionOfThePathChoosesVectorOrRaster)
{
    struct Case {
        QString source;
        bool vector;
    };
    // Capital letters in the extension do not matter, and neither does a query behind the path.
    // The last extension decides, so old.svg.png is a raster picture.
    const Case cases[] = {
        {u"icons/Logo.SVG"_qs, true},
        {u"https://example.test/a/logo.svg?v=3"_qs, true},
        {u"pictures/photo.png"_qs, false},
        {u"pictures/old.svg.png"_qs, false},
        {u"https://example.test/logo.svg.png"_qs, false},
        {u"data:image/png;base64,iVBORw0KGgo="_qs, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        show(u"Image src:'"_qs + c.source + u"' width:40 height:40"_qs);
        // The markup sets no fit, so finding contain here shows that the source was taken for a
        // vector.
        const tk::Image& image = onlyImage();
        // A vector is drawn to contain by default; a raster keeps the toolkit's own default.
        EXPECT_EQ(image.props().fit == tk::BoxFit::contain, c.vector);
        ASSERT_TRUE(image.props().image);
        // A vector file never becomes the transparent placeholder source of raster images.
        EXPECT_EQ(QString::fromLatin1(image.props().image->typeName()) == u"MemoryImage",
                  c.source.startsWith(u"data:"));
    }
}

TEST_F(ImageBuilderTest, AProjectPictureIsDecodedAtItsWidthRoundedUp)
{
    struct Case {
        QString width;
        std::optional<int> decodeWidth;
    };
    // 99.2 is rounded up to 100, so the decoded picture is no narrower than its box. A width of 0
    // gives no target, just like a missing one.
    const Case cases[] = {{u"99.2"_qs, 100}, {u"0"_qs, std::nullopt}, {QString(), std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width.toStdString());
        // An empty case leaves the parameter out of the markup altogether.
        const QString width = c.width.isEmpty() ? QString() : u" width:"_qs + c.width;
        show(u"Image src:'pictures/photo.png'"_qs + width);
        const tk::Image& image = onlyImage();
        EXPECT_EQ(image.props().image->options().target.width, c.decodeWidth);
        EXPECT_EQ(image.props().image->options().target.height, std::nullopt);
    }
}

TEST_F(ImageBuilderTest, HeadersGoWithNetworkPicturesOnly)
{
    // The variable is declared without a value, and the header bound to it is still sent, with the
    // text null.
    show(u"Image @nothing src:'https://example.test/a.png'\n"
         "  #headers Authorization:'Bearer t' X-Empty:$nothing"_qs);
    const auto* network = dynamic_cast<const tk::NetworkImage*>(onlyImage().props().image.get());
    ASSERT_TRUE(network);
    EXPECT_EQ(network->headers(), (tk::HttpHeaders{{u"Authorization"_qs, u"Bearer t"_qs},
                                                   {u"X-Empty"_qs, u"null"_qs}}));

    show(u"Image src:'pictures/photo.png'\n  #headers Authorization:'Bearer t'"_qs);
    // Headers on a project picture are no error; it is simply loaded from the project as usual.
    EXPECT_STREQ(onlyImage().props().image->typeName(), "ProjectImage");
}

TEST_F(ImageBuilderTest, ADirectionalAlignmentPlacesARasterButCentresAVector)
{
    // The raster view receives the alignment still in its directional form, with -1 meaning the
    // start side, so left or right is settled later by the text direction.
    show(u"Image src:'a.png' alignment:centerStart"_qs);
    EXPECT_EQ(onlyImage().props().alignment,
              tk::AlignmentGeometry(tk::AlignmentDirectional{-1, 0}));
    show(u"Image src:'a.svg' alignment:centerStart"_qs);
    EXPECT_EQ(onlyImage().props().alignment, tk::AlignmentGeometry(tk::Alignment::center()));
    // A vector does follow an alignment that does not depend on the text direction, so centring is
    // the fallback for directional ones.
    show(u"Image src:'a.svg' alignment:topRight"_qs);
    EXPECT_EQ(onlyImage().props().alignment, tk::AlignmentGeometry(tk::Alignment{1, -1}));
}

TEST_F(ImageBuilderTest, RasterParametersReachTheImageView)
{
    show(
        u"Image src:'a.png' width:30 height:20 opacity:0.5 semanticLabel:'Logo' color:'#FF0000FF'\n"
        "  colorBlendMode:multiply repeat:repeatX filterQuality:high matchTextDirection:true\n"
        "  isAntiAlias:true fit:fill"_qs);
    const auto& props = onlyImage().props();
    EXPECT_EQ(props.width, 30);
    EXPECT_EQ(props.height, 20);
    EXPECT_EQ(props.opacity, 0.5);
    EXPECT_EQ(props.semanticLabel, u"Logo"_qs);
    // Having a label makes the picture part of the semantics. The second page below has none and
    // is left out of them.
    EXPECT_FALSE(props.excludeFromSemantics);
    EXPECT_EQ(props.color, tk::Color(0xFF0000FFu));
    EXPECT_EQ(props.colorBlendMode, tk::BlendMode::multiply);
    EXPECT_EQ(props.repeat, tk::ImageRepeat::repeatX);
    EXPECT_EQ(props.filterQuality, tk::FilterQuality::high);
    EXPECT_TRUE(props.matchTextDirection);
    EXPECT_TRUE(props.isAntiAlias);
    EXPECT_EQ(props.fit, tk::BoxFit::fill);
    // Not asked for in the markup: the builder turns this on by itself.
    EXPECT_TRUE(props.gaplessPlayback);

    show(u"Image src:'a.png'"_qs);
    EXPECT_TRUE(onlyImage().props().excludeFromSemantics);
    EXPECT_EQ(onlyImage().props().filterQuality, tk::FilterQuality::medium);
    EXPECT_EQ(onlyImage().props().repeat, tk::ImageRepeat::noRepeat);
}

TEST_F(ImageBuilderTest, AFailedPictureKeepsTheRequestedSize)
{
    for (const QString& source : {u"https://example.test/a.png"_qs, u"pictures/none.png"_qs}) {
        SCOPED_TRACE(source.toStdString());
        show(u"Align alignment:topLeft\n  Image src:'"_qs + source +
             u"' width:50 height:40 key:'img'"_qs);
        // Gives the load time to fail and the page time to be built again, so the size is measured
        // with the failure already in place.
        tester.pump();
        tester.pump();
        EXPECT_EQ(rectOf(u"img"_qs), Rect::fromLTWH(0, 0, 50, 40));
        // Taking the issues also empties the list, so each source is checked for exactly one issue
        // of its own.
        const std::vector<tk::Issue> issues = tester.takeIssues();
        ASSERT_EQ(issues.size(), 1u);
        EXPECT_TRUE(issues[0].message.contains(u"could not be shown"_qs));
    }
}

TEST_F(ImageBuilderTest, ReplacedProjectImagesAreShownWithANewProvider)
{
    show(u"Column\n  Image src:'pictures/photo.png'\n  Image src:'https://example.test/a.png'"_qs);
    const auto before = viewsOf<tk::Image>();
    ASSERT_EQ(before.size(), 2u);
    // The providers are held here so that they still exist for the comparison after the page has
    // been rebuilt.
    const tk::ImageProviderPtr project = before[0]->props().image;
    const tk::ImageProviderPtr network = before[1]->props().image;

    // Dropping the path stands for a picture replaced on disk. The view must then get a provider
    // that is not equal to the old one, as an equal one would give the picture already loaded.
    tk::ProjectImages::current().evictPath(u"pictures/photo.png"_qs);
    tester.pump();
    const auto after = viewsOf<tk::Image>();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_FALSE(after[0]->props().image->equals(*project));
    // Compared by pointer: the network picture was not affected and keeps the very same provider
    // object.
    EXPECT_EQ(after[1]->props().image, network);
}

// A tinted picture is filtered once: later frames take it from the raster cache, keyed by the
// picture and the filter, so another tint is filtered anew.
TEST_F(ImageBuilderTest, TintedPicturesAreFilteredOnce)
{
    // Modulate multiplies the channels, so a white picture takes on exactly the tint, and the
    // pixel checks can name the pure colour.
    QImage square(8, 8, QImage::Format_ARGB32);
    square.fill(qRgb(255, 255, 255));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    square.save(&buffer, "PNG");
    // The data address carries the picture in the page itself, so no network or project folder is
    // needed.
    const QString source = u"data:image/png;base64,"_qs + QString::fromLatin1(png.toBase64());
    const QString page = u"Image src:'%1' width:40 height:40 fit:fill color:'%2' "
                         "colorBlendMode:modulate"_qs;

    // One cache serves both pages, so its counts add up over the whole test.
    tk::RasterCache cache;
    const auto frame = [&] {
        return tk::rasterize(*tester.binding().lastScene(), {40, 40}, {.cache = &cache});
    };
    show(page.arg(source, u"#FF00FF00"_qs), {40, 40});
    tester.pump();
    EXPECT_EQ(frame().pixel(20, 20), qRgb(0, 255, 0));
    // The second drawing of the same scene has to find the filtered picture in the cache: one miss
    // in total and at least one hit.
    frame();
    EXPECT_EQ(cache.stats().filteredImageMisses, 1);
    EXPECT_GE(cache.stats().filteredImageHits, 1);

    show(page.arg(source, u"#FFFF0000"_qs), {40, 40});
    tester.pump();
    EXPECT_EQ(frame().pixel(20, 20), qRgb(255, 0, 0));
    // The count goes from 1 to 2: the picture is the same but the filter is not, so the first
    // result may not be reused.
    EXPECT_EQ(cache.stats().filteredImageMisses, 2);
}

} // namespace image_builder_test

namespace image_render_test {

using quorl::HttpRequest;
using quorl::HttpResponder;
using quorl::HttpServer;

// Resumes after `millis` of the Qt event loop (not the engine's fake clock).
struct QtTimerWait {
    int millis = 0;
    // Reports not ready so that the coroutine suspends even for a wait of 0 and goes on from the
    // event loop.
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        // The handle is captured by value, since the timer fires after this function has returned.
        QTimer::singleShot(millis, [waiting] { waiting.resume(); });
    }
    void await_resume() const noexcept {}
};

// A network that answers every address with a red picture, a little later.
class SlowNetwork final : public tk::ImageHttpClient {
public:
    quorl::Task<quorl::Result<QByteArray>> get(QString, tk::HttpHeaders) override
    {
        // Long enough that a frame taken at once cannot contain the picture, and short against the
        // wait given in the second case below.
        QtTimerWait wait{50};
        co_await std::move(wait);
        QImage image(2, 2, QImage::Format_ARGB32);
        image.fill(qRgb(255, 0, 0));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        co_return bytes;
    }
};

class ImageRenderTest : public ElementsTest {};

TEST_F(ImageRenderTest, ARenderedPageWaitsForItsNetworkPictures)
{
    auto image = std::make_shared<QuorlImageBuilder>();
    image->setName(u"Image"_qs);
    QuorlRegister::instance().addAllBuilders({image});
    // Puts the slow client in place of the real network before a page is rendered, so the example
    // addresses are answered here.
    tk::ImageCache::current().setServices({.http = std::make_shared<SlowNetwork>()});

    struct Case {
        const char* name;
        Duration imageWait;
        bool pictureShown;
    };
    // The picture needs 50 milliseconds. With no wait the frame is drawn before it arrives and the
    // middle pixel is not red; the 5000 of the second case leave ample time.
    const Case cases[] = {
        {"without a wait the frame is taken at once", Duration{}, false},
        {"with a wait the picture arrives first", Duration::fromMilliseconds(5'000), true},
    };
    int page = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Another address each time, so that the first case leaves nothing in the cache.
        const auto root = parse(u"Image src:'https://example.test/%1.png' width:40 height:40 "
                                "fit:fill"_qs.arg(++page));
        const Result<QByteArray> png =
            renderQuorlDocumentToPng(root, {.size = {40, 40}, .imageWait = c.imageWait});
        ASSERT_TRUE(png.has_value());
        const QImage shown = QImage::fromData(*png, "PNG");
        EXPECT_EQ(shown.pixel(20, 20) == qRgb(255, 0, 0), c.pictureShown);
    }
}

// Request headers go with network pictures, raster and vector alike, to a real loopback server;
// a project picture with headers never reaches the network.
TEST_F(ImageRenderTest, HeadersAreSentWithNetworkPicturesOnly)
{
    auto image = std::make_shared<QuorlImageBuilder>();
    image->setName(u"Image"_qs);
    QuorlRegister::instance().addAllBuilders({image});
    QImage red(2, 2, QImage::Format_ARGB32);
    red.fill(qRgb(255, 0, 0));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "PNG");
    // Green, where the raster picture is red, so the colour at each place tells which of the two
    // was drawn there.
    const QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='2' height='2'>"
                           "<rect width='2' height='2' fill='#00ff00'/></svg>";
    // The handler refers to this list and to both pictures, so they are declared before the server
    // and outlive it.
    std::vector<HttpRequest> requests;
    HttpServer server([&](const HttpRequest& request, const HttpResponder& responder) {
        requests.push_back(request);
        // The path comes without its query, so b.svg?v=2 is still recognised as the vector file.
        if (request.path.endsWith(u".svg"_qs))
            responder.send(200, svg, "image/svg+xml");
        else
            responder.send(200, png, "image/png");
    });
    // Port 0 lets the system choose a free port, and the addresses are built from the one
    // returned.
    const Result<quint16> port = server.listen(0);
    ASSERT_TRUE(port.has_value());
    tk::ImageCache::current().setServices({.http = std::make_shared<tk::NetworkImageClient>()});

    const QString base = u"http://127.0.0.1:%1"_qs.arg(*port);
    // The one argument fills both places marked %1. The third picture has no address in front,
    // which makes it a project picture.
    const auto root = parse(u"Row\n"
                            "  Image src:'%1/a.png' width:20 height:20 fit:fill\n"
                            "    #headers X-Token:'abc'\n"
                            "  Image src:'%1/b.svg?v=2' width:20 height:20 fit:fill\n"
                            "    #headers X-Token:'abc'\n"
                            "  Image src:'img/c.png' width:20 height:20\n"
                            "    #headers X-Token:'abc'"_qs.arg(base));
    // Three pictures of 20 by 20 fill the 60 by 20 page side by side, so x = 10 lies in the middle
    // of the first and x = 30 in the middle of the second.
    const Result<QByteArray> shown = renderQuorlDocumentToPng(
        root, {.size = {60, 20}, .imageWait = Duration::fromMilliseconds(10'000)});
    ASSERT_TRUE(shown.has_value());
    const QImage page = QImage::fromData(*shown, "PNG");
    EXPECT_EQ(page.pixel(10, 10), qRgb(255, 0, 0));
    EXPECT_EQ(page.pixel(30, 10), qRgb(0, 255, 0)) << "the SVG is drawn as a vector";
    // A third request would mean that the project picture had gone to the network. The count also
    // rules out either address being fetched twice.
    ASSERT_EQ(requests.size(), 2u);
    for (const HttpRequest& request : requests)
        EXPECT_EQ(request.header("x-token"), QByteArray("abc")) << request.path.toStdString();
    // Empties the list of issues gathered during the render, so none are left over when the test
    // ends.
    tester.takeIssues();
}

} // namespace image_render_test
} // namespace quorl::testing
