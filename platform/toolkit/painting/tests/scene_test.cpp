// Scenes, damage and the raster cache: what changed between two frames, what is drawn again,
// and what is copied from earlier rasters.

#include "toolkit/painting/canvas.h"
#include "toolkit/painting/display_list.h"
#include "toolkit/painting/image_compare.h"
#include "toolkit/painting/image_filter.h"
#include "toolkit/painting/picture_layer.h"
#include "toolkit/painting/raster_cache.h"
#include "toolkit/painting/rasterizer.h"
#include "toolkit/painting/scene.h"
#include "toolkit/painting/shader.h"

#include <gtest/gtest.h>

namespace tk {
// Named rather than anonymous: unity builds compile test files together.
namespace scene_test {

const Color red(0xFFFF0000);
const Color blue(0xFF0000FF);
const Color green(0xFF00FF00);

std::shared_ptr<PictureLayer> layerWith(Color color, Rect rect = Rect::fromLTWH(0, 0, 20, 20))
{
    auto layer = std::make_shared<PictureLayer>();
    Canvas c;
    c.drawRect(rect, Paint::fill(color));
    layer->setPicture(c.finish());
    return layer;
}

void repaint(PictureLayer& layer, Color color, Rect rect = Rect::fromLTWH(0, 0, 20, 20))
{
    Canvas c;
    c.drawRect(rect, Paint::fill(color));
    layer.setPicture(c.finish());
}

// A root with four boundaries in a row, 30 apart.
struct Screen {
    std::vector<std::shared_ptr<PictureLayer>> tiles;
    std::shared_ptr<const DisplayList> root;

