// *Sprite through the page pipeline, its pictures read from a project folder on disk: which frame
// the clock or "frame" picks, the cell cut from the sheet, the destination and the fit, mirroring
// and fading, a project file that changes or fails, settling and the export that waits for it,
// and the state a sprite hands on or lets go of.

#include "element_test_support.h"

#include "render/components/project_folder_loader.h"
#include "render/host_hooks.h"
#include "render/motion/component_tree.h"
#include "render/motion/scene_walks.h"
#include "render/motion/sprite_component.h"
#include "render/project_image_provider.h"

#include "async/event_waits.h"
#include "engine/fake_clock.h"

#include "toolkit/images/image_cache.h"
#include "toolkit/painting/canvas.h"
#include "toolkit/painting/display_list.h"
#include "toolkit/widgets/binding.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

namespace quorl::testing {
namespace motion_sprite_test {

// The colours of the sheet's cells, row by row from the top-left.
const QRgb kCells[8] = {qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(0, 0, 255),   qRgb(255, 255, 0),
                        qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 128, 0), qRgb(128, 0, 255)};
// None of the sheet's eight colours, nor is brown below, so a pixel of a single picture can't be
// taken for a cell of the sheet.
const QRgb kTeal = qRgb(0, 128, 128);
const QRgb kBrown = qRgb(128, 64, 0);

// The project folder's files through the folder loader; with a latency, read after that much of
// the engine's (fake) clock instead, so that a test knows when a picture arrives.
class SlowFolderLoader final : public QuorlDataLoaderInterface, public QuorlBytesLoaderInterface {
public:
    // The members are set up in the order of their declaration: m_root copies the string before
    // m_folder takes it by move. With m_folder declared first, m_root would copy a string already
    // moved from.
    explicit SlowFolderLoader(QString root)
        : m_root(root)
        , m_folder(std::move(root))
    {}
    Task<std::optional<QString>> loadString(QString path) override
    {
        return m_folder.loadString(std::move(path));
    }
    // The path is taken by value, so it lives in the coroutine's own frame and is still there
    // after the wait. The latency is looked at once, when a read begins; changing it later leaves
    // a waiting read as it is.
    Task<std::optional<QByteArray>> loadBytes(QString path) override
    {
        if (latency.microseconds == 0) {
            auto reading = m_folder.loadBytes(std::move(path));
            std::optional<QByteArray> bytes = co_await std::move(reading);
            co_return bytes;
        }
        auto waiting = delay(latency);
        co_await std::move(waiting);
        // The file is opened only after the wait, so a delayed read returns what is on disk when
        // the latency ends, not what was there when the picture was asked for. A file that can't
        // be opened gives nullopt, as a missing one.
        QFile file(QDir(m_root).filePath(path));
        if (!file.open(QIODevice::ReadOnly))
            co_return std::nullopt;
        co_return file.readAll();
    }

    Duration latency{};

private:
    QString m_root;
    QuorlProjectFolderLoader m_folder;
};

// Writes the test pictures into a temporary project folder and points the render hooks at it.
// Tests show markup, wait for the sprite's pictures and then look at captured pixels or at the
// recorded draws. The loader is shared with the hooks, so a test can slow down later reads by
// setting its latency.
class MotionSpriteTest : public ElementsTest {
protected:
    // Twice as wide as high, like the whole sheet of 40 x 20 but unlike its square cells. A
    // contained cell is therefore 100 x 100 and spans x 50 to 150, with bare margins on both
    // sides.
    static constexpr tk::Size kPage{200, 100};

