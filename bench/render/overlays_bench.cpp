// Frames of the overlay elements on the typical screen (1280 x 800: an app bar, a side rail, a
// 40-row list with icons, a card and two buttons), drawn by the offscreen host (damage-only
// raster) on a fake clock:
//
// - BM_ShowDialogFirstFrame: navigator.showDialog of a declared dialog to the dialog's first
//   frame (route pushed, dialog built, laid out, painted and rasterised). Counted: the builds of
//   the page and of a view in it that depends on the theme and the route during that frame (must
//   be 0), and the elements rebuilt.
// - BM_ToastFadeFrame: one frame of a toast's fade-out; counted: the pixels rasterised per frame,
//   against the toast's own bounds.
// - BM_LinkedPopoverScrollFrame/open: one frame of the list scrolled by 3 pixels while a popover
//   linked to a row follows it (open = 1) or without a popover (open = 0); the difference is the
//   popover's cost per frame.
//
// Text needs a QGuiApplication, so this program has its own main; run it with
// QT_QPA_PLATFORM=offscreen from a release build.

#include "render/builders/overlays/declared_dialog.h"
#include "render/builders/overlays/popover_view.h"
#include "render/components/navigator_controller.h"
#include "render/components/toast.h"
#include "render/element_register.h"

#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include "toolkit/foundation/counters.h"
#include "toolkit/hosts/offscreen_host.h"
#include "toolkit/material/app_bar.h"
#include "toolkit/material/buttons.h"
#include "toolkit/material/material.h"
#include "toolkit/material/navigation_bars.h"
#include "toolkit/material/scaffold.h"
#include "toolkit/material/theme.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/component.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/icon.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/routes.h"
#include "toolkit/widgets/scroll_controller.h"
#include "toolkit/widgets/scroll_position.h"
#include "toolkit/widgets/scroll_views.h"
#include "toolkit/widgets/text_views.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

namespace {

using namespace tk;
using quorl::Duration;

constexpr Size kScreen{1280, 800};

ViewPtr label(const QString& data)
{
    return make<Text>({.data = data, .overflow = TextOverflow::ellipsis, .maxLines = 1});
}

ViewPtr symbol(const char* name)
{
    return make<Icon>({.icon = IconData::material(QString::fromLatin1(name))});
}

// A row of a list tile's size; row 5 carries the popover when one is asked for.
ViewPtr row(int i, bool popover)
{
    ViewPtr content = make<SizedBox>(
        {.height = 56.0,
         .child = make<Padding>(
             {.padding = EdgeInsets::symmetric(16, 0),
              .child = make<Row>(
                  {.spacing = 16,
                   .children = {
                       symbol(i % 2 ? "description" : "image"),
                       make<Expanded>({.child = label(u"Document "_qs + QString::number(i))}),
                       label(QString::number(i * 7 % 60) + u" KB"_qs)}})})});
    if (!popover || i != 5)
        return content;
    return make<quorl::QuorlPopover>({
        .openValue = true,
        .matchAnchorWidth = true,
        .content = make<Material>({.elevation = 3.0,
                                   .child = make<Padding>({.padding = EdgeInsets::all(12),
                                                           .child = label(u"Details"_qs)})}),
        .anchor = std::move(content),
    });
}

// Builds of a view of the page that depends on the theme and on its route, as most page views
// do: a dialog pushed over the page must not rebuild it.
int pageElementBuilds = 0;

ViewPtr routeDependentLabel()
{
    return make<Builder>({.builder = [](BuildContext& context) {
        ++pageElementBuilds;
        (void)Theme::of(context);
        (void)ModalRoute::of(context);
        return label(u"Shared with 3 people"_qs);
    }});
}

ViewPtr typicalScreen(ScrollController* controller, bool popover, ViewPtr extra)
{
    std::vector<NavigationRailDestination> destinations;
    const char* icons[] = {"home", "folder", "star", "history", "settings", "help"};
    for (const char* icon : icons)
        destinations.push_back({.icon = symbol(icon), .label = label(QString::fromLatin1(icon))});
    std::vector<ViewPtr> side = {
        make<Card>({.elevation = 3.0,
                    .clipBehavior = Clip::antiAlias,
                    .child = make<Padding>(
                        {.padding = EdgeInsets::all(16), .child = label(u"Weekly summary"_qs)})}),
        make<Row>(
            {.mainAxisAlignment = MainAxisAlignment::end,
             .spacing = 8,
             .children = {make<OutlinedButton>({.onPressed = [] {}, .child = label(u"Cancel"_qs)}),
                          make<FilledButton>({.onPressed = [] {}, .child = label(u"Open"_qs)})}}),
    };
    side.push_back(routeDependentLabel());
    if (extra)
        side.push_back(std::move(extra));
    return make<Scaffold>({
        .appBar = make<AppBar>({.leading = symbol("menu"), .title = label(u"Projects"_qs)}),
        .body = make<Row>({
            .crossAxisAlignment = CrossAxisAlignment::stretch,
            .children =
                {make<NavigationRail>({.destinations = std::move(destinations),
                                       .selectedIndex = 0,
                                       .onDestinationSelected = [](int) {},
                                       .labelType = NavigationRailLabelType::all}),
                 make<Expanded>(
                     {.child = make<ListView>(
                          {.options = {.controller = controller},
                           .delegate = SliverChildDelegate::builderOf(
                               [popover](BuildContext&, int i) { return row(i, popover); }, 40)})}),
                 make<SizedBox>(
                     {.width = 320.0,
                      .child = make<Padding>(
                          {.padding = EdgeInsets::all(16),
                           .child = make<Column>({.spacing = 16, .children = std::move(side)})})})},
        }),
    });
}

struct OverlayEngine {
    explicit OverlayEngine(ViewPtr page)
    {
        (void)quorl::QuorlRegister::instance();
        auto route = std::make_shared<PageRoute>(
            PageRoute::Options{.builder = [this, page](BuildContext&, const AnimationPtr&) {
                ++pageBuilds;
                return page;
            }});
        host.binding().attachRootView(
            make<MaterialApp>({.themeMode = ThemeMode::light,
                               .home = make<Navigator>({.initialRoutes = {std::move(route)}})}));
        settle();
    }
    void settle()
    {
        for (int i = 0; i < 40 && host.renderFrame(); ++i)
            clock->advance(Duration::fromMilliseconds(16));
    }
    bool frame(Duration step = Duration::fromMilliseconds(16))
    {
        clock->advance(step);
        return host.renderFrame();
    }

