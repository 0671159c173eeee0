// Repeated children: copies of a template in a layout, their count, the copy budget and copies
// kept by position when a reactive count changes.

#include "element_test_support.h"

#include "render/builders/repeat_children.h"
#include "render/element_register.h"
#include "render/host_hooks.h"
#include "render/pipeline.h"

#include "element_parser/expressions/subscribe_variable.h"

#include "toolkit/foundation/counters.h"
#include "toolkit/painting/picture_layer.h"
#include "toolkit/rendering/render_object.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/error_view.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/text_views.h"

namespace quorl::testing {
namespace {

// Reads results from two sides: shownTexts() looks at the views built by show(), while find()
// walks the parsed elements, so it also works after a bare parse().
class RepeatChildrenTest : public ElementsTest {
protected:
    QStringList shownTexts() const
    {
        QStringList texts;
        for (const tk::RichText* paragraph : viewsOf<tk::RichText>())
            texts << paragraph->props().text.toPlainText();
        return texts;
    }

    // The first element named `name` in the parsed document, depth first.
    QuorlElementRef find(const QString& name) const { return findIn(top(), name); }

    // Tests the starting element itself before its children, so a search for a nested element of
    // the same name has to start below the outer one.
    static QuorlElementRef findIn(const QuorlElementRef& element, const QString& name)
    {
        if (element->name() == name)
            return element;
        for (const QuorlElementRef& child : element->childElements()) {
            if (QuorlElementRef found = findIn(child, name))
                return found;
        }
        return nullptr;
    }
};

TEST_F(RepeatChildrenTest, CopiesSeeTheirPositionAndAreSeparateChildren)
{
    show(u"Column\n"
         "  Text 'before'\n"
         "  Repeat count:3\n"
         "    @Macros id:itemBuilder index:0\n"
         "      Text $'item ${index}'\n"
         "  Text 'after'"_qs);
    // The variable declared on the macro as index takes the copy's position, counted from 0.
    EXPECT_EQ(shownTexts(),
              (QStringList{u"before"_qs, u"item 0"_qs, u"item 1"_qs, u"item 2"_qs, u"after"_qs}));
    // The Repeat adds no view of its own to the column: 'before', three copies and 'after' make 5
    // children.
    EXPECT_EQ(viewsOf<tk::Column>().at(0)->props().children.size(), 5u);
}

TEST_F(RepeatChildrenTest, TheCountComesFromANumberElseFromAList)
{
    struct Case {
        const char* params;
        std::int64_t count;
    };
    // A number is cut down to a whole count and never goes below 0, so 2.9 gives 2 and -1 gives 0.
    // A count that is no number, such as 'many', gives way to the length of values, here 4. A map
    // has no such length and gives 0. A count of 0 is still a number, so the two values beside it
    // are not used.
    for (const Case& row :
         {Case{"count:3", 3}, Case{"count:2.9", 2}, Case{"count:0.5", 0}, Case{"count:-1", 0},
          Case{"count:'many' values:{[1, 2, 3, 4]}", 4}, Case{"values:{[1, 2, 3, 4, 5]}", 5},
          Case{"values:{{'a': 1}}", 0}, Case{"count:0 values:{[1, 2]}", 0}}) {
        SCOPED_TRACE(row.params);
        // Parsing is enough here, since the count is read from the element without building a
        // view.
        parse(u"Column\n  Repeat "_qs + QString::fromUtf8(row.params) +
              u"\n    @Macros id:itemBuilder index:0\n      Text 'x'"_qs);
        EXPECT_EQ(quorlRepeatCount(find(u"Repeat"_qs)), row.count);
    }
}

TEST_F(RepeatChildrenTest, TheTemplateIsTheItemBuilderElseTheFirstMacro)
{
    show(u"Column\n"
         "  Repeat count:1\n"
         "    @Macros index:0\n"
         "      Text 'first'\n"
         "    @Macros id:itemBuilder index:0\n"
         "      Text 'second'"_qs);
    // The macro with the id itemBuilder wins although another macro stands before it.
    EXPECT_EQ(shownTexts(), (QStringList{u"second"_qs}));
}

TEST_F(RepeatChildrenTest, WithoutATemplateARepeatIsOneEmptyBox)
{
    show(u"Column\n  Repeat count:3\n    Text 'not a template'"_qs);
    // The Text is a plain child and not a macro, so count:3 has nothing to copy and the Repeat
    // yields a single view without text.
    EXPECT_EQ(viewsOf<tk::Column>().at(0)->props().children.size(), 1u);
    EXPECT_TRUE(shownTexts().isEmpty());
}

TEST_F(RepeatChildrenTest, UnderAnElementThatDoesNotExpandItARepeatShowsNothing)
{
    show(u"Center\n  Repeat count:3\n    @Macros id:itemBuilder index:0\n      Text 'x'"_qs);
    EXPECT_TRUE(shownTexts().isEmpty());
}

TEST_F(RepeatChildrenTest, TheCopyBudgetIsSharedWithTheTemplateSizeAndEnclosingRepeats)
{
    struct Case {
        const char* name;
        const char* markup;
        std::size_t views;
    };
    // Copies times template size may reach 100000, and the macro itself counts in that size. A
    // bare macro is 1, so 100000 copies fit. A macro with a Row and two Texts is 4, so 25000
    // copies fit exactly. One copy more goes over the budget, and the whole expansion becomes a
    // single view instead of a shortened list.
    const Case cases[] = {
        {"one-element template at the budget",
         "Column\n  Repeat count:100000\n    @Macros id:itemBuilder index:0", 100000},
        {"one over the budget", "Column\n  Repeat count:100001\n    @Macros id:itemBuilder index:0",
         1},
        {"a four-element template allows 25000",
         "Column\n  Repeat count:25000\n    @Macros id:itemBuilder index:0\n      Row\n"
         "        Text 'a'\n        Text 'b'",
         25000},
        {"a four-element template, one more",
         "Column\n  Repeat count:25001\n    @Macros id:itemBuilder index:0\n      Row\n"
         "        Text 'a'\n        Text 'b'",
         1},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        parse(QString::fromUtf8(row.markup));
        EXPECT_EQ(quorlExpandRepeat(find(u"Repeat"_qs)).size(), row.views);
    }
}

TEST_F(RepeatChildrenTest, AnEnclosingRepeatDividesTheAllowance)
{
    struct Case {
        int outer;
        int inner;
        std::size_t views;
    };
    // The outer count multiplies the inner one. With 100 outside, 1000 inside makes 100000 and
    // fits, while 2000 makes 200000 and collapses to one view. An outer count of 0 leaves the
    // inner allowance whole, just as 1 does.
    for (const Case& row : {Case{100, 1000, 1000}, Case{100, 2000, 1}, Case{1, 100000, 100000},
                            Case{0, 100000, 100000}}) {
        SCOPED_TRACE(row.outer);
        parse(QString(u"Column\n  Repeat count:%1\n    @Macros id:itemBuilder index:0\n"
                      "      Column\n        Repeat count:%2\n"
                      "          @Macros id:itemBuilder index:0"_qs)
                  .arg(row.outer)
                  .arg(row.inner));
        const QuorlElementRef outer = find(u"Repeat"_qs);
        // The search starts at the outer template, because findIn() would return the outer Repeat
        // itself if it were given that element.
        const QuorlElementRef inner = findIn(outer->childElements().at(0), u"Repeat"_qs);
        ASSERT_TRUE(inner);
        EXPECT_EQ(quorlExpandRepeat(inner).size(), row.views);
    }
}

TEST_F(RepeatChildrenTest, AReactiveCountKeepsTheCopiesAtSurvivingPositions)
{
    show(u"@n:2\n"
         "Column\n"
         "  Repeat count:{n}\n"
         "    @Macros id:itemBuilder index:0\n"
         "      Text $'row ${index}'"_qs);
    EXPECT_EQ(shownTexts(), (QStringList{u"row 0"_qs, u"row 1"_qs}));
    const std::vector<tk::Element*> before = tester.findAll(tk::Finder::byType<QuorlRepeatCopy>());
    ASSERT_EQ(before.size(), 2u);
    // The state's address stands for the copy's identity: a copy that was torn down and built anew
    // would have another state object.
    const tk::StateBase* firstState = &static_cast<tk::StatefulElement*>(before[0])->state();

    // The count is bound to the document variable n, so setting it and pumping once is all it
    // takes to get the third copy; the document is not shown again.
    quorlVariableOf(root->params().value(Value(u"n"_qs)))->setValue(Value(3));
    tester.pump();
    EXPECT_EQ(shownTexts(), (QStringList{u"row 0"_qs, u"row 1"_qs, u"row 2"_qs}));
    const std::vector<tk::Element*> after = tester.findAll(tk::Finder::byType<QuorlRepeatCopy>());
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(&static_cast<tk::StatefulElement*>(after[0])->state(), firstState);
}

TEST_F(RepeatChildrenTest, ACountChangeRepaintsTheNewCopyAndThePlacesOfTheOthers)
{
    show(u"@n:10\n"
         "Column\n"
         "  Repeat count:{n}\n"
         "    @Macros id:itemBuilder index:0\n"
         "      Text $'row ${index}'"_qs);
    // Collects the recorded picture behind each repaint boundary. A copy that was not painted
    // again keeps the same picture object, so comparing pointers shows which copies were
    // repainted.
    auto pictures = [this] {
        std::vector<const void*> recorded;
        for (tk::Element* element : tester.findAll(tk::Finder::byType<tk::RepaintBoundary>()))
            recorded.push_back(element->renderObject()->layer()->picture().get());
        return recorded;
    };
    const std::vector<const void*> before = pictures();
    // Ten boundaries for ten rows: each copy has one of its own, and this is what lets the others
    // keep their pictures.
    ASSERT_EQ(before.size(), 10u);
    // Reset after the first show, so that the counter holds only the pictures recorded for the
    // change from 10 to 11.
    tk::workCounters().reset();
    quorlVariableOf(root->params().value(Value(u"n"_qs)))->setValue(Value(11));
    tester.pump();
    std::vector<const void*> after = pictures();
    ASSERT_EQ(after.size(), 11u);
    // The new copy comes last. Without it the list has to match the ten earlier pictures, in the
    // same order.
    after.pop_back();
    EXPECT_EQ(after, before);
    // The new copy's picture and the one of the boundary that places all copies.
    EXPECT_EQ(tk::workCounters().picturesRecorded, 2);
}

// A false "if" on the template's only element leaves that copy empty, as it leaves out any
// element: no error view and no report, and the copy shows again once its "if" turns true.
TEST_F(RepeatChildrenTest, ACopyWhoseOnlyElementIsLeftOutShowsNothingWithoutAReport)
{
    // Both hooks append to this one list, so it stays empty only if no error view was asked for
    // and no error was reported.
    std::vector<QuorlErrorInfo> errors;
    QuorlRegister::hooks().errorViewBuilder = [&errors](const QuorlErrorInfo& info) {
        errors.push_back(info);
        return tk::make<tk::ErrorView>({.message = info.message.toString()});
    };
    QuorlRegister::hooks().onRenderError = [&errors](const QuorlErrorInfo& info) {
        errors.push_back(info);
    };
    // While shown is 'odd', only the index tests can hold, so copies 1 and 3 have a Text and
    // copies 0 and 2 have their only element left out.
    show(u"@shown:'odd'\n"
         "Column\n"
         "  Repeat values:{['a', 'b', 'c', 'd']}\n"
         "    @Macros id:itemBuilder index:0\n"
         "      Text $'row ${index}' if:{shown == 'all' || index == 1 || index == 3}\n"
         "  Text 'after'"_qs);
    EXPECT_EQ(shownTexts(), (QStringList{u"row 1"_qs, u"row 3"_qs, u"after"_qs}));
    EXPECT_TRUE(viewsOf<tk::ErrorView>().empty());
    EXPECT_TRUE(errors.empty()) << errors.front().message.toString().toStdString();

    // With 'all' the condition holds for every index, so the two empty copies have to fill in at
    // their own positions, between the rows already shown.
    quorlVariableOf(root->params().value(Value(u"shown"_qs)))->setValue(Value(u"all"_qs));
    tester.pump();
    EXPECT_EQ(shownTexts(),
              (QStringList{u"row 0"_qs, u"row 1"_qs, u"row 2"_qs, u"row 3"_qs, u"after"_qs}));

    // Going back checks the other direction: rows 0 and 2 disappear again, still without an error.
    quorlVariableOf(root->params().value(Value(u"shown"_qs)))->setValue(Value(u"none"_qs));
    tester.pump();
    EXPECT_EQ(shownTexts(), (QStringList{u"row 1"_qs, u"row 3"_qs, u"after"_qs}));
    EXPECT_TRUE(errors.empty());
}

// The same holds for a macro used by name, and a chain, whose only element is left out; written
// without any element, they still fail.
TEST_F(RepeatChildrenTest, AMacroOrChainWithItsOnlyElementLeftOutShowsNothing)
{
    std::vector<QuorlErrorInfo> errors;
    QuorlRegister::hooks().errorViewBuilder = [&errors](const QuorlErrorInfo& info) {
        errors.push_back(info);
        return tk::make<tk::ErrorView>({.message = info.message.toString()});
    };
    // Both the macro and the chain contain an element in the markup, but its "if" is false. Having
    // an element that is left out is different from having none.
    show(u"@Note\n"
         "  Text 'note' if:{false}\n"
         "Column\n"
         "  $Note\n"
         "  Chain\n"
         "    Text 'chained' if:{false}\n"
         "  Text 'after'"_qs);
    EXPECT_EQ(shownTexts(), QStringList{u"after"_qs});
    EXPECT_TRUE(errors.empty());

    show(u"Column\n  Chain\n  Text 'after'"_qs);
    // The list was still empty after the first document, so this one entry comes from the Chain
    // written without any child.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].element, u"Chain");
}

TEST_F(RepeatChildrenTest, ACopyThatGivesItsParentLayoutDataStandsDirectlyInTheParent)
{
    show(u"Row\n"
         "  Repeat count:2\n"
         "    @Macros id:itemBuilder index:0\n"
         "      Expanded key:$'cell ${index}'\n"
         "        Text 'x'"_qs,
         {400, 100});
    // Expanded passes its flex data to the Row and has to be the Row's direct child for that. A
    // repaint boundary around the copy would come between them, so these copies get none.
    EXPECT_TRUE(viewsOf<tk::RepaintBoundary>().empty());
    // Two Expanded copies share the width of 400 equally, which gives 200 each. The width would
    // differ if the flex data did not reach the Row.
    EXPECT_EQ(rectOf(u"cell 1"_qs).width(), 200);
}

} // namespace
} // namespace quorl::testing