    MotionSpriteTest()
    {
        // The folder must exist before the first write, because saving an image doesn't create
        // directories.
        QDir(project.path()).mkpath(u"img"_qs);
        // A sheet of 4 x 2 cells of 10 x 10 pixels.
        QImage sheet(40, 20, QImage::Format_ARGB32);
        // Cell k lies in column k % 4 and row k / 4: cell 5, for example, covers x 10 to 19 and y
        // 10 to 19. This is the same row-by-row order in which the tests expect frames to be
        // numbered.
        for (int k = 0; k < 8; ++k)
            for (int y = 0; y < 10; ++y)
                for (int x = 0; x < 10; ++x)
                    sheet.setPixel((k % 4) * 10 + x, (k / 4) * 10 + y, kCells[k]);
        write(u"img/sheet.png"_qs, sheet);
        write(u"img/a.png"_qs, solid(kTeal));
        write(u"img/b.png"_qs, solid(kBrown));
        // A square in three bands: red rows 0-2, green rows 3-8, blue rows 9-11.
        QImage bands(12, 12, QImage::Format_ARGB32);
        // With rows 0-2 red and 9-11 blue, a centred crop to half the height takes exactly the six
        // green rows 3 to 8, so cropping and stretching give different colours at the top and
        // bottom.
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x)
                bands.setPixel(x, y, y < 3 ? kCells[0] : y < 9 ? kCells[1] : kCells[2]);
        write(u"img/bands.png"_qs, bands);

        QuorlRegister::hooks().dataLoader = loader;
        // Collects the paths reported as missing, in order and with repeats, so a test can compare
        // the whole list.
        QuorlRegister::hooks().onAssetMissing = [this](const QString& path) { missing << path; };
        QuorlProjectImageProvider::install();
    }
    // Pictures that fail to load are reported as image issues.
    void TearDown() override
    {
        // Taking the issues empties them here on purpose: image issues are tolerated after any
        // test, while one of another kind fails it.
        for (const tk::Issue& issue : tester.takeIssues())
            EXPECT_EQ(issue.kind, tk::IssueKind::Image) << issue.message.toStdString();
    }

    static QImage solid(QRgb colour)
    {
        QImage image(10, 10, QImage::Format_ARGB32);
        image.fill(colour);
        return image;
    }
    // A void function of its own because ASSERT_TRUE returns from the function it stands in, which
    // a constructor doesn't allow. A failed save ends only this call and marks the test as failed.
    // PNG is lossless, so colours can be compared exactly.
    void write(const QString& path, const QImage& image)
    {
        ASSERT_TRUE(image.save(project.filePath(path), "PNG")) << path.toStdString();
    }

    // Searches depth first, a node before its children, and returns the first sprite met. Markup
    // in these tests therefore holds a single sprite, wherever it sits in the tree.
    QuorlSprite* findSprite(QuorlComponent& node) const
    {
        if (auto* found = dynamic_cast<QuorlSprite*>(&node))
            return found;
        for (const QuorlComponentRef& child : node.children())
            if (QuorlSprite* found = findSprite(*child))
                return found;
        return nullptr;
    }
    // Null when the view's render object is of another type, which sprite() checks before it asks
    // for the tree.
    QuorlComponentRenderBox* box() const
    {
        return dynamic_cast<QuorlComponentRenderBox*>(
            tester.renderBox(tk::Finder::byType<QuorlComponentTreeView>()));
    }
    // Looks the sprite up afresh on each call, so a test gets the one in the tree that the box
    // holds now and not one from markup shown earlier.
    QuorlSprite& sprite() const
    {
        QuorlSprite* found = box() && box()->tree() ? findSprite(*box()->tree()) : nullptr;
        EXPECT_TRUE(found) << "no sprite is shown";
        return *found;
    }
    tk::RenderObject& rootObject() const { return tester.binding().renderView(); }

