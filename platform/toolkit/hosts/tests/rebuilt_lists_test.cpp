// Lists whose rows change between builds, shown through the host as a window shows them: after
// every build, both the scene and the frame drawn from the damage must equal a screen drawn from
// scratch for the same tree. Scroll views paint their contents as repaint boundaries of their
// own, so a list that starts empty, gains rows or loses them repaints a boundary whose bounds
// change under the boundary that draws it.

#include "toolkit/hosts/offscreen_host.h"
#include "toolkit/painting/image_compare.h"
#include "toolkit/painting/rasterizer.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/directionality.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/scroll_views.h"
#include "toolkit/widgets/sliver_list_views.h"
#include "toolkit/widgets/text_views.h"

#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "engine/microtask_queue.h"

#include <gtest/gtest.h>

#include <functional>

namespace tk {
namespace {

struct ListEngine {
    std::shared_ptr<quorl::FakeClock> clock = std::make_shared<quorl::FakeClock>();
    quorl::EngineContext context{{clock, u"rebuilt lists"_qs}};
};

using ListOfRows = std::function<ViewPtr(const QStringList&)>;

constexpr Size kScreen{200, 160};

ViewPtr onScreen(ViewPtr list)
{
    return make<Directionality>(
        {.textDirection = TextDirection::ltr,
         .child = make<ColoredBox>({.color = Color(0xFFFFFFFF), .child = std::move(list)})});
}

std::vector<ViewPtr> paddedTexts(const QStringList& rows)
{
    std::vector<ViewPtr> children;
    for (const QString& row : rows)
        children.push_back(
            make<Padding>({.padding = EdgeInsets::all(2), .child = make<Text>({.data = row})}));
    return children;
}

QImage drawnFromScratch(const ViewPtr& view)
{
    ListEngine fresh;
    quorl::EngineContext::Scope scope(fresh.context);
    OffscreenHost host(fresh.context, {.size = kScreen});
    host.binding().attachRootView(view);
    host.renderFrame();
    return host.frame().copy();
}

// Rows that appear, change their text, shrink to one, grow again, empty and come back.
const std::vector<QStringList> kBuilds = {
    {},
    {u"alpha"_qs, u"beta"_qs, u"gamma"_qs},
    {u"alpha"_qs, u"BETA"_qs, u"gamma"_qs},
    {u"one"_qs},
    {u"one"_qs, u"two"_qs, u"three"_qs, u"four"_qs},
    {},
    {u"x"_qs},
};

void expectEveryBuildShownAsDrawnFromScratch(const ListOfRows& list)
{
    std::vector<QImage> expected;
    for (const QStringList& rows : kBuilds)
        expected.push_back(drawnFromScratch(onScreen(list(rows))));

    ListEngine engine;
    quorl::EngineContext::Scope scope(engine.context);
    OffscreenHost host(engine.context, {.size = kScreen});
    for (std::size_t i = 0; i < kBuilds.size(); ++i) {
        SCOPED_TRACE(QString(u"rows: "_qs + kBuilds[i].join(u", ")).toStdString());
        host.binding().attachRootView(onScreen(list(kBuilds[i])));
        engine.clock->advance(quorl::Duration::fromMilliseconds(16));
        host.renderFrame();
        engine.context.microtasks().drain();
        const QImage scene = rasterize(*host.binding().lastScene(), kScreen, {});
        EXPECT_EQ(compareImages(scene, expected[i], 0).differingPixels, 0) << "the scene";
        EXPECT_EQ(compareImages(host.frame(), expected[i], 0).differingPixels, 0)
            << "the frame drawn from the damage";
    }
}

TEST(RebuiltLists, AColumnShowsEveryBuild)
{
    expectEveryBuildShownAsDrawnFromScratch(
        [](const QStringList& rows) { return make<Column>({.children = paddedTexts(rows)}); });
}

TEST(RebuiltLists, AColumnInASingleChildScrollViewShowsEveryBuild)
{
    expectEveryBuildShownAsDrawnFromScratch([](const QStringList& rows) {
        return make<SingleChildScrollView>(
            {.child = make<Column>({.crossAxisAlignment = CrossAxisAlignment::stretch,
                                    .children = paddedTexts(rows)})});
    });
}

TEST(RebuiltLists, AListViewOfBuiltRowsShowsEveryBuild)
{
    expectEveryBuildShownAsDrawnFromScratch([](const QStringList& rows) {
        return make<ListView>({.delegate = SliverChildDelegate::builderOf(
                                   [rows](BuildContext&, int index) -> ViewPtr {
                                       return make<Text>({.data = rows[index]});
                                   },
                                   int(rows.size()))});
    });
}

// Groups of rows, as the problems panel lists a file's findings under the file.
TEST(RebuiltLists, AListViewOfGroupsShowsEveryBuild)
{
    expectEveryBuildShownAsDrawnFromScratch([](const QStringList& rows) {
        return make<ListView>({.delegate = SliverChildDelegate::builderOf(
                                   [rows](BuildContext&, int index) -> ViewPtr {
                                       return make<Column>(
                                           {.mainAxisSize = MainAxisSize::min,
                                            .crossAxisAlignment = CrossAxisAlignment::start,
                                            .children = paddedTexts({rows[index], u"- item"_qs})});
                                   },
                                   int(rows.size()))});
    });
}

} // namespace
} // namespace tk
