// The list and grid elements rendered and scrolled through the page pipeline: template choice,
// counts, grid columns, item extents, Repeat children, kept item views and the keep-visible list.

#include "element_test_support.h"

#include "render/quorl_macros_builder.h"

#include "element_parser/expressions/subscribe_variable.h"

#include "toolkit/widgets/scrollable.h"
#include "toolkit/widgets/text_views.h"

namespace quorl::testing {
namespace {

class ListBuildersTest : public ElementsTest {
protected:
    // The texts shown, in tree order.
    QStringList shownTexts() const
    {
        QStringList texts;
        for (const tk::RichText* paragraph : viewsOf<tk::RichText>())
            texts << paragraph->props().text.toPlainText();
        return texts;
    }
    // The number of template instances alive.
    std::size_t instanceCount() const
    {
        return tester.findAll(tk::Finder::byType<QuorlMacrosBuilder>()).size();
    }
    double scrollOffset() const
    {
        // Without a scrollable the result is -1, which cannot be mistaken for a list resting at
        // offset 0.
        auto* state = tester.state<tk::ScrollableState>(tk::Finder::byType<tk::Scrollable>());
        return state ? state->position().pixels() : -1;
    }
    std::shared_ptr<QuorlSubscribeVariable> variable(const QString& name) const
    {
        return quorlVariableOf(root->params().value(Value(name)));
    }
};

// A lazy list element with the given parameters and a template of 40-pixel items.
QString lazyList(const QString& element, const QString& params)
{
    // Each item has the key i followed by its index, so tests can look up its rectangle. The
    // template lines are indented for an element at the top level; a caller that nests the element
    // has to shift them.
    return element + u" "_qs + params +
           u"\n  @Macros id:itemBuilder index:0\n"
           "    SizedBox height:40 key:$'i${index}'\n"
           "      Text $'item ${index}'"_qs;
}

TEST_F(ListBuildersTest, TemplateInstancesSeeTheirIndexWhateverTheTemplatesId)
{
    // An item template is accepted with its usual id, with no id and with an unrelated one.
    for (const char* header : {"@Macros id:itemBuilder index:0", "@Macros index:0",
                               "@Macros id:somethingElse index:0"}) {
        SCOPED_TRACE(header);
        show(u"ListView.builder itemCount:2\n  "_qs + QString::fromUtf8(header) +
             u"\n    Text $'item ${index}'"_qs);
        EXPECT_EQ(shownTexts(), (QStringList{u"item 0"_qs, u"item 1"_qs}));
    }
}

TEST_F(ListBuildersTest, ItemsAndSeparatorsInterleaveAndIgnoreExtentAndKeepVisible)
{
    for (const char* element : {"ListView.builder", "SliverList.builder"}) {
        SCOPED_TRACE(element);
        // The separator template is written first on purpose: the two are told apart by id, not by
        // order. Three items get two separators, with none after the last.
        const QString list = QString::fromUtf8(element) +
                             u" itemCount:3 itemExtent:100 keepVisible:1\n"
                             "  @Macros id:separatorBuilder index:0\n"
                             "    Text $'separator ${index}'\n"
                             "  @Macros id:itemBuilder index:0\n"
                             "    Text $'item ${index}' key:$'i${index}'"_qs;
        // The comparison goes through std::string because comparing two character pointers would
        // compare addresses. The sliver form needs a scroll view around it, so each further line
        // is indented by two more spaces.
        show(element == std::string("ListView.builder")
                 ? list
                 : u"CustomScrollView\n  "_qs + QString(list).replace(u"\n"_qs, u"\n  "_qs));
        EXPECT_EQ(shownTexts(), (QStringList{u"item 0"_qs, u"separator 0"_qs, u"item 1"_qs,
                                             u"separator 1"_qs, u"item 2"_qs}));
        // An extent of 100 would put item 1 at 100 or lower, so a smaller top shows that the
        // extent was ignored.
        EXPECT_LT(rectOf(u"i1"_qs).top, 100) << "no item extent with separators";
    }
}

TEST_F(ListBuildersTest, ItemCountsBelowZeroOrUnreadableAreEmptyAndAbsentIsEndless)
{
    struct Case {
        const char* params;
        std::size_t instances;
    };
    // 300 high with a 250-pixel cache area: an endless list builds the items over 550 pixels.
    for (const Case& row : {Case{"itemCount:-4", 0}, Case{"itemCount:'x'", 0},
                            Case{"itemCount:2", 2}, Case{"", 14}}) {
        SCOPED_TRACE(row.params);
        show(lazyList(u"ListView.builder"_qs, QString::fromUtf8(row.params)), {200, 300});
        // Without a count, 550 / 40 = 13.75, so the fourteenth item is the last one to begin
        // inside the built area.
        EXPECT_EQ(instanceCount(), row.instances);
    }
    // Takes away what the unreadable counts may have reported; this test looks only at the number
    // of instances.
    takeReportedParams();
    tester.takeIssues();
}

TEST_F(ListBuildersTest, TheSliverFormsNeedATemplateAndACount)
{
    // A sliver form without a count builds nothing, unlike ListView.builder, which then runs
    // without end. The text after it sits at 0, so the empty sliver takes no space either.
    for (const char* element : {"SliverList.builder", "SliverGrid.builder"}) {
        SCOPED_TRACE(element);
        show(
            u"CustomScrollView\n  "_qs + QString::fromUtf8(element) +
            u"\n    @Macros id:itemBuilder index:0\n      Text 'x'\n  Text 'after' key:'after'"_qs);
        EXPECT_EQ(shownTexts(), QStringList{u"after"_qs});
        EXPECT_EQ(rectOf(u"after"_qs).top, 0);
    }
    show(u"GridView.builder crossAxisCount:3\n"
         "  @Macros id:itemBuilder index:0\n"
         "    Text 'x'"_qs);
    EXPECT_EQ(instanceCount(), 0u) << "GridView.builder without a count is the empty box";
    // The template here has no id. ListView.builder would use it, but GridView.builder does not.
    show(u"GridView.builder itemCount:3\n"
         "  @Macros index:0\n"
         "    Text 'x'"_qs);
    EXPECT_EQ(instanceCount(), 0u) << "GridView.builder takes only an itemBuilder template";
    // A count alone is not enough: a child that is not a template is neither repeated nor shown
    // once.
    show(u"ListView.builder itemCount:3\n  Text 'not a template'"_qs);
    EXPECT_TRUE(shownTexts().isEmpty());
}

TEST_F(ListBuildersTest, GridColumnCountsFollowEachElementsRule)
{
    struct Case {
        const char* markup;
        int columns;
        QStringList reported;
    };
    // The indent of four spaces places the cells below a grid that is itself nested one level
    // deep.
    const QString items = u"\n    SizedBox key:'a'\n    SizedBox key:'b'"_qs;
    // The two grids differ on a count below one: SliverGrid takes 0 as one column in silence,
    // while GridView does the same but reports the parameter. A count that is unreadable or absent
    // gives SliverGrid two columns, and only the unreadable one is reported.
    const std::vector<Case> cases = {
        {"CustomScrollView\n  SliverGrid crossAxisCount:0", 1, {}},
        {"CustomScrollView\n  SliverGrid crossAxisCount:'x'", 2, {u"crossAxisCount"_qs}},
        {"CustomScrollView\n  SliverGrid", 2, {}},
        {"CustomScrollView\n  SliverGrid crossAxisCount:4", 4, {}},
        {"ListView\n  GridView crossAxisCount:0 shrinkWrap:true", 1, {u"crossAxisCount"_qs}},
        {"ListView\n  GridView crossAxisCount:-3 shrinkWrap:true", 1, {u"crossAxisCount"_qs}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.markup);
        show(QString::fromUtf8(row.markup) + items, {400, 600});
        // Square cells: the width of a column is 400 / columns.
        EXPECT_DOUBLE_EQ(rectOf(u"a"_qs).width(), 400.0 / row.columns);
        // Taking the reports also empties them, so each row sees only its own.
        EXPECT_EQ(takeReportedParams(), row.reported);
    }
}

TEST_F(ListBuildersTest, LazyGridsTakeAMaximumExtentOverTheCountAndCountNegativesAsNone)
{
    // Five columns of 400 would put item 1 at 80, so a left edge of 133.33 shows that the maximum
    // extent won. The replacement shifts only the template lines; the element's own line carries
    // its indent in the name passed in.
    show(u"CustomScrollView\n"_qs +
             lazyList(u"  SliverGrid.builder"_qs,
                      u"itemCount:6 crossAxisCount:5 maxCrossAxisExtent:150 mainAxisExtent:40"_qs)
                 .replace(u"\n"_qs, u"\n  "_qs),
         {400, 600});
    // 400 / 150 rounds up to three columns of 133.33.
    EXPECT_NEAR(rectOf(u"i1"_qs).left, 400.0 / 3, 0.01);
    // With three columns, item 3 opens the second row, so its top equals the height of the first.
    EXPECT_EQ(rectOf(u"i3"_qs).top, 40) << "mainAxisExtent overrides the aspect ratio";

    show(lazyList(u"GridView.builder"_qs, u"itemCount:-2"_qs));
    EXPECT_EQ(instanceCount(), 0u);
    // The negative count is treated as none, but it is still reported.
    EXPECT_EQ(takeReportedParams(), QStringList{u"itemCount"_qs});
}

TEST_F(ListBuildersTest, AnItemExtentNotAboveZeroCountsAsNotGiven)
{
    struct Case {
        const char* extent;
        double secondTop;
    };
    // The items are 40 pixels high by themselves, so the second one starts at 40 whenever the
    // extent is ignored and at 25 when it is applied.
    for (const Case& row : {Case{"itemExtent:0", 40}, Case{"itemExtent:-10", 40},
                            Case{"itemExtent:25", 25}, Case{"", 40}}) {
        SCOPED_TRACE(row.extent);
        show(lazyList(u"ListView.builder"_qs, u"itemCount:3 "_qs + QString::fromUtf8(row.extent)));
        EXPECT_EQ(rectOf(u"i1"_qs).top, row.secondTop);
        // The list with fixed children has to follow the same rule as the lazy one.
        show(u"ListView "_qs + QString::fromUtf8(row.extent) +
             u"\n  SizedBox height:40 key:'i0'\n  SizedBox height:40 key:'i1'"_qs);
        EXPECT_EQ(rectOf(u"i1"_qs).top, row.secondTop);
    }
}

TEST_F(ListBuildersTest, RepeatAddsItemsToListAndGridButNotToSliverList)
{
    // Repeat sits beside an ordinary child, so the check also covers order: the copies must come
    // after the first text.
    const QString repeat = u"\n  Text 'first'\n  Repeat count:3\n"
                           "    @Macros id:itemBuilder index:0\n"
                           "      Text $'copy ${index}'"_qs;
    const QStringList expanded{u"first"_qs, u"copy 0"_qs, u"copy 1"_qs, u"copy 2"_qs};
    show(u"ListView"_qs + repeat, {400, 600});
    EXPECT_EQ(shownTexts(), expanded);
    show(u"GridView crossAxisCount:4"_qs + repeat, {400, 600});
    EXPECT_EQ(shownTexts(), expanded);
    show(u"CustomScrollView\n  SliverList"_qs + QString(repeat).replace(u"\n"_qs, u"\n  "_qs),
         {400, 600});
    // SliverList does not expand Repeat, so none of its copies appear.
    EXPECT_EQ(shownTexts(), QStringList{u"first"_qs});
}

TEST_F(ListBuildersTest, ARebuiltListKeepsTheViewOfEveryBuiltPosition)
{
    // The count is bound to a variable, so the test can rebuild the list in place instead of
    // showing a new document.
    show(u"@count:3\n"_qs + lazyList(u"ListView.builder"_qs, u"itemCount:$count"_qs));
    // Addresses are collected rather than contents, because the test is about the identity of the
    // views, not about equal ones.
    std::vector<const tk::View*> before;
    for (tk::Element* element : tester.findAll(tk::Finder::byType<QuorlMacrosBuilder>()))
        before.push_back(&element->view());
    ASSERT_EQ(before.size(), 3u);

    variable(u"count"_qs)->setValue(Value(5));
    tester.pump();
    std::vector<const tk::View*> after;
    for (tk::Element* element : tester.findAll(tk::Finder::byType<QuorlMacrosBuilder>()))
        after.push_back(&element->view());
    ASSERT_EQ(after.size(), 5u);
    // Growing from 3 to 5 must leave the first three entries as they were and only add two.
    EXPECT_EQ(std::vector(after.begin(), after.begin() + 3), before)
        << "the surviving positions keep their views, so their subtrees are left alone";
    EXPECT_EQ(shownTexts().last(), u"item 4"_qs);
}

TEST_F(ListBuildersTest, KeepVisibleScrollsJustFarEnoughWhenTheIndexChanges)
{
    // 400 high: items 0 to 12 are built (the viewport and its 250-pixel cache area).
    show(u"@kept:3\n"_qs +
             lazyList(u"ListView.builder"_qs, u"itemCount:50 itemExtent:50 keepVisible:$kept"_qs),
         {200, 400});
    EXPECT_EQ(scrollOffset(), 0) << "the first build does not scroll";

    // The steps run in order on one document, and each starts from the offset the one before it
    // left, so they cannot be reordered.
    struct Step {
        int kept;
        double offset;
        const char* why;
    };
    // Going forward, item 12 ends at 13 * 50 = 650, and 650 - 400 = 250. Going back, item 3 starts
    // at 3 * 50 = 150, above the offset of 250. Item 5 covers 250 to 300, inside the visible 150
    // to 550. Item 40 starts at 2000, far beyond the cache area, which ends at 800.
    for (const Step& step : {Step{12, 250, "forward: item 12's end edge (650) at the bottom"},
                             Step{12, 250, "the same index does nothing"},
                             Step{3, 150, "back: item 3's start edge (150) at the top"},
                             Step{5, 150, "item 5 already shows: no move"},
                             Step{40, 150, "item 40 is not built: no move"}}) {
        SCOPED_TRACE(step.why);
        variable(u"kept"_qs)->setValue(Value(step.kept));
        // The first frame rebuilds the list with the new index; settling then lets any scroll it
        // started reach its end.
        tester.pump();
        tester.pumpAndSettle();
        EXPECT_DOUBLE_EQ(scrollOffset(), step.offset);
    }
}

} // namespace
} // namespace quorl::testing