    // Pumps frames, and lets the project folder's reads come back, until the sprite's pictures
    // are there; then paints them.
    void waitForPictures()
    {
        tester.pump();
        // Two clocks are at work: the deadline is 5 seconds of real time, while each pass moves
        // the fake clock by 1 ms. A loader latency of 50 ms thus needs about 50 passes, and real
        // file reads get their turn in the event processing.
        QDeadlineTimer deadline(5000);
        while (!sprite().isFrameReady() && !deadline.hasExpired()) {
            processEventsOrWait(5);
            tester.pump(Duration::fromMilliseconds(1));
        }
        EXPECT_TRUE(sprite().isFrameReady()) << "the pictures did not load";
        tester.pump();
    }
    // The way in for tests that look at finished pictures. Tests about loading itself call show()
    // directly, since this one returns only after the pictures are there or the wait has run out.
    void showSprite(const QString& markup)
    {
        show(markup, kPage);
        waitForPictures();
    }
    // Captures the page anew for each pixel, so two calls with a pump between them can see
    // different frames.
    QRgb pixel(int x, int y) const { return tester.captureImage().pixel(x, y); }
    // The page behind the sprite: nothing is drawn there.
    static QRgb background() { return qRgba(0, 0, 0, 0); }

    // The image draws of the sprite's tree painted onto a recording canvas.
    std::vector<tk::DrawImageRectOp> imageDraws()
    {
        // Painting the tree directly, at the origin and with the page's size, keeps destinations
        // in box coordinates. The operations are copied out because the display list is released
        // on return.
        tk::Canvas canvas;
        paintQuorlComponent(canvas, *box()->tree(), {}, kPage);
        std::vector<tk::DrawImageRectOp> draws;
        const std::shared_ptr<const tk::DisplayList> list = canvas.finish();
        for (const tk::DisplayOp& op : list->ops())
            if (const auto* draw = std::get_if<tk::DrawImageRectOp>(&op))
                draws.push_back(*draw);
        return draws;
    }

    // Must stay declared before the loader, whose initializer reads the folder's path. Members are
    // destroyed in reverse, so the folder is removed after this fixture has dropped its loader.
    QTemporaryDir project;
    std::shared_ptr<SlowFolderLoader> loader = std::make_shared<SlowFolderLoader>(project.path());
    QStringList missing;
};

// ---- Which frame

