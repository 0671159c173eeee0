// Frames of a Material page at 1280 x 800 built from the real components:
//
// - BM_FullFrameTypical: the typical screen (a Scaffold with an AppBar, a NavigationRail, 40
//   list rows with icons in a ListView, a filled and an outlined button, and a Card with a
//   shadow and an anti-aliased rounded clip) rebuilt from new views, laid out and painted again
//   from the root, and rasterised whole, with warm caches. The counters split the frame into
//   its phases. The rows are a Row of an icon and two texts at a list tile's size (56 high).
// - BM_TabSwitch: one frame of a tab change under way (a TabBar over a TabBarView of three
//   pages of rows), drawn by the offscreen host; each iteration advances the animation by 16 ms
//   and starts the next change when one has finished.
//
// Text needs a QGuiApplication, so this program has its own main; run it with
// QT_QPA_PLATFORM=offscreen from a release build.

#include "toolkit/hosts/offscreen_host.h"
#include "toolkit/material/app_bar.h"
#include "toolkit/material/buttons.h"
#include "toolkit/material/material.h"
#include "toolkit/material/navigation_bars.h"
#include "toolkit/material/scaffold.h"
#include "toolkit/material/tabs.h"
#include "toolkit/material/theme.h"
#include "toolkit/painting/raster_cache.h"
#include "toolkit/painting/rasterizer.h"
#include "toolkit/painting/scene.h"
#include "toolkit/rendering/render_view.h"
#include "toolkit/scheduler/scheduler.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/icon.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/scroll_views.h"
#include "toolkit/widgets/text_views.h"

#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

namespace {

using namespace tk;

// Measures whole frames of a Material page in two ways. The first benchmark drives the binding
// itself: it attaches a new view tree, forces layout everywhere, draws the frame, captures the
// scene and rasterises it into one image, reading a timer between the phases. The second leaves
// drawing to an offscreen host and moves a fake clock and a tab controller. Both take their list
// content from the same builders and keep their engine context's scope open for the whole run.
constexpr Size kScreen{1280, 800};

ViewPtr label(const QString& data)
{
    // One line with an ellipsis keeps a text's height independent of its width, so long data can't
    // make a row or the card grow.
    return make<Text>({.data = data, .overflow = TextOverflow::ellipsis, .maxLines = 1});
}

ViewPtr symbol(const char* name)
{
    return make<Icon>({.icon = IconData::material(QString::fromLatin1(name))});
}

// A row of a list tile's size: a leading icon, a title and a subtitle, a trailing text.
ViewPtr row(int i)
{
    // The index varies the icon, the title and the size text, while the subtitle is the same in
    // every row. The size is (i * 7) % 60, so row 10 shows 10 KB. Expanded takes the width left
    // between the icon and the size, which pushes the size to the right edge.
    return make<SizedBox>(
        {.height = 56.0,
         .child = make<Padding>(
             {.padding = EdgeInsets::symmetric(16, 0),
              .child = make<Row>(
                  {.spacing = 16,
                   .children = {symbol(i % 2 ? "description" : "image"),
                                make<Expanded>(
                                    {.child = make<Column>(
                                         {.mainAxisAlignment = MainAxisAlignment::center,
                                          .crossAxisAlignment = CrossAxisAlignment::start,
                                          .children = {label(u"Document "_qs + QString::number(i)),
                                                       label(u"Edited 3 minutes ago"_qs)}})}),
                                label(QString::number(i * 7 % 60) + u" KB"_qs)}})})});
}

ViewPtr rows(int count)
{
    // The delegate makes a row when it is asked for an index instead of holding a list of views.
    // Forty rows are 40 x 56 = 2240 px high, well over the 800 px screen, so about 15 can be in
    // view at once. The lambda captures nothing, so it can outlive this call.
    return make<ListView>({.delegate = SliverChildDelegate::builderOf(
                               [](BuildContext&, int i) { return row(i); }, count)});
}

ViewPtr card()
{
    // The coloured block is stretched over the top, so the rounded clip has corners to cut from
    // it. The card sits in the 320 px side column behind 16 px of padding, which leaves it at most
    // 288 px of width.
    return make<Card>(
        {.elevation = 3.0,
         .clipBehavior = Clip::antiAlias,
         .child = make<Column>(
             {.crossAxisAlignment = CrossAxisAlignment::stretch,
              .children = {
                  make<SizedBox>(
                      {.height = 140.0, .child = make<ColoredBox>({.color = Color(0xFF6750A4)})}),
                  make<Padding>(
                      {.padding = EdgeInsets::all(16),
                       .child = make<Column>({.crossAxisAlignment = CrossAxisAlignment::start,
                                              .spacing = 6,
                                              .children = {label(u"Weekly summary"_qs),
                                                           label(u"12 documents changed"_qs),
                                                           label(u"3 reviews waiting"_qs)}})})}})});
}

ViewPtr typicalScreen()
{
    std::vector<NavigationRailDestination> destinations;
    // These are parallel arrays: entry i of both makes one destination, so adding one means
    // changing both arrays and the loop's 6 together.
    const char* icons[] = {"home", "folder", "star", "history", "settings", "help"};
    const char* names[] = {"Home", "Files", "Starred", "Recent", "Settings", "Help"};
    for (int i = 0; i < 6; ++i)
        destinations.push_back(
            {.icon = symbol(icons[i]), .label = label(QString::fromLatin1(names[i]))});
    // Fixing light mode keeps the page from following a system setting. The body's row stretches
    // its children to the full height, and the list gets the width that the rail and the 320 px
    // column leave. Each call returns new views, which the full-frame benchmark needs to rebuild
    // in every draw.
    return make<MaterialApp>(
        {.themeMode = ThemeMode::light,
         .home = make<Scaffold>(
             {.appBar = make<AppBar>(
                  {.leading = symbol("menu"),
                   .title = label(u"Projects"_qs),
                   .actions = {make<IconButton>({.onPressed = [] {}, .icon = symbol("search")}),
                               make<IconButton>(
                                   {.onPressed = [] {}, .icon = symbol("more_vert")})}}),
              .body = make<Row>(
                  {.crossAxisAlignment = CrossAxisAlignment::stretch,
                   .children = {
                       make<NavigationRail>({.destinations = std::move(destinations),
                                             .selectedIndex = 0,
                                             .onDestinationSelected = [](int) {},
                                             .labelType = NavigationRailLabelType::all}),
                       make<Expanded>({.child = rows(40)}),
                       make<SizedBox>(
                           {.width = 320.0,
                            .child = make<Padding>(
                                {.padding = EdgeInsets::all(16),
                                 .child = make<Column>(
                                     {.spacing = 16,
                                      .children = {
                                          card(),
                                          make<Row>(
                                              {.mainAxisAlignment = MainAxisAlignment::end,
                                               .spacing = 8,
                                               .children = {make<OutlinedButton>(
                                                                {.onPressed = [] {},
                                                                 .child = label(u"Cancel"_qs)}),
                                                            make<FilledButton>(
                                                                {.onPressed = [] {},
                                                                 .child = label(
                                                                     u"Open"_qs)})}})}})})})}})})});
}

// A binding without a host, for a benchmark that rasterises by itself. The constructor sets the
// screen size, and attaching a root is up to the caller. Its body can use engine, declared further
// down, because members are initialised before it runs.
struct Engine {
    Engine() { binding().setViewConfiguration({kScreen, 1.0}); }
    Binding& binding() { return engine.slot<Binding>(); }
    // Each frame gets the same zero time stamp, so frame time doesn't advance from one draw to the
    // next.
    void frame() { binding().scheduler().drawFrame(quorl::Duration{}); }