    Screen()
    {
        for (int i = 0; i < 4; ++i)
            tiles.push_back(layerWith(red));
        Canvas c;
        c.drawRect(Rect::fromLTWH(0, 0, 120, 40), Paint::fill(Color(0xFFEEEEEE)));
        for (int i = 0; i < 4; ++i)
            c.drawLayer(tiles[std::size_t(i)], {double(i * 30), 10}, Rect::fromLTWH(0, 0, 20, 20));
        root = c.finish();
    }
};

TEST(SceneDamage, NothingChangedIsNoDamage)
{
    Screen s;
    const Scene a = Scene::capture(s.root);
    const Scene b = Scene::capture(s.root);
    EXPECT_TRUE(sceneDamage(a, b, 1.0, {120, 40}).isEmpty());
}

TEST(SceneDamage, ARepaintedBoundaryDamagesOnlyItsOldAndNewBounds)
{
    Screen s;
    const Scene before = Scene::capture(s.root);
    repaint(*s.tiles[2], blue, Rect::fromLTWH(2, 2, 10, 10));
    const Scene after = Scene::capture(s.root);
    const QRegion damage = sceneDamage(before, after, 2.0, {240, 80});
    // Tile 2 sits at x 60..80, y 10..30 logical: 120..160 x 20..60 device, a pixel of slack.
    EXPECT_EQ(damage.boundingRect(), QRect(QPoint(119, 19), QPoint(160, 60)));
    EXPECT_EQ(before.pictureOf(s.tiles[2].get())->ops().size(), 1u)
        << "a captured scene keeps the picture it had";
}

TEST(SceneDamage, ChangedDrawsInOneListDamageOnlyThemselves)
{
    const auto paint = [](Color second) {
        Canvas c;
        c.drawRect(Rect::fromLTWH(0, 0, 10, 10), Paint::fill(red));
        c.drawRect(Rect::fromLTWH(50, 0, 10, 10), Paint::fill(second));
        c.drawRect(Rect::fromLTWH(90, 0, 10, 10), Paint::fill(red));
        return Scene::capture(c.finish());
    };
    const QRegion damage = sceneDamage(paint(red), paint(green), 1.0, {100, 10});
    EXPECT_EQ(damage.boundingRect(), QRect(49, 0, 12, 10));
}

TEST(SceneDamage, ItemsThatGainOrLoseOpsDamageOnlyThemselves)
{
    // Ten items in a row; item 4 is drawn clipped with two runs, or plainly with one.
    const auto paint = [](bool clipped) {
        Canvas c;
        for (int i = 0; i < 10; ++i) {
            const Rect cell = Rect::fromLTWH(i * 20, 0, 20, 10);
            if (i == 4 && !clipped) {
                c.drawRect(cell.deflate(2), Paint::fill(green));
                continue;
            }
            c.save();
            c.clipRect(cell);
            c.drawRect(cell, Paint::fill(red));
            c.drawRect(cell.deflate(3), Paint::fill(blue));
            c.restore();
        }
        return Scene::capture(c.finish());
    };
    EXPECT_EQ(sceneDamage(paint(true), paint(false), 1.0, {200, 10}).boundingRect(),
              QRect(79, 0, 22, 10));
    EXPECT_EQ(sceneDamage(paint(false), paint(true), 1.0, {200, 10}).boundingRect(),
              QRect(79, 0, 22, 10));
}

// Lists that line up again after an inserted draw that looks like the draws after it (the same
// rectangle in another colour): the search steps over the draw that really was inserted.
TEST(SceneDamage, AnInsertedDrawLikeTheOnesAfterItDamagesOnlyItself)
{
    const auto paint = [](bool inserted) {
        Canvas c;
        for (int i = 0; i < 10; ++i) {
            const Rect cell = Rect::fromLTWH(i * 20, 0, 20, 10);
            if (i == 4 && inserted)
                c.drawRect(Rect::fromLTWH(100, 0, 20, 10), Paint::fill(green));
            c.drawRect(cell, Paint::fill(red));
        }
        return Scene::capture(c.finish());
    };
    EXPECT_EQ(sceneDamage(paint(false), paint(true), 1.0, {200, 10}).boundingRect(),
              QRect(99, 0, 22, 10));
    EXPECT_EQ(sceneDamage(paint(true), paint(false), 1.0, {200, 10}).boundingRect(),
              QRect(99, 0, 22, 10));
}

// Rows of cells that all moved: once the damage holds the whole frame nothing more is compared,
// but damage that only spans the frame from corner to corner, or covers it in width alone, is
// not the whole frame, and a change further on still counts.
TEST(SceneDamage, OnlyDamageThatCoversTheWholeFrameEndsTheComparison)
{
    struct Case {
        const char* name;
        std::vector<Rect> moved; // drawn a pixel further right in the second frame
        QPoint laterChange;      // a cell drawn in another colour after them
        bool wholeFrame;
    };
    const Case cases[] = {
        {"a strip across the top", {Rect::fromLTWH(0, 0, 99, 10)}, {15, 30}, false},
        {"two corners",
         {Rect::fromLTWH(0, 0, 49, 20), Rect::fromLTWH(50, 20, 49, 20)},
         {15, 30},
         false},
        {"the whole frame", {Rect::fromLTWH(0, 0, 99, 40)}, {15, 30}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto paint = [&](double shift, Color later) {
            Canvas canvas;
            // Rounded, so that a move damages all the old and new shape covers.
            for (const Rect& r : c.moved)
                canvas.drawRRect(RRect::fromRectXY(r.shift({shift, 0}), 2, 2), Paint::fill(blue));
            canvas.drawRect(Rect::fromLTWH(c.laterChange.x() - 2, c.laterChange.y() - 2, 4, 4),
                            Paint::fill(later));
            return Scene::capture(canvas.finish());
        };
        const QRegion damage = sceneDamage(paint(0, red), paint(1, green), 1.0, {100, 40});
        EXPECT_TRUE(damage.contains(c.laterChange));
        EXPECT_EQ(damage == QRegion(0, 0, 100, 40), c.wholeFrame);
    }
}

// A boundary that repainted larger than its parent last recorded it (a hover highlight that came
// up inside a button) and then moved, went, or had its parent scroll: the damage covers what it
// drew where it was, not only the bounds the parent wrote down before it grew.
TEST(SceneDamage, ABoundaryThatGrewAfterItsParentRecordedItIsDamagedWhereItWas)
{
    auto parentDrawing = [](const std::shared_ptr<PictureLayer>& layer, std::optional<double> x,
                            double scroll) {
        Canvas c;
        c.drawRect(Rect::fromLTWH(0, 0, 300, 40), Paint::fill(Color(0xFFEEEEEE)));
        c.save();
        c.translate(-scroll, 0);
        if (x)
            c.drawLayer(layer, {*x, 10}, layer->picture()->bounds());
        c.restore();
        c.drawRect(Rect::fromLTWH(0, 30, 10, 10), Paint::fill(blue));
        return c.finish();
    };
    struct Case {
        const char* name;
        std::optional<double> afterX;
        double afterScroll;
    };
    const Case cases[] = {
        {"moved", 200, 0},
        {"gone", std::nullopt, 0},
        {"scrolled away with its parent", 100, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto layer = layerWith(red, Rect::fromLTWH(0, 0, 10, 10));
        const auto recorded = parentDrawing(layer, 100, 0);
        // Grown to 60 x 20 without the parent painting again.
        repaint(*layer, red, Rect::fromLTWH(0, 0, 60, 20));
        const Scene before = Scene::capture(recorded);
        const Scene after = Scene::capture(parentDrawing(layer, c.afterX, c.afterScroll));
        const QRegion damage = sceneDamage(before, after, 1.0, {300, 40});
        const QRect grown(100, 10, 60, 20);
        EXPECT_TRUE((QRegion(grown) - damage).isEmpty())
            << "damage bounded by " << damage.boundingRect().x() << "," << damage.boundingRect().y()
            << " " << damage.boundingRect().width() << "x" << damage.boundingRect().height();
        if (c.afterScroll == 0) {
            EXPECT_FALSE(damage.intersects(QRect(0, 30, 10, 10))) << "the unchanged draw after it";
        }
    }
}

TEST(SceneDamage, ChangedClipsAndBlurredContentSpreadTheirDamage)
{
    const auto blurred = [](Color color) {
        Canvas c;
        Paint layer;
        layer.imageFilter = std::make_shared<const ImageFilter>(ImageFilter::blur(5, 5));
        c.saveLayer(std::nullopt, layer);
        c.drawRect(Rect::fromLTWH(40, 40, 2, 2), Paint::fill(color));
        c.drawRect(Rect::fromLTWH(10, 10, 2, 2), Paint::fill(red));
        c.restore();
        return Scene::capture(c.finish());
    };
    // The whole blurred layer counts: both squares and their blur.
    const QRect spread = sceneDamage(blurred(red), blurred(blue), 1.0, {100, 100}).boundingRect();
    EXPECT_EQ(spread.left(), 0);
    EXPECT_GE(spread.right(), 42 + 14);

    const auto clipped = [](double width) {
        Canvas c;
        c.clipRect(Rect::fromLTWH(0, 0, width, 50));
        c.drawRect(Rect::fromLTWH(0, 0, 100, 50), Paint::fill(red));
        return Scene::capture(c.finish());
    };
    EXPECT_EQ(sceneDamage(clipped(40), clipped(60), 1.0, {100, 50}).boundingRect(),
              QRect(39, 0, 22, 50))
        << "a clip that only changed its bounds damages what the two let through differently";
}

// A tile under a blurring backdrop (blur 2: a reach of 6 pixels), on a striped ground so a blur
// that read stale or missing pixels shows.
struct BackdropScreen {
    std::shared_ptr<PictureLayer> tile = layerWith(red, Rect::fromLTWH(0, 0, 4, 4));
    std::shared_ptr<const DisplayList> root = [this] {
        Canvas c;
        for (int x = 0; x < 120; x += 6)
            c.drawRect(Rect::fromLTWH(x, 0, 3, 40), Paint::fill(x % 12 ? blue : green));
        c.drawLayer(tile, {40, 10}, Rect::fromLTWH(0, 0, 4, 4));
        c.save();
        c.clipRect(Rect::fromLTWH(0, 0, 100, 40));
        c.saveLayer(Rect::fromLTWH(0, 0, 100, 40), Paint{},
                    std::make_shared<const ImageFilter>(ImageFilter::blur(2, 2)));
        c.restore();
        c.restore();
        return c.finish();
    }();
};

TEST(SceneDamage, DamageUnderABackdropGrowsByTheBlursReach)
{
    BackdropScreen s;
    const Scene before = Scene::capture(s.root);
    repaint(*s.tile, blue, Rect::fromLTWH(0, 0, 4, 4));
    const Scene after = Scene::capture(s.root);
    const QRect damage = sceneDamage(before, after, 1.0, {120, 40}).boundingRect();
    // The tile covers 40..43 (a pixel of slack each side); the blur spreads it 6 further.
    EXPECT_LE(damage.left(), 40 - 1 - 6);
    EXPECT_GE(damage.right(), 43 + 1 + 6);
    EXPECT_GT(damage.left(), 0) << "not the whole backdrop";
    EXPECT_LT(damage.right(), 99) << "not the whole backdrop";
}

// Raster cache

struct Frame {
    RasterCache& cache;
    QImage target{120, 40, QImage::Format_ARGB32_Premultiplied};
    Scene previous{};

    void draw(const std::shared_ptr<const DisplayList>& root, bool damageOnly)
    {
        cache.beginFrame();
        const Scene scene = Scene::capture(root);
        RasterOptions options{.devicePixelRatio = 1.0,
                              .background = Color(0xFFFFFFFF),
                              .cache = &cache,
                              .scene = &scene};
        if (damageOnly && !previous.isEmpty())
            options.damage = sceneDamage(previous, scene, 1.0, target.size());
        rasterizeInto(target, *root, options);
        previous = scene;
    }
};

TEST(RasterCache, BoundariesAreCachedFromTheirSecondFrameAndCopiedAfter)
{
    Screen s;
    RasterCache cache;
    Frame frame{cache};
    frame.draw(s.root, false);
    EXPECT_EQ(cache.stats().boundaryDirect, 4) << "first sighting: drawn directly";
    frame.draw(s.root, false);
    EXPECT_EQ(cache.stats().boundaryMisses, 4) << "second: drawn into the cache";
    cache.resetStats();
    frame.draw(s.root, false);
    EXPECT_EQ(cache.stats().boundaryHits, 4);
    EXPECT_EQ(cache.stats().boundaryMisses + cache.stats().boundaryDirect, 0);

    // A repaint inside one boundary draws only that boundary again.
    cache.resetStats();
    repaint(*s.tiles[1], blue);
    frame.draw(s.root, false);
    EXPECT_EQ(cache.stats().boundaryHits, 3);
    EXPECT_EQ(cache.stats().boundaryDirect, 1);

    // The cached frame looks like one drawn without a cache.
    const QImage plain = rasterize(*s.root, {120, 40}, {.background = Color(0xFFFFFFFF)});
    EXPECT_EQ(compareImages(frame.target, plain, 0).differingPixels, 0);
}

TEST(RasterCache, MovingByWholePixelsReusesTheRaster)
{
    auto tile = layerWith(red);
    RasterCache cache;
    Frame frame{cache};
    for (int x : {0, 0, 7, 33}) {
        Canvas c;
        c.drawLayer(tile, {double(x), 5}, Rect::fromLTWH(0, 0, 20, 20));
        frame.draw(c.finish(), false);
    }
    EXPECT_EQ(cache.stats().boundaryMisses, 1);
    EXPECT_EQ(cache.stats().boundaryHits, 2);
    EXPECT_EQ(QColor(frame.target.pixel(40, 10)), QColor(Qt::red));
    EXPECT_EQ(QColor(frame.target.pixel(5, 10)), QColor(Qt::white));
}

TEST(RasterCache, DamageOnlyRasterMatchesAFullRaster)
{
    Screen s;
    RasterCache cache;
    Frame frame{cache};
    frame.draw(s.root, true);
    frame.draw(s.root, true);
    repaint(*s.tiles[3], green, Rect::fromLTWH(5, 5, 10, 10));
    frame.draw(s.root, true);
    const QImage full = rasterize(*s.root, {120, 40}, {.background = Color(0xFFFFFFFF)});
    EXPECT_EQ(compareImages(frame.target, full, 0).differingPixels, 0);
}

TEST(RasterCache, DamageOnlyRasterUnderABackdropMatchesAFullRaster)
{
    BackdropScreen s;
    RasterCache cache;
    Frame frame{cache};
    frame.draw(s.root, true);
    for (Color color : {blue, green, red}) {
        repaint(*s.tile, color, Rect::fromLTWH(0, 0, 4, 4));
        frame.draw(s.root, true);
        const QImage full = rasterize(*s.root, {120, 40}, {.background = Color(0xFFFFFFFF)});
        EXPECT_EQ(compareImages(frame.target, full, 0).differingPixels, 0);
    }
}

// Frosted panels with rounded, anti-aliased clips over stripes and two tiles: panels far apart
// (each blurs only what lies behind it), or side by side within the blur's reach (the right one
// blurs what the left one shows).
struct PanelsScreen {
    std::shared_ptr<PictureLayer> left = layerWith(red, Rect::fromLTWH(0, 0, 4, 4));
    std::shared_ptr<PictureLayer> right = layerWith(red, Rect::fromLTWH(0, 0, 4, 4));
    std::shared_ptr<const DisplayList> root;

    explicit PanelsScreen(double gap)
    {
        Canvas c;
        for (int x = 0; x < 120; x += 6)
            c.drawRect(Rect::fromLTWH(x, 0, 3, 40), Paint::fill(x % 12 ? blue : green));
        c.drawLayer(left, {53, 12}, Rect::fromLTWH(0, 0, 4, 4));
        c.drawLayer(right, {90, 20}, Rect::fromLTWH(0, 0, 4, 4));
        const double width = (110 - gap) / 2;
        for (double x : {5.0, 5 + width + gap}) {
            c.save();
            c.clipRRect(RRect::fromRectAndRadius(Rect::fromLTWH(x, 4, width, 30),
                                                 Radius::circular(6)));
            c.saveLayer(Rect::fromLTWH(x, 4, width, 30), Paint{},
                        std::make_shared<const ImageFilter>(ImageFilter::blur(2, 2)));
            c.drawRect(Rect::fromLTWH(x, 4, width, 30), Paint::fill(Color(0x33FFFFFF)));
            c.restore();
            c.restore();
        }
        root = c.finish();
    }
};

TEST(RasterCache, DamageOnlyRasterUnderPanelsMatchesAFullRaster)
{
    for (double gap : {40.0, 1.0}) {
        SCOPED_TRACE(testing::Message() << "panels " << gap << " apart");
        PanelsScreen s(gap);
        RasterCache cache;
        Frame frame{cache};
        frame.draw(s.root, true);
        for (Color color : {blue, green, red}) {
            repaint(*s.left, color, Rect::fromLTWH(0, 0, 4, 4));
            repaint(*s.right, color == green ? red : green, Rect::fromLTWH(0, 0, 4, 4));
            frame.draw(s.root, true);
            const QImage full = rasterize(*s.root, {120, 40}, {.background = Color(0xFFFFFFFF)});
            EXPECT_EQ(compareImages(frame.target, full, 0).differingPixels, 0);
        }
    }
}

TEST(RasterCache, ABackdropOverWhatDidNotChangeIsTakenFromTheCache)
{
    BackdropScreen s;
    RasterCache cache;
    Frame frame{cache};
    const QImage plain = rasterize(*s.root, {120, 40}, {.background = Color(0xFFFFFFFF)});
    frame.draw(s.root, false);
    EXPECT_EQ(cache.stats().backdropMisses, 1);
    frame.draw(s.root, false);
    EXPECT_EQ(cache.stats().backdropHits, 1) << "nothing behind it changed";
    EXPECT_EQ(compareImages(frame.target, plain, 0).differingPixels, 0);

    // The tile behind it repaints: blurred again, and what it shows is the new tile's blur.
    repaint(*s.tile, blue, Rect::fromLTWH(0, 0, 4, 4));
    frame.draw(s.root, false);
    EXPECT_EQ(cache.stats().backdropMisses, 2);
    const QImage repainted = rasterize(*s.root, {120, 40}, {.background = Color(0xFFFFFFFF)});
    EXPECT_EQ(compareImages(frame.target, repainted, 0).differingPixels, 0);
    EXPECT_GT(compareImages(repainted, plain, 0).differingPixels, 0);

    // Another background, or a damage-only raster (whose other pixels come from earlier
    // frames), does not take it.
    cache.resetStats();
    const Scene scene = Scene::capture(s.root);
    rasterizeInto(frame.target, *s.root,
                  {.background = Color(0xFF000000), .cache = &cache, .scene = &scene});
    rasterizeInto(frame.target, *s.root,
                  {.background = Color(0xFFFFFFFF),
                   .cache = &cache,
                   .damage = QRegion(0, 0, 120, 40),
                   .scene = &scene});
    EXPECT_EQ(cache.stats().backdropHits, 0);
}

TEST(RasterCache, ScreenWideRectanglesDrawnUnderSmallDamageMatchAFullRaster)
{
    // A screen-wide surface under a small change is drawn only where the damage is; rectangles
    // off whole pixels and a translucent gradient must come out as in a full raster too.
    const auto screen = [](Color tile) {
        Canvas c;
        QPainterPath surface;
        surface.addRect(0, 0, 120, 40);
        c.drawPath(surface, Paint::fill(Color(0xFFEEEEEE)));
        c.drawRRect(RRect::fromRectAndRadius(Rect::fromLTWH(0, 0, 120, 40), Radius::circular(0)),
                    Paint::fill(Color(0x40FF8800)));
        Paint gradient;
        gradient.shader = std::make_shared<const Shader>(
            Shader::linear({0, 0}, {120, 0}, {Color(0x800000FF), Color(0x8000FF00)}));
        c.drawRect(Rect::fromLTWH(0.25, 0, 119.5, 40), gradient);
        c.drawRect(Rect::fromLTWH(50, 10, 10, 10), Paint::fill(tile));
        return c.finish();
    };
    for (const double dpr : {1.0, 2.0}) {
        const QSize size(int(120 * dpr), int(40 * dpr));
        QImage target(size, QImage::Format_ARGB32_Premultiplied);
        rasterizeInto(target, *screen(red),
                      {.devicePixelRatio = dpr, .background = Color(0xFFFFFFFF)});
        const QRegion damage(
            QRect(QPoint(int(48 * dpr), int(8 * dpr)), QSize(int(14 * dpr), int(14 * dpr))));
        rasterizeInto(target, *screen(blue),
                      {.devicePixelRatio = dpr, .background = Color(0xFFFFFFFF), .damage = damage});
        const QImage full = rasterize(*screen(blue), {120, 40},
                                      {.devicePixelRatio = dpr, .background = Color(0xFFFFFFFF)});
        EXPECT_EQ(compareImages(target, full, 0).differingPixels, 0) << "at " << dpr << "x";
    }
}

TEST(RasterCache, DamageFarApartLeavesWhatLiesBetweenUndrawn)
{
    // Two boundaries at the ends and, between them, a shadow and a frosted panel; another panel
    // covers part of the right boundary.
    auto left = layerWith(red);
    auto right = layerWith(red);
    Canvas c;
    c.drawRect(Rect::fromLTWH(0, 0, 120, 40), Paint::fill(Color(0xFFEEEEEE)));
    c.drawLayer(left, {0, 10}, Rect::fromLTWH(0, 0, 20, 20));
    c.drawLayer(right, {100, 10}, Rect::fromLTWH(0, 0, 20, 20));
    Paint shadow = Paint::fill(Color(0x80000000));
    shadow.maskFilter = MaskFilter{BlurStyle::normal, 2};
    c.drawRRect(RRect::fromRectAndRadius(Rect::fromLTWH(50, 10, 20, 20), Radius::circular(4)),
                shadow);
    c.save();
    c.clipRect(Rect::fromLTWH(45, 5, 30, 30));
    c.saveLayer(Rect::fromLTWH(45, 5, 30, 30), Paint{},
                std::make_shared<const ImageFilter>(ImageFilter::blur(2, 2)));
    c.restore();
    c.restore();
    // A panel over part of one of the changes, which blurs it.
    c.save();
    c.clipRect(Rect::fromLTWH(104, 0, 16, 40));
    c.saveLayer(Rect::fromLTWH(104, 0, 16, 40), Paint{},
                std::make_shared<const ImageFilter>(ImageFilter::blur(2, 2)));
    c.restore();
    c.restore();
    const std::shared_ptr<const DisplayList> root = c.finish();

    RasterCache cache;
    Frame frame{cache};
    frame.draw(root, true);
    frame.draw(root, true);
    cache.resetStats();
    repaint(*left, blue);
    repaint(*right, green);
    frame.draw(root, true);
    EXPECT_EQ(cache.stats().maskHits + cache.stats().maskMisses, 0)
        << "the shadow between the two changes is not drawn";
    const QImage full = rasterize(*root, {120, 40}, {.background = Color(0xFFFFFFFF)});
    EXPECT_EQ(compareImages(frame.target, full, 0).differingPixels, 0);
}

TEST(RasterCache, StaysWithinItsBudget)
{
    RasterCache cache({.boundaryBudgetBytes = 3 * 20 * 20 * 4, .maskBudgetBytes = 1 << 20});
    for (int i = 0; i < 10; ++i)
        cache.storeBoundary(std::uint64_t(i), QImage(20, 20, QImage::Format_ARGB32_Premultiplied));
    EXPECT_LE(cache.boundaryBytes(), std::size_t(3 * 20 * 20 * 4));
    EXPECT_EQ(cache.stats().evictions, 7);
    EXPECT_TRUE(cache.findBoundary(9));
    EXPECT_FALSE(cache.findBoundary(0)) << "least recently used first";
}

TEST(RasterCache, ShadowMasksAreReusedAcrossFrames)
{
    RasterCache cache;
    for (int i = 0; i < 3; ++i) {
        Canvas c;
        Paint shadow = Paint::fill(Color(0x80000000));
        shadow.maskFilter = MaskFilter{BlurStyle::normal, 4};
        c.drawRRect(
            RRect::fromRectAndRadius(Rect::fromLTWH(10 + i * 30, 10, 20, 20), Radius::circular(4)),
            shadow);
        QImage target(120, 40, QImage::Format_ARGB32_Premultiplied);
        rasterizeInto(target, *c.finish(), {.cache = &cache});
    }
    EXPECT_EQ(cache.stats().maskMisses, 1) << "the same shape at another place";
    EXPECT_EQ(cache.stats().maskHits, 2);
}

TEST(RasterCache, ClipMasksAreReusedAcrossFrames)
{
    RasterCache cache;
    for (int frame = 0; frame < 3; ++frame) {
        Canvas c;
        c.save();
        c.clipRRect(RRect::fromRectAndRadius(Rect::fromLTWH(10, 10, 40, 20), Radius::circular(8)));
        c.drawRect(Rect::fromLTWH(0, 0, 120, 40), Paint::fill(red));
        c.restore();
        QImage target(120, 40, QImage::Format_ARGB32_Premultiplied);
        rasterizeInto(target, *c.finish(), {.cache = &cache});
    }
    EXPECT_EQ(cache.stats().maskMisses, 1);
    EXPECT_EQ(cache.stats().maskHits, 2);
}

// A screen of hundreds of layers, some inside others: the scene keeps the picture each had when
// it was captured, whatever they paint after, and a layer it does not draw reads as its own.
TEST(Scene, KeepsThePictureOfEveryLayerOfALargeScreen)
{
    std::vector<std::shared_ptr<PictureLayer>> tiles;
    std::vector<std::shared_ptr<PictureLayer>> groups;
    for (int g = 0; g < 30; ++g) {
        Canvas group;
        for (int i = 0; i < 10; ++i) {
            tiles.push_back(layerWith(red));
            group.drawLayer(tiles.back(), {double(i * 30), 0}, Rect::fromLTWH(0, 0, 20, 20));
        }
        groups.push_back(std::make_shared<PictureLayer>());
        groups.back()->setPicture(group.finish());
    }
    Canvas root;
    for (std::size_t g = 0; g < groups.size(); ++g)
        root.drawLayer(groups[g], {0, double(g * 30)}, Rect::fromLTWH(0, 0, 300, 20));
    const Scene scene = Scene::capture(root.finish(), 3);
    EXPECT_EQ(scene.layerCount(), 330u);
    std::vector<const DisplayList*> captured;
    for (const auto& tile : tiles)
        captured.push_back(tile->picture().get());
    for (const auto& tile : tiles)
        repaint(*tile, blue);
    for (std::size_t i = 0; i < tiles.size(); ++i)
        ASSERT_EQ(scene.pictureOf(tiles[i].get()), captured[i]) << "tile " << i;
    const auto outside = layerWith(green);
    EXPECT_EQ(scene.pictureOf(outside.get()), outside->picture().get());
    EXPECT_EQ(scene.pictureOf(nullptr), nullptr);
}

// A window's background and its clip, one pixel wider: only where the old and new rectangles
// differ is damaged (with anti-aliasing slack), and the text under the clip is compared as
// before. A background whose shader spans the window changes everywhere it is drawn.
TEST(SceneDamage, ABackgroundOrClipThatOnlyGrewIsDamagedWhereItGrew)
{
    const auto window = [](double width, bool shaded, Color text) {
        Canvas c;
        Paint background = Paint::fill(Color(0xFFEEEEEE));
        if (shaded)
            background.shader = std::make_shared<const Shader>(
                Shader::linear({0, 0}, {width, 0}, {red, blue}));
        c.drawRect(Rect::fromLTWH(0, 0, width, 40), background);
        c.save();
        c.clipRect(Rect::fromLTWH(0, 0, width, 40));
        c.drawRect(Rect::fromLTWH(10, 10, 20, 10), Paint::fill(text));
        c.restore();
        return Scene::capture(c.finish());
    };
    const QRect grown = sceneDamage(window(120, false, red), window(121, false, red), 1.0,
                                    {122, 40})
                            .boundingRect();
    EXPECT_GE(grown.left(), 110);
    EXPECT_GE(grown.right(), 120);
    const QRegion withChange =
        sceneDamage(window(120, false, red), window(121, false, blue), 1.0, {122, 40});
    EXPECT_TRUE(withChange.contains(QPoint(15, 15))) << "a change under the resized clip";
    EXPECT_EQ(sceneDamage(window(120, true, red), window(121, true, red), 1.0, {122, 40})
                  .boundingRect()
                  .left(),
              0);
}

} // namespace scene_test
} // namespace tk