TEST_F(MotionSpriteTest, TheClockOrTheFrameParameterChoosesTheCell)
{
    // Each markup has a %1 that is replaced by the sheet's source and grid; frame is the cell
    // expected, also used as the index into kCells.
    struct Case {
        const char* name;
        const char* markup;
        int frame;
    };
    const QString sheet = u"src:'img/sheet.png' grid:[4, 2]"_qs;
    // Worked through: 0.25 s x 12 fps is frame 3; 0.5 s gives 6, which wraps to 0 with count 6; 2
    // s gives 24, which without loop is held at 5. Frame -1 wraps to 5 or is held at 0. In the
    // last case the sprite is the scene's sibling, so it shows 0 and not the 2 that 0.25 s at 10
    // fps would give.
    const Case cases[] = {
        {"at 0.25 s the fourth cell", "*Scene seek:0.25\n  *Sprite %1 count:6 fps:12", 3},
        {"at 0.5 s round to the first", "*Scene seek:0.5\n  *Sprite %1 count:6 fps:12", 0},
        {"without loop the last holds", "*Scene seek:2\n  *Sprite %1 count:6 fps:12 loop:false", 5},
        {"frame -1 counts back from the last", "*Scene seek:0\n  *Sprite %1 count:6 frame:-1", 5},
        {"frame -1 without loop holds the first",
         "*Scene seek:0\n  *Sprite %1 count:6 frame:-1 loop:false", 0},
        {"frame is floored", "*Scene seek:0\n  *Sprite %1 frame:2.7", 2},
        {"frame wins over fps", "*Scene seek:0.25\n  *Sprite %1 fps:12 frame:1", 1},
        {"fps 0 shows the first", "*Scene seek:1\n  *Sprite %1 fps:0", 0},
        {"a count beyond the cells uses them all", "*Scene seek:0\n  *Sprite %1 count:20 frame:7",
         7},
        {"a count below 1 uses them all", "*Scene seek:0\n  *Sprite %1 count:0.5 frame:7", 7},
        {"outside a scene no clock runs", "*Stack\n  *Scene seek:0.25\n  *Sprite %1 fps:10", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        showSprite(QString::fromUtf8(c.markup).arg(sheet));
        EXPECT_EQ(sprite().shownFrame(), std::optional<int>(c.frame));
        // The square cell is contained in the middle of the 2:1 box.
        EXPECT_EQ(pixel(100, 50), kCells[c.frame]);
        // The contained cell starts at x 50, so x 40 lies in the bare left margin.
        EXPECT_EQ(pixel(40, 50), background());
    }
}

TEST_F(MotionSpriteTest, AFramesListWinsAndSkipsWhatNamesNoImage)
{
    // The blank entry and the number are dropped and the padded name is trimmed, which leaves two
    // frames: a.png as 0 and b.png as 1. Frame 1 is brown; frame 2 wraps to 0 and is teal. Had the
    // dropped entries been counted, frame 1 would be the blank one.
    for (const auto& [frame, colour] : {std::pair{1, kBrown}, std::pair{2, kTeal}}) {
        SCOPED_TRACE(frame);
        showSprite(u"*Scene seek:0\n  *Sprite frames:['img/a.png', '  ', 7, ' img/b.png '] "
                   "src:'img/sheet.png' grid:[4, 2] frame:"_qs +
                   QString::number(frame));
        EXPECT_EQ(sprite().shownFrame(), std::optional<int>(frame % 2)) << "two frames";
        EXPECT_EQ(pixel(100, 50), colour);
    }
}

TEST_F(MotionSpriteTest, AGridThatIsNoGridShowsTheWholeImage)
{
    // A zero, a string in place of a number and a list too short each make the grid invalid. The
    // frame given is then ignored as well: no frame number is reported, rather than 0.
    for (const QString& grid : {u"grid:[0, 2]"_qs, u"grid:['4', 2]"_qs, u"grid:[4]"_qs}) {
        SCOPED_TRACE(grid.toStdString());
        showSprite(u"*Scene seek:0\n  *Sprite src:'img/sheet.png' frame:3 "_qs + grid);
        EXPECT_EQ(sprite().shownFrame(), std::nullopt);
        // The 2:1 sheet fills the 2:1 box.
        EXPECT_EQ(pixel(25, 25), kCells[0]);
        EXPECT_EQ(pixel(175, 75), kCells[7]);
    }
}

// ---- Where it goes

TEST_F(MotionSpriteTest, TheDestinationComesFromTheGivenCoordinates)
{
    // The bounds expected are those of the fitted picture, not of the destination around it;
    // nullopt means that nothing may be drawn.
    struct Case {
        const char* name;
        QString params;
        std::optional<tk::Rect> bounds;
    };
    // Coordinates are fractions of the box: x and w of its 200 px, y and h of its 100 px. With w
    // 0.5 alone, 100 px of width on the 2:1 sheet give 50 px of height. A missing size reaches to
    // the box's far edge when only x is given, so x 1.5 leaves nothing to draw into.
    const Case cases[] = {
        {"only x: from the middle to the bottom-right", u"grid:[4, 2] x:0.5"_qs,
         tk::Rect::fromLTWH(100, 0, 100, 100)},
        {"only w on a 2:1 cell: the height follows", u"w:0.5"_qs,
         tk::Rect::fromLTWH(0, 0, 100, 50)},
        {"only h: the width follows", u"h:0.5"_qs, tk::Rect::fromLTWH(0, 0, 100, 50)},
        {"all four", u"x:0.25 y:0.5 w:0.5 h:0.5"_qs, tk::Rect::fromLTWH(50, 50, 100, 50)},
        {"nothing given: the whole box, the cell contained", u"grid:[4, 2]"_qs,
         tk::Rect::fromLTWH(50, 0, 100, 100)},
        {"an empty destination draws nothing", u"x:0.5 w:0"_qs, std::nullopt},
        {"past the box's corner draws nothing", u"x:1.5"_qs, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        showSprite(u"*Scene seek:0\n  *Sprite src:'img/sheet.png' "_qs + c.params);
        EXPECT_EQ(sprite().paintedBounds({}, kPage), c.bounds);
        // Reported bounds and painting are checked against each other: bounds without a draw, or a
        // draw without bounds, fails here.
        EXPECT_EQ(imageDraws().size(), c.bounds ? 1u : 0u);
        if (!c.bounds)
            continue;
        // Five pixels in from the corner stays clear of the smoothed edge and still within the
        // first cell, which is at least 25 px wide in each of these cases.
        const tk::Offset inside = c.bounds->topLeft() + tk::Offset{5, 5};
        EXPECT_EQ(pixel(int(inside.dx), int(inside.dy)), kCells[0]);
        // The point outside is sampled only where the picture leaves room on that side; otherwise
        // it would fall off the page.
        if (c.bounds->left > 0) {
            EXPECT_EQ(pixel(int(c.bounds->left) - 5, int(c.bounds->top) + 5), background());
        }
        if (c.bounds->bottom < kPage.height) {
            EXPECT_EQ(pixel(int(c.bounds->left) + 5, int(c.bounds->bottom) + 5), background());
        }
    }
}

TEST_F(MotionSpriteTest, TheFitCropsOrStretchesTheCell)
{
    // top and bottom are the colours expected near the box's upper and lower edge in the middle
    // column; margins tells whether bare page shows at the left.
    struct Case {
        const char* fit;
        QRgb top;
        QRgb bottom;
        bool margins;
    };
    // The square of bands in the 2:1 box.
    const Case cases[] = {
        {"cover", kCells[1], kCells[1], false},
        {"fill", kCells[0], kCells[2], false},
        {"contain", kCells[0], kCells[2], true},
        {"fitWidth", kCells[0], kCells[2], true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fit);
        showSprite(u"*Scene seek:0\n  *Sprite src:'img/bands.png' fit:'"_qs +
                   QString::fromUtf8(c.fit) + u"'"_qs);
        EXPECT_EQ(pixel(100, 3), c.top);
        EXPECT_EQ(pixel(100, 96), c.bottom);
        EXPECT_EQ(pixel(20, 50) == background(), c.margins);
    }
    showSprite(u"*Scene seek:0\n  *Sprite src:'img/bands.png' fit:'cover'"_qs);
    const std::vector<tk::DrawImageRectOp> draws = imageDraws();
    ASSERT_EQ(draws.size(), 1u);
    // The crop is in image pixels: 12 x 100 / 200 gives 6 rows, centred by leaving out (12 - 6) /
    // 2 = 3 above.
    EXPECT_EQ(draws[0].src, tk::Rect::fromLTWH(0, 3, 12, 6)) << "the middle band, half the height";
    EXPECT_EQ(draws[0].dst, tk::Rect::fromLTWH(0, 0, 200, 100));
}

// ---- How it looks

TEST_F(MotionSpriteTest, FlipsMirrorTheFrameInItsDestination)
{
    struct Case {
        const char* flips;
        QRgb topLeft;
    };
    // The whole sheet fills the box, so the cell seen at the top left tells the mirroring: the
    // right end of the first row for flipX, the start of the second row for flipY, the last cell
    // for both.
    const Case cases[] = {{"", kCells[0]},
                          {"flipX:true", kCells[3]},
                          {"flipY:true", kCells[4]},
                          {"flipX:true flipY:true", kCells[7]}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flips);
        showSprite(u"*Scene seek:0\n  *Sprite src:'img/sheet.png' "_qs +
                   QString::fromUtf8(c.flips));
        EXPECT_EQ(pixel(25, 25), c.topLeft);
    }
    // Mirrored in its own destination, not across the box.
    showSprite(
        u"*Scene seek:0\n  *Sprite src:'img/sheet.png' grid:[4, 2] x:0 w:0.25 flipX:true"_qs);
    // The destination is the 50 x 50 square at the top left. Mirrored about the middle of the box,
    // the cell would land at x 150 to 200, where the next check expects bare page.
    EXPECT_EQ(pixel(25, 25), kCells[0]);
    EXPECT_EQ(pixel(175, 25), background());
}

TEST_F(MotionSpriteTest, OpacityAndSamplingReachThePaint)
{
    struct Case {
        const char* params;
        int alpha;
        tk::FilterQuality quality;
        bool antiAlias;
    };
    // Opacity is limited to 0 to 1 before it becomes an alpha: 0.5 x 255 is 127.5, rounded to 128.
    // At opacity 0 the draw is still recorded, only fully transparent. An unknown quality name
    // keeps medium, and 'none' also turns antialiasing off.
    const Case cases[] = {
        {"", 255, tk::FilterQuality::medium, true},
        {"opacity:1.5", 255, tk::FilterQuality::medium, true},
        {"opacity:0.5", 128, tk::FilterQuality::medium, true},
        {"opacity:-1", 0, tk::FilterQuality::medium, true},
        {"filterQuality:'pixel'", 255, tk::FilterQuality::medium, true},
        {"filterQuality:'high'", 255, tk::FilterQuality::high, true},
        {"filterQuality:'none'", 255, tk::FilterQuality::none, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        showSprite(u"*Scene seek:0\n  *Sprite src:'img/a.png' "_qs + QString::fromUtf8(c.params));
        const std::vector<tk::DrawImageRectOp> draws = imageDraws();
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].paint.color.alpha(), c.alpha);
        EXPECT_EQ(draws[0].paint.filterQuality, c.quality);
        EXPECT_EQ(draws[0].paint.antiAlias, c.antiAlias);
    }
    showSprite(u"*Scene seek:0\n  *Sprite src:'img/a.png' opacity:0.5"_qs);
    // The recorded alpha must survive real painting too; the tolerance of 2 leaves room for
    // rounding in compositing.
    EXPECT_NEAR(qAlpha(pixel(100, 50)), 128, 2) << "half covers the transparent page";
}

