// A window resized at the same scale keeps the pixels of the frame shown where the two scenes
// agree and draws only what changed and what the window gained. What shows must be the pixels of
// the same screen drawn afresh by a new engine at the new size: text that stays, text that moves
// or reflows, tables whose columns all move, shadows and blurs cut by the window's edge, and
// backdrops (drawn whole again).

#include "toolkit/hosts/offscreen_host.h"
#include "toolkit/material/buttons.h"
#include "toolkit/material/data_table.h"
#include "toolkit/material/material.h"
#include "toolkit/material/theme.h"
#include "toolkit/painting/decoration.h"
#include "toolkit/painting/image_compare.h"
#include "toolkit/painting/image_filter.h"
#include "toolkit/painting/rasterizer.h"
#include "toolkit/scheduler/scheduler.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/directionality.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/paint_effect_views.h"
#include "toolkit/widgets/scroll_views.h"
#include "toolkit/widgets/stack_views.h"
#include "toolkit/widgets/text_views.h"
#include "toolkit/widgets/wrap_view.h"

#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <gtest/gtest.h>

#include <functional>

namespace tk {
namespace {
// Apart from the other tests of the binary, which share its unity batches.
namespace resized {

struct Engine {
    std::shared_ptr<quorl::FakeClock> clock = std::make_shared<quorl::FakeClock>();
    quorl::EngineContext context{{clock, u"resized frames"_qs}};
};

ViewPtr onPaper(ViewPtr child)
{
    return make<Directionality>(
        {.textDirection = TextDirection::ltr,
         .child = make<ColoredBox>({.color = Color(0xFFF4F1E8), .child = std::move(child)})});
}

// Cells of text from the top left: a window a few pixels wider or narrower moves none of them,
// one much narrower wraps them into more rows. `changed` says something else in one cell.
ViewPtr paragraphs(int changed = -1)
{
    std::vector<ViewPtr> cells;
    for (int i = 0; i < 24; ++i) {
        const QString text = i == changed ? u"changed"_qs : u"Cell "_qs + QString::number(i);
        cells.push_back(make<SizedBox>(
            {.width = 70,
             .height = 18,
             .child = make<Text>({.data = text,
                                  .style = TextStyle{.color = i % 5 == 0 ? Color(0xFF1565C0)
                                                                          : Color(0xFF202020),
                                                     .fontWeight = i % 3 == 0 ? 700 : 400}})}));
    }
    return onPaper(make<Wrap>({.spacing = 3.5, .runSpacing = 2, .children = std::move(cells)}));
}

// A card with a soft shadow and a blurred block, both at fixed places near the window's bottom
// and right edges (a window 300 x 160 or smaller cuts them), and a line of centred text that
// moves with the width.
ViewPtr shadowsAndBlurs()
{
    const DecorationPtr card = BoxDecoration::make(
        {.color = Color(0xFFFFFFFF),
         .borderRadius = BorderRadius::circular(8),
         .boxShadow = {BoxShadow{.color = Color(0x66000000),
                                 .offset = {0, 4},
                                 .blurRadius = 14}}});
    return onPaper(make<Stack>(
        {.children = {
             make<Positioned>(
                 {.left = 20,
                  .top = 120,
                  .width = 120,
                  .height = 50,
                  .child = make<DecoratedBox>({.decoration = card})}),
             make<Positioned>(
                 {.left = 250,
                  .top = 30,
                  .width = 60,
                  .height = 60,
                  .child = make<ImageFiltered>(
                      {.imageFilter = ImageFilter::blur(5, 5),
                       .child = make<ColoredBox>({.color = Color(0xFFC62828)})})}),
             make<Center>({.child = make<Text>({.data = u"Centred, moves with the width"_qs})}),
         }}));
}

// A box half the window's size in its middle: a window one pixel larger puts its edges between
// pixels.
ViewPtr halfBox()
{
    return onPaper(make<FractionallySizedBox>(
        {.widthFactor = 0.5,
         .heightFactor = 0.5,
         .child = make<ColoredBox>({.color = Color(0xFF2E7D32)})}));
}

// A data table that fills the window's width, or the part a side panel leaves: a wider or
// narrower window moves every column but the first. `changed` says something else in one row.
ViewPtr dataTable(bool besidePanel, int changed = -1)
{
    std::vector<DataColumn> columns;
    for (const char* name : {"Name", "Status", "Size"})
        columns.push_back({.label = make<Text>({.data = QString::fromLatin1(name)}),
                           .numeric = QByteArray(name) == "Size"});
    std::vector<DataRow> rows;
    for (int r = 0; r < 12; ++r) {
        const QString name = r == changed ? u"Changed"_qs : u"Row "_qs + QString::number(r);
        rows.push_back({.cells = {{make<Text>({.data = name})},
                                  {make<Text>({.data = r % 3 ? u"Published"_qs : u"Draft"_qs})},
                                  {make<Text>({.data = QString::number(r * 37)})}}});
    }
    ViewPtr table = make<SingleChildScrollView>({.child = make<DataTable>(
                                                     {.columns = std::move(columns),
                                                      .rows = std::move(rows),
                                                      .sortColumnIndex = 1})});
    // The Material's surface, which changes with the window, lies under the table alone.
    table = make<Material>({.child = std::move(table)});
    if (besidePanel)
        table = make<Row>({.crossAxisAlignment = CrossAxisAlignment::stretch,
                           .children = {make<SizedBox>({.width = 90,
                                                        .child = make<ColoredBox>(
                                                            {.color = Color(0xFFE8EAF6)})}),
                                        make<Expanded>({.child = std::move(table)})}});
    return make<MaterialApp>({.home = std::move(table)});
}

// Text under a frosted panel: the panel blurs what lies around it, so a resize draws it all.
ViewPtr frosted()
{
    return onPaper(make<Stack>(
        {.children = {
             make<Text>({.data = u"Behind the glass, behind the glass, behind the glass"_qs}),
             make<Positioned>(
                 {.left = 10,
                  .top = 4,
                  .width = 120,
                  .height = 30,
                  .child = make<BackdropFilter>({.filter = ImageFilter::blur(4, 4),
                                                 .child = make<SizedBox>({})})}),
         }}));
}

struct Frame {
    QImage image;
    QRegion redrawn;
};

// `after` in a window of `size` at `ratio`: shown by a host that showed `before` at `beforeSize`
// and `beforeRatio` first (kept pixels), or by a new host (afresh) when `before` is null.
Frame show(const ViewPtr& after, Size size, double ratio, const ViewPtr& before = {},
           Size beforeSize = {}, double beforeRatio = 0)
{
    Engine engine;
    quorl::EngineContext::Scope scope(engine.context);
    OffscreenHost host(engine.context, {.size = before ? beforeSize : size,
                                        .devicePixelRatio = before ? beforeRatio : ratio});
    if (before) {
        host.binding().attachRootView(before);
        host.renderFrame();
        host.resize(size, ratio);
    }
    host.binding().attachRootView(after);
    host.renderFrame();
    Frame frame{host.frame().copy(), host.connection().lastRedrawn()};
    frame.image.setDevicePixelRatio(1.0);
    return frame;
}

qint64 pixelsOf(const QRegion& region)
{
    qint64 pixels = 0;
    for (const QRect& r : region)
        pixels += qint64(r.width()) * r.height();
    return pixels;
}

struct ResizeCase {
    const char* name;
    std::function<ViewPtr()> before, after;
    Size from, to;
    double fromRatio, toRatio;
    // At most this many device pixels drawn (negative: the whole new frame). An edge that moved
    // is drawn with a few pixels on either side of it (anti-aliasing).
    qint64 mostRedrawn;
};

TEST(ResizedFrames, AResizedWindowShowsThePixelsOfTheScreenDrawnAfresh)
{
    const auto same = [] { return paragraphs(); };
    const ResizeCase cases[] = {
        {"text, one pixel wider", same, same, {300, 160}, {301, 160}, 1, 1, 8 * 160},
        {"text, one pixel narrower", same, same, {301, 160}, {300, 160}, 1, 1, 8 * 160},
        {"text, taller and narrower", same, same, {300, 160}, {297, 190}, 1, 1,
         297 * 30 + 8 * 190},
        {"text, so narrow that it wraps again", same, same, {300, 160}, {200, 160}, 1, 1,
         200 * 160},
        {"text, one cell changed while resized", same, [] { return paragraphs(7); },
         {300, 160}, {302, 160}, 1, 1, 8 * 160 + 2 * 80 * 24},
        {"text at ratio 2, one logical pixel wider", same, same, {300, 160}, {301, 160}, 2, 2,
         10 * 320},
        {"text, a new scale", same, same, {300, 160}, {300, 160}, 1, 2, -1},
        {"shadow and blur cut by a smaller window", shadowsAndBlurs, shadowsAndBlurs,
         {320, 180}, {280, 150}, 1, 1, 280 * 150 - 1},
        {"shadow and blur uncovered by a larger window", shadowsAndBlurs, shadowsAndBlurs,
         {280, 150}, {320, 180}, 1, 1, 320 * 180 - 1},
        {"a box with edges between pixels", halfBox, halfBox, {300, 160}, {301, 161}, 1, 1,
         300 * 160 / 2},
        {"a box with edges between pixels, at ratio 1.5", halfBox, halfBox, {300, 160},
         {301, 160}, 1.5, 1.5, 452 * 240 / 2},
        {"a backdrop", frosted, frosted, {300, 160}, {304, 160}, 1, 1, -1},
        {"a data table, wider", [] { return dataTable(false); }, [] { return dataTable(false); },
         {420, 300}, {470, 300}, 1, 1, 470 * 300},
        {"a data table, narrower and one row changed", [] { return dataTable(false); },
         [] { return dataTable(false, 4); }, {470, 300}, {420, 300}, 1, 1, 420 * 300},
        {"a data table beside a panel, wider", [] { return dataTable(true); },
         [] { return dataTable(true); }, {420, 300}, {470, 300}, 1, 1, (470 - 90) * 300 + 8 * 300},
        {"a data table beside a panel, at ratio 2, one row changed",
         [] { return dataTable(true); }, [] { return dataTable(true, 9); }, {470, 300},
         {440, 300}, 2, 2, (440 - 90) * 2 * 600 + 16 * 600},
    };
    for (const ResizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Frame kept = show(c.after(), c.to, c.toRatio, c.before(), c.from, c.fromRatio);
        const Frame fresh = show(c.after(), c.to, c.toRatio);
        ASSERT_EQ(kept.image.size(), fresh.image.size());
        const ImageDifference difference = compareImages(kept.image, fresh.image, 0);
        EXPECT_EQ(difference.differingPixels, 0)
            << "largest channel difference " << difference.maxChannelDelta;
        const qint64 whole = qint64(fresh.image.width()) * fresh.image.height();
        if (c.mostRedrawn < 0)
            EXPECT_EQ(pixelsOf(kept.redrawn), whole);
        else
            EXPECT_LE(pixelsOf(kept.redrawn), c.mostRedrawn);
    }
}

// The offscreen host keeps the frame it was given rather than a copy of it: the engine must never
// draw into a frame someone still holds.
TEST(ResizedFrames, AFrameStillHeldIsNotDrawnInto)
{
    Engine engine;
    quorl::EngineContext::Scope scope(engine.context);
    OffscreenHost host(engine.context, {.size = {300, 160}});
    host.binding().attachRootView(paragraphs());
    host.renderFrame();
    const QImage held = host.frame();
    const QImage pixels = held.copy();
    for (int version = 0; version < 4; ++version) {
        host.binding().attachRootView(paragraphs(version));
        host.renderFrame();
        if (version == 2) {
            host.resize({290, 160}, 1.0);
            host.renderFrame();
        }
    }
    EXPECT_EQ(compareImages(held, pixels, 0).differingPixels, 0);
    EXPECT_EQ(compareImages(host.frame(), show(paragraphs(3), {290, 160}, 1.0).image, 0)
                  .differingPixels,
              0);
}

// A hovered button in the middle of the window, the window then resized so the button moves
// from under the pointer: every frame, the highlight fading out where the button was and the
// button in its new place, shows what its own scene shows drawn whole without any cache. Within
// a few units of a channel: glyphs drawn straight differ from their rasters by one, and a shadow
// whose elevation animates is drawn from a mask matched to a quarter of a pixel (a highlight or
// button left behind differs by twenty and more).
TEST(ResizedFrames, AHoverHighlightMovedByAResizeLeavesNothingBehind)
{
    constexpr int kTolerance = 3;
    Engine engine;
    quorl::EngineContext::Scope scope(engine.context);
    OffscreenHost host(engine.context, {.size = {300, 160}});
    host.binding().attachRootView(make<MaterialApp>(
        {.home = make<Material>(
             {.child = make<Center>({.child = make<ElevatedButton>(
                                         {.onPressed = [] {},
                                          .child = make<Text>({.data = u"Hover me"_qs})})})})}));
    const auto frame = [&] {
        engine.clock->advance(quorl::Duration::fromMilliseconds(16));
        host.renderFrame();
    };
    const auto settle = [&](const char* stage) {
        for (int i = 0; i < 60 && host.binding().scheduler().hasScheduledFrame(); ++i) {
            frame();
            QImage shown = host.frame().copy();
            shown.setDevicePixelRatio(1.0);
            const QImage whole = rasterize(*host.binding().lastScene(),
                                           Size{double(shown.width()), double(shown.height())},
                                           {.background = Color(0xFFFFFFFF)});
            const ImageDifference difference = compareImages(shown, whole, kTolerance);
            ASSERT_EQ(difference.differingPixels, 0)
                << stage << ", frame " << i << ": largest channel difference "
                << difference.maxChannelDelta;
        }
    };
    frame();
    settle("at rest");
    PointerEvent hover;
    hover.kind = PointerEventKind::hover;
    hover.pointer = 1;
    hover.position = {130, 80};
    host.binding().handlePointer(hover);
    settle("hovered");
    const QImage hovered = host.frame().copy();
    host.resize({380, 160}, 1.0);
    settle("resized");
    EXPECT_GT(compareImages(host.frame().copy(QRect(0, 0, 300, 160)), hovered, kTolerance)
                  .differingPixels,
              0)
        << "the button moved from under the pointer";
}

} // namespace resized
} // namespace
} // namespace tk
