// InView and ScrollData: the amounts and visibility a child gets inside the window and inside a
// scroll view, the once latch, and the progress and offset of the scroll view they watch.

#include "element_test_support.h"

#include "element_parser/expressions/subscribe_variable.h"

#include "toolkit/widgets/scrollable.h"

namespace quorl::testing {
namespace {

class ScrollObserversTest : public ElementsTest {
protected:
    std::shared_ptr<QuorlSubscribeVariable> variable(const QString& name) const
    {
        return quorlVariableOf(root->params().value(Value(name)));
    }
    Value valueOf(const QString& name) const { return variable(name)->value(); }
    // Moves the scroll view found by type and pumps once, so that the observers can publish before
    // the test reads the variables.
    void jumpTo(double pixels)
    {
        auto* state = tester.state<tk::ScrollableState>(tk::Finder::byType<tk::Scrollable>());
        state->position().jumpTo(pixels);
        tester.pump();
    }
};

TEST_F(ScrollObserversTest, InViewMeasuresTheChildAgainstTheWindow)
{
    struct Case {
        double left;
        const char* params;
        double amount;
        bool visible;
    };
    // A 100 by 100 child in a 400-wide window, moved out to the right.
    for (const Case& row :
         {Case{100, "", 1, true}, Case{350, "", 0.5, true}, Case{399, "", 0.01, false},
          Case{350, "threshold:0.6", 0.5, false}, Case{500, "", 0, false}}) {
        SCOPED_TRACE(row.left);
        // The key is built from the position and the params, so each case gets a fresh InView,
        // even the two at 350. An amount of -1 lies outside the range, so the 0 expected for the
        // child at 500 has to have been written.
        show(u"@seen:0\n@amount:-1\n"
             "Stack\n"
             "  Positioned left:"_qs +
                 QString::number(row.left) +
                 u" top:0\n"
                 "    InView visible:$seen amount:$amount key:'"_qs +
                 QString::number(row.left) + QString::fromUtf8(row.params) + u"' "_qs +
                 QString::fromUtf8(row.params) + u"\n      SizedBox width:100 height:100"_qs,
             {400, 300});
        tester.pump();
        EXPECT_NEAR(valueOf(u"amount"_qs).toNumber(), row.amount, 1e-9);
        EXPECT_EQ(valueOf(u"seen"_qs), Value(row.visible));
    }
}

TEST_F(ScrollObserversTest, AChildLargerThanTheViewportIsVisibleNearItsCap)
{
    // 400 by 400 in a 200 by 200 window: a quarter shows at most; the cap is 0.225.
    show(u"@seen:0\n@amount:-1\n"
         "Stack\n"
         "  Positioned left:0 top:0 width:400 height:400\n"
         "    InView visible:$seen amount:$amount threshold:0.6\n"
         "      SizedBox"_qs,
         {200, 200});
    tester.pump();
    // The window shows 200 by 200 of 400 by 400, which is 40000 of 160000, or 0.25. The threshold
    // of 0.6 is out of reach for this child, so it is held against the cap of 0.225 and counts as
    // visible.
    EXPECT_DOUBLE_EQ(valueOf(u"amount"_qs).toNumber(), 0.25);
    EXPECT_EQ(valueOf(u"seen"_qs), Value(true));
}

TEST_F(ScrollObserversTest, OnceStopsWritingWhenTheChildLeavesAfterBeingSeen)
{
    for (const bool once : {false, true}) {
        SCOPED_TRACE(once);
        show(u"@seen:0\n@amount:-1\n"
             "ListView key:"_qs +
                 (once ? u"'once'"_qs : u"'always'"_qs) +
                 u"\n"
                 "  SizedBox height:250\n"
                 "  InView visible:$seen amount:$amount once:"_qs +
                 (once ? u"true"_qs : u"false"_qs) +
                 u"\n    SizedBox height:100\n"
                 "  SizedBox height:1000"_qs,
             {200, 300});
        tester.pump();
        // The child lies from 250 to 350 in a 300-high list, so 50 of its 100 show.
        EXPECT_DOUBLE_EQ(valueOf(u"amount"_qs).toNumber(), 0.5);
        // Scrolled by 100, the child lies from 150 to 250 and is wholly inside, which is the
        // sighting that the latch needs.
        jumpTo(100);
        EXPECT_DOUBLE_EQ(valueOf(u"amount"_qs).toNumber(), 1) << "amount follows while visible";
        int heard = 0;
        const QuorlListener listener = makeQuorlListener([&heard] { ++heard; });
        // Added only now, so it hears just the change caused by the child leaving, not the earlier
        // writes.
        variable(u"seen"_qs)->addListener(listener);
        // Scrolled by 400, the child lies above the window. With once, both variables keep their
        // last values, true and 1, and no change is heard; otherwise they go to false and 0, with
        // one change heard.
        jumpTo(400);
        variable(u"seen"_qs)->removeListener(listener);
        EXPECT_EQ(valueOf(u"seen"_qs), Value(once)) << "latched once seen";
        EXPECT_EQ(heard, once ? 0 : 1) << "the document hears of the change";
        EXPECT_DOUBLE_EQ(valueOf(u"amount"_qs).toNumber(), once ? 1.0 : 0.0);
    }
}

TEST_F(ScrollObserversTest, AChildOfZeroHeightPublishesNothing)
{
    show(u"@seen:'never'\n@amount:'never'\n"
         "Align alignment:topLeft\n"
         "  InView visible:$seen amount:$amount\n"
         "    SizedBox width:100 height:0"_qs,
         {400, 300});
    tester.pump();
    // Starting from a text makes any write visible: even an amount of 0 or a false would replace
    // 'never'.
    EXPECT_EQ(valueOf(u"seen"_qs), Value(u"never"_qs));
    EXPECT_EQ(valueOf(u"amount"_qs), Value(u"never"_qs));
}

TEST_F(ScrollObserversTest, ScrollDataPublishesProgressAndOffset)
{
    // 1300 of content in a 300-high list: it scrolls 1000.
    show(u"@progress:-1\n@offset:-1\n"
         "ScrollData progress:$progress offset:$offset\n"
         "  CustomScrollView\n"
         "    SliverToBoxAdapter\n"
         "      SizedBox height:1300"_qs,
         {200, 300});
    tester.pump();
    EXPECT_EQ(valueOf(u"progress"_qs), Value(0.0));
    jumpTo(250);
    // Progress is the offset over the scroll range: 250 of 1000 is 0.25.
    EXPECT_DOUBLE_EQ(valueOf(u"progress"_qs).toNumber(), 0.25);
    EXPECT_DOUBLE_EQ(valueOf(u"offset"_qs).toNumber(), 250);
    // Beyond the start, progress is held at 0 while the offset is published as it is, negative.
    jumpTo(-40);
    EXPECT_DOUBLE_EQ(valueOf(u"progress"_qs).toNumber(), 0) << "overscroll keeps the range";
    EXPECT_DOUBLE_EQ(valueOf(u"offset"_qs).toNumber(), -40);

    show(u"@progress:-1\n@offset:-1\n"
         "ScrollData progress:$progress offset:$offset key:'short'\n"
         "  CustomScrollView\n"
         "    SliverToBoxAdapter\n"
         "      SizedBox height:100"_qs,
         {200, 300});
    tester.pump();
    // Content of 100 in a height of 300 leaves no range to divide by, and progress is then 0. The
    // key 'short' sets this ScrollData apart from the one shown before, and the -1 starting values
    // show that both zeros were written.
    EXPECT_EQ(valueOf(u"progress"_qs), Value(0.0)) << "a view that cannot scroll";
    EXPECT_EQ(valueOf(u"offset"_qs), Value(0.0));
}

TEST_F(ScrollObserversTest, ScrollDataWatchesTheEnclosingScrollViewFirst)
{
    // The ScrollData sits between two scroll views: it is a child of the outer list and has an
    // inner view of its own below it.
    show(u"@offset:-1\n@progress:-1\n"
         "ListView key:'outer'\n"
         "  ScrollData progress:$progress offset:$offset\n"
         "    SizedBox height:200\n"
         "      CustomScrollView\n"
         "        SliverToBoxAdapter\n"
         "          SizedBox height:900\n"
         "  SizedBox height:1000"_qs,
         {200, 300});
    tester.pump();
    auto scrollables = tester.findAll(tk::Finder::byType<tk::Scrollable>());
    ASSERT_EQ(scrollables.size(), 2u);
    // The outer list is found first. Each position is moved through its own state, because the
    // jumpTo() helper looks up a scroll view by type and cannot tell the two apart.
    auto& outer = static_cast<tk::StatefulElement*>(scrollables[0])->state();
    auto& inner = static_cast<tk::StatefulElement*>(scrollables[1])->state();
    // The inner view has 900 of content in a height of 200, so 300 is a real scroll, and the
    // offset staying at 0 means that it was ignored.
    static_cast<tk::ScrollableState&>(inner).position().jumpTo(300);
    tester.pump();
    EXPECT_EQ(valueOf(u"offset"_qs), Value(0.0)) << "the inner view is not watched";
    static_cast<tk::ScrollableState&>(outer).position().jumpTo(100);
    tester.pump();
    EXPECT_DOUBLE_EQ(valueOf(u"offset"_qs).toNumber(), 100);
}

} // namespace
} // namespace quorl::testing