// ---- Pictures that change, fail or never come

TEST_F(MotionSpriteTest, AChangedProjectImageShowsTheOldPictureUntilTheNewOneDecodes)
{
    showSprite(u"*Scene seek:0\n  *Sprite src:'img/a.png'"_qs);
    ASSERT_EQ(pixel(100, 50), kTeal);

    // The new file is read after 50 ms of the fake clock, so the frame below is drawn while it
    // loads however fast the machine reads.
    loader->latency = Duration::fromMilliseconds(50);
    // The file is replaced before the eviction, so the load that the eviction brings about finds
    // the new content.
    write(u"img/a.png"_qs, solid(kBrown));
    QuorlProjectImageProvider::evictPath(u"img/a.png"_qs);
    tester.pump();
    // Not being ready and still having something to paint go together here: readiness is about the
    // new picture, while the old one stays on screen.
    EXPECT_FALSE(sprite().isFrameReady()) << "the new generation is loading";
    EXPECT_EQ(pixel(100, 50), kTeal) << "no blank frame while it loads";
    waitForPictures();
    EXPECT_EQ(pixel(100, 50), kBrown);

    // Every picture loads again after a full eviction, also one evicted by path before.
    write(u"img/a.png"_qs, solid(kCells[2]));
    QuorlProjectImageProvider::evictAll();
    waitForPictures();
    EXPECT_EQ(pixel(100, 50), kCells[2]);
}

