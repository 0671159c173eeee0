// Frames of painted screens at 1280 x 800:
//
// - BM_FullFrameTypical: the typical screen (an app bar, a side rail, a list of tiles with icons,
//   two buttons, a card with a shadow and an anti-aliased rounded clip) rebuilt from new views,
//   laid out and painted again from the root, and rasterised whole, with warm caches. The
//   counters split the frame into its phases.
// - BM_FrameWithEffects: 50 shadowed cards and 10 frosted backdrops at DPR 2, the same kind of
//   frame, with the raster cache's hit rates.
// - BM_FrameWithEffectsOneCardChanged: the same screen where one card changes colour, drawn
//   by the offscreen host (damage only).
//
// Text needs a QGuiApplication, so this program has its own main; run it with
// QT_QPA_PLATFORM=offscreen from a release build.

#include "toolkit/foundation/counters.h"
#include "toolkit/hosts/offscreen_host.h"
#include "toolkit/painting/display_list.h"
#include "toolkit/painting/raster_cache.h"
#include "toolkit/painting/rasterizer.h"
#include "toolkit/painting/scene.h"
#include "toolkit/rendering/render_view.h"
#include "toolkit/scheduler/scheduler.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/default_text_style.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/icon.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/paint_effect_views.h"
#include "toolkit/widgets/scroll_views.h"
#include "toolkit/widgets/stack_views.h"
#include "toolkit/widgets/text_views.h"

#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

