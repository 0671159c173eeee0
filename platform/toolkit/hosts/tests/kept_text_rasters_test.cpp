// Text drawn from the glyph rasters the raster cache keeps: a window resized or text moved by
// whole device pixels copies the rasters of the frame before, and what shows must be the pixels
// of the same screen drawn afresh (a new engine, its cache empty) and of its scene drawn without
// any cache (every glyph straight onto the frame).

#include "toolkit/hosts/offscreen_host.h"
#include "toolkit/painting/image_compare.h"
#include "toolkit/painting/raster_cache.h"
#include "toolkit/painting/rasterizer.h"
#include "toolkit/text/font_registry.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/directionality.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/text_views.h"

#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <QRawFont>

#include <gtest/gtest.h>

namespace tk {
namespace {

struct TextEngine {
    std::shared_ptr<quorl::FakeClock> clock = std::make_shared<quorl::FakeClock>();
    quorl::EngineContext context{{clock, u"kept text rasters"_qs}};
};

// Lines of plain, bold, coloured and large text, centred, so a change of the window's width moves
// them: by whole pixels when the width changes by an even number of device pixels. The centre
// moves by half of what `left` adds.
ViewPtr textScreen(double left, Color color = Color(0xFF202020))
{
    std::vector<ViewPtr> lines;
    lines.push_back(make<Text>({.data = u"The quick brown fox jumps over the lazy dog"_qs,
                                .style = TextStyle{.color = color}}));
    lines.push_back(make<Text>({.data = u"Bold text, 12 px"_qs,
                                .style = TextStyle{.color = color, .fontSize = 12, .fontWeight = 700}}));
    lines.push_back(make<Text>({.data = u"Blue, italic: àéîõü ß"_qs,
                                .style = TextStyle{.color = Color(0xFF1565C0),
                                                   .fontSize = 17,
                                                   .fontStyle = FontStyle::italic}}));
    lines.push_back(make<Text>({.data = u"Large 28"_qs,
                                .style = TextStyle{.color = color, .fontSize = 28}}));
    return make<Directionality>(
        {.textDirection = TextDirection::ltr,
         .child = make<ColoredBox>(
             {.color = Color(0xFFF4F1E8),
              .child = make<Padding>(
                  {.padding = EdgeInsets::only(left, 3.25),
                   .child = make<Center>({.child = make<Column>({.children = std::move(lines)})})})})});
}

struct Shown {
    QImage frame;
    QImage sceneWithoutCache;
    RasterCache::Stats stats;
};

// The screen in a window of `size` at `ratio`, drawn by a host that drew `before` first at
// `beforeSize` (nothing first when `before` is null).
Shown show(const ViewPtr& view, Size size, double ratio, const ViewPtr& before = {},
           Size beforeSize = {})
{
    TextEngine engine;
    quorl::EngineContext::Scope scope(engine.context);
    OffscreenHost host(engine.context,
                       {.size = before ? beforeSize : size, .devicePixelRatio = ratio});
    if (before) {
        host.binding().attachRootView(before);
        host.renderFrame();
        host.resize(size, ratio);
    }
    RasterCache::current().resetStats();
    host.binding().attachRootView(view);
    host.renderFrame();
    Shown shown;
    shown.frame = host.frame().copy();
    shown.frame.setDevicePixelRatio(1.0);
    shown.sceneWithoutCache =
        rasterize(*host.binding().lastScene(), size,
                  {.devicePixelRatio = ratio, .background = Color(0xFFFFFFFF)});
    shown.stats = RasterCache::current().stats();
    return shown;
}

// `tolerance`: a kept raster holds coverage times colour rounded to eight bits and is blended
// after, where a glyph drawn straight onto the frame is blended in one step: one rounding more,
// so at most one unit of a channel apart.
void expectSamePixels(const QImage& actual, const QImage& expected, const char* what,
                      int tolerance = 0)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    const ImageDifference difference = compareImages(actual, expected, tolerance);
    EXPECT_EQ(difference.differingPixels, 0)
        << what << ": largest channel difference " << difference.maxChannelDelta;
}

struct MoveCase {
    const char* name;
    double ratio;
    Size from, to;
    double leftBefore, leftAfter;
    // Whether the text lands on the same sub-pixel phase, so its rasters are copied.
    bool kept;
};

TEST(KeptTextRasters, ResizedOrMovedTextShowsThePixelsOfTextDrawnAfresh)
{
    const MoveCase cases[] = {
        {"wider by two pixels", 1.0, {300, 160}, {302, 160}, 0, 0, true},
        {"narrower by four pixels", 1.0, {300, 160}, {296, 160}, 0, 0, true},
        {"wider by one pixel (half a pixel to the right)", 1.0, {300, 160}, {301, 160}, 0, 0, false},
        {"taller only", 1.0, {300, 160}, {300, 190}, 0, 0, true},
        {"moved by whole pixels", 1.0, {300, 160}, {300, 160}, 0, 4, true},
        {"moved by a fraction of a pixel", 1.0, {300, 160}, {300, 160}, 0, 2.5, false},
        {"at ratio 1.5, moved by two device pixels", 1.5, {300, 160}, {300, 160}, 0, 8.0 / 3.0,
         true},
        {"at ratio 2, resized by one logical pixel", 2.0, {300, 160}, {301, 160}, 0, 0, true},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ViewPtr after = textScreen(c.leftAfter);
        const Shown kept = show(after, c.to, c.ratio, textScreen(c.leftBefore), c.from);
        const Shown fresh = show(after, c.to, c.ratio);
        EXPECT_GT(fresh.stats.glyphRunMisses, 0) << "the text is drawn through the cache";
        EXPECT_EQ(fresh.stats.glyphRunHits, 0);
        if (c.kept) {
            // Runs that moved are copied from their rasters; those that stayed where they were
            // are not drawn at all (their pixels are copied from the frame before).
            EXPECT_EQ(kept.stats.glyphRunMisses, 0) << "every run copied from the frame before";
            EXPECT_LE(kept.stats.glyphRunHits, fresh.stats.glyphRunMisses);
        } else {
            EXPECT_EQ(kept.stats.glyphRunHits, 0) << "a new phase draws new rasters";
        }
        expectSamePixels(kept.frame, fresh.frame, "kept against afresh");
        expectSamePixels(kept.frame, kept.sceneWithoutCache, "kept against drawn without cache", 1);
    }
}

TEST(KeptTextRasters, TextInANewColourIsNotShownFromTheOldRaster)
{
    const ViewPtr red = textScreen(0, Color(0xFFC62828));
    const Shown recoloured = show(red, {300, 160}, 1.0, textScreen(0), {302, 160});
    const Shown fresh = show(red, {300, 160}, 1.0);
    expectSamePixels(recoloured.frame, fresh.frame, "recoloured against afresh");
    // The blue line kept its colour and its raster; the others are drawn anew.
    EXPECT_GT(recoloured.stats.glyphRunHits, 0);
    EXPECT_GT(recoloured.stats.glyphRunMisses, 0);
}

// Two different runs whose keys collide: the cache keeps the run with its raster and does not
// hand one run's raster out for the other.
TEST(KeptTextRasters, ARasterIsFoundOnlyForTheRunItWasDrawnFor)
{
    TextEngine engine;
    quorl::EngineContext::Scope scope(engine.context);
    const QRawFont font = QRawFont::fromFont(QFont(kInterFamily, 12));
    ASSERT_TRUE(font.isValid());
    const auto runOf = [&](const QString& text) {
        QGlyphRun run;
        run.setRawFont(font);
        const QList<quint32> glyphs = font.glyphIndexesForString(text);
        run.setGlyphIndexes(glyphs);
        run.setPositions(QList<QPointF>(glyphs.size(), QPointF(0, 0)));
        return run;
    };
    const QGlyphRun abc = runOf(u"abc"_qs);
    const QGlyphRun abd = runOf(u"abd"_qs);
    RasterCache cache;
    QImage raster(4, 4, QImage::Format_ARGB32_Premultiplied);
    raster.fill(Qt::black);
    cache.storeGlyphRun(42, abc, raster);
    EXPECT_NE(cache.findGlyphRun(42, abc), nullptr);
    EXPECT_NE(cache.findGlyphRun(42, runOf(u"abc"_qs)), nullptr) << "an equal run of its own";
    EXPECT_EQ(cache.findGlyphRun(42, abd), nullptr);
    EXPECT_EQ(cache.findGlyphRun(43, abc), nullptr);
}

// Rasters past the budget are let go, least recently used first, and the screen still shows
// what it shows drawn afresh.
TEST(KeptTextRasters, GlyphRastersStayWithinTheirBudget)
{
    RasterCache cache(RasterCache::Options{.glyphRunBudgetBytes = 3 * 4 * 4 * 4});
    QGlyphRun run;
    QImage raster(4, 4, QImage::Format_ARGB32_Premultiplied);
    raster.fill(Qt::black);
    for (std::uint64_t key = 1; key <= 5; ++key)
        cache.storeGlyphRun(key, run, raster);
    EXPECT_LE(cache.glyphRunBytes(), std::size_t(3 * 4 * 4 * 4));
    EXPECT_EQ(cache.stats().evictions, 2);
    EXPECT_EQ(cache.findGlyphRun(1, run), nullptr);
    EXPECT_NE(cache.findGlyphRun(5, run), nullptr);
}

} // namespace
} // namespace tk