TEST_F(MotionSpriteTest, ASourceThatShowsNoImageDrawsNothingAndCountsAsReady)
{
    // A real, well-formed SVG, so the case tests a kind of file that shows no image and not a file
    // that can't be read.
    QFile svg(project.filePath(u"img/logo.svg"_qs));
    ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
    svg.write("<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
              "<rect width='10' height='10' fill='red'/></svg>");
    svg.close();
    // The last path would lead to img/b.png, which exists, if its parent step were resolved; it
    // must draw nothing all the same.
    for (const QString& source : {u"img/missing.png"_qs, u"img/logo.svg"_qs, u"../outside.png"_qs,
                                  u"img/a.png/../b.png"_qs}) {
        SCOPED_TRACE(source.toStdString());
        showSprite(u"*Scene seek:0\n  *Sprite src:'"_qs + source + u"'"_qs);
        // Ready although nothing can be shown: otherwise a wait for the pictures, as settling
        // does, would run to its timeout on each source that fails.
        EXPECT_TRUE(sprite().isFrameReady());
        EXPECT_EQ(pixel(100, 50), background());
        EXPECT_EQ(pixel(5, 5), background());
    }
    // Only the file that isn't there is reported, and once. The SVG and the two paths with parent
    // steps draw nothing without being called missing.
    EXPECT_EQ(missing, QStringList{u"img/missing.png"_qs});
}