    // Keep this order: the context takes the clock and the scope takes the context, and they are
    // torn down in reverse.
    std::shared_ptr<quorl::FakeClock> clock = std::make_shared<quorl::FakeClock>();
    quorl::EngineContext engine{{clock, QStringLiteral("page frame bench")}};
    quorl::EngineContext::Scope scope{engine};
};

// Marks the node and then its whole subtree, so layout can't skip parts whose new views equal the
// last ones. Without it the layout phase could shrink to very little, as the page's content is the
// same in every draw.
void markAllNeedsLayout(RenderObject& node)
{
    node.markNeedsLayout();
    node.visitChildren([](RenderObject& child) { markAllNeedsLayout(child); });
}

// Adds the children's subtree counts to one for the node itself, so a leaf gives 1.
int countRenderObjects(const RenderObject& node)
{
    int n = 1;
    node.visitChildren([&n](RenderObject& child) { n += countRenderObjects(child); });
    return n;
}

void BM_FullFrameTypical(benchmark::State& state)
{
    Engine e;
    RasterCache& cache = RasterCache::current();
    // Allocated once and reused by every draw, so the allocation isn't part of the raster time.
    QImage target(int(kScreen.width), int(kScreen.height), QImage::Format_ARGB32_Premultiplied);
    double build = 0, pipeline = 0, raster = 0;
    const auto draw = [&](bool measure) {
        // One timer runs through the draw, and each phase is the difference of two readings: with
        // built at 2 ms, painted at 7 ms and done at 12 ms, the sums grow by 2, 5 and 5.
        QElapsedTimer t;
        t.start();
        // Creating the views counts as build time together with attaching them. Any build work the
        // binding puts off until the frame shows up in layoutPaint_ms instead.
        e.binding().attachRootView(typicalScreen());
        const qint64 built = t.nsecsElapsed();
        // Has to come after the attach, which can bring in new render objects, and before the
        // frame, which does the layout. The marking itself counts as pipeline time.
        markAllNeedsLayout(e.binding().renderView());
        e.frame();
        const qint64 painted = t.nsecsElapsed();
        // Taken from the frame just drawn. The capture and beginFrame both count as raster time.
        const Scene scene = Scene::capture(e.binding().lastScene());
        cache.beginFrame();
        // No list of changed areas is passed. The call gets the addresses of cache and scene, both
        // of which outlive it.
        rasterizeInto(target, *scene.root(),
                      {.devicePixelRatio = 1.0,
                       .background = Color(0xFFFFFFFF),
                       .cache = &cache,
                       .scene = &scene});
        const qint64 done = t.nsecsElapsed();
        if (measure) {
            build += double(built) / 1e6;
            pipeline += double(painted - built) / 1e6;
            raster += double(done - painted) / 1e6;
        }
    };
    // These draws fill the caches and stay out of the sums. The library may call this function
    // several times with different iteration counts, and each call has to warm up again with its
    // new Engine.
    for (int i = 0; i < 3; ++i)
        draw(false);
    for (auto _ : state)
        draw(true);
    // The sums hold measured draws alone, so dividing by the iterations gives averages per draw.
    // Together they come to slightly less than the reported time, which also covers releasing the
    // scene.
    const double n = double(state.iterations());
    state.counters["build_ms"] = build / n;
    state.counters["layoutPaint_ms"] = pipeline / n;
    state.counters["raster_ms"] = raster / n;
    state.counters["renderObjects"] = countRenderObjects(e.binding().renderView());
}
BENCHMARK(BM_FullFrameTypical)->Unit(benchmark::kMillisecond);

void BM_TabSwitch(benchmark::State& state)
{
    // Set up here rather than through Engine, as the host is built on a context and the loop has
    // to move the clock. The host is declared last, so it is destroyed first, while the context
    // and its scope still exist.
    std::shared_ptr<quorl::FakeClock> clock = std::make_shared<quorl::FakeClock>();
    quorl::EngineContext engine{{clock, QStringLiteral("tab switch bench")}};
    quorl::EngineContext::Scope scope{engine};
    OffscreenHost host(engine, {.size = kScreen, .devicePixelRatio = 1});
    std::vector<ViewPtr> tabs, pages;
    // The 3 appears again as the controller's length and in the loop's modulo, and all of them
    // have to agree.
    for (int i = 0; i < 3; ++i) {
        tabs.push_back(make<Tab>({.text = u"Tab "_qs + QString::number(i)}));
        pages.push_back(rows(40));
    }
    host.binding().attachRootView(make<MaterialApp>(
        {.themeMode = ThemeMode::light,
         .home = make<DefaultTabController>(
             {.length = 3,
              .child = make<Scaffold>(
                  {.appBar = make<AppBar>({.title = label(u"Tabs"_qs),
                                           .bottom = make<TabBar>({.tabs = std::move(tabs)})}),
                   .body = make<TabBarView>({.children = std::move(pages)})})})}));
    // Drawn before the search so there is a built tree to walk, and before the loop so the first
    // frame isn't timed.
    host.renderFrame();
    // Borrowed from the tree, not owned, so it depends on the tree staying mounted. Nothing below
    // attaches another root.
    TabController* controller = nullptr;
    // Walks depth first until it meets a TabBarState and takes its controller. Once that is set,
    // the check at the top ends the remaining visits at once.
    std::function<void(Element&)> find = [&](Element& element) {
        if (controller)
            return;
        if (auto* stateful = dynamic_cast<StatefulElement*>(&element)) {
            if (auto* tabBar = dynamic_cast<TabBarState*>(&stateful->state()))
                controller = tabBar->controller();
        }
        element.visitChildren(find);
    };
    find(*host.binding().rootElement());
    // The loop dereferences controller, so a failed search ends the run with an error before it.
    if (!controller) {
        state.SkipWithError("no tab controller");
        return;
    }
    // The targets run 1, 2, 0, 1 and so on. The change from 2 to 0 spans two tabs, the others one.
    int next = 1;
    for (auto _ : state) {
        // While a change is running no new one is started, so it can reach its end instead of
        // being restarted in every iteration. Starting one is part of that iteration's time.
        if (!controller->indexIsChanging()) {
            controller->animateTo(next);
            next = (next + 1) % 3;
        }
        // The clock moves first, so the frame shows the animation 16 ms further on. As this time
        // is simulated, the step stays the same however long a frame takes to draw.
        clock->advance(quorl::Duration::fromMilliseconds(16));
        host.renderFrame();
    }
}
BENCHMARK(BM_TabSwitch)->Unit(benchmark::kMillisecond);

} // namespace
