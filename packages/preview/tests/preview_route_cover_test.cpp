// The route cover on the toolkit's navigators: a dialog over the panel's route, its exit
// animation, a page over the route that holds the panel's navigator, the panel's own entrance.

#include "preview/preview_route_cover.h"

#include "toolkit/testing/finder.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/layout_builder.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/routes.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using tk::make;

// Checks the rule alone, without navigators. Apart from the empty list, each row changes one thing
// about the topmost, still route, so a failing row points to the reason that was missed.
TEST(PreviewCoveredByRoutesTest, AnyReasonCovers)
{
    struct Case {
        const char* name;
        // One record for each route around the panel. A single covered record is enough, as the
        // outer route row shows: its first record is clear and its second is not current.
        std::vector<RouteCoverRecord> records;
        bool leaving;
        bool covered;
    };
    const std::vector<Case> cases = {
        {"no route", {}, false, false},
        {"topmost and still", {{0, true, false}}, false, false},
        {"a route above", {{0, false, false}}, false, true},
        {"the route above still going", {{0.01, true, false}}, false, true},
        {"its own entrance", {{0, true, true}}, false, true},
        {"an outer route covered", {{0, true, false}, {0, false, false}}, false, true},
        {"a route leaving", {{0, true, false}}, true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(previewCoveredByRoutes(c.records, c.leaving), c.covered) << c.name;
}

// Makes a route whose content is built on demand, with a 100 ms transition so that tests can stop
// halfway through it. Passing false for opaque gives a dialog-like route that leaves the one below
// visible.
tk::RoutePtr page(std::function<tk::ViewPtr()> content, bool opaque = true)
{
    return std::make_shared<tk::PageRoute>(tk::PageRoute::Options{
        .builder = [content](tk::BuildContext&, const tk::AnimationPtr&) { return content(); },
        .transitionDuration = Duration::fromMilliseconds(100),
        .opaque = opaque});
}

// Nests two navigators so that a route can be pushed either beside the panel's own page or over
// the page that holds its navigator. The cover has to notice both.
class PreviewRouteCoverTest : public ::testing::Test {
protected:
    // The panel stands in a page of a navigator that is itself in the outer navigator's home.
    void start()
    {
        // Created once, outside the home page's builder, so a rebuild of home hands the inner
        // navigator the same route again.
        const tk::RoutePtr panelPage = page([this] {
            return make<tk::Builder>({.builder = [this](tk::BuildContext& context) -> tk::ViewPtr {
                // The sync is made from a context inside the panel's page, since the enclosing
                // routes are found from there. It runs again on each build of this builder.
                cover.syncTo(context);
                return make<tk::SizedBox>(
                    {.key = tk::valueKey(Value(u"panel"_qs)), .width = 10, .height = 10});
            }});
        });
        const tk::RoutePtr home = page([panelPage] {
            return make<tk::Navigator>(
                {.key = tk::valueKey(Value(u"inner"_qs)), .initialRoutes = {panelPage}});
        });
        tester.pumpView(make<tk::Navigator>(
            {.key = tk::valueKey(Value(u"outer"_qs)), .initialRoutes = {home}}));
        // Looked up by key, because both navigators are of the same type.
        outer = tester.state<tk::NavigatorState>(tk::Finder::byKey(Value(u"outer"_qs)));
        inner = tester.state<tk::NavigatorState>(tk::Finder::byKey(Value(u"inner"_qs)));
        ASSERT_TRUE(outer && inner);
        // Added after the first pump, so the count starts from a settled panel and leaves out
        // whatever the first sync did.
        changes = cover.addListener([this] { ++told; });
    }

    tk::ViewTester tester;
    PreviewRouteCover cover;
    tk::NavigatorState* outer = nullptr;
    tk::NavigatorState* inner = nullptr;
    Subscription changes;
    int told = 0;
};

TEST_F(PreviewRouteCoverTest, ADialogCoversUntilItsPopAnimationHasEnded)
{
    start();
    EXPECT_FALSE(cover.value()) << "the topmost route with nothing moving";

    (void)outer->push(page([] { return tk::SizedBox::shrink(); }, false));
    // Read with no pump after the push: the cover must change at once, not a frame later.
    EXPECT_TRUE(cover.value()) << "the home route is no longer current";
    tester.pumpAndSettle();
    EXPECT_TRUE(cover.value());

    outer->pop();
    EXPECT_TRUE(cover.value()) << "current again, but the dialog is still leaving";
    // Half of the 100 ms transition, so the dialog is still on its way out.
    tester.pump(Duration::fromMilliseconds(50));
    EXPECT_TRUE(cover.value());
    tester.pumpAndSettle();
    EXPECT_FALSE(cover.value()) << "the exit animation has ended";
    // The push turns the value true and the end of the exit turns it false. The pop in between
    // changes nothing, so it must not be told.
    EXPECT_EQ(told, 2) << "told only when the value changes";
}

// Here the panel's own route stops being current while the outer navigator stays as it was.
TEST_F(PreviewRouteCoverTest, APageInThePanelsOwnNavigatorCoversAndUncoversToo)
{
    start();
    (void)inner->push(page([] { return tk::SizedBox::shrink(); }));
    EXPECT_TRUE(cover.value());
    tester.pumpAndSettle();
    inner->pop();
    tester.pumpAndSettle();
    EXPECT_FALSE(cover.value());
}

TEST_F(PreviewRouteCoverTest, APanelComingInIsCoveredUntilItsEntranceEnds)
{
    start();
    PreviewRouteCover entering;
    (void)outer->push(page([&entering] {
        return make<tk::Builder>({.builder = [&entering](tk::BuildContext& context) -> tk::ViewPtr {
            entering.syncTo(context);
            return tk::SizedBox::shrink();
        }});
    }));
    // Builders run during a frame, so the second cover has no route to follow until this pump. The
    // transition has then only begun.
    tester.pump();
    EXPECT_TRUE(entering.value());
    tester.pumpAndSettle();
    EXPECT_FALSE(entering.value()) << "rechecked after the frame the entrance ended in";
    EXPECT_TRUE(cover.value()) << "the first panel now lies under a page";
    // The pushed page outlives this local cover and its builder still refers to it, so the cover
    // lets go of the routes here and no frame may be pumped afterwards.
    entering.dispose();
}

} // namespace
} // namespace quorl