TEST_F(MotionSpriteTest, SettlingEndsWhenThePicturesAreThereOrAtTheTimeout)
{
    struct Case {
        int latencyMs;
        int settledAtMs;
    };
    // The first picture comes well within the 2 s allowed and ends the settling at 300 ms; the
    // second would take 10 s, so the timeout ends it at 2000 ms.
    for (const Case& c : {Case{300, 300}, Case{10000, 2000}}) {
        SCOPED_TRACE(c.latencyMs);
        loader->latency = Duration::fromMilliseconds(c.latencyMs);
        show(u"*Scene seek:0\n  *Sprite src:'img/b.png'"_qs, kPage);
        // Clearing the cache and disposing the sprite drop the load begun by show(), so the
        // settling has to begin its own and the latency counts from the start time taken below.
        tk::ImageCache::current().clear();
        sprite().dispose();
        const std::int64_t start = tester.clock().monotonicMicros();
        bool settled = false;
        sprite().settle(Duration::fromSeconds(2)).then([&settled] { settled = true; });
        // The reads of this loader and the polls of the settle both run on the fake clock.
        for (int ms = 0; ms < 3000 && !settled; ++ms)
            tester.clock().advanceMillis(1);
        ASSERT_TRUE(settled);
        const double settledAtMs = double(tester.clock().monotonicMicros() - start) / 1000;
        // The tolerance covers the polling: the end is noticed at the next poll, not at the very
        // moment the picture arrives.
        EXPECT_NEAR(settledAtMs, c.settledAtMs, 20);
        // Settling also completes when time runs out, so its end alone doesn't say that the
        // pictures are there; that has to be asked separately.
        EXPECT_EQ(sprite().isFrameReady(), c.latencyMs < 2000);
        // The slow read ends, so nothing is left waiting when the test does.
        tester.clock().advanceMillis(c.latencyMs);
    }
}

TEST_F(MotionSpriteTest, TheExportWaitsForTheSpritesPicturesBeforeItCaptures)
{
    // Set before show(), and nothing waits for the pictures afterwards, so the export begins while
    // the sheet is still loading.
    loader->latency = Duration::fromMilliseconds(400);
    show(u"*Scene\n  *Sprite src:'img/sheet.png' grid:[4, 2] fps:1"_qs, kPage);
    QTemporaryDir frames;
    SceneRangeRequest request;
    request.boundary = [this]() -> tk::RenderObject* { return &rootObject(); };
    request.dir = frames.path();
    request.fps = 1;
    // Both ends of the range count: 1000 to 2000 ms at one frame per second gives two frames, at 1
    // s and 2 s.
    request.fromMs = 1000;
    request.toMs = 2000;
    std::optional<QuorlExportResult> result;
    exportQuorlSceneRange(std::move(request)).then([&result](QuorlExportResult done) {
        result = std::move(done);
    });
    // The export moves on only as frames are pumped. The limit is 10 s of the fake clock, ample
    // beside the 400 ms latency.
    for (int ms = 0; ms < 10000 && !result; ++ms)
        tester.pump(Duration::fromMilliseconds(1));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->error, std::nullopt);
    ASSERT_EQ(result->frames, 2);
    for (int i = 0; i < 2; ++i) {
        const QImage frame(
            frames.filePath(QStringLiteral("%1.png").arg(i, 5, 10, QLatin1Char('0'))));
        ASSERT_FALSE(frame.isNull());
        // At 1 fps the cell's number is the time in seconds, so file i, taken at 1 + i seconds,
        // shows cell 1 + i. A capture made too early would have bare page here.
        EXPECT_EQ(frame.pixel(frame.width() / 2, frame.height() / 2), kCells[1 + i])
            << "frame " << i << " shows the cell of its time";
    }
}