namespace {

using namespace tk;

// Builds two synthetic screens from small view factories and times how they become pixels. The
// factories return new view trees, which fullFrames attaches to a Binding, forces through layout
// and paint, captures as a Scene and rasterises into an image of its own. The last benchmark goes
// through OffscreenHost instead and adds up the rectangles the host redrew. The raster cache is
// shared by the frames of a run: it is looked up once an engine scope is open, and its statistics
// are reset after untimed frames have filled it, so the hit rates describe the steady state.
constexpr Size kScreen{1280, 800};

const Color kPrimary(0xFF3F51B5);
const Color kOnPrimary(0xFFFFFFFF);
const Color kSurface(0xFFFAFAFA);
const Color kRail(0xFFE8EAF6);
const Color kTile(0xFFFFFFFF);

// The labels of the typical screen come through here, held to one line with an ellipsis, so a long
// string cannot wrap and change a row's height.
ViewPtr text(const QString& data, double size, Color color = Color(0xFF212121), int weight = 400)
{
    return make<Text>({.data = data,
                       .style = TextStyle{.color = color, .fontSize = size, .fontWeight = weight},
                       .overflow = TextOverflow::ellipsis,
                       .maxLines = 1});
}

ViewPtr icon(const char* name, Color color, double size = 20)
{
    return make<Icon>(
        {.icon = IconData::material(QString::fromLatin1(name)), .size = size, .color = color});
}

// The Spacer takes the width the other children leave, which pushes the last two icons to the
// right edge.
ViewPtr appBar()
{
    return make<Container>(
        {.padding = EdgeInsets::symmetric(16, 0),
         .decoration = BoxDecoration::make(
             {.color = kPrimary,
              .boxShadow = {{.color = Color(0x33000000), .offset = {0, 2}, .blurRadius = 4}}}),
         .height = 56,
         .child = make<Row>(
             {.children = {icon("menu", kOnPrimary, 24), make<SizedBox>({.width = 24.0}),
                           text(u"Projects"_qs, 20, kOnPrimary, 500), make<Spacer>({}),
                           icon("search", kOnPrimary, 24), make<SizedBox>({.width = 16.0}),
                           icon("more_vert", kOnPrimary, 24)}})});
}

ViewPtr rail()
{
    // Both arrays are read with the same index, so their order and length must match, and the loop
    // bound of 6 has to change with them.
    const char* icons[] = {"home", "folder", "star", "history", "settings", "help"};
    const char* labels[] = {"Home", "Files", "Starred", "Recent", "Settings", "Help"};
    std::vector<ViewPtr> items;
    for (int i = 0; i < 6; ++i) {
        items.push_back(make<Padding>(
            {.padding = EdgeInsets::symmetric(0, 10),
             .child = make<Column>(
                 {.children = {icon(icons[i], kPrimary, 24), make<SizedBox>({.height = 4.0}),
                               text(QString::fromLatin1(labels[i]), 12)}})}));
    }
    return make<Container>(
        {.color = kRail, .width = 80, .child = make<Column>({.children = std::move(items)})});
}

// The boundary lets a tile be recorded and cached apart from its neighbours. Content varies with
// the index: tile 10 shows the image icon and 10 * 7 % 60 = 10 KB, tile 11 the description icon
// and 17 KB.
ViewPtr tile(int i)
{
    return make<RepaintBoundary>(
        {.child = make<Container>(
             {.padding = EdgeInsets::symmetric(12, 0),
              .decoration =
                  BoxDecoration::make({.color = kTile,
                                       .border = Border::all({.color = Color(0xFFE0E0E0)}),
                                       .borderRadius = BorderRadius::circular(6)}),
              .height = 32,
              .child = make<Row>(
                  {.children = {
                       icon(i % 2 ? "description" : "image", kPrimary),
                       make<SizedBox>({.width = 12.0}),
                       make<Expanded>({.child = make<Column>(
                                           {.mainAxisAlignment = MainAxisAlignment::center,
                                            .crossAxisAlignment = CrossAxisAlignment::start,
                                            .children = {text(u"Document "_qs + QString::number(i),
                                                              12, Color(0xFF212121), 500),
                                                         text(u"Edited 3 minutes ago by Ana"_qs, 10,
                                                              Color(0xFF757575))}})}),
                       text(QString::number(i * 7 % 60) + u" KB"_qs, 11, Color(0xFF757575))}})})});
}

constexpr int kTilesPerRow = 4;

// Row r holds tiles 4r to 4r + 3: row 2 has 8 to 11, and the last row, 99, ends at tile 399.
ViewPtr tileRow(int r)
{
    std::vector<ViewPtr> tiles;
    for (int i = 0; i < kTilesPerRow; ++i)
        tiles.push_back(make<Expanded>({.child = tile(kTilesPerRow * r + i)}));
    // The tiles are 32 px high, so 35 px leaves 3 px between rows.
    return make<SizedBox>(
        {.height = 35.0, .child = make<Row>({.spacing = 8, .children = std::move(tiles)})});
}

// 400 tiles in a real lazy list, 100 rows of four: the rows that show and those of the cache
// area are built, about 1,500 render objects on the whole screen.
ViewPtr tileList()
{
    // The bar and the padding leave the list 800 - 56 - 32 = 712 px, so 21 rows of 35 px show at
    // the top position, the last one in part.
    return make<ListView>({.delegate = SliverChildDelegate::builderOf(
                               [](BuildContext&, int r) { return tileRow(r); }, 100)});
}

// The unfilled form has a transparent fill and gets its shape from the border; the filled one
// passes a null border.
ViewPtr button(const QString& label, bool filled)
{
    return make<Container>({.padding = EdgeInsets::symmetric(20, 10),
                            .decoration = BoxDecoration::make(
                                {.color = filled ? kPrimary : Color(0x00000000),
                                 .border = filled ? nullptr : Border::all({.color = kPrimary}),
                                 .borderRadius = BorderRadius::circular(18)}),
                            .child = text(label, 14, filled ? kOnPrimary : kPrimary, 500)});
}

// The clip rounds the top of the gradient header, which spans the card's full width with square
// corners and would otherwise cover the rounded ones. No height is set: it follows from the 140 px
// header and the text block.
ViewPtr card()
{
    return make<Container>(
        {.decoration = BoxDecoration::make(
             {.color = Color(0xFFFFFFFF),
              .borderRadius = BorderRadius::circular(12),
              .boxShadow = {{.color = Color(0x33000000), .offset = {0, 4}, .blurRadius = 12}}}),
         .clipBehavior = Clip::antiAlias,
         .child = make<Column>(
             {.crossAxisAlignment = CrossAxisAlignment::stretch,
              .children = {
                  make<Container>(
                      {.decoration = BoxDecoration::make(
                           {.gradient = LinearGradient{.begin = Alignment::topLeft(),
                                                       .end = Alignment::bottomRight(),
                                                       .colors = {kPrimary, Color(0xFFE91E63)}}}),
                       .height = 140}),
                  make<Padding>(
                      {.padding = EdgeInsets::all(16),
                       .child = make<Column>(
                           {.crossAxisAlignment = CrossAxisAlignment::start,
                            .spacing = 6,
                            .children = {text(u"Weekly summary"_qs, 18, Color(0xFF212121), 600),
                                         text(u"12 documents changed"_qs, 13),
                                         text(u"3 reviews waiting"_qs, 13),
                                         text(u"Last build passed"_qs, 13)}})}),
              }})});
}

// The nested Expanded views hand down what the fixed parts leave. Of 1280 px, the rail takes 80
// and the padding 32; of the remaining 1168, the side column takes 320 and the gap 16, so the tile
// list is 832 px wide.
ViewPtr typicalScreen()
{
    return make<DefaultTextStyle>(
        {.style = DefaultTextStyle::fallbackStyle(),
         .child = make<Container>(
             {.color = kSurface,
              .child = make<Column>(
                  {.crossAxisAlignment = CrossAxisAlignment::stretch,
                   .children = {
                       appBar(),
                       make<Expanded>(
                           {.child = make<Row>(
                                {.crossAxisAlignment = CrossAxisAlignment::stretch,
                                 .children = {
                                     rail(),
                                     make<Expanded>(
                                         {.child = make<Padding>(
                                              {.padding = EdgeInsets::all(16),
                                               .child = make<Row>(
                                                   {.crossAxisAlignment = CrossAxisAlignment::start,
                                                    .spacing = 16,
                                                    .children = {
                                                        make<Expanded>({.child = tileList()}),
                                                        make<SizedBox>(
                                                            {.width = 320.0,
                                                             .child = make<Column>(
                                                                 {.spacing = 16,
                                                                  .children = {
                                                                      card(),
                                                                      make<Row>(
                                                                          {.mainAxisAlignment = MainAxisAlignment::end,
                                                                           .spacing = 8,
                                                                           .children = {button(u"Cancel"_qs, false),
                                                                                        button(u"Open"_qs, true)}}),
                                                                  }})}),
                                                    }})})}),
                                 }})}),
                   }})})});
}

// 50 shadowed cards over a striped background, and 10 frosted panels above them.
ViewPtr effectsScreen(int changed = -1)
{
    // The order of this vector is the paint order of the Stack: stripes, cards, then frosted
    // panels. A backdrop filter works on what is already painted beneath it, so panels added
    // earlier would not blur the cards.
    std::vector<ViewPtr> layers;
    std::vector<ViewPtr> stripes;
    // Each stripe is 1280 / 16 = 80 px wide. The channels stay within 0 to 255: red climbs from 40
    // to 220 and blue falls from 200 to 50.
    for (int i = 0; i < 16; ++i)
        stripes.push_back(
            make<Expanded>({.child = make<ColoredBox>(
                                {.color = Color::fromARGB(255, 40 + i * 12, 120, 200 - i * 10)})}));
    // Stretched to the full height: the backdrops blur the stripes, not an empty background.
    layers.push_back(Positioned::fill(make<Row>(
        {.crossAxisAlignment = CrossAxisAlignment::stretch, .children = std::move(stripes)})));
    // Ten columns by five rows. Card 49 starts at 1140, 640 and, being 100 x 120, ends at 1240,
    // 760, still inside the screen. The default of -1 for changed matches no index, so all cards
    // are white.
    for (int i = 0; i < 50; ++i) {
        const double x = 24 + (i % 10) * 124;
        // The integer division is wanted: it gives the row, as the remainder gives the column.
        // Card 37 is in row 3, column 7, at 892, 490.
        const double y = 40 + (i / 10) * 150;
        layers.push_back(make<Positioned>(
            {.left = x,
             .top = y,
             // Each card is its own boundary, as an elevated Material surface is.
             .child = make<RepaintBoundary>({.child = make<Container>(
                 {.decoration = BoxDecoration::make(
                      {.color = i == changed ? Color(0xFFFFEB3B) : Color(0xFFFFFFFF),
                       .borderRadius = BorderRadius::circular(10),
                       .boxShadow =
                           {{.color = Color(0x40000000), .offset = {0, 6}, .blurRadius = 16}}}),
                  .width = 100,
                  .height = 120})})}));
    }
    // Two rows of five panels. The lower ones span 420 to 540 and cross the card rows that start
    // at 340 and 490, so the blur takes in card edges and shadows as well as stripes. The clip
    // around the filter keeps the effect to the rounded shape.
    for (int i = 0; i < 10; ++i) {
        layers.push_back(make<Positioned>(
            {.left = 40.0 + (i % 5) * 240,
             .top = i < 5 ? 20.0 : 420.0,
             .child = make<ClipRRect>(
                 {.borderRadius = BorderRadius::circular(16),
                  .child = make<BackdropFilter>(
                      {.filter =
                           ImageFilter::compose(ImageFilter::color(ColorFilter::saturation(1.8)),
                                                ImageFilter::blur(10, 10)),
                       .child = make<Container>(
                           {.color = Color(0x33FFFFFF), .width = 200, .height = 120})})})}));
    }
    return make<Stack>({.children = std::move(layers)});
}

// An engine and its Binding on this thread, frames drawn at the engine's fake time.
struct Engine {
    // The body runs after the members below are built, so the engine and its scope exist when
    // binding() is called.
    explicit Engine(double dpr = 1.0) { binding().setViewConfiguration({kScreen, dpr}); }
    Binding& binding() { return engine.slot<Binding>(); }
    // The frame time is zero on each call, so nothing driven by it advances between frames.
    void frame() { binding().scheduler().drawFrame(quorl::Duration{}); }