    std::shared_ptr<quorl::FakeClock> clock = std::make_shared<quorl::FakeClock>();
    quorl::EngineContext engine{{clock, QStringLiteral("overlays bench")}};
    quorl::EngineContext::Scope scope{engine};
    OffscreenHost host{engine, {.size = kScreen, .devicePixelRatio = 1}};
    int pageBuilds = 0;
};

void BM_ShowDialogFirstFrame(benchmark::State& state)
{
    ViewPtr declared = make<quorl::QuorlDeclaredDialog>(
        {.id = u"confirm"_qs,
         .child = make<Padding>(
             {.padding = EdgeInsets::all(24),
              .child = make<Column>(
                  {.children = {
                       label(u"Delete 3 documents?"_qs),
                       make<TextButton>({.onPressed = [] {}, .child = label(u"Delete"_qs)}),
                   }})})});
    OverlayEngine e(typicalScreen(nullptr, false, declared));
    if (pageElementBuilds == 0) {
        state.SkipWithError("the page's route-dependent view was never built");
        return;
    }
    std::int64_t pageBuildsInFrame = 0, rebuilt = 0;
    for (auto _ : state) {
        const int before = e.pageBuilds + pageElementBuilds;
        workCounters().reset();
        (void)quorl::QuorlNavigatorController::show({}, u"confirm"_qs);
        e.host.renderFrame();
        pageBuildsInFrame += e.pageBuilds + pageElementBuilds - before;
        rebuilt += workCounters().elementsRebuilt;
        state.PauseTiming();
        quorl::QuorlNavigatorController::close({});
        e.settle();
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["pageBuilds"] = double(pageBuildsInFrame) / n;
    state.counters["elementsRebuilt"] = double(rebuilt) / n;
}
BENCHMARK(BM_ShowDialogFirstFrame)->Unit(benchmark::kMillisecond);

void BM_ToastFadeFrame(benchmark::State& state)
{
    OverlayEngine e(
        typicalScreen(nullptr, false, make<SizedBox>({.key = valueKey(quorl::Value(1))})));
    BuildContext* place = e.host.binding().rootElement();
    // A context inside the navigator: the first element below the route's overlay.
    std::function<BuildContext*(Element&)> below = [&](Element& element) -> BuildContext* {
        if (element.view().key() && element.view().key()->equals(*valueKey(quorl::Value(1))))
            return &element;
        BuildContext* found = nullptr;
        element.visitChildren([&](Element& child) {
            if (!found)
                found = below(child);
        });
        return found;
    };
    place = below(*e.host.binding().rootElement());
    if (!place) {
        state.SkipWithError("no place for the toast");
        return;
    }
    std::int64_t pixels = 0, frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (frames % 8 == 0) {
            // A new toast, brought to the start of its fade-out: built, faded in, held 100 ms.
            quorl::QuorlToast::show(*place, u"Copied to the clipboard"_qs,
                                    {.duration = Duration::fromMilliseconds(100)});
            e.frame();
            e.frame();
            e.frame(Duration::fromMilliseconds(160));
            e.frame(Duration::fromMilliseconds(120));
        }
        workCounters().reset();
        state.ResumeTiming();
        e.frame(Duration::fromMilliseconds(16));
        pixels += workCounters().pixelsRasterised;
        ++frames;
    }
    state.counters["pixelsPerFrame"] = double(pixels) / double(frames);
    state.counters["screenPixels"] = kScreen.width * kScreen.height;
}
BENCHMARK(BM_ToastFadeFrame)->Unit(benchmark::kMillisecond);

void BM_LinkedPopoverScrollFrame(benchmark::State& state)
{
    ScrollController controller;
    const bool open = state.range(0) != 0;
    OverlayEngine e(typicalScreen(&controller, open, nullptr));
    double offset = 0;
    double direction = 3;
    for (auto _ : state) {
        offset += direction;
        if (offset > 150 || offset < 0)
            direction = -direction;
        controller.jumpTo(offset);
        e.frame();
    }
}
BENCHMARK(BM_LinkedPopoverScrollFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