// ---- State across rebuilds

TEST_F(MotionSpriteTest, ASpriteTakesOverThePicturesOfTheOneBeforeAndLetsGoWhenDisposed)
{
    showSprite(u"*Scene seek:0\n  *Sprite src:'img/a.png'"_qs);
    QuorlSprite& before = sprite();
    // Made outside the shown tree from the same parameters, so whatever picture it has can only
    // come from the update() below.
    QuorlSprite after(before.params(), nullptr);
    int repaints = 0;
    after.setOnNeedsPaint([&repaints] { ++repaints; });
    after.update(before);
    EXPECT_TRUE(after.isFrameReady());
    // The count is taken after the handover and compared after the bounds are asked for: using the
    // picture taken over must not start another load.
    const std::int64_t loadsBefore = tk::ImageCache::current().loadsStarted();
    EXPECT_TRUE(after.paintedBounds({}, kPage)) << "the picture is there at once";
    EXPECT_EQ(tk::ImageCache::current().loadsStarted(), loadsBefore);

    // It listens to the project's images like the one before did, and hears its pictures.
    QuorlProjectImageProvider::evictPath(u"img/b.png"_qs);
    // An eviction of a picture this sprite doesn't show still causes a repaint, since it listens
    // to the project's images as a whole. Being exactly 1, the count also shows that update()
    // itself asked for none.
    EXPECT_EQ(repaints, 1);
    write(u"img/a.png"_qs, solid(kBrown));
    QuorlProjectImageProvider::evictPath(u"img/a.png"_qs);
    EXPECT_TRUE(after.paintedBounds({}, kPage)) << "the old picture stays while the new loads";
    QDeadlineTimer deadline(5000);
    // waitForPictures() would watch the sprite in the tree; this loop waits in the same way for
    // the one that stands outside it.
    while (!after.isFrameReady() && !deadline.hasExpired()) {
        processEventsOrWait(5);
        tester.pump(Duration::fromMilliseconds(1));
    }
    EXPECT_TRUE(after.isFrameReady());
    EXPECT_GE(repaints, 3) << "the revision, and the new picture";

    after.dispose();
    const int heard = repaints;
    QuorlProjectImageProvider::evictPath(u"img/b.png"_qs);
    EXPECT_EQ(repaints, heard) << "a disposed sprite no longer listens";

    // The render box disposes the sprites of a tree it lets go of.
    const QuorlComponentRef replaced = box()->tree();
    QuorlSprite* shown = findSprite(*replaced);
    int shownRepaints = 0;
    shown->setOnNeedsPaint([&shownRepaints] { ++shownRepaints; });
    // The new markup has no sprite, so nothing takes over from the old one. It is shown with
    // show(), as showSprite() would look for a sprite to wait for.
    show(u"*Scene seek:0\n  *Rect color:'#ff0000'"_qs, kPage);
    QuorlProjectImageProvider::evictPath(u"img/b.png"_qs);
    EXPECT_EQ(shownRepaints, 0);
}

} // namespace motion_sprite_test
} // namespace quorl::testing