    // Member order matters: the engine is built from the clock and the scope from the engine.
    // Destruction runs the other way, so the scope closes while the engine is alive.
    std::shared_ptr<quorl::FakeClock> clock = std::make_shared<quorl::FakeClock>();
    quorl::EngineContext engine{{clock, QStringLiteral("paint bench")}};
    // Keeps this engine current while the struct lives; RasterCache::current() in fullFrames
    // relies on it.
    quorl::EngineContext::Scope scope{engine};
};

// Every render object lays out (and so paints) again in the next frame.
void markAllNeedsLayout(RenderObject& node)
{
    // The whole tree is walked because marking the root alone would let unchanged subtrees keep
    // their layout.
    node.markNeedsLayout();
    node.visitChildren([](RenderObject& child) { markAllNeedsLayout(child); });
}

int countRenderObjects(const RenderObject& node)
{
    // Starts at 1 for the node itself: a leaf gives 1, a node with two leaves 3.
    int n = 1;
    node.visitChildren([&n](RenderObject& child) { n += countRenderObjects(child); });
    return n;
}

// Rebuilds from new views, lays out and paints from the root, then rasterises the whole frame
// with the engine's caches; the phases' times go into the counters.
void fullFrames(benchmark::State& state, const std::function<ViewPtr()>& screen, double dpr)
{
    // Must come before the cache lookup, which needs the engine's scope to be open.
    Engine e(dpr);
    RasterCache& cache = RasterCache::current();
    // The size is in device pixels: 2560 x 1600 at DPR 2. One image serves all the frames, so its
    // allocation is not timed.
    QImage target(int(kScreen.width * dpr), int(kScreen.height * dpr),
                  QImage::Format_ARGB32_Premultiplied);
    // Draws one frame. The three sums are passed together or are all null, since only build is
    // tested before all three are written.
    auto draw = [&](double* build, double* pipeline, double* raster) {
        QElapsedTimer t;
        t.start();
        e.binding().attachRootView(screen());
        const qint64 built = t.nsecsElapsed();
        // Runs after the attach, so that render objects made by the new views are marked too, and
        // before the frame that acts on the marks. Its cost falls into the pipeline time.
        markAllNeedsLayout(e.binding().renderView());
        e.frame();
        const qint64 painted = t.nsecsElapsed();
        // The scene is the one the frame above left behind, so the capture has to follow it.
        // Capturing counts as raster time.
        const Scene scene = Scene::capture(e.binding().lastScene());
        cache.beginFrame();
        rasterizeInto(target, *scene.root(),
                      {.devicePixelRatio = dpr,
                       .background = Color(0xFFFFFFFF),
                       .cache = &cache,
                       .scene = &scene});
        const qint64 done = t.nsecsElapsed();
        // The readings are cumulative, so their differences are the phases: readings of 1, 4 and 9
        // ms add 1 to build, 3 to pipeline and 5 to raster.
        if (build) {
            *build += double(built) / 1e6;
            *pipeline += double(painted - built) / 1e6;
            *raster += double(done - painted) / 1e6;
        }
    };
    for (int i = 0; i < 3; ++i)
        draw(nullptr, nullptr, nullptr); // warm the caches
    // Comes after the warm-up, so the misses that filled the cache do not lower the reported
    // rates.
    cache.resetStats();
    double build = 0, pipeline = 0, raster = 0;
    for (auto _ : state)
        draw(&build, &pipeline, &raster);
    // Turns the sums into means: 250 ms over 100 iterations is reported as 2.5.
    const double n = double(state.iterations());
    state.counters["build_ms"] = build / n;
    state.counters["layoutPaint_ms"] = pipeline / n;
    state.counters["raster_ms"] = raster / n;
    // Counted after the loop, on the tree of the last frame, so the walk is not timed.
    state.counters["renderObjects"] = countRenderObjects(e.binding().renderView());
    state.counters["boundaryHitRate"] = cache.stats().boundaryHitRate();
    state.counters["maskHitRate"] = cache.stats().maskHitRate();
    state.counters["backdropHitRate"] = cache.stats().backdropHitRate();
}

void BM_FullFrameTypical(benchmark::State& state)
{
    fullFrames(
        state, [] { return typicalScreen(); }, 1.0);
}
BENCHMARK(BM_FullFrameTypical)->Unit(benchmark::kMillisecond);

// The lambda is needed because effectsScreen takes a parameter: its default value is lost when the
// function itself is converted to a std::function without arguments.
void BM_FrameWithEffects(benchmark::State& state)
{
    fullFrames(
        state, [] { return effectsScreen(); }, 2.0);
}
BENCHMARK(BM_FrameWithEffects)->Unit(benchmark::kMillisecond);

void BM_FrameWithEffectsOneCardChanged(benchmark::State& state)
{
    std::shared_ptr<quorl::FakeClock> clock = std::make_shared<quorl::FakeClock>();
    quorl::EngineContext engine{{clock, QStringLiteral("paint bench")}};
    quorl::EngineContext::Scope scope{engine};
    // Declared last, so the host is destroyed before the scope and the engine it refers to.
    OffscreenHost host(engine, {.size = kScreen, .devicePixelRatio = 2});
    host.binding().attachRootView(effectsScreen());
    // An untimed full frame with all cards white gives the loop a previous frame to differ from.
    host.renderFrame();
    RasterCache& cache = RasterCache::current();
    cache.resetStats();
    int changed = 0;
    double redrawn = 0;
    for (auto _ : state) {
        // 7 and 50 share no factor, so the mark runs 7, 14, ... 49, 6 and reaches all 50 cards
        // before it repeats. From the second iteration on two cards differ from the last frame:
        // the new yellow one and the one turning white again.
        changed = (changed + 7) % 50;
        host.binding().attachRootView(effectsScreen(changed));
        host.renderFrame();
        // Areas are summed as doubles, so large rectangles cannot overflow an int.
        for (const QRect& r : host.connection().lastRedrawn())
            redrawn += double(r.width()) * r.height();
    }
    state.counters["redrawnPixels"] = redrawn / double(state.iterations());
    state.counters["maskHitRate"] = cache.stats().maskHitRate();
}
BENCHMARK(BM_FrameWithEffectsOneCardChanged)->Unit(benchmark::kMillisecond);

} // namespace
