// The scroll view elements: slivers of a CustomScrollView, an empty one that can still be pulled
// to refresh, page directions, scroll bar sides and corners, a refresh that waits for the task
// its callback returns, and the zoom range of InteractiveViewer.

#include "element_test_support.h"

#include "element_parser/expressions/callback_variable.h"
#include "element_parser/expressions/invocable.h"
#include "element_parser/expressions/subscribe_variable.h"

#include "toolkit/material/refresh_indicator.h"
#include "toolkit/widgets/interactive_viewer.h"
#include "toolkit/widgets/page_view.h"
#include "toolkit/widgets/scrollable.h"
#include "toolkit/widgets/scrollbar.h"
#include "toolkit/widgets/sliver_views.h"

namespace quorl::testing {
namespace {

// Helpers for tests with a refresh callback. Such a test calls parse() first, because
// setCallback() looks the variable up in the parsed root, then setCallback(), then resize() to lay
// the page out, and only then pulls.
class ScrollViewBuildersTest : public ElementsTest {
protected:
    // Sets the document variable to a callback that counts its calls and returns `result`.
    void setCallback(const QString& name, int& calls, Value result)
    {
        // The counter is captured by reference, so the caller's `calls` must outlive the callback.
        // The result is captured by value and handed back on each call, which lets a pending
        // result be shared with the test that completes it.
        auto callback = std::make_shared<QuorlCallbackVariable>(
            QStringList{}, std::vector<QuorlCallbackVariable::Handler>{
                               [&calls, result](const MapRef&) -> Result<Value> {
                                   ++calls;
                                   return result;
                               }});
        // The cast to HostObject picks the base pointer that a Value is built from here; the
        // variable is found by its name without the `@` of the markup.
        quorlVariableOf(root->params().value(Value(name)))
            ->setValue(Value(std::static_pointer_cast<HostObject>(callback)));
    }
    tk::RefreshIndicatorState::Mode refreshMode() const
    {
        // Reads the mode from the indicator's state, so a test can tell refreshing from idle
        // without looking at what is drawn.
        return tester.state<tk::RefreshIndicatorState>(tk::Finder::byType<tk::RefreshIndicator>())
            ->mode();
    }
    // Pulls the scroll view down by a touch drag far enough to refresh, and lets go.
    void pullToRefresh()
    {
        tester.setDragDevice(tk::PointerDeviceKind::touch);
        // The drag starts near the top of the 400 by 600 window the callers use and ends at y = 50
        // + 250 = 300.
        tester.dragFrom({200, 50}, {0, 250}, 20);
        // Fixed steps instead of settling let the helper return while a refresh is still running,
        // which the test with a pending result checks right after the pull.
        tester.pump(Duration::fromMilliseconds(300));
        tester.pump(Duration::fromMilliseconds(300));
    }
};

TEST_F(ScrollViewBuildersTest, CustomScrollViewPutsOrdinaryViewsInAnAdapter)
{
    // The four children cover the cases: two that are slivers already, one ordinary view, and a
    // builder without a count.
    show(u"CustomScrollView\n"
         "  SliverAppBar\n"
         "    Text 'Title' id:title\n"
         "  Text 'plain' key:'plain'\n"
         "  SliverList\n"
         "    SizedBox height:30 key:'item'\n"
         "  SliverList.builder\n"
         "    Text 'no count, no sliver'"_qs);
    // Only the plain text is wrapped. The app bar and the list go in as they are, and the builder
    // without a count adds nothing, not even an empty adapter.
    EXPECT_EQ(viewsOf<tk::SliverToBoxAdapter>().size(), 1u);
    EXPECT_FALSE(tester
                     .findAll(tk::Finder::descendant(tk::Finder::byType<tk::SliverToBoxAdapter>(),
                                                     tk::Finder::byKey(Value(u"plain"_qs))))
                     .empty());
    // The app bar takes the first 56 units, so the text starts at 56 and the item right below it:
    // with a text 20 high the item would be at 76.
    EXPECT_EQ(rectOf(u"plain"_qs).top, 56);
    EXPECT_EQ(rectOf(u"item"_qs).top, 56 + rectOf(u"plain"_qs).height());
}

TEST_F(ScrollViewBuildersTest, AnEmptyCustomScrollViewCanStillBePulledToRefresh)
{
    int calls = 0;
    // Uses parse() instead of show(), since the variable must hold the callback before the page is
    // laid out.
    parse(u"@refresh:0\n"
          "RefreshIndicator onRefresh:$refresh\n"
          "  CustomScrollView\n"
          "    SliverList.builder\n"
          "      Text 'no count'"_qs);
    // The callback returns null, so there is no task for the refresh to wait for.
    setCallback(u"refresh"_qs, calls, Value());
    resize({400, 600});
    pullToRefresh();
    // The builder has no count, so the scroll view has no content at all, yet one pull must give
    // exactly one call.
    EXPECT_EQ(calls, 1);
}

TEST_F(ScrollViewBuildersTest, APendingRefreshKeepsTheSpinnerUntilItSettles)
{
    int calls = 0;
    // The test keeps its own pointer to the pending result and gives the same object to the
    // callback, so completing it here ends the refresh that waits for it.
    auto pending = QuorlPendingResult::create();
    // The only child is 100 high in a window of 600, so there is nothing to scroll;
    // `physics:always` lets the list be pulled all the same.
    parse(u"@refresh:0\n"
          "RefreshIndicator onRefresh:$refresh\n"
          "  ListView physics:always\n"
          "    SizedBox height:100"_qs);
    setCallback(u"refresh"_qs, calls, Value(std::static_pointer_cast<HostObject>(pending)));
    resize({400, 600});
    pullToRefresh();
    // If the pull did not reach the callback, the mode checks below would say nothing about
    // waiting, so the test stops here.
    ASSERT_EQ(calls, 1);
    EXPECT_EQ(refreshMode(), tk::RefreshIndicatorState::Mode::refreshing);
    // Two more seconds must not end the refresh: its end depends on the task and not on a time
    // limit.
    tester.pump(Duration::fromMilliseconds(2000));
    EXPECT_EQ(refreshMode(), tk::RefreshIndicatorState::Mode::refreshing);
    pending->complete(Value(true));
    tester.pumpAndSettle();
    EXPECT_EQ(refreshMode(), tk::RefreshIndicatorState::Mode::idle);

    // Without onRefresh the refresh is over at once.
    show(u"RefreshIndicator\n  ListView physics:always\n    SizedBox height:100"_qs, {400, 600});
    pullToRefresh();
    // Settling is possible here because no task is pending that could hold the spinner.
    tester.pumpAndSettle();
    EXPECT_EQ(refreshMode(), tk::RefreshIndicatorState::Mode::idle);
}

TEST_F(ScrollViewBuildersTest, PagesRunAlongTheScrollDirectionAndReportTheCurrentPage)
{
    // `pageExtent` is the window's size along the scroll direction: 400 across or 300 down in the
    // 400 by 300 window.
    struct Case {
        const char* params;
        double pageExtent;
    };
    for (const Case& row : {Case{"", 400}, Case{"scrollDirection:vertical", 300}}) {
        SCOPED_TRACE(row.params);
        std::vector<Value> reported;
        // The extent also serves as the key, so the PageViews of the two rows have different keys,
        // '400' and '300'. The pages are p0, written out, and two Repeat copies whose index 0 and
        // 1 give the keys p1 and p2.
        parse(u"@changed:0\nPageView onPageChanged:$changed key:'"_qs +
              QString::number(row.pageExtent) + u"' "_qs + QString::fromUtf8(row.params) +
              u"\n  SizedBox key:'p0'\n  Repeat count:2\n    @Macros id:itemBuilder index:0\n"
              "      SizedBox key:$'p${index + 1}'"_qs);
        // The page number arrives as the argument named `page`; the handler stores each report in
        // order, so a repeated one would show up as an extra entry.
        auto callback = std::make_shared<QuorlCallbackVariable>(
            QStringList{u"page"_qs},
            std::vector<QuorlCallbackVariable::Handler>{
                [&reported](const MapRef& arguments) -> Result<Value> {
                    reported.push_back(arguments->value(Value(u"page"_qs)));
                    return Value();
                }});
        quorlVariableOf(root->params().value(Value(u"changed"_qs)))
            ->setValue(Value(std::static_pointer_cast<HostObject>(callback)));
        resize({400, 300});
        EXPECT_EQ(rectOf(u"p0"_qs), (tk::Rect::fromLTWH(0, 0, 400, 300)));
        // One page along the direction brings the second page (a Repeat copy) into place.
        tester.state<tk::ScrollableState>(tk::Finder::byType<tk::Scrollable>())
            ->position()
            .jumpTo(row.pageExtent);
        tester.pumpAndSettle();
        // The second page now stands where the first one was, which holds only if a page is
        // exactly as long as the window in that direction.
        EXPECT_EQ(rectOf(u"p1"_qs), (tk::Rect::fromLTWH(0, 0, 400, 300)));
        // Pages count from zero, so the second page is 1. The list has this one entry: showing the
        // first page is not reported.
        EXPECT_EQ(reported, std::vector<Value>{Value(1)});
    }
}

TEST_F(ScrollViewBuildersTest, ScrollbarSidesAndCorners)
{
    struct Case {
        const char* params;
        std::optional<tk::ScrollbarSide> side;
        std::optional<double> radius;
    };
    // An absent side or radius stays unset in the view's properties, whereas a side that is given
    // but unknown, such as 'middle', becomes right.
    for (const Case& row :
         {Case{"", std::nullopt, std::nullopt},
          Case{"scrollbarOrientation:left radius:6", tk::ScrollbarSide::left, 6.0},
          Case{"scrollbarOrientation:top", tk::ScrollbarSide::top, std::nullopt},
          Case{"scrollbarOrientation:'middle'", tk::ScrollbarSide::right, std::nullopt}}) {
        SCOPED_TRACE(row.params);
        show(u"Scrollbar "_qs + QString::fromUtf8(row.params) +
             u"\n  ListView\n    SizedBox height:900"_qs);
        const auto bars = viewsOf<tk::Scrollbar>();
        // Stops the test before bars[0] is read if there is no scroll bar.
        ASSERT_EQ(bars.size(), 1u);
        EXPECT_EQ(bars[0]->props().scrollbarOrientation, row.side);
        EXPECT_EQ(bars[0]->props().radius, row.radius);
    }
}

TEST_F(ScrollViewBuildersTest, InteractiveViewerZoomsBetweenItsDefaultScales)
{
    show(u"InteractiveViewer\n  SizedBox width:50 height:50"_qs);
    const auto viewers = viewsOf<tk::InteractiveViewer>();
    ASSERT_EQ(viewers.size(), 1u);
    // With no parameters the zoom range runs from 0.8 to 2.5, and the alignment stays unset
    // instead of getting a default.
    EXPECT_EQ(viewers[0]->props().minScale, 0.8);
    EXPECT_EQ(viewers[0]->props().maxScale, 2.5);
    EXPECT_EQ(viewers[0]->props().alignment, std::nullopt);

    show(u"InteractiveViewer alignment:centerEnd\n  SizedBox width:50 height:50"_qs);
    EXPECT_EQ(viewsOf<tk::InteractiveViewer>()[0]->props().alignment, (tk::Alignment{1, 0}))
        << "a directional alignment follows the reading direction";
}

} // namespace
} // namespace quorl::testing
