// The Image view: sizes before and after loading, fit and alignment, gapless playback, frame
// and error builders, animated frames and decoration images that repaint when they load.

#include "toolkit/images/decoration_image.h"
#include "toolkit/images/image_cache.h"
#include "toolkit/images/image_stream.h"
#include "toolkit/rendering/render_box.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/directionality.h"
#include "toolkit/widgets/image_view.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/ticker_provider.h"

#include <gtest/gtest.h>

#include <QBuffer>

namespace tk {
namespace image_view_test {

using quorl::Duration;

// Builds a picture of one uniform colour in memory and returns it as an encoded file. `colour` is
// read as 0xAARRGGBB, so 0xFFFF0000 is opaque red. The default PNG is lossless, which is what lets
// the tests compare captured pixels exactly; a lossy `format` would break those comparisons.
QByteArray encoded(QSize size, QRgb colour, const char* format = "PNG")
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // QImage::save needs a device that is already open for writing, and what it writes lands
    // directly in `bytes`.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Moves the bytes into a shared constant array for the provider. `options` carries settings such
// as the scale, which divides pixels into logical size.
ImageProviderPtr memory(QByteArray bytes, ImageProviderOptions options = {})
{
    return MemoryImage::make(std::make_shared<const QByteArray>(std::move(bytes)), options);
}

// Bytes that arrive 10 ms after they are asked for, as from a network or a disk.
class DelayedImage final : public ImageProvider {
public:
    explicit DelayedImage(QByteArray bytes)
        : ImageProvider({})
        , m_bytes(std::move(bytes))
    {}
    const char* typeName() const override { return "DelayedImage"; }
    QString describe() const override { return QStringLiteral("DelayedImage"); }
    quorl::Task<quorl::Result<QByteArray>> loadBytes(ImageServices) const override
    {
        auto waiting = quorl::delay(Duration::fromMilliseconds(10));
        // The coroutine is suspended here and reads `m_bytes` through `this` when it resumes, so
        // the provider has to stay alive until the 10 ms are over.
        co_await std::move(waiting);
        const QByteArray bytes = m_bytes;
        co_return bytes;
    }

protected:
    // Two providers are the same source only if they are the same object, and the hash below uses
    // the address to agree with that. Two calls of `delayed` with equal bytes therefore count as
    // different images.
    bool sameSource(const ImageProvider& other) const override { return &other == this; }
    std::size_t sourceHash() const override { return std::hash<const void*>()(this); }

private:
    QByteArray m_bytes;
};

ImageProviderPtr delayed(QByteArray bytes)
{
    return std::make_shared<const DelayedImage>(std::move(bytes));
}

// Three 4 x 4 frames, red, green, blue, 100 ms each.
QByteArray threeFrameGif()
{
    return QByteArray::fromHex(
        "47494638396104000400810000ff000000000000000000000021ff0b4e45545343415045322e3003"
        "0100000021f904000a0000002c00000000040004000008090001081c48b02080800021f904000a00"
        "00002c00000000040004008100ff0000000000000000000008090001081c48b02080800021f90400"
        "0a0000002c0000000004000400810000ff00000000000000000008090001081c48b0208080003b");
}

Element* imageElement(ViewTester& t)
{
    return t.element(Finder::byType<RawImage>());
}

// The delayed provider makes the time before loading observable. The requested 120 x 80 differs
// from the picture's 40 x 20 in size and in proportion, so a box that took its size from the
// picture would be noticed.
TEST(ImageView, TakesItsRequestedSizeBeforeAndAfterLoading)
{
    ViewTester t({.size = {200, 200}});
    t.pumpView(make<Align>(
        {.alignment = Alignment::topLeft(),
         .child = make<Image>(
             {.image = delayed(encoded({40, 20}, 0xFFFF0000)), .width = 120, .height = 80})}));
    // The box is laid out although it holds no picture yet. Its size must not change when the
    // picture arrives, or the layout around it would jump.
    EXPECT_FALSE(
        static_cast<RenderImage*>(t.renderBox(Finder::byType<RawImage>()))->config().image);
    EXPECT_EQ(t.renderBox(Finder::byType<RawImage>())->size(), (Size{120, 80}));
    // Exactly the provider's delay; a shorter step would leave the picture out.
    t.pump(Duration::fromMilliseconds(10));
    EXPECT_TRUE(static_cast<RenderImage*>(t.renderBox(Finder::byType<RawImage>()))->config().image);
    EXPECT_EQ(t.renderBox(Finder::byType<RawImage>())->size(), (Size{120, 80}));

    // Without a size it takes the image's logical size (pixels / scale) within the constraints.
    t.pumpView(make<Align>(
        {.alignment = Alignment::topLeft(),
         .child = make<Image>({.image = memory(encoded({40, 20}, 0xFFFF0000), {.scale = 2})})}));
    t.pump();
    // 40 x 20 pixels at scale 2 give 20 x 10 logical units. The Align leaves the image free to be
    // smaller than the 200 x 200 view.
    EXPECT_EQ(t.renderBox(Finder::byType<RawImage>())->size(), (Size{20, 10}));
    t.pumpView(make<Align>(
        {.alignment = Alignment::topLeft(),
         .child = make<SizedBox>(
             {.width = 10,
              .child = make<Image>({.image = memory(encoded({40, 20}, 0xFFFF0000))})})}));
    t.pump();
    // The width is held to 10, a quarter of 40, and the height follows the picture's proportions:
    // 20 / 4 = 5.
    EXPECT_EQ(t.renderBox(Finder::byType<RawImage>())->size(), (Size{10, 5}));
}

// For `contain` the scale is the smaller of 100 / 40 = 2.5 and 100 / 20 = 5, so the picture is
// drawn 100 x 50. Bottom alignment puts the 50 spare units above it, and the destination runs from
// y = 50 to y = 100.
TEST(ImageView, FitAndAlignmentPlaceThePicture)
{
    ViewTester t({.size = {100, 100}});
    t.pumpView(make<Image>({.image = memory(encoded({40, 20}, 0xFFFF0000)),
                            .fit = BoxFit::contain,
                            .alignment = Alignment::bottomCenter()}));
    t.pump();
    EXPECT_TRUE(t.dumpDisplayList().contains(
        u"drawImageRect 40x20 src=0.00,0.00,40.00,20.00 dst=0.00,50.00,100.00,100.00"))
        << t.dumpDisplayList().toStdString();
    const QImage frame = t.captureImage();
    // One sample lies inside the picture's lower half, the other in the spare area above it, which
    // must stay transparent.
    EXPECT_EQ(frame.pixel(50, 75), qRgb(255, 0, 0));
    EXPECT_EQ(qAlpha(frame.pixel(50, 25)), 0);

    // A directional alignment follows the text direction.
    t.pumpView(make<Directionality>(
        {.textDirection = TextDirection::rtl,
         .child = make<Image>({.image = memory(encoded({40, 20}, 0xFFFF0000)),
                               .alignment = AlignmentDirectional::centerStart()})}));
    t.pump();
    // With no fit given the picture keeps its 40 x 20 size. The start side is the right one in
    // right-to-left text, so left is 100 - 40 = 60; centred vertically, top is (100 - 20) / 2 =
    // 40.
    EXPECT_TRUE(t.dumpDisplayList().contains(u"dst=60.00,40.00,100.00,60.00"))
        << t.dumpDisplayList().toStdString();
}

TEST(ImageView, ColourBlendsOverThePicture)
{
    ViewTester t({.size = {10, 10}});
    t.pumpView(make<Image>({.image = memory(encoded({10, 10}, 0xFFFF0000)),
                            .color = Color(0xFF0000FF),
                            .colorBlendMode = BlendMode::srcIn}));
    t.pump();
    // With `srcIn` the colour is the source and is kept in proportion to the picture's alpha. The
    // picture is opaque, so pure blue remains and none of its red.
    EXPECT_EQ(t.captureImage().pixel(5, 5), qRgb(0, 0, 255));
}

TEST(ImageView, GaplessPlaybackKeepsTheOldPictureUntilTheNewOneArrives)
{
    for (bool gapless : {false, true}) {
        SCOPED_TRACE(gapless);
        // A new tester for each setting, so that no picture from the first run can still be shown
        // in the second.
        ViewTester t({.size = {10, 10}});
        // A call makes a new provider at the same place in the view tree, so the second call
        // changes the image of an existing view and does not start from an empty one.
        const auto show = [&](QRgb colour) {
            t.pumpView(make<Image>(
                {.image = delayed(encoded({10, 10}, colour)), .gaplessPlayback = gapless}));
        };
        show(0xFFFF0000);
        t.pump(Duration::fromMilliseconds(10));
        show(0xFF00FF00);
        // The new image arrives 10 ms later; this frame is before it.
        const auto& shown = t.renderBox(Finder::byType<RawImage>());
        const auto& config = static_cast<RenderImage*>(shown)->config();
        // The second picture is still 10 ms away. With gapless playback the box must still hold
        // the red picture, without it the box must be empty already.
        EXPECT_EQ(config.image.has_value(), gapless);
        // Whichever way the gap was bridged, the new picture has to be shown once its delay has
        // passed.
        t.pump(Duration::fromMilliseconds(10));
        EXPECT_EQ(t.captureImage().pixel(5, 5), qRgb(0, 255, 0));
    }
}

TEST(ImageView, FrameBuilderSeesFramesAndErrorBuilderReplacesAFailure)
{
    ViewTester t({.size = {100, 100}});
    std::vector<std::optional<int>> frames;
    const Image::FrameBuilder frameBuilder = [&](BuildContext&, ViewPtr child,
                                                 std::optional<int> frame, bool) {
        // Records the frame of each call and passes the child through, so the list compared below
        // also fails if the builder runs once too often.
        frames.push_back(frame);
        return child;
    };
    t.pumpView(make<Image>({.image = delayed(threeFrameGif()), .frameBuilder = frameBuilder}));
    t.pump(Duration::fromMilliseconds(10));
    t.pump(Duration::fromMilliseconds(100));
    t.pump(Duration::fromMilliseconds(100));
    // No frame while the bytes are on their way, frame 0 when they arrive at 10 ms, then frames 1
    // and 2 after 100 ms each.
    EXPECT_EQ(frames, (std::vector<std::optional<int>>{std::nullopt, 0, 1, 2}));

    t.pumpView(make<Center>(
        {.child = make<Image>(
             {.image = memory(QByteArray("broken")),
              .errorBuilder = [](BuildContext&, const ImageError& error) {
                  // The error kind becomes the key of the replacement box. Finding the box by that
                  // key below shows both that the builder ran and which error it was given.
                  return make<SizedBox>(
                      {.key = valueKey(quorl::Value(error.error.kind)), .width = 7, .height = 7});
              }})}));
    t.pump();
    EXPECT_EQ(t.renderBox(Finder::byKey(quorl::Value(QStringLiteral("image.decode"))))->size(),
              (Size{7, 7}));
    // A failure that an error builder covers on screen is still reported, as one issue of kind
    // Image.
    const auto issues = t.takeIssues();
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues[0].kind, IssueKind::Image);
}

TEST(ImageView, AnimatedImagesAdvanceOnTheFakeClock)
{
    ViewTester t({.size = {4, 4}});
    // `fill` stretches the frame over the whole view, so the one pixel sampled below stands for
    // the frame being shown.
    t.pumpView(make<Image>({.image = memory(threeFrameGif()), .fit = BoxFit::fill}));
    t.pump();
    EXPECT_EQ(t.captureImage().pixel(2, 2), qRgb(255, 0, 0));
    t.pump(Duration::fromMilliseconds(100));
    EXPECT_EQ(t.captureImage().pixel(2, 2), qRgb(0, 255, 0));
    t.pump(Duration::fromMilliseconds(100));
    EXPECT_EQ(t.captureImage().pixel(2, 2), qRgb(0, 0, 255));
}

// An animated picture under a TickerMode that is off shows its frame but advances none; on
// again, it goes on from there.
TEST(ImageView, AnimatedImagesStandStillWhileTickersAreOff)
{
    ViewTester t({.size = {4, 4}});
    // One provider serves both calls of `show`, so turning the tickers on again changes the mode
    // and not the image.
    const ImageProviderPtr gif = memory(threeFrameGif());
    const auto show = [&](bool enabled) {
        t.pumpView(make<TickerMode>(
            {.enabled = enabled, .child = make<Image>({.image = gif, .fit = BoxFit::fill})}));
    };
    show(false);
    t.pump();
    EXPECT_EQ(t.captureImage().pixel(2, 2), qRgb(255, 0, 0));
    for (int step = 0; step < 3; ++step) {
        // A step is longer than the 100 ms a frame lasts, so a running animation would have left
        // the red frame after the first one.
        t.pump(Duration::fromMilliseconds(150));
        EXPECT_EQ(t.captureImage().pixel(2, 2), qRgb(255, 0, 0)) << "no frame advanced";
    }
    show(true);
    // The 450 ms spent with tickers off are not made up: the red frame is still there, and it
    // takes a further 100 ms to reach the green one.
    EXPECT_EQ(t.captureImage().pixel(2, 2), qRgb(255, 0, 0));
    t.pump(Duration::fromMilliseconds(100));
    EXPECT_EQ(t.captureImage().pixel(2, 2), qRgb(0, 255, 0));
}

// A decoration's animated picture follows the TickerMode too: it stands still while tickers are
// off and goes on when they are on again.
TEST(DecorationImageView, AnimatedPicturesStandStillWhileTickersAreOff)
{
    ViewTester t({.size = {4, 4}});
    // Made once, outside `show`, so both decorations refer to the same image object even though a
    // new BoxDecoration is built per call.
    const auto image =
        ProviderDecorationImage::make({.image = memory(threeFrameGif()), .fit = BoxFit::fill});
    const auto show = [&](bool enabled) {
        t.pumpView(make<TickerMode>(
            {.enabled = enabled,
             .child = make<DecoratedBox>({.decoration = BoxDecoration::make({.image = image})})}));
    };
    show(false);
    t.pump();
    EXPECT_EQ(t.captureImage().pixel(2, 2), qRgb(255, 0, 0));
    for (int step = 0; step < 3; ++step) {
        t.pump(Duration::fromMilliseconds(150));
        EXPECT_EQ(t.captureImage().pixel(2, 2), qRgb(255, 0, 0)) << "no frame advanced";
    }
    show(true);
    t.pump(Duration::fromMilliseconds(100));
    t.pump();
    EXPECT_EQ(t.captureImage().pixel(2, 2), qRgb(0, 255, 0)) << "on again, it goes on";
}

TEST(DecorationImageView, PaintsOnceTheImageArrives)
{
    ViewTester t({.size = {20, 20}});
    const auto image = ProviderDecorationImage::make(
        {.image = delayed(encoded({2, 2}, 0xFF00FF00)), .fit = BoxFit::fill});
    t.pumpView(make<DecoratedBox>(
        {.decoration = BoxDecoration::make({.color = Color(0xFFFF0000), .image = image})}));
    // Until the picture is there the decoration shows its plain colour; afterwards the opaque 2 x
    // 2 picture, stretched by `fill`, hides it.
    EXPECT_EQ(t.captureImage().pixel(10, 10), qRgb(255, 0, 0));
    // No view is pumped again, so the repaint has to be set off by the arriving image itself.
    EXPECT_TRUE(t.pump(Duration::fromMilliseconds(10)));
    EXPECT_EQ(t.captureImage().pixel(10, 10), qRgb(0, 255, 0));
}

TEST(TextureView, PaintsTheLatestExternalFrameAndRepaintsForNewOnes)
{
    ViewTester t({.size = {8, 8}});
    ExternalImages& external = ExternalImages::current();
    const ExternalImageId id = external.registerImage();
    t.pumpView(make<Texture>({.textureId = id}));
    // An id that is registered but has no frame yet paints nothing, and the view stays
    // transparent.
    EXPECT_EQ(qAlpha(t.captureImage().pixel(4, 4)), 0);

    QImage frame(2, 2, QImage::Format_ARGB32);
    frame.fill(qRgb(255, 0, 0));
    external.pushFrame(id, frame);
    EXPECT_TRUE(t.pump());
    EXPECT_EQ(t.captureImage().pixel(4, 4), qRgb(255, 0, 0));
    // QImage is implicitly shared, so refilling it detaches from any copy still held elsewhere.
    // The new colour only counts once it is pushed.
    frame.fill(qRgb(0, 0, 255));
    external.pushFrame(id, frame);
    EXPECT_TRUE(t.pump());
    EXPECT_EQ(t.captureImage().pixel(4, 4), qRgb(0, 0, 255));

    // The Texture view still refers to the id here. Losing the registration must cause a repaint
    // that clears the last frame instead of leaving it on screen.
    external.unregisterImage(id);
    EXPECT_TRUE(t.pump());
    EXPECT_EQ(qAlpha(t.captureImage().pixel(4, 4)), 0);
}

} // namespace image_view_test
} // namespace tk
