// The sliver elements inside a CustomScrollView: padding, offstage, opacity, visibility, header
// extents, the cross-axis limit, the cross-axis group's shares, fill-remaining, the sliver app
// bar, and views put where a sliver (or a box) must stand.

#include "element_test_support.h"

#include "toolkit/material/sliver_app_bar.h"
#include "toolkit/rendering/sliver_adapters.h"
#include "toolkit/rendering/sliver_headers.h"
#include "toolkit/widgets/scrollable.h"
#include "toolkit/widgets/sliver_views.h"
#include "toolkit/widgets/text_views.h"

namespace quorl::testing {
namespace {

// Each test shows markup and then mostly reads where keyed boxes landed. The extent of a sliver is
// usually seen from the top of the box that follows it, so the key "after" marks the next sliver
// in the list.
class SliverBuildersTest : public ElementsTest {
protected:
    // Shows the slivers (markup indented by two) in a CustomScrollView.
    void showSlivers(const QString& slivers, tk::Size size = {400, 600})
    {
        show(u"CustomScrollView\n"_qs + slivers, size);
    }
    // Finds the view of type V and casts its render object to R. The result is null both when
    // there is no such element and when its render object is of another class, so callers assert
    // it before using it.
    template <class R, class V> R* renderOf() const
    {
        tk::Element* element = tester.element(tk::Finder::byType<V>());
        return element ? dynamic_cast<R*>(element->renderObject()) : nullptr;
    }
};

// A box sliver of the given height, keyed.
QString boxSliver(const QString& key, int height, int indent = 2)
{
    // The SizedBox line goes two spaces deeper than its adapter. With indent 2 the adapter is a
    // direct child of the scroll view; with indent 4 it becomes the child of a sliver written at
    // indent 2. The key is put between single quotes as it is, so it must not contain one.
    const QString pad(indent, u' ');
    return pad + u"SliverToBoxAdapter\n"_qs + pad + u"  SizedBox height:"_qs +
           QString::number(height) + u" key:'"_qs + key + u"'\n"_qs;
}

TEST_F(SliverBuildersTest, SingleChildSliversWithoutAChildContributeNothing)
{
    // The "after" box is written at the same depth as the tested element, so it is a sibling and
    // the element has no child. A top of 0 shows that the element took no scroll extent and did
    // not break the list.
    for (const char* element :
         {"SliverPadding", "SliverOffstage", "SliverOpacity", "SliverVisibility", "SliverSafeArea",
          "SliverConstrainedBox", "PinnedHeaderSliver", "SliverPersistentHeader",
          "SliverLayoutBuilder"}) {
        SCOPED_TRACE(element);
        showSlivers(u"  "_qs + QString::fromUtf8(element) + u"\n"_qs + boxSliver(u"after"_qs, 50));
        EXPECT_EQ(rectOf(u"after"_qs).top, 0);
    }
}

TEST_F(SliverBuildersTest, PaddingOffstageAndOpacityDefaults)
{
    showSlivers(u"  SliverPadding\n"_qs + boxSliver(u"padded"_qs, 50, 4));
    EXPECT_EQ(rectOf(u"padded"_qs), (tk::Rect::fromLTWH(0, 0, 400, 50))) << "no insets";

    // The insets narrow the child across the scroll direction, 400 - 10 - 10 = 380. Along it the
    // child keeps its height of 50 and just starts 10 lower.
    showSlivers(u"  SliverPadding\n    #padding all 10\n"_qs + boxSliver(u"padded"_qs, 50, 4));
    EXPECT_EQ(rectOf(u"padded"_qs), (tk::Rect::fromLTWH(10, 10, 380, 50)));

    showSlivers(u"  SliverOffstage\n"_qs + boxSliver(u"hidden"_qs, 50, 4) +
                boxSliver(u"after"_qs, 50));
    EXPECT_EQ(rectOf(u"after"_qs).top, 0) << "offstage by default";

    struct Case {
        const char* opacity;
        double drawn;
    };
    // Opacities outside 0 to 1 are brought to the nearer end: 1.7 draws as 1 and -0.3 as 0, while
    // 0.4 passes unchanged. The check reads the render object, so it covers the value that reaches
    // painting.
    for (const Case& row : {Case{"1.7", 1}, Case{"-0.3", 0}, Case{"0.4", 0.4}}) {
        SCOPED_TRACE(row.opacity);
        showSlivers(u"  SliverOpacity opacity:"_qs + QString::fromUtf8(row.opacity) + u"\n"_qs +
                    boxSliver(u"a"_qs, 50, 4));
        auto* sliver = renderOf<tk::RenderSliverOpacity, tk::SliverOpacity>();
        ASSERT_TRUE(sliver);
        EXPECT_DOUBLE_EQ(sliver->opacity(), row.drawn);
    }
}

TEST_F(SliverBuildersTest, HiddenVisibilityKeepsItsRoomOnlyWithMaintainSize)
{
    struct Case {
        const char* params;
        double afterTop;
    };
    // Hidden content gives up its room, so "after" moves to 0. With maintainSize the hidden 50
    // high box still counts in layout, and "after" stays at 50, just as when the content is
    // visible.
    for (const Case& row : {Case{"visible:false", 0}, Case{"visible:false maintainSize:true", 50},
                            Case{"visible:true", 50}}) {
        SCOPED_TRACE(row.params);
        showSlivers(u"  SliverVisibility "_qs + QString::fromUtf8(row.params) + u"\n"_qs +
                    boxSliver(u"a"_qs, 50, 4) + boxSliver(u"after"_qs, 50));
        EXPECT_EQ(rectOf(u"after"_qs).top, row.afterTop);
    }
}

TEST_F(SliverBuildersTest, PersistentHeaderExtentsAreBoundedAndOrdered)
{
    struct Case {
        const char* params;
        double minExtent;
        double maxExtent;
    };
    // A missing extent is 56, a negative one becomes 0, and the maximum wins over a larger
    // minimum. So 80 with 60 gives 60 and 60, and a maximum of -5 becomes 0 and pulls the default
    // minimum of 56 down to 0 too.
    for (const Case& row :
         {Case{"", 56, 56}, Case{"minExtent:80 maxExtent:60", 60, 60}, Case{"maxExtent:-5", 0, 0},
          Case{"minExtent:-3 maxExtent:90", 0, 90}, Case{"minExtent:40", 40, 56}}) {
        SCOPED_TRACE(row.params);
        showSlivers(u"  SliverPersistentHeader "_qs + QString::fromUtf8(row.params) +
                    u"\n    SizedBox key:'h'\n"_qs);
        auto* header = renderOf<tk::RenderSliverPersistentHeader, tk::SliverPersistentHeader>();
        ASSERT_TRUE(header);
        EXPECT_EQ(header->minExtent(), row.minExtent);
        EXPECT_EQ(header->maxExtent(), row.maxExtent);
    }
}

TEST_F(SliverBuildersTest, ConstrainedBoxInsetsTheChildWithinTheSpareRoom)
{
    struct Case {
        double width;
        const char* alignment;
        double left;
        double childWidth;
    };
    // A view 1000 wide has 400 to spare beside a child limited to 600. The default and "middle"
    // put half of it on the left (200), "start" none and "end" all 400. A view of 500 is under the
    // limit, so the child fills it and alignment has nothing to share out.
    for (const Case& row : {Case{1000, "", 200, 600}, Case{1000, "alignment:start", 0, 600},
                            Case{1000, "alignment:end", 400, 600},
                            Case{1000, "alignment:middle", 200, 600}, Case{500, "", 0, 500}}) {
        SCOPED_TRACE(row.alignment);
        showSlivers(u"  SliverConstrainedBox "_qs + QString::fromUtf8(row.alignment) +
                        u"\n    #constraints maxWidth:600\n"_qs + boxSliver(u"c"_qs, 50, 4),
                    {row.width, 600});
        EXPECT_EQ(rectOf(u"c"_qs).left, row.left);
        EXPECT_EQ(rectOf(u"c"_qs).width(), row.childWidth);
    }
}

TEST_F(SliverBuildersTest, CrossAxisGroupGivesFixedColumnsTheirExtentAndSharesTheRest)
{
    showSlivers(u"  SliverCrossAxisGroup\n"
                "    SliverToBoxAdapter crossAxisExtent:200\n"
                "      SizedBox height:20 key:'fixed'\n"
                "    SliverToBoxAdapter crossAxisFlex:2\n"
                "      SizedBox height:20 key:'two'\n"
                "    SizedBox height:20 key:'one'\n"_qs,
                {800, 600});
    // The fixed column is taken off first: 800 - 200 = 600. The rest is split by shares, 2 + 1 = 3
    // parts of 200, so "two" gets 400 starting at 200 and "one" gets 200 starting at 600.
    EXPECT_EQ(rectOf(u"fixed"_qs), (tk::Rect::fromLTWH(0, 0, 200, 20)));
    EXPECT_EQ(rectOf(u"two"_qs), (tk::Rect::fromLTWH(200, 0, 400, 20)));
    EXPECT_EQ(rectOf(u"one"_qs), (tk::Rect::fromLTWH(600, 0, 200, 20)))
        << "an ordinary view is put in an adapter and takes one share";

    showSlivers(u"  SliverCrossAxisGroup\n"
                "    SliverToBoxAdapter crossAxisFlex:0\n"
                "      SizedBox height:20 key:'zero'\n"
                "    SliverToBoxAdapter\n"
                "      SizedBox height:20 key:'plain'\n"_qs,
                {800, 600});
    // With both slivers at one share, 800 / 2 = 400. Taken literally, a share of 0 would leave
    // this column no width.
    EXPECT_EQ(rectOf(u"zero"_qs).width(), 400) << "a share below 1 counts as 1";
    EXPECT_EQ(tester.takeIssues().size(), 1u);
}

TEST_F(SliverBuildersTest, MainAxisGroupStacksItsSlivers)
{
    showSlivers(u"  SliverMainAxisGroup\n"_qs + boxSliver(u"a"_qs, 30, 4) +
                u"    SizedBox height:20 key:'b'\n"_qs + boxSliver(u"after"_qs, 10));
    // Inside the group "b" starts where "a" ends, at 30. The group then reports the sum of its
    // slivers, 30 + 20, so the next sliver starts at 50. The plain SizedBox stands in the group
    // beside a real sliver.
    EXPECT_EQ(rectOf(u"b"_qs).top, 30);
    EXPECT_EQ(rectOf(u"after"_qs).top, 50);
}

TEST_F(SliverBuildersTest, FillRemainingStretchesShortContentAndKeepsTallContent)
{
    struct Case {
        int height;
        const char* params;
        double shown;
    };
    // The viewport is 600 high and the top box takes 100, which leaves 500. Content of 100 is
    // stretched to that and content of 900 keeps its own height. With hasScrollBody the child gets
    // exactly the remaining 500 even when it asks for 900.
    for (const Case& row :
         {Case{100, "", 500}, Case{900, "", 900}, Case{900, "hasScrollBody:true", 500}}) {
        SCOPED_TRACE(row.height);
        showSlivers(boxSliver(u"top"_qs, 100) + u"  SliverFillRemaining "_qs +
                    QString::fromUtf8(row.params) + u"\n    SizedBox key:'fill' height:"_qs +
                    QString::number(row.height) + u"\n"_qs);
        EXPECT_EQ(rectOf(u"fill"_qs).height(), row.shown);
    }
}

TEST_F(SliverBuildersTest, AppBarWithTwoActionsIsAToolbarHighWithoutATitle)
{
    showSlivers(u"  SliverAppBar\n"
                "    Icon 'add' id:action key:'a1'\n"
                "    Icon 'search' id:action key:'a2'\n"
                "    Text 'ignored'\n"_qs +
                boxSliver(u"after"_qs, 50));
    EXPECT_EQ(rectOf(u"after"_qs).top, 56);
    // A box without area would make the order check on the next line meaningless, so the first
    // action must have a real size.
    EXPECT_FALSE(rectOf(u"a1"_qs).isEmpty());
    // The extra 1 lets the two actions touch: a right edge equal to the neighbour's left edge
    // still passes.
    EXPECT_LT(rectOf(u"a1"_qs).right, rectOf(u"a2"_qs).left + 1);
    EXPECT_TRUE(tester.findAll(tk::Finder::byText(u"ignored"_qs)).empty())
        << "no title, and other children are ignored";
}

TEST_F(SliverBuildersTest, AppBarCollapsesItsFlexibleSpaceWhenScrolled)
{
    // The box of 2000 after the bar makes the content 200 + 2000 = 2200 high in a viewport of 600,
    // so the jump to 300 below is well within the scroll range.
    showSlivers(u"  SliverAppBar expandedHeight:200 pinned:true\n"
                "    FlexibleSpaceBar id:flexibleSpace collapseMode:pin\n"
                "      Text 'Feed' id:title\n"
                "      ColoredBox color:'#FF2255AA' id:background key:'bg'\n"_qs +
                boxSliver(u"after"_qs, 2000));
    EXPECT_EQ(rectOf(u"after"_qs).top, 200);
    tester.state<tk::ScrollableState>(tk::Finder::byType<tk::Scrollable>())->position().jumpTo(300);
    tester.pumpAndSettle();
    // The pinned bar does not hold the content back: 200 - 300 = -100.
    EXPECT_EQ(rectOf(u"after"_qs).top, -100) << "the content went on under the pinned bar";
    // Just the geometry is read here, so a cast to the general RenderSliver is enough and the test
    // does not depend on the concrete render class of the bar.
    auto* bar = dynamic_cast<tk::RenderSliver*>(
        tester.element(tk::Finder::byType<tk::SliverAppBar>())->findRenderObject());
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->geometry().paintExtent, 56) << "the bar collapsed to its toolbar";
}

TEST_F(SliverBuildersTest, ViewsInTheWrongKindOfSlotAreReported)
{
    showSlivers(u"  SliverPadding\n    SizedBox height:30 key:'box'\n"_qs +
                boxSliver(u"after"_qs, 10));
    EXPECT_EQ(rectOf(u"box"_qs).height(), 30) << "an ordinary view is put into an adapter";
    EXPECT_EQ(rectOf(u"after"_qs).top, 30);
    // The report is taken before the next layout, because issues[0] further down is expected to
    // belong to that layout.
    ASSERT_EQ(tester.takeIssues().size(), 1u);

    // The reverse case is not repaired. A sliver where a box must stand is reported and left out,
    // so its child with the key "inner" must not be found at all.
    showSlivers(u"  SliverToBoxAdapter\n    SliverToBoxAdapter\n      SizedBox key:'inner'\n"_qs +
                boxSliver(u"after"_qs, 10));
    const std::vector<tk::Issue> issues = tester.takeIssues();
    ASSERT_FALSE(issues.empty());
    EXPECT_TRUE(issues[0].message.contains(u"needs an ordinary view"_qs))
        << qPrintable(issues[0].message);
    EXPECT_TRUE(tester.findAll(tk::Finder::byKey(Value(u"inner"_qs))).empty());
}

} // namespace
} // namespace quorl::testing
