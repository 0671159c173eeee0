// CupertinoPageScaffold and CupertinoNavigationBar: content inset under opaque and translucent
// bars, the bar's slots and a middle wider than the bar.

#include "toolkit/cupertino/cupertino_button.h"
#include "toolkit/cupertino/cupertino_page_scaffold.h"
#include "toolkit/cupertino/cupertino_theme.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/layout_builder.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/media_query.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/paint_effect_views.h"
#include "toolkit/widgets/routes.h"
#include "toolkit/widgets/scroll_views.h"
#include "toolkit/widgets/text_views.h"

#include <gtest/gtest.h>

namespace tk {
namespace cupertino_page_test {

using quorl::Value;

// Records the top padding its MediaQuery gives it.
ViewPtr paddingProbe(double* top)
{
    // The context is the probe's own, so it sees the MediaQuery as the scaffold passes it on, not
    // as the test set it above the scaffold. The builder writes through the pointer whenever it
    // runs, so the target must be alive at each build.
    return make<LayoutBuilder>({.builder = [top](BuildContext& context, const BoxConstraints&) {
        *top = MediaQuery::paddingOf(context).top;
        return make<SizedBox>({.key = valueKey(Value(u"content"_qs))});
    }});
}

// Simulates a device whose status area covers the top of the screen. Both paddings are set because
// no keyboard inset is involved, and without one they agree. The size repeats that of the testers
// using it, so that MediaQuery and real layout match.
ViewPtr withStatusArea(double top, ViewPtr child)
{
    MediaQueryData data;
    data.size = {390, 600};
    data.padding.top = top;
    data.viewPadding.top = top;
    return make<MediaQuery>({.data = data, .child = std::move(child)});
}

TEST(CupertinoPageScaffoldTest, ContentStartsBelowAnOpaqueBarAndUnderATranslucentOne)
{
    // The two numbers are the two ways to keep content clear of the bar: the scaffold moves the
    // content down, or leaves it at 0 and reports the covered part as padding. Either way they add
    // up to the status area plus the bar height; filling in both would make room twice.
    struct Case {
        const char* name;
        std::optional<Color> barColor;
        double contentTop;
        double contentPaddingTop;
    };
    const double status = 20;
    const Case cases[] = {
        {"opaque bar", Color(0xFFFFFFFF), status + ios::kNavBarHeight, 0},
        {"translucent bar (the default)", std::nullopt, 0, status + ios::kNavBarHeight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewTester tester({.size = {390, 600}});
        // No case expects -1, so a probe that was never built fails the comparison below.
        double paddingTop = -1;
        tester.pumpView(withStatusArea(
            status,
            make<CupertinoPageScaffold>(
                {.navigationBar = std::make_shared<const CupertinoNavigationBar>(
                     CupertinoNavigationBar::Props{.middle = make<Text>({.data = u"Inbox"_qs}),
                                                   .backgroundColor = c.barColor}),
                 .child = paddingProbe(&paddingTop)})));
        const Rect content = tester.globalRect(Finder::byKey(Value(u"content"_qs)));
        EXPECT_EQ(content.top, c.contentTop);
        EXPECT_EQ(paddingTop, c.contentPaddingTop);
        // The bar's height includes the status area in both cases, since its background reaches up
        // to the top edge of the page.
        EXPECT_EQ(tester.globalRect(Finder::byType<CupertinoNavigationBar>()).height(),
                  status + ios::kNavBarHeight);
        // Blurring what lies behind makes sense only when the background lets it through, so the
        // opaque bar must do without the filter.
        EXPECT_EQ(tester.findAll(Finder::byType<BackdropFilter>()).size(), c.barColor ? 0u : 1u);
    }
}

TEST(CupertinoPageScaffoldTest, AListUnderATranslucentBarStartsBelowItAndScrollsUnderIt)
{
    const double status = 20;
    ViewTester tester({.size = {390, 600}});
    // Starts at -1, so that the 0 expected below can only come from a row that was really built.
    double rowPaddingTop = -1;
    tester.pumpView(withStatusArea(
        status,
        make<CupertinoPageScaffold>(
            {.navigationBar = std::make_shared<const CupertinoNavigationBar>(
                 CupertinoNavigationBar::Props{.middle = make<Text>({.data = u"Inbox"_qs})}),
             .child = make<ListView>(
                 {.delegate = SliverChildDelegate::builderOf(
                      [&rowPaddingTop](BuildContext& context, int index) -> ViewPtr {
                          // The context lies inside the list, so it shows what is left of the
                          // padding after the list has used it as its own inset. Only the first
                          // row records it.
                          if (index == 0)
                              rowPaddingTop = MediaQuery::paddingOf(context).top;
                          // Forty rows of 44 make 1760, well over the page's 600, so the list has
                          // room to scroll by 100.
                          return make<SizedBox>({.key = valueKey(Value(index)), .height = 44});
                      },
                      40)})})));
    const double bar = status + ios::kNavBarHeight;
    EXPECT_EQ(tester.globalRect(Finder::byKey(Value(0))).top, bar)
        << "the first row is not hidden under the bar";
    EXPECT_EQ(rowPaddingTop, 0) << "the rows do not make room for the bar again";
    // Scrolled, the rows pass under the bar.
    tester.scroll({195, 300}, {0, 100});
    // The new offset shows in the rectangles only after another frame has been laid out.
    tester.pump();
    // The row moves up by the full 100. The list itself begins at the top of the page, so its rows
    // are not cut off at the bar's lower edge.
    EXPECT_EQ(tester.globalRect(Finder::byKey(Value(0))).top, bar - 100);
}

TEST(CupertinoPageScaffoldTest, WithoutBarTheContentFillsThePageAboveTheKeyboard)
{
    ViewTester tester({.size = {390, 600}});
    MediaQueryData data;
    data.size = {390, 600};
    // The keyboard takes 250 of the 600, so the content has to end at 350.
    data.viewInsets.bottom = 250;
    tester.pumpView(make<MediaQuery>(
        {.data = data,
         .child = make<CupertinoPageScaffold>(
             {.child = make<SizedBox>({.key = valueKey(Value(u"content"_qs))})})}));
    const Rect content = tester.globalRect(Finder::byKey(Value(u"content"_qs)));
    EXPECT_EQ(content.top, 0);
    EXPECT_EQ(content.bottom, 350);
}

TEST(CupertinoNavigationBarTest, SlotsAndAMiddleWiderThanTheBar)
{
    ViewTester tester({.size = {320, 200}});
    tester.pumpView(make<Align>(
        {.alignment = Alignment::topCenter(),
         .child = make<CupertinoNavigationBar>(
             {.leading =
                  make<SizedBox>({.key = valueKey(Value(u"lead"_qs)), .width = 40, .height = 20}),
              .middle = make<Text>({.key = valueKey(Value(u"title"_qs)),
                                    .data = u"A title far too long to fit into the bar between "
                                            "the leading and the trailing views"_qs}),
              .trailing = make<SizedBox>(
                  {.key = valueKey(Value(u"trail"_qs)), .width = 60, .height = 20})})}));
    const Rect lead = tester.globalRect(Finder::byKey(Value(u"lead"_qs)));
    const Rect title = tester.globalRect(Finder::byKey(Value(u"title"_qs)));
    const Rect trail = tester.globalRect(Finder::byKey(Value(u"trail"_qs)));
    // The outer slots keep half the edge padding from the bar's sides, mirrored left and right.
    EXPECT_EQ(lead.left, ios::kNavBarEdgePadding / 2);
    EXPECT_EQ(trail.right, 320 - ios::kNavBarEdgePadding / 2);
    // The long title has to give way to the slots rather than overlap them. The comparisons allow
    // a gap on either side, so its size is not fixed here.
    EXPECT_GE(title.left, lead.right);
    EXPECT_LE(title.right, trail.left);
    EXPECT_EQ(title.height(), tester.globalRect(Finder::byKey(Value(u"title"_qs))).height());

    // A short middle sits in the centre of the bar.
    tester.pumpView(make<Align>(
        {.alignment = Alignment::topCenter(),
         .child = make<CupertinoNavigationBar>(
             {.leading = make<SizedBox>({.width = 90, .height = 20}),
              .middle = make<SizedBox>(
                  {.key = valueKey(Value(u"title"_qs)), .width = 50, .height = 20})})}));
    // The middle is centred on the whole bar, 320 / 2 = 160. With 90 taken on the left and nothing
    // on the right, centring in the remaining space would put it further right.
    EXPECT_EQ(tester.globalRect(Finder::byKey(Value(u"title"_qs))).center().dx, 160);
}

// Every page built here names a previous page, the first one included. A missing back button on
// the first page therefore comes from the route having nothing to go back to, not from a missing
// title.
RoutePtr barPage(const QString& name)
{
    return std::make_shared<PageRoute>(PageRoute::Options{
        .builder =
            [name](BuildContext&, const AnimationPtr&) {
                return make<CupertinoPageScaffold>(
                    {.navigationBar = std::make_shared<const CupertinoNavigationBar>(
                         CupertinoNavigationBar::Props{.middle = make<Text>({.data = name}),
                                                       .previousPageTitle = u"Mailboxes"_qs})});
            },
        .settings = {.name = name},
        .transitionDuration = quorl::Duration::fromMilliseconds(100)});
}

TEST(CupertinoNavigationBarTest, ImpliedBackButtonOnlyWhereTheRouteCanGoBackAndItPops)
{
    ViewTester tester({.size = {390, 600}});
    tester.pumpView(make<Navigator>({.initialRoutes = {barPage(u"Mailboxes"_qs)}}));
    auto* navigator = tester.state<NavigatorState>(Finder::byType<Navigator>());
    // Fatal, because the pointer is used for the push below.
    ASSERT_TRUE(navigator);
    EXPECT_TRUE(tester.findAll(Finder::byType<CupertinoButton>()).empty())
        << "the first page's bar has no back button";
    (void)navigator->push(barPage(u"Inbox"_qs));
    // The transition runs for 100 ms; settling first makes the count and the tap meet the finished
    // page instead of one still moving.
    tester.pumpAndSettle();
    // One back button, on the new page, with the previous page's title.
    ASSERT_EQ(tester.findAll(Finder::byType<CupertinoButton>()).size(), 1u);
    // The first page has the same word as its title, so the search is limited to text inside the
    // button.
    EXPECT_FALSE(tester
                     .findAll(Finder::descendant(Finder::byType<CupertinoButton>(),
                                                 Finder::byText(u"Mailboxes"_qs)))
                     .empty());
    // The finder names only a type; it is unambiguous because exactly one button was asserted
    // above.
    tester.tap(Finder::byType<CupertinoButton>());
    tester.pumpAndSettle();
    // One route left means that the button popped the pushed page and did not merely hide it.
    EXPECT_EQ(navigator->routes().size(), 1u);
}

} // namespace cupertino_page_test
} // namespace tk
